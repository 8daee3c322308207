// The list-cell parsers on a view of the cell, as the table readers call them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "egomap/map/message_sink.h"
#include "egomap/map/point.h"

namespace egomap {

// parseRef into ids (appending). Returns false, with ids partly filled, when an id lies
// outside the int range: the caller treats it as the "stoi" failure. Messages name the file
// and line given.
bool parseRefCell(std::string_view text, std::vector<int>& ids, MessageSink& sink, const std::string& file = {},
                  std::size_t line = 0);

// parseCoords into points (appending).
void parseCoordsCell(std::string_view text, std::vector<Point>& points);

}  // namespace egomap
