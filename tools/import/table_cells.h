// The text of one table cell as the readers read it back: numbers in the shortest form that
// reads back to the same double, lists inside double quotes.
#pragma once

#include <string>
#include <vector>

#include "egomap/map/records.h"

namespace egomap::import {

void appendNumber(std::string& out, double value);  // shortest round trip ("0.1", "1e-07")
void appendNumber(std::string& out, int value);
void appendIdList(std::string& out, const std::vector<int>& ids);          // "[1, 2]"
void appendPointList(std::string& out, const std::vector<Point>& points);  // "[[x, y], [x, y]]"
// A free text cell (egomap_ids.csv's source_id), quoted where CSV needs it.
void appendText(std::string& out, const std::string& text);

}  // namespace egomap::import
