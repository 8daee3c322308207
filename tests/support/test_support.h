// Helpers shared by the tests: temporary folders, whole-file text, and running the binary.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/capture_stream.h"

namespace egomap::test {

// The header lines a run writes, and the header of a recording with exactly the nine columns.
inline const std::string kEgoMapHeader =
    "simTime,simFrame,playerId,posX,posY,posH,lane_id,lane_type,lane_width,lane_turn,road_id,road_fc,"
    "road_type,road_speed_max,road_speed_min,interid,crossid,stopline_id,stopline_type,stopline_ref_link,"
    "stopline_ref_lane,stopline_x1,stopline_y1,stopline_x2,stopline_y2,trafficlight_id,traffic_light_type,"
    "trafficlight_ref_link,traffic_head,traffic_light_x,traffic_light_y,sign_id,sign_type1,sign_ref_link,"
    "sign_x,sign_y\n";
inline const std::string kLaneMapHeader =
    "simTime,simFrame,playerId,posX,posY,posH,lane_id,lane_width,lane_type,centerLine_x,centerLine_y,"
    "lane_left_x,lane_left_y,lane_right_x,lane_right_y\n";
inline const std::string kObjStateHeader = "simTime,simFrame,playerId,posX,posY,posH,speedX,speedY,speedH\n";

// A fresh folder under the system's temporary directory, removed with its content.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes text to name (relative to the folder), creating subfolders; returns the full path.
    std::string write(const std::string& name, const std::string& text) const;

private:
    std::string path_;
};

std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

struct RunResult {
    int status = -1;  // exit status, or -1 when the process did not exit normally
    std::string out;  // standard output
    std::string err;  // standard error
};

// How a program is run: variables set in its environment, and whether its standard output
// and error go to one file (then RunResult::out holds both, interleaved as written).
struct RunSettings {
    std::vector<std::pair<std::string, std::string>> environment;
    bool streamsInOneFile = false;
};

// Runs the built egomap with the given arguments (argv[0] is the binary path).
RunResult runEgomap(const std::vector<std::string>& args, const RunSettings& settings = {});
// Runs any program; args[0] is the path of the program.
RunResult runProgram(const std::vector<std::string>& args, const RunSettings& settings = {});

}  // namespace egomap::test
