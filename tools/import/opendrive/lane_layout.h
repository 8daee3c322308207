// Where a lane section's lanes stand across the road: each lane's inner and outer border as
// a lateral offset t from the reference line (left positive), from the lane offset and the
// widths of the lanes between it and the centre (or its own border records).
#pragma once

#include <vector>

#include "curve_sampling.h"
#include "opendrive/odr_model.h"
#include "opendrive/plan_view.h"

namespace egomap::import::odr {

struct LaneBorders {
    double inner = 0, outer = 0;
};

// A lane of a section by its side and its place counted from the centre.
struct LaneSlot {
    const std::vector<Lane>* side = nullptr;  // section.left or section.right
    std::size_t index = 0;
    int sign = 1;  // +1 left, -1 right
    const Lane& lane() const { return (*side)[index]; }
};

std::vector<LaneSlot> lanesOf(const LaneSection& section);  // left from the centre out, then right

// The lane offset at road s as the section sees it: at the section's very end, a record that
// starts there belongs to the next section and is not yet taken.
double laneOffsetAt(const Road& road, const LaneSection& section, double s);

// The lane's width at road s (its width records, else the distance between its borders).
double laneWidthAt(const Road& road, const LaneSection& section, const LaneSlot& slot, double s);
LaneBorders bordersAt(const Road& road, const LaneSection& section, const LaneSlot& slot, double s);

// The point at lateral offset t from the reference line at s.
Vec2 pointAt(const ReferenceLine& line, double s, double t);

// Whether traffic on the lane runs along increasing s (right-hand traffic: negative ids;
// "LHT" roads the other way round; bidirectional lanes along s; 1.8's direction attribute).
bool runsAlongS(const Road& road, const Lane& lane);

// The s of every record start inside the section where a lane border may bend: geometry
// starts, lane offset records, width and border records.
std::vector<double> sectionBreaks(const Road& road, const LaneSection& section, const ReferenceLine& line);

}  // namespace egomap::import::odr
