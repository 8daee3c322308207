// The module's private helper for the benchmark of lookup_many.
#pragma once

#include <pybind11/pybind11.h>

namespace egomap_python {

void bindBench(pybind11::module_& m);

}  // namespace egomap_python
