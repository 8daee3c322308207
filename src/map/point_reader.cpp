/*
 * Reads points from a CSV table by matching each cell to the header name at the same position.
 * Unlike a reader that skips bad rows, it lets a failed conversion throw, which abandons the
 * points already read. The header names are views into the file's content, which must stay alive
 * and unchanged while rows are read.
 */
#include "egomap/map/point_reader.h"

#include <stdexcept>
#include <string_view>

#include "egomap/map/csv_text.h"
#include "egomap/map/number_parsing.h"

namespace egomap {

namespace {

// The decimal conversion with std::stod's failures.
double decimalOrThrow(std::string_view cell) {
    double value = 0.0;
    switch (parseDecimal(cell, value)) {
        case NumberStatus::ok:
            return value;
        case NumberStatus::invalid:
            throw std::invalid_argument("stod");
        case NumberStatus::out_of_range:
            break;
    }
    // Out-of-range values such as 1e999 leave the switch and end here.
    throw std::out_of_range("stod");
}

}  // namespace

std::vector<Point> readPointsFromCSV(const std::string& path, MessageSink&) {
    std::vector<Point> points;
    std::string content;
    readWholeFile(path, content);  // a file that cannot be opened reads as empty
    LineCursor lines(content);
    std::string_view line;
    if (!lines.next(line)) return points;

    // Names are compared as they stand: no blanks, quotes or carriage returns removed.
    std::vector<std::string_view> names;
    FieldCursor headerFields(line);
    for (std::string_view name; headerFields.next(name);) names.push_back(name);

    while (lines.next(line)) {
        Point point(0.0, 0.0, 0.0);
        FieldCursor cells(line);
        std::string_view cell;
        for (std::string_view name : names) {
            // A short row keeps zeros for the rest: under "posX,id,posY", the row "1.5,7" gives x
            // 1.5 and y 0. Cells beyond the header are ignored.
            if (!cells.next(cell)) break;
            // Other columns are never converted, so they may hold any text; with a repeated name
            // the later cell wins.
            if (name == "posX") {
                point.x = decimalOrThrow(cell);
            } else if (name == "posY") {
                point.y = decimalOrThrow(cell);
            } else if (name == "posH") {
                point.heading = decimalOrThrow(cell);
            }
        }
        points.push_back(point);
    }
    return points;
}

}  // namespace egomap
