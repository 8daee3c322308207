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

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// Rows split into their nine fields by the reader and not parsed yet, so that the parsing,
// the larger part of the reading, may run on any thread.
struct ObjStateFields {
    static constexpr std::uint32_t kAbsent = 0xFFFFFFFF;  // the header did not name the column
    struct Row {
        std::size_t start = 0;        // in text of the row's fields, each ended by '\0'
        std::uint32_t field[9] = {};  // offsets from start, or kAbsent
        unsigned line = 0;            // of the input, as the reader counts lines
    };
    std::string text;
    std::vector<Row> rows;
};

// readObjStateRow in two steps: the line read and split here, its fields appended to
// `fields`; errors of the line and its columns are the library's.
bool readObjStateFields(ObjStateReader& reader, ObjStateFields& fields);

// The second step: row i of `fields` parsed into `row` as readObjStateRow parses it, with its
// errors and messages; fileName is the reader's get_truncated_file_name(). Rewrites the
// fields' text in place.
void parseObjStateFields(ObjStateFields& fields, std::size_t i, const char* fileName, ObjStateRow& row);

}  // namespace egomap
