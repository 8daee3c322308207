// Just enough JSON for the viewer's embedded data: strings, numbers and lists, written
// straight to a stream. The text is safe inside an HTML script element.
#pragma once

#include <ostream>
#include <string>

namespace egomap::json {

// A string literal, quoted and escaped; '<' is escaped too so that "</script>" cannot end the block.
void string(std::ostream& out, const std::string& text);
// The shortest text that reads back as the same double; null for NaN and infinities.
void number(std::ostream& out, double value);

}  // namespace egomap::json
