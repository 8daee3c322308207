// The lane graph of an OpenDRIVE network, from its lane links: a lane's successor in its
// driving direction (the lane its link names in the next lane section, or at the road's end in
// the road it meets, the connecting roads of a junction naming their incoming lanes) is its
// next lane; lanes side by side in one lane section are left and right of each other when they
// run the same way, and opposite lanes when they do not.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "imported_map.h"
#include "opendrive/odr_model.h"
#include "opendrive/road_records.h"

namespace egomap::import::odr {

class LaneTopology {
public:
    // Notes the imported lanes of a road and their links, while the road is still whole.
    void addRoad(const ImportedRoad& imported);
    // The relations of all roads noted, each once.
    std::vector<LaneRelation> relations() const;

private:
    struct LaneEnds {
        int egomap_id = 0;
        int odr_id = 0;
        bool along = true;
        int predecessor = 0, successor = 0;
    };
    struct RoadTopology {
        std::vector<std::vector<LaneEnds>> sections;  // the imported lanes of each section
        RoadLink predecessor, successor;
    };
    const LaneEnds* laneAt(const std::string& road, bool lastSection, int odr_id) const;
    void sideRelations(const std::vector<LaneEnds>& section, std::vector<LaneRelation>& out) const;

    std::unordered_map<std::string, RoadTopology> roads_;
    std::vector<std::string> order_;  // road ids in the order noted, so that the rows are too
};

}  // namespace egomap::import::odr
