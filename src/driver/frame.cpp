#include "driver/frame.h"

MapPaths mapPathsIn(const std::string& dir) {
    // Joined as text: nothing is added, removed or normalised.
    return MapPaths{dir + "/hd_link.csv",      dir + "/hd_lane.csv",         dir + "/hd_intersections.csv",
                    dir + "/hd_crosswalks.csv", dir + "/hd_stopline.csv",     dir + "/hd_trafficlight.csv",
                    dir + "/hd_sign.csv"};
}
