/*
 * Runs the tracking from the input tables to the finished output file. A pose goes through
 * PoseTracker into LaneTracker, which hands it back some frames later with its lane;
 * State::decided fills in the lane columns, and RowsAhead holds the row until enough of the driven
 * path after it is known to measure distances. Rows leave in the order they came, and both delays
 * mean that finish must be called to get the last ones out. TrackFile puts the result in place
 * only after the whole run has succeeded.
 */
#include "track_run.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "egomap/driver/objstate.h"
#include "egomap/geometry/planar.h"
#include "egomap/map/table_names.h"
#include "egomap/map/table_readers.h"
#include "lane_graph.h"
#include "route_ahead.h"
#include "track_columns.h"

namespace egomap::track {

namespace {

// Rows waiting for the path ahead of them beyond this many are finished with what is known.
constexpr std::size_t kMostWaitingRows = 100000;
// Lanes followed along the graph beyond the recording's end, at most.
constexpr std::size_t kMostLanesAhead = 1000;

}  // namespace

TrackMap trackMapOf(std::vector<LaneInfo> lanes, MapFeatures features, const std::string& dir, MessageSink& messages) {
    TrackMap map;
    const std::string base = dir + "/";
    map.lanes = std::move(lanes);
    // emplace keeps the first entry, so of lanes with the same id the one listed first is found.
    for (std::size_t i = 0; i < map.lanes.size(); ++i) map.laneById.emplace(map.lanes[i].lane_id, i);
    map.features = std::move(features);
    // Without a usable table the whole graph is inferred from geometry; with one, inference only
    // adds relations, and a note is written only when some were added.
    if (!readLaneGraph(base + kLaneGraphTable, map.graph, messages)) {
        map.graph = inferLaneGraph(map.lanes);
        messages.write({"lane-graph-inferred",
                        Severity::note,
                        std::string("egomap-track: ") + kLaneGraphTable +
                            (laneGraphExists(base + kLaneGraphTable) ? " not used" : " not found") + ": inferred " +
                            std::to_string(map.graph.relations) + " relations from the lanes' geometry",
                        {},
                        0});
    } else if (const std::size_t added = completeLaneGraph(map.graph, inferLaneGraph(map.lanes)); added > 0) {
        messages.write({"lane-graph-completed",
                        Severity::note,
                        std::string("egomap-track: ") + kLaneGraphTable + ": " + std::to_string(added) +
                            " relations more inferred from the lanes' geometry, for lanes the table gives none of",
                        {},
                        0});
    }
    return map;
}

TrackMap readTrackMap(const std::string& dir, MessageSink& messages) {
    const std::string base = dir + "/";
    std::vector<LaneInfo> lanes = readLanesFromCSV(base + kLaneTable, messages);
    MapFeatures features;
    features.stoplines = readStopLinesFromCSV(base + kStoplineTable, messages);
    features.lights = readTrafficlightsFromCSV(base + kTrafficlightTable, messages);
    features.intersections = readIntersectionsFromCSV(base + kIntersectionTable, messages);
    features.crosswalks = readCrosswalksFromCSV(base + kCrosswalkTable, messages);
    return trackMapOf(std::move(lanes), std::move(features), dir, messages);
}

namespace {

// The rows of decided frames, kept until the path ahead of each is known far enough, then
// given their distances and handed on.
class RowsAhead {
public:
    // Keeps references to the map and the features, so both must outlive this object.
    RowsAhead(const TrackMap& map, const LaneFeatures& features, RowSink sink)
        : map_(map),
          features_(features),
          sink_(std::move(sink)),
          intersections_(intersectionAreas(map.features.intersections)),
          crosswalks_(crosswalkAreas(map.features.crosswalks)) {
        for (const LaneInfo& lane : map.lanes) lengths_.push_back(lineLength(lane.lane_coords));
    }

    void add(TrackRow row, const TrackedFrame& frame) {
        // A frame without a lane breaks the path. The rows still waiting are finished first to
        // keep the output in order, and this row goes out with its distances as they came.
        if (frame.lane == TrackedFrame::npos) {
            finishAll();
            sink_(row);
            return;
        }
        // The path is extended first, so its last stretch is the one this row stands on, and that
        // stretch's number is stored with the row.
        extendPath(frame, Point(row.posX, row.posY, row.posH));
        waiting_.push_back({row, pathBase_ + path_.size() - 1, frame.position.s});
        // Only the front is tested: rows leave first in, first out, so a later row never overtakes
        // one that still waits.
        while (!waiting_.empty() && (knownAhead(waiting_.front()) >= kAheadReach || waiting_.size() > kMostWaitingRows))
            finishFront();
    }

    // The recording ended (or broke off): the path goes on along the graph.
    void finishAll() {
        // The car's last lane is taken to its end before the lanes after it are appended;
        // otherwise the piece beyond the last pose would be missing from the distances.
        if (!path_.empty()) path_.back().to = lengths_[path_.back().lane];
        continuePath();
        while (!waiting_.empty()) finishFront();
        // Stretch numbers start again from 0, which is possible because no row waits any more.
        path_.clear();
        pathBase_ = 0;
    }

private:
    struct Waiting {
        TrackRow row;
        // Counted from the path's beginning and not as an index into path_, so it stays valid when
        // stretches are dropped from the front; subtracting pathBase_ gives the index.
        std::size_t stretch;  // number of its stretch since the path began
        double s;
    };

    void extendPath(const TrackedFrame& frame, const Point& pose) {
        const double s = frame.position.s;
        const double travelled = path_.empty() ? 0.0 : std::hypot(pose.x - lastPose_.x, pose.y - lastPose_.y);
        lastPose_ = pose;
        if (!path_.empty() && path_.back().lane == frame.lane) {
            // The end only grows, so a pose that falls back along the lane does not shorten the
            // path.
            path_.back().to = std::max(path_.back().to, s);
            return;
        }
        if (!path_.empty()) {
            PathStretch& last = path_.back();
            const bool next =
                map_.graph.related(map_.lanes[last.lane].lane_id, Relation::next, map_.lanes[frame.lane].lane_id);
            // Across a change the old lane goes on for the distance travelled between the two
            // frames, so that what lies between them is on the path.
            last.to = next ? lengths_[last.lane] : std::min(lengths_[last.lane], last.to + travelled);
            path_.push_back({frame.lane, next ? 0.0 : s, s});
        } else {
            path_.push_back({frame.lane, s, s});
        }
    }

    void continuePath() {
        if (path_.empty()) return;
        double ahead = 0.0;
        // ahead counts from the end of the car's last lane, so even a row at that end gets the
        // full reach where the graph goes on. The limit on lanes ends the loop when lanes of
        // little or no length follow each other in a ring.
        for (std::size_t n = 0; n < kMostLanesAhead && ahead < kAheadReach; ++n) {
            const std::vector<int>& next = map_.graph.of(map_.lanes[path_.back().lane].lane_id).next;
            std::size_t found = TrackedFrame::npos;
            // The first `next` lane that exists in the map is followed; ids without a lane are
            // passed over.
            for (int id : next)
                if (auto it = map_.laneById.find(id); it != map_.laneById.end()) {
                    found = it->second;
                    break;
                }
            if (found == TrackedFrame::npos) break;
            path_.push_back({found, 0.0, lengths_[found]});
            ahead += lengths_[found];
        }
    }

    double knownAhead(const Waiting& w) const {
        const std::size_t first = w.stretch - pathBase_;
        // The rest of the row's own stretch plus the whole of those after it: a row at s 180 on a
        // stretch ending at 200, followed by one from 0 to 150, knows 170 m.
        double total = path_[first].to - w.s;
        for (std::size_t i = first + 1; i < path_.size() && total < kAheadReach; ++i)
            total += path_[i].to - path_[i].from;
        return total;
    }

    void finishFront() {
        Waiting w = waiting_.front();
        waiting_.pop_front();
        const std::size_t first = w.stretch - pathBase_;
        // A copy, because its first stretch is cut to start at this row's s, while other waiting
        // rows may share that stretch in path_.
        std::vector<PathStretch> ahead(path_.begin() + static_cast<std::ptrdiff_t>(first), path_.end());
        ahead.front().from = w.s;
        const Point pose(w.row.posX, w.row.posY, w.row.posH);
        const Ahead stop = firstAhead(features_.stoplines, ahead);
        const Ahead light = firstAhead(features_.lights, ahead);
        const Ahead inter = insideOrAhead(pose, intersections_, features_.intersections, ahead);
        const Ahead cross = insideOrAhead(pose, crosswalks_, features_.crosswalks, ahead);
        w.row.stopline_id = stop.id, w.row.stopline_distance = stop.distance;
        w.row.trafficlight_id = light.id, w.row.trafficlight_distance = light.distance;
        w.row.intersection_id = inter.id, w.row.intersection_distance = inter.distance;
        w.row.crosswalk_id = cross.id, w.row.crosswalk_distance = cross.distance;
        sink_(w.row);
        // Stretches no waiting row starts on any more are dropped.
        const std::size_t keepFrom = waiting_.empty() ? path_.size() - 1 : waiting_.front().stretch - pathBase_;
        path_.erase(path_.begin(), path_.begin() + static_cast<std::ptrdiff_t>(keepFrom));
        pathBase_ += keepFrom;
    }

    // 0 and the area's id while the pose is inside an area (the first in file order), else the
    // first area the path enters.
    static Ahead insideOrAhead(const Point& pose, const AreaLookup& areas,
                               const std::vector<std::vector<LaneFeature>>& perLane,
                               const std::vector<PathStretch>& ahead) {
        // Tested by position first: once the car is inside, the point where its lane enters the
        // area lies behind it, and firstAhead would pass on to the next area.
        const int inside = areas.containing(pose);
        if (inside != -1) return {inside, 0.0};
        return firstAhead(perLane, ahead);
    }

    const TrackMap& map_;
    const LaneFeatures& features_;
    RowSink sink_;
    AreaLookup intersections_;
    AreaLookup crosswalks_;
    // Indexed like map_.lanes.
    std::vector<double> lengths_;
    std::deque<Waiting> waiting_;
    std::vector<PathStretch> path_;
    std::size_t pathBase_ = 0;  // the number of path_[0] since the path began
    Point lastPose_{0, 0, 0};   // of the last frame on the path
};

// Which way a change from one lane to another goes: -1 to the left, 1 to the right, 0 for a
// lane that continues the other (or the same lane).
int laneChange(const TrackMap& map, std::size_t from, std::size_t to, const Point& pose) {
    // Coming from or going to no lane is not counted as a change.
    if (from == to || from == TrackedFrame::npos || to == TrackedFrame::npos) return 0;
    const int fromId = map.lanes[from].lane_id, toId = map.lanes[to].lane_id;
    // Both directions are tested, so going back to the lane before, as a car driving against the
    // direction does, is no change either.
    if (map.graph.related(fromId, Relation::next, toId) || map.graph.related(toId, Relation::next, fromId)) return 0;
    // The new lane's centre against the old one's, seen in the car's heading.
    const LanePosition a = locateOnLine(pose, map.lanes[from].lane_coords);
    const LanePosition b = locateOnLine(pose, map.lanes[to].lane_coords);
    const Point fa = pointAlongLine(map.lanes[from].lane_coords, a.s);
    const Point fb = pointAlongLine(map.lanes[to].lane_coords, b.s);
    // Cross product of the heading with the step from the old centre to the new; positive means
    // left. With heading 0 and the new centre 3.5 m towards greater y it is 3.5, which gives -1.
    const double cross = std::cos(pose.heading) * (fb.y - fa.y) - std::sin(pose.heading) * (fb.x - fa.x);
    return cross > 0 ? -1 : 1;
}

// EgoTrack.csv, written beside its place and renamed into it once whole, so that a failed run
// never leaves half a file where a good one was.
class TrackFile {
public:
    // The process number keeps two runs from writing the same temporary file, and the shared
    // directory lets the rename replace the target in one step.
    explicit TrackFile(std::string path)
        : path_(std::move(path)), temporary_(path_ + ".tmp" + std::to_string(::getpid())) {
        out_.open(temporary_, std::ios::binary | std::ios::trunc);
        if (!out_) throw std::runtime_error("Unable to open file: " + path_);
    }
    // Also runs when an exception unwinds the run, so a failed run removes its temporary file.
    ~TrackFile() {
        if (!committed_) std::remove(temporary_.c_str());
    }
    TrackFile(const TrackFile&) = delete;
    TrackFile& operator=(const TrackFile&) = delete;

    std::string& text() { return text_; }
    // Hands the text gathered so far to the file once there is enough of it.
    void drain(bool all = false) {
        // Writes go out in pieces of at least 1 MiB (1048576 bytes), except the last.
        if (!all && text_.size() < (1u << 20)) return;
        out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        text_.clear();
        if (!out_) throw std::runtime_error("Unable to write file: " + path_);
    }
    void commit() {
        drain(true);
        // Closing flushes the stream, so a disk that fills up only now is noticed before the
        // rename. committed_ is set last, so a failure in any step leaves the removal to the
        // destructor.
        out_.close();
        if (!out_ || std::rename(temporary_.c_str(), path_.c_str()) != 0)
            throw std::runtime_error("Unable to write file: " + path_);
        committed_ = true;
    }

private:
    std::string path_;
    std::string temporary_;
    std::ofstream out_;
    std::string text_;
    bool committed_ = false;
};

void writeTrack(const TrackRequest& request, const TrackMap& map, TrackFile& file) {
    file.text() = trackHeaderLine();
    // The callback fires during both add and finish, so text reaches the file while the recording
    // is still being read.
    PoseTracker tracker(map, request.options, [&](const TrackRow& row) {
        appendTrackRow(file.text(), row);
        file.drain();
    });
    ObjStateFile reader(request.dataDir + "/ObjState.csv");
    reader.readHeader();
    ObjStateRow in;
    while (reader.readRow(in)) {
        // Rows of other players are skipped before the tracker sees them, so they neither count as
        // frames nor enter the smoothing.
        if (in.playerId != 1) continue;
        TrackRow row;
        row.simTime = in.simTime;
        row.simFrame = in.simFrame;
        row.posX = in.posX + request.xOffset;
        row.posY = in.posY + request.yOffset;
        row.posH = in.posH;
        tracker.add(row);
    }
    tracker.finish();
}

}  // namespace

// Members are built in the order they are declared: features before rows, which refers to it, and
// the tracker last, because its callback uses the members above it. That callback captures this,
// so a State must stay at one address.
struct PoseTracker::State {
    State(const TrackMap& trackMap, const TrackOptions& options, RowSink sink)
        : map(trackMap),
          features(featuresOnLanes(trackMap.lanes, trackMap.features)),
          rows(trackMap, features, std::move(sink)),
          tracker(trackMap.lanes, trackMap.graph, options, [this](const TrackedFrame& f) { decided(f); }) {}

    void decided(const TrackedFrame& f) {
        // The tracker reports frames in the order they were added, one call each, so the front row
        // belongs to f.
        TrackRow row = waiting.front();
        waiting.pop_front();
        if (f.lane != TrackedFrame::npos) {
            const LaneInfo& lane = map.lanes[f.lane];
            row.onLane = true;
            row.lane_id = lane.lane_id;
            row.link_id = lane.lane_ref_link;
            row.s = f.position.s;
            row.t = f.position.t;
            row.heading_error = headingDifference(row.posH, f.position.heading);
            row.lane_width = lane.lane_width;
            row.against_direction = f.againstDirection ? 1 : 0;
            row.lane_change = laneChange(map, lastLane, f.lane, Point(row.posX, row.posY, row.posH));
        }
        // Set for frames without a lane too, so the first frame back on a lane reports no lane
        // change.
        lastLane = f.lane;
        rows.add(row, f);
    }

    const TrackMap& map;
    const LaneFeatures features;
    RowsAhead rows;
    // Frames given to the tracker and not yet decided: it decides them in order.
    std::deque<TrackRow> waiting;
    std::size_t lastLane = TrackedFrame::npos;
    LaneTracker tracker;
};

PoseTracker::PoseTracker(const TrackMap& map, const TrackOptions& options, RowSink sink)
    : state_(std::make_unique<State>(map, options, std::move(sink))) {}

// Defined here because destroying state_ needs the complete State type.
PoseTracker::~PoseTracker() = default;

void PoseTracker::add(const TrackRow& pose) {
    // Queued before the tracker gets the pose, since that call may decide frames at once and take
    // rows from the front of waiting.
    state_->waiting.push_back(pose);
    state_->tracker.add(Point(pose.posX, pose.posY, pose.posH), pose.simTime);
}

void PoseTracker::finish() {
    // The tracker goes first: its last decisions still add rows, which finishAll then completes
    // along the graph.
    state_->tracker.finish();
    state_->rows.finishAll();
}

// Any std::exception becomes an error message and status 2. The file lives inside the try block,
// so its temporary is already removed when the message is written.
int runTrack(const TrackRequest& request, MessageSink& messages) {
    try {
        const TrackMap map = readTrackMap(request.mapDir, messages);
        TrackFile file(request.dataDir + "/EgoTrack.csv");
        writeTrack(request, map, file);
        file.commit();
        return 0;
    } catch (const std::exception& e) {
        messages.write({message_code::kRunStopped, Severity::error, e.what(), {}, 0});
        return 2;
    }
}

}  // namespace egomap::track
