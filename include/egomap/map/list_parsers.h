// Parsers of list cells: id lists ("[1,2,3]") and point lists ("[[x1, y1], [x2, y2]]").
// Both take the cell text with its double quotes already dropped.
#pragma once

#include <string>
#include <vector>

#include "egomap/map/message_sink.h"
#include "egomap/map/point.h"

namespace egomap {

// Comma-separated ids, outer brackets optional. An element without a number is reported
// to the sink ("Invalid ref value: <element>") and skipped; an id outside the int
// range throws std::out_of_range("stoi").
std::vector<int> parseRef(const std::string& text, MessageSink& sink = standardErrorSink());

// Points as "[x, y]" pieces inside one outer pair of brackets, each with heading 0.
// Never fails: malformed pieces give no point or zero coordinates.
std::vector<Point> parseCoords(const std::string& text, MessageSink& sink = standardErrorSink());

}  // namespace egomap
