/*
 * Works out which lanes a stop line governs from where their centre lines meet it. Lanes that name
 * the rule are tried first, each standing for itself or for its predecessors, and their directions
 * are summed. That sum then decides which other lanes crossing the line join them.
 */
#include "lanelet2/approaches.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "lanelet2/plane_geometry.h"

namespace egomap::import::lanelet2 {

namespace {

// A lane whose centre line meets its stop line within this of its start begins at it.
constexpr double atStart = 1.0;

// Where the centre line first meets the line (touching counts): the distance along the centre
// and the direction of the centre there.
struct Meeting {
    double along = 0;
    Vec2 direction;
};

// Solves p + t*r = q + u*s for each pair of segments; both fractions must lie in 0 to 1, give or
// take the slack. A centre from (0,0) to (10,0) and a line from (4,-1) to (4,1) give t = 0.4 and u
// = 0.5, so along is 4.
std::optional<Meeting> firstMeeting(const std::vector<Vec2>& centre, const std::vector<Vec2>& line) {
    constexpr double slack = 1e-9;
    double along = 0;
    for (std::size_t i = 1; i < centre.size(); ++i) {
        const Vec2 p = centre[i - 1], r = centre[i] - p;
        const double segment = length(r);
        for (std::size_t j = 1; j < line.size(); ++j) {
            const Vec2 q = line[j - 1], s = line[j] - q;
            const double denominator = cross(r, s);
            // Parallel segments are passed over, and so are zero-length ones, which keeps 1 /
            // segment below finite.
            if (denominator == 0) continue;
            const double t = cross(q - p, s) / denominator, u = cross(q - p, r) / denominator;
            if (t >= -slack && t <= 1 + slack && u >= -slack && u <= 1 + slack)
                return Meeting{along + t * segment, r * (1 / segment)};
        }
        along += segment;
    }
    return std::nullopt;
}

// Needs two points or more, the last two distinct, as CentreLine promises.
Vec2 endDirection(const std::vector<Vec2>& centre) {
    const Vec2 d = centre.back() - centre[centre.size() - 2];
    return d * (1 / length(d));
}

void addUnique(std::vector<std::size_t>& list, std::size_t value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

}  // namespace

std::vector<std::size_t> lanesReaching(const LaneNetwork& network, const LaneLocator& locator,
                                       const std::vector<Vec2>& line) {
    std::vector<std::size_t> lanes;
    for (std::size_t lane : locator.near(line, 0.0)) {
        const std::optional<Meeting> meeting = firstMeeting(network.centres[lane].points, line);
        if (meeting && meeting->along > atStart) lanes.push_back(lane);
    }
    return lanes;
}

std::vector<std::size_t> approachLanes(const LaneNetwork& network, const LaneLocator& locator,
                                       const std::vector<std::size_t>& naming, const std::vector<Vec2>& stopLine) {
    if (naming.empty()) return {};  // a rule only walkways or crossings name
    std::vector<std::size_t> approach;
    Vec2 direction;  // the approach's, summed over its lanes
    for (std::size_t lane : naming) {
        const std::vector<Vec2>& centre = network.centres[lane].points;
        const std::optional<Meeting> meeting = firstMeeting(centre, stopLine);
        const bool atItsEnd =
            meeting ? meeting->along > atStart
                    : distanceToPolyline(centre.back(), stopLine) < distanceToPolyline(centre.front(), stopLine);
        if (atItsEnd) {
            addUnique(approach, lane);
            direction = direction + (meeting ? meeting->direction : endDirection(centre));
            continue;
        }
        // The lane begins at the line, so traffic reaches the line on its predecessors. One shared
        // by two naming lanes is listed once but adds its direction twice.
        for (std::size_t p : network.predecessors[lane]) {
            addUnique(approach, p);
            direction = direction + endDirection(network.centres[p].points);
        }
    }
    for (std::size_t lane : lanesReaching(network, locator, stopLine)) {
        const std::optional<Meeting> meeting = firstMeeting(network.centres[lane].points, stopLine);
        // Within 60 degrees of the approach's direction.
        if (dot(meeting->direction, direction) > 0.5 * length(direction)) addUnique(approach, lane);
    }
    // Reached when each naming lane starts at the line and has no predecessor; the rule then stays
    // with the lanes that name it.
    if (approach.empty()) approach = naming;
    std::sort(approach.begin(), approach.end());
    return approach;
}

}  // namespace egomap::import::lanelet2
