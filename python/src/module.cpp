// The compiled part of the Python package egomap (egomap/__init__.py): the engine of the egomap
// command for notebooks and pipelines. The package wraps it; its names are the package's.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "bench_binding.h"
#include "core.h"
#include "errors.h"
#include "map_binding.h"
#include "records.h"
#include "run_binding.h"

#ifndef EGOMAP_VERSION
#error "EGOMAP_VERSION is set by the build"
#endif

namespace {

// What the package needs of the run's rules: the eight tables of a map folder, and per feature
// the values of its column when it was not found (the not-found value, and the placeholder's id
// where a run writes the placeholder record).
void bindRules(pybind11::module_& m) {
    namespace py = pybind11;
    using namespace egomap;  // NOLINT(google-build-using-namespace)
    m.attr("_map_tables") = py::make_tuple(kLinkTable, kLaneTable, kIntersectionTable, kCrosswalkTable, kStoplineTable,
                                           kTrafficlightTable, kSignTable, kArrowTable);
    py::dict notFound;
    notFound["lane"] = py::make_tuple(kMissingInt, kLanePlaceholderId);
    notFound["link"] = py::make_tuple(kMissingInt, kLinkPlaceholderId);
    notFound["intersection"] = py::make_tuple(kMissingInt, kIntersectionPlaceholderId);
    notFound["crosswalk"] = py::make_tuple(kMissingInt, kCrosswalkPlaceholderId);
    // The stop line, light and sign columns keep the not-found value for a placeholder.
    notFound["stopline"] = py::make_tuple(kMissingInt);
    notFound["trafficlight"] = py::make_tuple(kMissingInt);
    notFound["sign"] = py::make_tuple(kMissingInt);
    m.attr("_not_found") = notFound;
}

}  // namespace

PYBIND11_MODULE(_egomap, m) {
    m.doc() = "The compiled part of the package egomap: use egomap itself.";
    m.attr("__version__") = EGOMAP_VERSION;
    egomap_python::registerErrors(m);
    egomap_python::bindRecords(m);
    egomap_python::bindMap(m);
    egomap_python::bindRun(m);
    egomap_python::bindBench(m);
    bindRules(m);
}
