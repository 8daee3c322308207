// The Python module egomap: the engine of the egomap command for notebooks and pipelines.
#include <pybind11/pybind11.h>

#include "bench_binding.h"
#include "errors.h"
#include "map_binding.h"
#include "records.h"
#include "run_binding.h"

// pybind11 writes a function's signature into its docstring when the function is defined, and a
// class registered by then appears there under its Python name. So the record classes are bound
// before the map and run functions; a new binding that mentions a class belongs after that class.
PYBIND11_MODULE(egomap, m) {
    m.doc() = R"(egomap: a recorded drive annotated with a high-definition road map, from Python.

The same engine as the egomap command, with the same answers:

    m = egomap.Map("maps/city")                  # the tables, read once
    m.lookup(x, y, heading)                      # one pose: the records around it
    m.lookup_many(xs, ys, headings)              # numpy in, a DataFrame of EgoMap.csv values out
    ego, lanes = egomap.annotate(m, "run-0001")  # a whole run: EgoMap.csv and LaneMap.csv
    egomap.read_objstate("run-0001")             # ObjState.csv as the run reads it)";
    egomap_python::registerErrors(m);
    egomap_python::bindRecords(m);
    egomap_python::bindMap(m);
    egomap_python::bindRun(m);
    egomap_python::bindBench(m);
}
