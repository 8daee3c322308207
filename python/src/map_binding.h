// egomap.Map: one map folder read once, its messages and tables, and the lookups over it.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <vector>

#include "core.h"

namespace egomap::track {
struct TrackMap;
}

namespace egomap_python {

namespace py = pybind11;

struct MapHandle {
    std::string dir;
    // The tables as read, kept in `shared` too, where the runs of annotate take them while
    // their files stay the same.
    std::shared_ptr<SharedMapTables> shared;
    std::shared_ptr<const LoadedMap> map;
    std::vector<ArrowInfo> arrows;
    std::vector<std::string> messages;       // the lines a run prints for the map once, in query order
    std::vector<std::string> arrowMessages;  // the arrow table's, which no run reads
    py::object tables = py::none();          // the DataFrames, made when first asked for
    // What Map.track takes of the map, the lane graph included, made when first asked for.
    std::shared_ptr<const egomap::track::TrackMap> trackMap;
};

// Reads the map folder (raises FileNotFoundError when it is not there) and issues its lines
// as one warning.
std::shared_ptr<MapHandle> openMap(const std::string& dir);

// A Map given as itself or as a folder to read.
std::shared_ptr<MapHandle> mapArgument(const py::object& mapOrDir);

void bindMap(py::module_& m);

}  // namespace egomap_python
