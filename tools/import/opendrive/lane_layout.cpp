/*
 * Works out lane borders as lateral offsets and turns them into points in the plane. bordersAt
 * starts at the lane offset and steps outwards lane by lane, each outer border being the next
 * lane's inner one, so a side's lanes must be stored from the centre out.
 */
#include "opendrive/lane_layout.h"

#include <algorithm>
#include <cmath>

namespace egomap::import::odr {

// The slots point into the section, which must outlive them unchanged.
std::vector<LaneSlot> lanesOf(const LaneSection& section) {
    std::vector<LaneSlot> slots;
    for (std::size_t i = 0; i < section.left.size(); ++i) slots.push_back({&section.left, i, +1});
    for (std::size_t i = 0; i < section.right.size(); ++i) slots.push_back({&section.right, i, -1});
    return slots;
}

namespace {

// The outer border's t of the lane at index i of a side, from the t of its inner border.
double outerBorder(const Road& road, const LaneSection& section, const Lane& lane, int sign, double inner, double s) {
    const double ds = s - section.s;
    if (!lane.widths.empty()) return inner + sign * evaluate(lane.widths, ds);
    // Border records count from the lane offset, not the inner border, and carry their own sign:
    // -3.5 with an offset of 0.5 gives -3.
    if (!lane.borders.empty()) return laneOffsetAt(road, section, s) + evaluate(lane.borders, ds);
    return inner;
}

}  // namespace

double laneOffsetAt(const Road& road, const LaneSection& section, double s) {
    return s >= section.end ? evaluateFromBelow(road.lane_offset, s) : evaluate(road.lane_offset, s);
}

// With offset 0.5 and right lanes 3 and 3.5 wide, index 1 gets inner -2.5 and outer -6.
LaneBorders bordersAt(const Road& road, const LaneSection& section, const LaneSlot& slot, double s) {
    double t = laneOffsetAt(road, section, s);
    LaneBorders b{t, t};
    for (std::size_t i = 0; i <= slot.index; ++i) {
        b.inner = t;
        t = outerBorder(road, section, (*slot.side)[i], slot.sign, t, s);
        b.outer = t;
    }
    return b;
}

double laneWidthAt(const Road& road, const LaneSection& section, const LaneSlot& slot, double s) {
    const Lane& lane = slot.lane();
    if (!lane.widths.empty()) return evaluate(lane.widths, s - section.s);
    const LaneBorders b = bordersAt(road, section, slot, s);
    return slot.sign * (b.outer - b.inner);
}

Vec2 pointAt(const ReferenceLine& line, double s, double t) {
    const Pose p = line.at(s);
    return {p.x - t * std::sin(p.hdg), p.y + t * std::cos(p.hdg)};
}

bool runsAlongS(const Road& road, const Lane& lane) {
    // Comes first, so it overrides the traffic side.
    if (lane.type == "bidirectional" || lane.direction == "both") return true;
    const bool along = (lane.id < 0) != road.left_hand_traffic;
    return lane.direction == "reversed" ? !along : along;
}

std::vector<double> sectionBreaks(const Road& road, const LaneSection& section, const ReferenceLine& line) {
    std::vector<double> breaks = line.breaks();
    for (const Cubic& c : road.lane_offset) breaks.push_back(c.start);
    for (const auto* side : {&section.left, &section.right})
        for (const Lane& lane : *side) {
            // Width and border starts count from the section, lane offset starts from the road.
            for (const Cubic& c : lane.widths) breaks.push_back(section.s + c.start);
            for (const Cubic& c : lane.borders) breaks.push_back(section.s + c.start);
        }
    // Keeps only breaks strictly inside; they stay unsorted and may repeat.
    breaks.erase(
        std::remove_if(breaks.begin(), breaks.end(), [&](double b) { return !(b > section.s && b < section.end); }),
        breaks.end());
    return breaks;
}

}  // namespace egomap::import::odr
