#include "driver/run.h"

#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>

#include "csv_writer.h"
#include "driver/ego_annotation.h"
#include "driver/fast_lookup.h"
#include "driver/frame.h"
#include "driver/lane_export.h"
#include "driver/objstate_input.h"
#include "map/records.h"

namespace {

const std::vector<std::string> kEgoMapColumns = {
    "simTime", "simFrame", "playerId", "posX", "posY", "posH", "lane_id", "lane_type", "lane_width",
    "lane_turn", "road_id", "road_fc", "road_type", "road_speed_max", "road_speed_min", "interid",
    "crossid", "stopline_id", "stopline_type", "stopline_ref_link", "stopline_ref_lane",
    "stopline_x1", "stopline_y1", "stopline_x2", "stopline_y2", "trafficlight_id",
    "traffic_light_type", "trafficlight_ref_link", "traffic_head", "traffic_light_x",
    "traffic_light_y", "sign_id", "sign_type1", "sign_ref_link", "sign_x", "sign_y"};

const std::vector<std::string> kLaneMapColumns = {
    "simTime", "simFrame", "playerId", "posX", "posY", "posH", "lane_id", "lane_width",
    "lane_type", "centerLine_x", "centerLine_y", "lane_left_x", "lane_left_y", "lane_right_x",
    "lane_right_y"};

// Exit status of a run that stopped on bad input or a failed output.
constexpr int kFailed = 2;

// An offset is taken as std::stod takes it (leading blanks, longest numeric prefix);
// text without a number, or a value out of range, stops the run.
bool parseOffset(const char* text, double& value) {
    try {
        value = std::stod(text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

template <class Writer>
Writer openWriter(const std::string& path, const std::vector<std::string>& names) {
    try {
        return Writer(path, names);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(std::string(e.what()) + ": " + path);
    }
}

int runChecked(int argc, char** argv, MapLookup lookup) {
    if (argc < 5) {
        std::cerr << "Usage: " << (argc > 0 ? argv[0] : "egomap") << " <mapCsv_path> <csv_data_path> <X_OFFSET> <Y_OFFSET>\n";
        return 1;
    }
    const std::string mapDir = argv[1];
    const std::string dataDir = argv[2];
    double xOffset = 0, yOffset = 0;
    if (!parseOffset(argv[3], xOffset)) {
        std::cerr << "Invalid X_OFFSET: \"" << argv[3] << "\" is not a number in the range of a double\n";
        return kFailed;
    }
    if (!parseOffset(argv[4], yOffset)) {
        std::cerr << "Invalid Y_OFFSET: \"" << argv[4] << "\" is not a number in the range of a double\n";
        return kFailed;
    }

    const MapPaths map = mapPathsIn(mapDir);
    // Frame lines that never reached standard output are a failure too (a full disk, a
    // closed descriptor); a stream that was already failing is not this run's doing.
    const bool stdoutWasGood = std::cout.good();

    ObjStateReader reader(dataDir + "/ObjState.csv");
    readObjStateHeader(reader);

    EgoMapWriter egoMap = openWriter<EgoMapWriter>(dataDir + "/EgoMap.csv", kEgoMapColumns);
    LaneMapWriter laneMap = openWriter<LaneMapWriter>(dataDir + "/LaneMap.csv", kLaneMapColumns);

    FastMapLookup fast(map);
    LaneExportState laneExport;
    ObjStateRow row;
    while (readObjStateRow(reader, row)) {
        std::cout << "simFrame" << row.simFrame << std::endl;
        if (row.playerId != 1) continue;
        row.posX += xOffset;
        row.posY += yOffset;
        const Point ego(row.posX, row.posY, row.posH);
        writeEgoFrame(row, lookup == MapLookup::fast ? fast.lookUp(ego) : lookUpFrame(map, ego), egoMap, laneMap,
                      laneExport);
    }

    // The LaneMap writer goes first, then the EgoMap writer; a failed close is an error.
    laneMap.close();
    egoMap.close();
    std::cout.flush();
    if (stdoutWasGood && !std::cout.good()) throw std::runtime_error("Unable to write standard output");
    return 0;
}

}  // namespace

int runEgomap(int argc, char** argv, MapLookup lookup) {
    try {
        return runChecked(argc, argv, lookup);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return kFailed;
    }
}
