// Text-to-number conversions of the map cells, fast and exact.
//
// Each fast form gives the same value and the same accept/reject decision as its
// reference form, which is the standard library call it stands for; the fast forms only
// avoid the allocations, errno and locale work of those calls for the plain decimal
// notations and fall back to the reference for anything unusual.
#pragma once

#include <string_view>

namespace egomap {

enum class NumberStatus { ok, invalid, out_of_range };

// std::stoi semantics: leading white space, optional sign, decimal digits; the rest of the
// text is ignored. invalid when there are no digits, out_of_range outside the int range.
NumberStatus parseInteger(std::string_view text, int& value);

// std::stod semantics (strtod): leading white space, then the longest decimal, hexadecimal,
// infinity or not-a-number prefix; the rest is ignored. invalid when there is no number,
// out_of_range when the magnitude overflows or underflows.
NumberStatus parseDecimal(std::string_view text, double& value);

// A decimal (parseDecimal) truncated toward zero into an int: out_of_range when infinity,
// not-a-number or a truncation outside the int range.
NumberStatus parseTruncatedDecimal(std::string_view text, int& value);

// Reads the first two numbers of a point the way `std::istringstream(s) >> x >> y` does,
// where s is text with every comma replaced by a blank. A number that cannot be read is
// 0 (an overflowing one is the largest finite double of its sign), and once x fails y is
// not read and is 0.
struct CoordinatePair {
    double x = 0.0;
    double y = 0.0;
};
CoordinatePair readCoordinatePair(std::string_view text);

// The reference forms: the standard library calls themselves.
namespace reference {
NumberStatus parseInteger(std::string_view text, int& value);
NumberStatus parseDecimal(std::string_view text, double& value);
CoordinatePair readCoordinatePair(std::string_view text);
}  // namespace reference

}  // namespace egomap
