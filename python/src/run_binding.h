// egomap.annotate (a whole run on one recording) and egomap.read_objstate.
#pragma once

#include <pybind11/pybind11.h>

namespace egomap_python {

void bindRun(pybind11::module_& m);

}  // namespace egomap_python
