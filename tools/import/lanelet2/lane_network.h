// The lanes of the map with what the other tables need of them: each lane lanelet's centre
// line and outline, its link, and which lanes it follows on from (its predecessors share its
// start nodes: the last left and right nodes of one are the first of the other).
#pragma once

#include <cstddef>
#include <vector>

#include "import_options.h"
#include "import_report.h"
#include "lanelet2/centre_line.h"
#include "lanelet2/lanelets.h"
#include "lanelet2/links.h"

namespace egomap::import::lanelet2 {

struct LaneNetwork {
    std::vector<const Lanelet*> lanes;                   // the lane lanelets, in file order
    std::vector<CentreLine> centres;                     // per lane
    std::vector<std::vector<Vec2>> outlines;             // per lane: left bound, right bound backwards
    std::vector<std::vector<std::size_t>> predecessors;  // per lane
    std::vector<LinkGroup> links;
    std::vector<std::size_t> linkOf;          // per lane, index into links
    std::vector<std::size_t> reversedLinkOf;  // per lane: the link of its lane the other way (else linkOf)
};

// Lanes are the lanelets whose subtype the options take; a lanelet whose bounds give no
// centre line (both bounds in one point), that is longer than 1000 km, or whose lines would
// need more vertices than are left of the budget, is left out with a message.
LaneNetwork buildLaneNetwork(const std::vector<Lanelet>& lanelets, const ImportOptions& options,
                             std::size_t vertexBudget, ImportReport& report);

}  // namespace egomap::import::lanelet2
