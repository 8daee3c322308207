// The rows of one ego frame, written from hand-built lookups.
#include "output/ego_annotation.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include "support/test_support.h"

namespace egomap {

using test::CaptureStream;
using test::readFile;
using test::TempDir;

namespace {

// Link, lane and type are the same for each light, so expected cells differ only in id, first head
// and first point.
TrafficlightInfo light(int id, std::vector<int> head, std::vector<Point> coords) {
    TrafficlightInfo t;
    t.trafficlight_id = id;
    t.trafficlight_ref_link = 11;
    t.trafficlight_ref_lane = {21};
    t.trafficlight_type = 4;
    t.trafficlight_head = std::move(head);
    t.trafficlight_coords = std::move(coords);
    return t;
}

// A frame where every query found a real record.
FrameLookups foundEverything() {
    // The lists hold more than a row can show, and sibling fields get different values, so a cell
    // taken from the wrong field or element changes the text.
    FrameLookups f;
    RoadInfo link;
    link.link_id = 11;
    link.link_fc = 2;
    link.link_type = 3;
    link.link_speed_max = 60;
    link.link_speed_min = 10;
    link.link_direction = 1;
    link.link_lanenum = 2;
    link.link_coords = {{0, 0, 0}, {100, 0, 0}};
    f.links = {link};
    LaneInfo lane;
    lane.lane_id = 21;
    lane.lane_length = 100;
    lane.lane_type = 1;
    lane.lane_width = 3.5;
    lane.lane_turn = 0;
    lane.lane_ref_link = 11;
    lane.lane_coords = {{0, 0, 0}, {100, 0, 0}};
    f.lanes = {lane};
    InterInfo inter;
    inter.inter_id = 31;
    f.inters = {inter};
    CrosswalkInfo cross;
    cross.cross_id = 41;
    f.crosswalks = {cross};
    StoplineInfo stop;
    stop.stopline_id = 51;
    stop.stopline_ref_link = 11;
    // Two lanes and three points: the row takes lane 21 and the first two points, so 22 and (10,
    // 3) must not appear.
    stop.stopline_ref_lane = {21, 22};
    stop.stopline_color = 1;
    stop.stopline_type = 2;
    stop.stopline_coords = {{10, -2, 0}, {10, 2, 0}, {10, 3, 0}};
    f.stoplines = {stop};
    f.trafficlights = {light(61, {1, 2}, {{12, 5, 0}})};
    SignalInfo sign;
    sign.sign_id = 71;
    sign.sign_type = 5;
    // The type cell of the sign comes from this field, hence 6 and not 5 in kSign.
    sign.sign_type1 = 6;
    sign.sign_ref_link = 11;
    sign.sign_coords = {{3, 4, 0}, {3, 5, 0}};
    f.signs = {sign};
    return f;
}

// The frame number is written as 42.000000 and the player id as 1, so the two cells also pin down
// which fields are floating point.
ObjStateRow egoRow() {
    ObjStateRow row;
    row.simTime = 0.1;
    row.simFrame = 42;
    row.playerId = 1;
    row.posX = 1.5;
    row.posY = -0.25;
    row.posH = 0;
    return row;
}

// Drops the header line, so the cases compare rows only. Text without a newline comes back whole,
// because npos + 1 wraps to 0.
std::string bodyOf(const std::string& text) { return text.substr(text.find('\n') + 1); }

// What one call to writeEgoFrame leaves behind: the rows of both files without headers, the text
// sent to std::cout and the lane id kept in the export state.
struct Written {
    std::string egoRows;
    std::string laneRows;
    std::string out;
    int lastExportedLaneId = 0;
};

// Runs one frame through new files and a new export state, so no case depends on an earlier one.
Written write(const FrameLookups& found) {
    TempDir dir;
    Written w;
    LaneExportState state;
    {
        CaptureStream out(std::cout);
        EgoMapWriter egoMap(dir.file("EgoMap.csv"), {});
        LaneMapWriter laneMap(dir.file("LaneMap.csv"), {});
        writeEgoFrame(egoRow(), found, egoMap, laneMap, state);
        // Both writers are closed before the files are read below, so buffered rows are on disk
        // and a failed write throws here.
        laneMap.close();
        egoMap.close();
        w.out = out.text();
    }
    w.egoRows = bodyOf(readFile(dir.file("EgoMap.csv")));
    w.laneRows = bodyOf(readFile(dir.file("LaneMap.csv")));
    w.lastExportedLaneId = state.lastExportedLaneId;
    return w;
}

// Columns 1 to 15 of the frame above, then the parts that the cases change.
const std::string kEgoAndRoad = "0.100000,42.000000,1,1.500000,-0.250000,0.000000,21,1,3.500000,0,11,2,3,60,10,";
// Id, type, link, first lane, then x and y of the first two points. The colour has no cell.
const std::string kStop = "51,2,11,21,10.000000,-2.000000,10.000000,2.000000,";
// Missing integers are written as -1 and missing coordinates as -1.000000, following the type of
// the column.
const std::string kNoStop = "-1,-1,-1,-1,-1.000000,-1.000000,-1.000000,-1.000000,";
const std::string kLight61 = "61,4,11,1,12.000000,5.000000,";
const std::string kNoLight = "-1,-1,-1,-1,-1.000000,-1.000000,";
// The sign fills the last columns, so its text ends the row with a newline where the other parts
// end with a comma.
const std::string kSign = "71,6,11,3.000000,4.000000\n";
const std::string kNoSign = "-1,-1,-1,-1.000000,-1.000000\n";

}  // namespace

// Each case alters one part of the full frame and gives the cells expected for areas, stop line,
// lights and sign. The expected file is then put together from those parts, one row for each entry
// in lights.
TEST(EgoFrame, ColumnsAndNotFoundValues) {
    struct {
        const char* name;
        std::function<void(FrameLookups&)> change;
        std::string areas;
        std::string stop;
        std::vector<std::string> lights;  // one row each
        std::string sign;
    } cases[] = {
        {"everything found", [](FrameLookups&) {}, "31,41,", kStop, {kLight61}, kSign},
        {"three lights in list order",
         [](FrameLookups& f) {
             // Three lights give three rows in list order, with all the other cells repeated.
             // Light 63 has two heads and two points, of which only 7 and (-4, 0.5) are written.
             f.trafficlights = {light(62, {3}, {{1, 2, 0}}), light(61, {1}, {{12, 5, 0}}),
                                light(63, {7, 8}, {{-4, 0.5, 0}, {0, 0, 0}})};
         },
         "31,41,",
         kStop,
         {"62,4,11,3,1.000000,2.000000,", kLight61, "63,4,11,7,-4.000000,0.500000,"},
         kSign},
        {"no light list", [](FrameLookups& f) { f.trafficlights.clear(); }, "31,41,", kStop, {kNoLight}, kSign},
        {"light placeholder",
         [](FrameLookups& f) {
             // Id 30000 marks a light that was not found: its head and point are ignored, and the
             // frame still gets one row with the same cells as for an empty list.
             f.trafficlights = {light(30000, {30004}, {{3, 3, 0}})};
         },
         "31,41,",
         kStop,
         {kNoLight},
         kSign},
        {"light without head or point",
         [](FrameLookups& f) {
             // A real light that lacks a head or a point keeps its row, and only the missing cells
             // become -1.
             f.trafficlights = {light(61, {}, {{12, 5, 0}}), light(64, {2}, {})};
         },
         "31,41,",
         kStop,
         {"61,4,11,-1,12.000000,5.000000,", "64,4,11,2,-1.000000,-1.000000,"},
         kSign},
        {"stop line placeholder",
         [](FrameLookups& f) { f.stoplines[0].stopline_id = 80000; },
         "31,41,",
         kNoStop,
         {kLight61},
         kSign},
        {"no stop line list", [](FrameLookups& f) { f.stoplines.clear(); }, "31,41,", kNoStop, {kLight61}, kSign},
        {"stop line with short lists",
         [](FrameLookups& f) {
             f.stoplines[0].stopline_ref_lane.clear();
             // Erasing from the second point on leaves (10, -2), so the first pair of cells stays
             // filled and the second becomes -1.
             f.stoplines[0].stopline_coords.erase(f.stoplines[0].stopline_coords.begin() + 1,
                                                  f.stoplines[0].stopline_coords.end());
         },
         "31,41,",
         "51,2,11,-1,10.000000,-2.000000,-1.000000,-1.000000,",
         {kLight61},
         kSign},
        {"stop line without points",
         [](FrameLookups& f) { f.stoplines[0].stopline_coords.clear(); },
         "31,41,",
         "51,2,11,21,-1.000000,-1.000000,-1.000000,-1.000000,",
         {kLight61},
         kSign},
        {"sign placeholder", [](FrameLookups& f) { f.signs[0].sign_id = 60000; }, "31,41,", kStop, {kLight61}, kNoSign},
        {"no sign list", [](FrameLookups& f) { f.signs.clear(); }, "31,41,", kStop, {kLight61}, kNoSign},
        {"sign without points",
         [](FrameLookups& f) { f.signs[0].sign_coords.clear(); },
         "31,41,",
         kStop,
         {kLight61},
         "71,6,11,-1.000000,-1.000000\n"},
        {"area placeholders are written as they are",
         [](FrameLookups& f) {
             // Placeholder ids of areas pass through to the file, unlike those of stop lines,
             // lights and signs, which turn into -1. Only an empty list gives -1 here.
             f.inters[0].inter_id = 10000;
             f.crosswalks[0].cross_id = 20000;
         },
         "10000,20000,",
         kStop,
         {kLight61},
         kSign},
        {"no area lists",
         [](FrameLookups& f) {
             f.inters.clear();
             f.crosswalks.clear();
         },
         "-1,-1,",
         kStop,
         {kLight61},
         kSign},
    };
    for (const auto& k : cases) {
        // Built anew for each case, since change edits the lookups in place.
        FrameLookups found = foundEverything();
        k.change(found);
        std::string expected;
        for (const std::string& l : k.lights) expected += kEgoAndRoad + k.areas + k.stop + l + k.sign;
        Written w = write(found);
        EXPECT_EQ(w.egoRows, expected) << k.name;
        // The lane row is the same in every case, and there is one of it even when three lights
        // give three ego rows. Its last six cells are the centre point (0, 0) and the points half
        // a width to either side, 3.5 / 2 = 1.75.
        EXPECT_EQ(w.laneRows,
                  "0.100000,42.000000,1,1.500000,-0.250000,0.000000,21,3.500000,1,"
                  "0.000000,0.000000,0.000000,1.750000,0.000000,-1.750000\n")
            << k.name;
        EXPECT_EQ(w.out, "") << k.name;
    }
}

TEST(EgoFrame, NoLinkOrNoLaneWritesNothingAndKeepsTheExportState) {
    // 0 removes the link and 1 the lane, while the other lists stay filled, so either one missing
    // is enough to suppress the frame.
    for (int which : {0, 1}) {
        FrameLookups found = foundEverything();
        if (which == 0) found.links.clear();
        if (which == 1) found.lanes.clear();
        Written w = write(found);
        EXPECT_EQ(w.egoRows, "") << which;
        EXPECT_EQ(w.laneRows, "") << which;
        // The id is still -1, so a skipped frame does not count its lane as exported.
        EXPECT_EQ(w.lastExportedLaneId, -1) << which;
    }
}

}  // namespace egomap
