// Links of lanes: a link is a stretch of road of one driving direction. Lanes driven the same
// way side by side (one's left bound ends where the other's right bound does, at both ends)
// form a cross-section; a cross-section is chained to the next one along the lanes'
// successors while the lane group stays the same: each lane has exactly one successor, all in
// the next cross-section, and that one has no lanes more and none from elsewhere. Lanes added
// or dropped, a fork or a merge end the link. The link's line runs midway between the
// cross-sections' outermost bounds in the driving direction, so that a pose on a lane's centre
// finds its own link nearest with the same heading. A lane that another lane's centre line runs
// into (in a junction, where a lane joins or leaves) stands alone: its link follows its centre
// and is not chained to the links before and after it. Where one link follows another, each
// line stops short of the other, as the crow flies, by how far the lanes at the change lie
// beside their own link's line. A lanelet driven both ways gives two lanes, one each way, each
// in the link of its own direction.
#pragma once

#include <cstddef>
#include <vector>

#include "lanelet2/centre_line.h"
#include "lanelet2/lanelets.h"

namespace egomap::import::lanelet2 {

// A lane as driven: lanelet `lane` (an index into the lanes) in its own direction, or against
// it for the second lane of a lanelet driven both ways.
struct DrivenLane {
    std::size_t lane = 0;
    bool reversed = false;
};

struct LinkGroup {
    std::vector<DrivenLane> members;  // cross-section by cross-section, along the link
    std::size_t width = 1;            // lanes side by side
    std::vector<Vec2> line;
};

struct LinkAssignment {
    std::vector<LinkGroup> links;
    std::vector<std::size_t> linkOf;          // per lane, in its own direction
    std::vector<std::size_t> reversedLinkOf;  // per lane driven both ways, against it (else as linkOf)
};

// `lanes` are the lanelets that are lanes, `centres` their centre lines (same order); an
// `alone` lane has no neighbours: it stands in a cross-section of its own.
LinkAssignment groupLinks(const std::vector<const Lanelet*>& lanes, const std::vector<CentreLine>& centres,
                          const std::vector<bool>& alone, double tolerance, double maxStep);

}  // namespace egomap::import::lanelet2
