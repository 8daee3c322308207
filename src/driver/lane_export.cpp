#include "driver/lane_export.h"

#include <Eigen/Core>
#include <cmath>
#include <ostream>
#include <vector>

namespace egomap {

void exportLaneBoundaries(LaneExportState& state, const ObjStateRow& row, const LaneInfo& lane, LaneMapWriter& laneMap,
                          std::ostream& out) {
    if (lane.lane_id == state.lastExportedLaneId) return;

    std::vector<Eigen::Vector2d> vertices;
    vertices.reserve(lane.lane_coords.size());
    for (const Point& p : lane.lane_coords) vertices.emplace_back(p.x, p.y);

    // Set before any row, whatever the rows turn out to be: a lane with one vertex (such as
    // the placeholder lane) writes nothing and still counts as exported.
    state.lastExportedLaneId = lane.lane_id;

    // Every segment, the last one included, gives one row at its start vertex.
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
        const Eigen::Vector2d& p = vertices[i];
        const Eigen::Vector2d& q = vertices[i + 1];
        Eigen::Vector2d d = q - p;
        const double length = std::sqrt(d.x() * d.x() + d.y() * d.y());
        if (length == 0.0) {
            out << "Warning: Zero length segment between points" << std::endl;
            continue;
        }
        d /= length;
        const Eigen::Vector2d n(-d.y(), d.x());  // a quarter turn to the left of the direction
        const double h = lane.lane_width / 2;
        const Eigen::Vector2d left = p + h * n;
        const Eigen::Vector2d right = p - h * n;
        const double centreX = (left.x() + right.x()) / 2;
        const double centreY = (left.y() + right.y()) / 2;
        laneMap.write_row(row.simTime, row.simFrame, row.playerId, row.posX, row.posY, row.posH, lane.lane_id,
                          lane.lane_width, lane.lane_type, centreX, centreY, left.x(), left.y(), right.x(),
                          right.y());
    }
}

}  // namespace egomap
