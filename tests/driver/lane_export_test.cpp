/*
 * Runs lanes through exportLaneBoundaries one after another and checks the CSV rows, the warnings
 * on standard output and the last lane id kept in the state. A helper writes a temporary
 * LaneMap.csv, closes it and reads it back without its header, so the tests compare plain text.
 * One state object serves all lanes of a call, which lets a test see a repeated lane being
 * skipped; a new call starts from a fresh state.
 */
#include "output/lane_export.h"

#include <gtest/gtest.h>

#include <iostream>
#include <limits>

#include "support/test_support.h"

namespace egomap {

using test::CaptureStream;
using test::readFile;
using test::TempDir;

namespace {

LaneInfo laneWith(int id, double width, std::vector<Point> coords) {
    LaneInfo lane;
    lane.lane_id = id;
    lane.lane_type = 2;
    lane.lane_width = width;
    lane.lane_coords = std::move(coords);
    return lane;
}

// The rows below the header line of a LaneMap file.
std::string bodyOf(const std::string& text) { return text.substr(text.find('\n') + 1); }

// Exports the lanes one after another (as consecutive ego frames) and returns the rows
// written and what went to standard output.
struct Export {
    std::string rows;
    std::string out;
    int lastExportedLaneId = 0;
};

Export exportLanes(const std::vector<LaneInfo>& lanes) {
    TempDir dir;
    Export result;
    LaneExportState state;
    ObjStateRow row;
    // These values are printed at the front of each row and are spelled out again in kRowStart, so
    // the two must change together.
    row.simTime = 0.5;
    row.simFrame = 12;
    row.playerId = 1;
    row.posX = 1.25;
    row.posY = -2;
    row.posH = 0.1;
    {
        CaptureStream out(std::cout);
        LaneMapWriter writer(dir.file("LaneMap.csv"), {});
        for (const LaneInfo& lane : lanes) exportLaneBoundaries(state, row, lane, writer);
        // Closed before the file is read back below, so that the rows have been written out by
        // then.
        writer.close();
        result.out = out.text();
    }
    result.rows = bodyOf(readFile(dir.file("LaneMap.csv")));
    result.lastExportedLaneId = state.lastExportedLaneId;
    return result;
}

const char* kRowStart = "0.500000,12.000000,1,1.250000,-2.000000,0.100000,";
const char* kWarning = "Warning: Zero length segment between points\n";

}  // namespace

// Each expected row ends with the segment's start, then the points half a width to its left and
// right. For the diagonal, (3, 4) has length 5 and half the width is 1, so the left offset is
// (-4/5, 3/5) = (-0.8, 0.6) and the right one its opposite. The last vertex starts no segment and
// gets no row.
TEST(LaneExport, OneRowPerSegmentAtItsStartVertex) {
    const std::string s = kRowStart;
    struct {
        const char* name;
        LaneInfo lane;
        std::string rows;
        std::string out;
    } cases[] = {
        {"along +x", laneWith(7, 3.5, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}),
         s + "7,3.500000,2,0.000000,0.000000,0.000000,1.750000,0.000000,-1.750000\n" + s +
             "7,3.500000,2,10.000000,0.000000,10.000000,1.750000,10.000000,-1.750000\n",
         ""},
        {"along +y", laneWith(7, 3.5, {{0, 0, 0}, {0, 10, 0}, {0, 20, 0}}),
         s + "7,3.500000,2,0.000000,0.000000,-1.750000,0.000000,1.750000,0.000000\n" + s +
             "7,3.500000,2,0.000000,10.000000,-1.750000,10.000000,1.750000,10.000000\n",
         ""},
        {"two vertices, diagonal", laneWith(9, 2, {{0, 0, 0}, {3, 4, 0}}),
         s + "9,2.000000,2,0.000000,0.000000,-0.800000,0.600000,0.800000,-0.600000\n", ""},
        {"zero-length segment warns and writes nothing", laneWith(7, 3.5, {{0, 0, 0}, {0, 0, 0}, {5, 0, 0}, {9, 0, 0}}),
         s + "7,3.500000,2,0.000000,0.000000,0.000000,1.750000,0.000000,-1.750000\n" + s +
             "7,3.500000,2,5.000000,0.000000,5.000000,1.750000,5.000000,-1.750000\n",
         kWarning},
        {"one vertex", laneWith(50000, 50003, {{5, 5, 0}}), "", ""},
        {"no vertex", laneWith(3, 3.5, {}), "", ""},
    };
    for (const auto& k : cases) {
        Export e = exportLanes({k.lane});
        EXPECT_EQ(e.rows, k.rows) << k.name;
        EXPECT_EQ(e.out, k.out) << k.name;
        // The id is remembered even when the lane has too few vertices to write a row.
        EXPECT_EQ(e.lastExportedLaneId, k.lane.lane_id) << k.name;
    }
}

TEST(LaneExport, OnlyALaneChangeExports) {
    const std::vector<Point> line{{0, 0, 0}, {1, 0, 0}};
    // Lane -1 equals the start value and so exports nothing; a lane left and entered
    // again is exported again.
    Export e = exportLanes({laneWith(-1, 2, line), laneWith(7, 2, line), laneWith(7, 2, line), laneWith(8, 2, line),
                            laneWith(7, 2, line)});
    const std::string row = "2.000000,2,0.000000,0.000000,0.000000,1.000000,0.000000,-1.000000\n";
    const std::string s = kRowStart;
    // Five lanes give three rows: -1 and the second 7 in succession are skipped.
    EXPECT_EQ(e.rows, s + "7," + row + s + "8," + row + s + "7," + row);
    EXPECT_EQ(e.lastExportedLaneId, 7);
}

TEST(LaneExport, ALengthThatIsNotANumberStillWritesItsRow) {
    Export e = exportLanes({laneWith(4, 2, {{std::numeric_limits<double>::quiet_NaN(), 0, 0}, {1, 0, 0}})});
    EXPECT_EQ(e.out, "");
    ASSERT_EQ(e.rows.rfind(std::string(kRowStart) + "4,2.000000,2,", 0), 0u) << e.rows;
    EXPECT_NE(e.rows.find("nan"), std::string::npos) << e.rows;
    // With no rows both sides would be npos and agree; the prefix assertion above rules that out.
    EXPECT_EQ(e.rows.find('\n'), e.rows.size() - 1) << "one row";
}

}  // namespace egomap
