// Which lane the car is in, frame by frame, consistent over time: a hidden Markov model over
// the candidate lanes of each frame, solved exactly (Viterbi) with a fixed lag.
//
// A frame's candidates are the lanes within the match distance of its pose. The cost of a lane
// (a negative log-likelihood) is the squared distance from its centre line over the position
// noise, plus the squared heading difference over the heading noise, taken against the lane
// or against its reverse, whichever is nearer, plus a fixed cost for driving against it; so a
// car overtaking in the oncoming lane is in that lane. Between frames the car stays, continues
// to a `next` lane (or one after it, when it travelled that far), changes to a side lane at the
// lane-change cost, or jumps anywhere at the jump cost.
//
// Fixed lag: once the pending frames span twice the lag, the frames older than one lag are
// decided on the best path and every state that does not descend from the last decided one is
// dropped, so the output equals the full Viterbi wherever the lag covers the ambiguity, and
// memory is bounded by the lag. Ties go to the candidate listed first (lanes in file order),
// so the same input gives the same output.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

#include "egomap/map/records.h"
#include "lane_graph.h"
#include "lane_index.h"
#include "lane_position.h"

namespace egomap::track {

struct TrackOptions {
    double positionNoise = 0.5;    // metres: the spread of a pose about its lane's centre line
    double headingNoise = 0.2;     // radians (about 11 degrees)
    double laneChangeCost = 40.0;  // of a change to a side lane
    double jumpCost = 100.0;       // of a move between lanes the graph does not relate
    double againstCost = 0.5;      // of being in a lane against its direction
    double lagSeconds = 10.0;      // how far back a decision may still change
    double matchDistance = 10.0;   // metres: lanes farther from the pose are no candidates
    // A lane's cost takes the mean position of the frames up to this many before and after,
    // within smoothingDistance of the pose: noise along the road then moves the change to the
    // next lane by less than a frame. s, t and the other outputs are the pose's own.
    std::size_t smoothingFrames = 4;
    double smoothingDistance = 5.0;
};

// One decided frame: its lane (an index into the tracker's lanes, or npos when no lane was
// within reach) and the pose's position on it.
struct TrackedFrame {
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::size_t frame = 0;  // the number of the frame, counting from 0 in the order given
    std::size_t lane = npos;
    LanePosition position;
    bool againstDirection = false;
};

class LaneTracker {
public:
    using Decided = std::function<void(const TrackedFrame&)>;

    LaneTracker(const std::vector<LaneInfo>& lanes, const LaneGraph& graph, TrackOptions options, Decided decided);

    // The next frame of the recording; it is tracked once the frames after it that its
    // smoothing takes are in.
    void add(const Point& pose, double time);
    // Decides every frame still pending; call once at the end.
    void finish();

private:
    struct Candidate {
        std::size_t lane;
        LanePosition position;
        bool against;
        double emission;
        double cost;        // of the best path ending here
        std::size_t back;   // index of its predecessor in the previous frame's candidates
        bool alive = true;  // still descends from the last decided frame
    };
    struct Frame {
        std::size_t number;
        double time;
        Point pose;
        std::vector<Candidate> candidates;
    };

    struct Incoming {
        Point pose;
        double time;
    };
    std::vector<Candidate> candidatesOf(const Point& pose, const Point& smoothed) const;
    Point smoothedPose(std::size_t at) const;
    void track(const Point& pose, const Point& smoothed, double time);
    double transition(std::size_t from, std::size_t to, double travelled) const;
    bool continues(std::size_t from, std::size_t to, double travelled) const;
    bool sideOf(std::size_t from, std::size_t to) const;
    void decideUpTo(std::size_t count);
    std::vector<std::size_t> bestPath() const;

    const std::vector<LaneInfo>& lanes_;
    const LaneGraph& graph_;
    TrackOptions options_;
    Decided decided_;
    LaneIndex index_;
    std::unordered_map<int, std::size_t> laneById_;
    std::vector<double> lengths_;
    std::vector<std::vector<std::size_t>> next_;   // per lane: the lanes that continue it
    std::vector<std::vector<std::size_t>> sides_;  // per lane: left, right and opposite, both ways
    std::deque<Frame> pending_;
    std::size_t nextNumber_ = 0;
    // The frames not yet tracked and, before them, those their smoothing still takes.
    std::deque<Incoming> incoming_;
    std::size_t incomingDone_ = 0;  // how many of incoming_ are tracked
};

}  // namespace egomap::track
