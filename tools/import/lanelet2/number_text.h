// Numbers in attribute and tag values, read strictly: plain decimal or exponent notation and
// nothing else (no hexadecimal, no infinity or NaN words, no blanks, no trailing text).
#pragma once

#include <optional>
#include <string_view>

namespace egomap::import::lanelet2 {

// The finite value of the text, or nothing when it is not such a number.
std::optional<double> parseDecimal(std::string_view text);

}  // namespace egomap::import::lanelet2
