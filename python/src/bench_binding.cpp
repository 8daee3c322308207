// What the benchmark of lookup_many measures it against: the command's own per-frame lookup.
#include "bench_binding.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <chrono>
#include <string>

#include "core.h"
#include "errors.h"

namespace egomap_python {

namespace py = pybind11;

namespace {

// Seconds the run's fast path takes to look up every pose, one frame after the other, once
// its tables are read (the first lookup reads them and is not timed).
double timeFrameLookups(const std::string& mapDir, const py::array_t<double, py::array::c_style>& x,
                        const py::array_t<double, py::array::c_style>& y,
                        const py::array_t<double, py::array::c_style>& h) {
    requireFolder(mapDir, "map folder");
    const py::ssize_t n = x.shape(0);
    if (y.shape(0) != n || h.shape(0) != n) throw py::value_error("x, y and heading must have the same length");
    py::gil_scoped_release release;
    FastMapLookup lookup(mapPathsIn(mapDir));
    if (n > 0) lookup.lookUp(Point(x.data()[0], y.data()[0], h.data()[0]));
    const auto start = std::chrono::steady_clock::now();
    for (py::ssize_t i = 0; i < n; ++i) lookup.lookUp(Point(x.data()[i], y.data()[i], h.data()[i]));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

}  // namespace

void bindBench(py::module_& m) {
    m.def("_time_frame_lookups", &timeFrameLookups, py::arg("map_dir"), py::arg("x"), py::arg("y"), py::arg("heading"),
          "For the benchmark: seconds the egomap command's per-frame lookup takes for the poses.");
}

}  // namespace egomap_python
