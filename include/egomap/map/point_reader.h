// Reader of a table of positions (posX, posY, posH columns), one Point per data line.
#pragma once

#include <string>
#include <vector>

#include "egomap/map/message_sink.h"
#include "egomap/map/point.h"

namespace egomap {

// Sends no message; an unreadable cell under posX, posY or posH throws the decimal
// conversion's failure (std::invalid_argument or std::out_of_range, "stod").
std::vector<Point> readPointsFromCSV(const std::string& path, MessageSink& sink = standardErrorSink());

}  // namespace egomap
