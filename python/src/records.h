// The map records in Python: a class per record kind with the record's fields as read-only
// attributes, and a table of records as a pandas DataFrame with those fields as columns.
// Point lists become lists of (x, y) tuples, id lists lists of ints.
#pragma once

#include <pybind11/pybind11.h>

#include <vector>

#include "core.h"

namespace egomap_python {

namespace py = pybind11;

void bindRecords(py::module_& m);

// A copy of the record as its Python class.
template <typename Record>
py::object toPython(const Record& record) {
    return py::cast(record);
}

// The records as a DataFrame, one row per record in order, one column per field.
template <typename Record>
py::object recordFrame(const std::vector<Record>& records);

py::list pointList(const std::vector<Point>& points);

// A DataFrame over the columns (name to array or list, in order) without copying them: each
// column stays the array it was made as.
py::object dataFrame(const py::dict& columns);

}  // namespace egomap_python
