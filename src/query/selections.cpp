// The selection rules of the queries over candidate records.
#include "egomap/query/selections.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "egomap/geometry/planar.h"
#include "egomap/geometry/polyline.h"
#include "egomap/query/rules.h"
#include "query/placeholders.h"
#include "query/sign_selection.h"
#include "query/touch_test.h"

namespace egomap {

namespace {

// Keeps every record whose polygon touches the circle around the position, in the order of the
// candidates. The member pointer and the placeholder function are all that differ between the
// feature types.
template <typename Record>
std::vector<Record> selectTouched(const std::vector<const Record*>& candidates, const Point& position, double radius,
                                  std::vector<Point> Record::*polygon, Record (*placeholder)()) {
    std::vector<Record> result;
    for (const Record* r : candidates) {
        if (touchesPolygon(position, radius, r->*polygon)) result.push_back(*r);
    }
    // The result is thus never empty, and a placeholder never stands beside a real record.
    if (result.empty()) result.push_back(placeholder());
    return result;
}

template <typename Record>
std::vector<Record> selectBestMatch(const std::vector<const Record*>& candidates, const Point& position,
                                    std::vector<Point> Record::*polyline, double headingWeight,
                                    Record (*placeholder)()) {
    const Record* best = nullptr;
    double bestCost = kNoDistance;
    for (const Record* r : candidates) {
        const std::vector<Point>& line = r->*polyline;
        const double d = computeBazierDistanceToCurve(position, line);
        if (!(d <= kMatchDistance)) continue;  // a distance that is not a number fails too
        const double h = computeRoadHeadingAtClosestPoint(position, line);
        // The difference is normalized before its size is taken, so headings on either side of the
        // wrap-around are not counted as nearly a full turn apart.
        const double mismatch = std::fabs(normalizeAngle(h - position.heading));
        const double cost = headingWeight * mismatch + kDistanceWeight * d;
        // Strictly less, so of equal costs the earlier candidate stays. A cost that is not a
        // number fails the comparison and is never chosen.
        if (cost < bestCost) {
            best = r;
            bestCost = cost;
        }
    }
    return {best != nullptr ? *best : placeholder()};
}

}  // namespace

std::vector<InterInfo> selectIntersections(const std::vector<const InterInfo*>& candidatesInFileOrder,
                                           const Point& position, double radius) {
    return selectTouched(candidatesInFileOrder, position, radius, &InterInfo::inter_coords, intersectionPlaceholder);
}

std::vector<CrosswalkInfo> selectCrosswalks(const std::vector<const CrosswalkInfo*>& candidatesInFileOrder,
                                            const Point& position, double radius) {
    return selectTouched(candidatesInFileOrder, position, radius, &CrosswalkInfo::cross_coords, crosswalkPlaceholder);
}

std::vector<ArrowInfo> selectArrows(const std::vector<const ArrowInfo*>& candidatesInFileOrder, const Point& position,
                                    double radius) {
    return selectTouched(candidatesInFileOrder, position, radius, &ArrowInfo::arrow_coords, arrowPlaceholder);
}

std::vector<StoplineInfo> selectStoplines(const std::vector<const StoplineInfo*>& candidatesInFileOrder,
                                          const Point& position, double radius) {
    return selectTouched(candidatesInFileOrder, position, radius, &StoplineInfo::stopline_coords, stoplinePlaceholder);
}

std::vector<TrafficlightInfo> selectTrafficlights(const std::vector<const TrafficlightInfo*>& candidatesInFileOrder,
                                                  const Point& position, double radius) {
    // The lone placeholder passes through the sort unchanged.
    std::vector<TrafficlightInfo> result = selectTouched(
        candidatesInFileOrder, position, radius, &TrafficlightInfo::trafficlight_coords, trafficlightPlaceholder);
    // Keys are never NaN (a NaN distance never replaces the best), so the order is strict weak.
    std::sort(result.begin(), result.end(), [&position](const TrafficlightInfo& a, const TrafficlightInfo& b) {
        // Both distances are worked out again at each comparison. std::sort is not stable, so
        // lights at equal distances may come out in either order.
        return getTrafficlightDistance(a.trafficlight_coords, position) <
               getTrafficlightDistance(b.trafficlight_coords, position);
    });
    return result;
}

// Differs from the lane selection just in the heading weight and the placeholder.
std::vector<RoadInfo> selectLink(const std::vector<const RoadInfo*>& candidatesInFileOrder, const Point& position) {
    return selectBestMatch(candidatesInFileOrder, position, &RoadInfo::link_coords, kLinkHeadingWeight,
                           linkPlaceholder);
}

std::vector<LaneInfo> selectLane(const std::vector<const LaneInfo*>& candidatesInFileOrder, const Point& position) {
    return selectBestMatch(candidatesInFileOrder, position, &LaneInfo::lane_coords, kLaneHeadingWeight,
                           lanePlaceholder);
}

std::vector<SignalInfo> selectSigns(const SignIndex& index, const Point& ego, double radius) {
    std::vector<const SignalInfo*> candidates;
    // The search is given the radius squared, so a radius of 30 goes in as 900.
    rangeSearchSignal(index.tree.get(), ego, radius * radius, 0, candidates);
    // Decided before the direction test, so the placeholder means nothing in reach, not nothing
    // ahead.
    if (candidates.empty()) return {signPlaceholder()};

    const double ux = std::cos(ego.heading);
    const double uy = std::sin(ego.heading);
    // The map's ascending keys give the nearest-first order without a sort. Two signs at different
    // places share a key when their distances are exactly equal: from an ego at (0, 0), signs at
    // (3, 4) and (4, 3) are both 5 away, and one of them is lost.
    std::map<double, const SignalInfo*> ahead;  // by distance; a later equal distance replaces
    for (const SignalInfo* s : candidates) {
        const Point c = calculateCentroid(s->sign_coords);
        const double dist = calculateDistance(ego.x, ego.y, c.x, c.y);
        const double vx = c.x - ego.x;
        const double vy = c.y - ego.y;
        // The cosine of the angle between the heading and the direction to the sign. With the ego
        // at (0, 0) and heading 0, a sign at (3, 4) gives 3 / 5 = 0.6, about 0.93 rad, and is
        // kept; one at (-3, 4) gives -0.6, about 2.21 rad, and is dropped.
        double ratio = (vx * ux + vy * uy) / (std::sqrt(vx * vx + vy * vy) * std::sqrt(ux * ux + uy * uy));
        // Rounding can put a sign dead ahead a hair beyond ±1, where acos has no value.
        // A ratio that is not a number (the sign at the ego itself) stays one and is dropped.
        if (ratio > 1.0) {
            ratio = 1.0;
        } else if (ratio < -1.0) {
            ratio = -1.0;
        }
        const double theta = std::acos(ratio);
        // A comparison with a value that is not a number is false, which is what drops the sign at
        // the ego itself and keeps such values out of the map's keys.
        if (theta < kHalfPi) ahead[dist] = s;
    }
    std::vector<SignalInfo> result;
    result.reserve(ahead.size());
    for (const auto& entry : ahead) result.push_back(*entry.second);
    return result;
}

}  // namespace egomap
