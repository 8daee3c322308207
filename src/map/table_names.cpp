#include "egomap/map/table_names.h"

namespace egomap {

MapPaths mapPathsIn(const std::string& dir) {
    // Joined as text: nothing is added, removed or normalised.
    const std::string folder = dir + "/";
    return MapPaths{folder + kLinkTable,      folder + kLaneTable,         folder + kIntersectionTable,
                    folder + kCrosswalkTable, folder + kStoplineTable,     folder + kTrafficlightTable,
                    folder + kSignTable};
}

}  // namespace egomap
