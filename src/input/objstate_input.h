// The rows of ObjState.csv, read through the CSV reader library with its own number syntax.
#pragma once

// The reader library copies file names with strncpy into a fixed buffer, which newer
// compilers flag; the truncation is the library's own, documented limit.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wunknown-warning-option"
#pragma GCC diagnostic ignored "-Wstringop-truncation"
#include <libfccp/csv.h>
#pragma GCC diagnostic pop

#include "egomap/driver/objstate.h"

namespace egomap {

using ObjStateReader = io::CSVReader<9>;

// Reads the header: the nine columns of a row in the order readObjStateRow fills them, any
// other column ignored. Errors are the library's (a missing or repeated column, no header).
void readObjStateHeader(ObjStateReader& reader);

// Reads the next row into the nine values, in the column order of the header call; returns
// false at the end of the input. Values, errors and their messages are the library's own
// read_row's, with one exception: the library's decimal reader loops for ever on an exponent
// that comes to the smallest int or below it (1e-2147483648, 1e-99999999999), where it
// negates the smallest int; such an exponent is read as -2147483647, whose scale underflows
// to zero alike.
bool readObjStateRow(ObjStateReader& reader, ObjStateRow& row);

}  // namespace egomap
