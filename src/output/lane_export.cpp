#include "output/lane_export.h"

#include <Eigen/Core>
#include <cmath>
#include <ostream>
#include <vector>

namespace egomap {

bool laneExportDue(LaneExportState& state, int laneId) {
    if (laneId == state.lastExportedLaneId) return false;
    // Set whatever the rows turn out to be: a lane with one vertex (such as the placeholder
    // lane) writes nothing and still counts as exported.
    state.lastExportedLaneId = laneId;
    return true;
}

int appendLaneBoundaries(std::string& rows, const ObjStateRow& row, const LaneInfo& lane) {
    std::vector<Eigen::Vector2d> vertices;
    vertices.reserve(lane.lane_coords.size());
    for (const Point& p : lane.lane_coords) vertices.emplace_back(p.x, p.y);

    // Every segment, the last one included, gives one row at its start vertex.
    int zeroLength = 0;
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
        const Eigen::Vector2d& p = vertices[i];
        const Eigen::Vector2d& q = vertices[i + 1];
        Eigen::Vector2d d = q - p;
        const double length = std::sqrt(d.x() * d.x() + d.y() * d.y());
        if (length == 0.0) {
            ++zeroLength;
            continue;
        }
        d /= length;
        const Eigen::Vector2d n(-d.y(), d.x());  // a quarter turn to the left of the direction
        const double h = lane.lane_width / 2;
        const Eigen::Vector2d left = p + h * n;
        const Eigen::Vector2d right = p - h * n;
        LaneBoundary boundary;
        boundary.centreX = (left.x() + right.x()) / 2;
        boundary.centreY = (left.y() + right.y()) / 2;
        boundary.leftX = left.x();
        boundary.leftY = left.y();
        boundary.rightX = right.x();
        boundary.rightY = right.y();
        appendRow<kLaneMapColumns>(rows, LaneMapRow{row, lane, boundary});
    }
    return zeroLength;
}

void exportLaneBoundaries(LaneExportState& state, const ObjStateRow& row, const LaneInfo& lane, LaneMapWriter& laneMap,
                          std::ostream& out) {
    if (!laneExportDue(state, lane.lane_id)) return;
    std::string rows;
    const int zeroLength = appendLaneBoundaries(rows, row, lane);
    // The warnings go to standard output, the rows to their file: the order between the two
    // cannot be seen.
    for (int i = 0; i < zeroLength; ++i) out << kZeroLengthWarning << std::endl;
    laneMap.write_rows(rows);
}

}  // namespace egomap
