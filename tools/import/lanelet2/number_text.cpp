/*
 * Checks the notation of a number by hand before the C library converts it, because strtod alone
 * would also take hexadecimal, infinity words, leading blanks and trailing text.
 */
#include "lanelet2/number_text.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace egomap::import::lanelet2 {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// [+-] digits [. digits] [(e|E) [+-] digits], with at least one digit before the exponent.
bool isDecimalNotation(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && isDigit(text[i])) ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Digits on both sides of the point count together, so "5." and ".5" pass while "." fails.
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == text.size();
}

}  // namespace

std::optional<double> parseDecimal(std::string_view text) {
    if (!isDecimalNotation(text)) return std::nullopt;
    // strtod needs a terminating zero, which a string_view does not promise.
    const std::string copy(text);
    const double value = std::strtod(copy.c_str(), nullptr);
    // Well-formed text can still overflow: "1e999" converts to infinity and is refused here.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace egomap::import::lanelet2
