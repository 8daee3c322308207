/*
 * Matches a stream of poses to lanes by a cheapest-path search over the frames. add holds poses
 * back until their smoothing window is full; track then scores the lanes near a pose and links
 * these candidates to their cheapest predecessors in the frame before. Frames wait in pending_ so
 * that later poses can still change the choice, until decideUpTo reports the oldest through the
 * callback in frame order. Call finish after the last pose, since it tracks and reports what is
 * still held back.
 */
#include "lane_tracker.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace egomap::track {

namespace {

constexpr double kPi = 3.141592653589793;
// Driving back along the graph (against a lane's direction, onto its predecessor).
constexpr double kBackwardCost = 0.5;
// A lane skipped between two frames must be shorter than the distance travelled plus this.
constexpr double kSkipSlack = 2.0;
// Pending frames beyond this many are decided whatever their times say (times that do not
// grow, or a lag too long for memory).
constexpr std::size_t kMostPending = 200000;

bool contains(const std::vector<std::size_t>& list, std::size_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

LaneTracker::LaneTracker(const std::vector<LaneInfo>& lanes, const LaneGraph& graph, TrackOptions options,
                         Decided decided)
    : lanes_(lanes), graph_(graph), options_(options), decided_(std::move(decided)), index_(lanes) {
    lengths_.reserve(lanes.size());
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        laneById_.emplace(lanes[i].lane_id, i);  // of repeated ids the first stays
        lengths_.push_back(lineLength(lanes[i].lane_coords));
    }
    next_.resize(lanes.size());
    sides_.resize(lanes.size());
    const auto indicesOf = [&](const std::vector<int>& ids, std::vector<std::size_t>& out) {
        for (int id : ids) {
            auto it = laneById_.find(id);
            if (it != laneById_.end() && !contains(out, it->second)) out.push_back(it->second);
        }
    };
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        const LaneNeighbours& n = graph_.of(lanes[i].lane_id);
        indicesOf(n.next, next_[i]);
        // Left, right and opposite go into one list, since a change to any of them costs the same.
        indicesOf(n.left, sides_[i]);
        indicesOf(n.right, sides_[i]);
        indicesOf(n.opposite, sides_[i]);
    }
    // A side relation holds both ways, whichever lane the table lists it for.
    for (std::size_t i = 0; i < lanes.size(); ++i)
        for (std::size_t j : std::vector<std::size_t>(sides_[i]))
            if (!contains(sides_[j], i)) sides_[j].push_back(i);
}

std::vector<LaneTracker::Candidate> LaneTracker::candidatesOf(const Point& pose, const Point& smoothed) const {
    std::vector<Candidate> out;
    std::vector<std::size_t> near;
    index_.near(pose.x, pose.y, options_.matchDistance, near);
    for (std::size_t lane : near) {
        const LanePosition at = locateOnLine(pose, lanes_[lane].lane_coords);
        // Reach is judged from the raw pose, while the cost below uses the smoothed one.
        if (!(at.distance <= options_.matchDistance)) continue;
        const double turn = std::fabs(headingDifference(pose.heading, at.heading));
        // More than 90 degrees off counts as driving against the lane, and the error is then
        // measured from its reverse: a turn of 170 degrees gives an off of 10.
        const bool against = turn > kPi / 2;
        const double off = against ? kPi - turn : turn;
        const double distance = smoothed.x == pose.x && smoothed.y == pose.y
                                    ? at.distance
                                    : locateOnLine(smoothed, lanes_[lane].lane_coords).distance;
        const double d = distance / options_.positionNoise;
        const double h = off / options_.headingNoise;
        // Squared errors in units of their noise, so a lower cost is a better match. At 1 m off
        // with a positionNoise of 0.5, d is 2 and adds 2.0.
        const double emission = 0.5 * d * d + 0.5 * h * h + (against ? options_.againstCost : 0.0);
        // A noise of zero can make this infinite or NaN, which would upset the cost comparisons in
        // track.
        if (!std::isfinite(emission)) continue;
        out.push_back({lane, at, against, emission, 0.0, 0, true});
    }
    return out;
}

// Allows up to two lanes to be passed unseen between poses, provided their summed length fits the
// distance travelled plus the slack. After 10 m, lanes of 7 m and 4 m may be skipped, as 11 is
// within 12.
bool LaneTracker::continues(std::size_t from, std::size_t to, double travelled) const {
    if (contains(next_[from], to)) return true;
    for (std::size_t m : next_[from]) {
        if (lengths_[m] > travelled + kSkipSlack) continue;
        if (contains(next_[m], to)) return true;
        for (std::size_t k : next_[m])
            if (lengths_[m] + lengths_[k] <= travelled + kSkipSlack && contains(next_[k], to)) return true;
    }
    return false;
}

bool LaneTracker::sideOf(std::size_t from, std::size_t to) const {
    if (contains(sides_[from], to)) return true;
    // A change made where one lane ends: to the side lane's continuation, or beside the next.
    for (std::size_t s : sides_[from])
        if (contains(next_[s], to)) return true;
    for (std::size_t n : next_[from])
        if (contains(sides_[n], to)) return true;
    return false;
}

double LaneTracker::transition(std::size_t from, std::size_t to, double travelled) const {
    // The order matters: the first relation that fits sets the cost, so a lane that is both a
    // continuation and a side neighbour is free.
    if (from == to || continues(from, to, travelled)) return 0.0;
    if (continues(to, from, travelled)) return kBackwardCost;
    if (sideOf(from, to)) return options_.laneChangeCost;
    return options_.jumpCost;
}

Point LaneTracker::smoothedPose(std::size_t at) const {
    const Point& pose = incoming_[at].pose;
    double x = 0.0, y = 0.0;
    std::size_t n = 0;
    const std::size_t from = at > options_.smoothingFrames ? at - options_.smoothingFrames : 0;
    const std::size_t to = std::min(incoming_.size() - 1, at + options_.smoothingFrames);
    for (std::size_t i = from; i <= to; ++i) {
        const Point& p = incoming_[i].pose;
        // Measured from the raw pose at the centre, so a jump in position does not drag the mean
        // along.
        if (!(std::hypot(p.x - pose.x, p.y - pose.y) <= options_.smoothingDistance)) continue;
        x += p.x;
        y += p.y;
        ++n;
    }
    // Handing back the pose itself lets candidatesOf reuse the distance it already has.
    if (n <= 1) return pose;
    return Point(x / static_cast<double>(n), y / static_cast<double>(n), pose.heading);
}

void LaneTracker::add(const Point& pose, double time) {
    incoming_.push_back({pose, time});
    // Track every frame whose smoothing window is complete; keep the frames before it that a
    // later window still takes.
    while (incomingDone_ < incoming_.size() && incoming_.size() - incomingDone_ > options_.smoothingFrames) {
        track(incoming_[incomingDone_].pose, smoothedPose(incomingDone_), incoming_[incomingDone_].time);
        ++incomingDone_;
    }
    // With smoothingFrames 2, frame 0 is tracked when the third pose arrives and dropped once
    // frame 2 is tracked, as frame 3 needs just 1 and 2 before it.
    while (incomingDone_ > options_.smoothingFrames) {
        incoming_.pop_front();
        --incomingDone_;
    }
}

void LaneTracker::track(const Point& pose, const Point& smoothed, double time) {
    Frame frame{nextNumber_++, time, pose, candidatesOf(pose, smoothed)};
    if (frame.candidates.empty()) {
        // No lane within reach: the chain breaks here.
        decideUpTo(pending_.size());
        TrackedFrame none;
        none.frame = frame.number;
        decided_(none);
        return;
    }
    if (!pending_.empty()) {
        const Frame& prev = pending_.back();
        const double travelled = std::hypot(pose.x - prev.pose.x, pose.y - prev.pose.y);
        for (Candidate& c : frame.candidates) {
            bool any = false;
            double best = 0.0;
            for (std::size_t i = 0; i < prev.candidates.size(); ++i) {
                const Candidate& p = prev.candidates[i];
                // Dead candidates do not descend from the state last reported; linking to one
                // would contradict it.
                if (!p.alive) continue;
                const double cost = p.cost + transition(p.lane, c.lane, travelled);
                if (!any || cost < best) {
                    any = true;
                    best = cost;
                    c.back = i;
                }
            }
            c.alive = any;
            c.cost = best + c.emission;
        }
    } else {
        for (Candidate& c : frame.candidates) c.cost = c.emission;
    }
    pending_.push_back(std::move(frame));

    const double latest = pending_.back().time;
    // Waiting for two lags and then deciding down to one keeps bestPath from running on every
    // frame. With a lag of 5 s and a frame per second from 0, time 11 decides frames 0 to 5 and
    // keeps 6 to 11.
    if (latest - pending_.front().time > 2 * options_.lagSeconds || pending_.size() > kMostPending) {
        std::size_t count = 0;
        while (count + 1 < pending_.size() && pending_[count].time < latest - options_.lagSeconds) ++count;
        // If times do not advance, no frame is old enough, and half are decided to bound the
        // memory.
        if (count == 0) count = pending_.size() / 2;
        decideUpTo(count);
    }
}

std::vector<std::size_t> LaneTracker::bestPath() const {
    std::vector<std::size_t> path(pending_.size(), 0);
    const std::vector<Candidate>& last = pending_.back().candidates;
    bool any = false;
    for (std::size_t j = 0; j < last.size(); ++j)
        if (last[j].alive && (!any || last[j].cost < last[path.back()].cost)) {
            any = true;
            path.back() = j;
        }
    for (std::size_t i = pending_.size() - 1; i > 0; --i) path[i - 1] = pending_[i].candidates[path[i]].back;
    return path;
}

void LaneTracker::decideUpTo(std::size_t count) {
    if (count == 0 || pending_.empty()) return;
    const std::vector<std::size_t> path = bestPath();
    for (std::size_t i = 0; i < count; ++i) {
        const Candidate& c = pending_[i].candidates[path[i]];
        TrackedFrame out;
        out.frame = pending_[i].number;
        out.lane = c.lane;
        out.position = c.position;
        out.againstDirection = c.against;
        decided_(out);
    }
    // Only what descends from the last decided state may still be chosen.
    for (std::size_t i = count; i < pending_.size(); ++i)
        for (Candidate& c : pending_[i].candidates) {
            // The first kept frame must point at the decided candidate, and each later one takes
            // over its parent's state, so frames are walked oldest first.
            const bool parentAlive = i == count ? c.back == path[count - 1] : pending_[i - 1].candidates[c.back].alive;
            c.alive = c.alive && parentAlive;
        }
    // The new front frame keeps back values that point into an erased frame; bestPath stops before
    // reading them.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
}

void LaneTracker::finish() {
    // The last frames have a window cut short at the newest pose, which smoothedPose allows for.
    for (; incomingDone_ < incoming_.size(); ++incomingDone_)
        track(incoming_[incomingDone_].pose, smoothedPose(incomingDone_), incoming_[incomingDone_].time);
    incoming_.clear();
    incomingDone_ = 0;
    decideUpTo(pending_.size());
}

}  // namespace egomap::track
