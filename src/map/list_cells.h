// The list-cell parsers on a view of the cell, as the table readers call them.
#pragma once

#include <string_view>
#include <vector>

#include "map/records.h"

// parseRef into ids (appending). Returns false, with ids partly filled, when an id lies
// outside the int range: the caller treats it as the "stoi" failure.
bool parseRefCell(std::string_view text, std::vector<int>& ids);

// parseCoords into points (appending).
void parseCoordsCell(std::string_view text, std::vector<Point>& points);
