// Map.lookup_many: one row of EgoMap.csv values per pose, the poses looked up on several
// threads without the interpreter lock, in input order.
#pragma once

#include <pybind11/pybind11.h>

#include "map_binding.h"

namespace egomap_python {

// The thread count of a threads argument: a positive int (ValueError for less than 1,
// TypeError for anything else), or None for every processor this process may use.
std::size_t threadCount(const pybind11::object& threadsArg);

pybind11::object lookupMany(const MapHandle& handle, const pybind11::object& xs, const pybind11::object& ys,
                            const pybind11::object& hs, const pybind11::object& threadsArg);

}  // namespace egomap_python
