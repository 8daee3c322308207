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
#include <cstdio>
#include <memory>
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

// The lines of ObjState.csv after its header, as the reader library cuts them and not split
// into fields yet, so that splitting and parsing, most of the reading, may run on any thread.
struct ObjStateLines {
    struct Line {
        std::size_t start = 0;  // in text; the line ends at its first '\0'
        unsigned number = 0;    // of the input, as the reader counts lines
    };
    std::string text;
    std::vector<Line> lines;
};

// How the header placed the nine columns, for splitting lines as the library does, and the
// library's name of the file for the messages.
struct ObjStateColumns {
    std::string fileName;
    std::vector<int> order;  // for each column of a line, which of the nine it is, or -1
};

// ObjState.csv opened and its header read through the reader library, with its errors and
// messages; the lines after it are then cut as the library cuts them (at each '\n', a '\r'
// before it dropped, a line of the library's block length or longer refused), in larger
// reads than the library's.
class ObjStateLineReader {
public:
    explicit ObjStateLineReader(const std::string& path);
    ~ObjStateLineReader();
    ObjStateLineReader(const ObjStateLineReader&) = delete;
    ObjStateLineReader& operator=(const ObjStateLineReader&) = delete;

    const ObjStateColumns& columns() const { return columns_; }

    // Appends the next `count` lines to `lines`, fewer at the end of the input; returns how
    // many. A line too long for the library is the library's error, thrown after the lines
    // before it were appended.
    std::size_t readLines(ObjStateLines& lines, std::size_t count);

private:
    // One line appended; false at the end of the input.
    bool readLine(ObjStateLines& lines);
    void readMore();

    std::FILE* file_ = nullptr;
    std::unique_ptr<ObjStateReader> header_;  // before file_ is closed: its reading may use it
    ObjStateColumns columns_;
    std::string buffer_;  // read from the file, not cut into lines yet: [begin_, end_)
    std::size_t begin_ = 0, end_ = 0;
    bool ended_ = false;
    unsigned lineNumber_ = 1;  // the header's
};

// Line i of `lines` split into its fields and parsed into `row` as readObjStateRow splits and
// parses a line, with its errors and messages. Rewrites the line's text in place.
void parseObjStateLine(ObjStateLines& lines, std::size_t i, const ObjStateColumns& columns, ObjStateRow& row);

}  // namespace egomap
