#include "egomap/map/number_parsing.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

namespace egomap {

namespace {

// The white space of the "C" locale, which strtol, strtod and the stream skip.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Reads one number as operator>>(double&) reads it from a stream at pos, with commas
// counted as blanks. The stream gathers the longest run shaped like
// [sign] digits [. digits] [e [sign] digits] and hands it to strtod; it fails when strtod
// does not take the whole run, and stores the largest finite double on overflow.
// Returns false on failure; value is left alone when only blanks remain.
bool readStreamNumber(std::string_view s, std::size_t& pos, double& value) {
    const std::size_t n = s.size();
    while (pos < n && (isSpace(s[pos]) || s[pos] == ',')) ++pos;
    if (pos == n) return false;
    const std::size_t start = pos;
    bool negative = false;
    if (s[pos] == '+' || s[pos] == '-') negative = s[pos++] == '-';
    // The digits as an integer while it stays below 10^18, the digits after the point,
    // and the exponent (capped: beyond the cap strtod decides anyway).
    std::uint64_t digits = 0;
    bool tooManyDigits = false;
    bool mantissaDigits = false;
    std::int64_t fractionDigits = 0;
    auto takeDigit = [&](char c) {
        mantissaDigits = true;
        if (digits < 100000000000000000u) {
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
        } else {
            tooManyDigits = true;
        }
    };
    for (; pos < n && isDigit(s[pos]); ++pos) takeDigit(s[pos]);
    if (pos < n && s[pos] == '.') {
        for (++pos; pos < n && isDigit(s[pos]); ++pos, ++fractionDigits) takeDigit(s[pos]);
    }
    bool exponent = false, exponentDigits = false, exponentNegative = false;
    int exponentValue = 0;
    if (pos < n && (s[pos] == 'e' || s[pos] == 'E') && mantissaDigits) {
        exponent = true;
        ++pos;
        if (pos < n && (s[pos] == '+' || s[pos] == '-')) exponentNegative = s[pos++] == '-';
        for (; pos < n && isDigit(s[pos]); ++pos) {
            exponentDigits = true;
            if (exponentValue < 100000) exponentValue = exponentValue * 10 + (s[pos] - '0');
        }
    }
    if (!mantissaDigits || (exponent && !exponentDigits)) {
        value = 0.0;
        return false;
    }
    // Exact fast case: digits and the power of ten are both exact doubles, so one
    // multiplication or division rounds once, correctly, as strtod does.
    const std::int64_t scale = (exponentNegative ? -exponentValue : exponentValue) - fractionDigits;
    if (!tooManyDigits && digits != 0 && digits <= (std::uint64_t{1} << 53) && scale >= -22 && scale <= 22) {
        const double w = static_cast<double>(digits);
        const double magnitude = scale >= 0 ? w * kExactPowersOfTen[scale] : w / kExactPowersOfTen[-scale];
        value = negative ? -magnitude : magnitude;
        return true;
    }
    const char* first = s.data() + start;
    const char* last = s.data() + pos;
    if (*first == '+') ++first;  // from_chars takes no plus sign; the value is the same
    double fast = 0.0;
    const auto result = std::from_chars(first, last, fast);
    if (result.ec == std::errc() && result.ptr == last && std::isnormal(fast)) {
        value = fast;
        return true;
    }
    // Zero, subnormal and out-of-range results: strtod decides.
    const std::string run(s.data() + start, last);
    const double slow = std::strtod(run.c_str(), nullptr);
    if (std::isinf(slow)) {
        value = slow > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
        return false;
    }
    value = slow;
    return true;
}

}  // namespace

NumberStatus parseInteger(std::string_view text, int& value) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == n || !isDigit(text[i])) return NumberStatus::invalid;
    constexpr std::uint64_t kLimit = 2147483648u;  // magnitude of the smallest int
    std::uint64_t magnitude = 0;
    for (; i < n && isDigit(text[i]); ++i) {
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[i] - '0');
        if (magnitude > kLimit) {
            return NumberStatus::out_of_range;
        }
    }
    if (magnitude == kLimit && !negative) return NumberStatus::out_of_range;
    const std::int64_t signedValue =
        negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    value = static_cast<int>(signedValue);
    return NumberStatus::ok;
}

NumberStatus parseDecimal(std::string_view text, double& value) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && isSpace(text[i])) ++i;
    std::size_t j = i;
    if (j < n && text[j] == '-') ++j;
    // Plain decimal notation only: hexadecimal, the infinity and not-a-number words and a
    // plus sign go to the reference, and so do results at or below the smallest normal
    // number, where strtod may report an underflow: it judges the exact value before
    // rounding, so a text just below that number fails even though it rounds up to it.
    const bool plain = j < n && (isDigit(text[j]) || text[j] == '.') &&
                       !(text[j] == '0' && j + 1 < n && (text[j + 1] == 'x' || text[j + 1] == 'X'));
    if (plain) {
        double fast = 0.0;
        const auto result = std::from_chars(text.data() + i, text.data() + n, fast);
        if (result.ec == std::errc() && std::isfinite(fast) && std::fabs(fast) > std::numeric_limits<double>::min()) {
            value = fast;
            return NumberStatus::ok;
        }
    }
    return reference::parseDecimal(text, value);
}

NumberStatus parseTruncatedDecimal(std::string_view text, int& value) {
    double decimal = 0.0;
    const NumberStatus status = parseDecimal(text, decimal);
    if (status != NumberStatus::ok) return status;
    if (!(decimal > -2147483649.0 && decimal < 2147483648.0)) return NumberStatus::out_of_range;
    value = static_cast<int>(decimal);
    return NumberStatus::ok;
}

CoordinatePair readCoordinatePair(std::string_view text) {
    CoordinatePair point;
    std::size_t pos = 0;
    if (readStreamNumber(text, pos, point.x)) readStreamNumber(text, pos, point.y);
    return point;
}

namespace reference {

NumberStatus parseInteger(std::string_view text, int& value) {
    try {
        value = std::stoi(std::string(text));
        return NumberStatus::ok;
    } catch (const std::invalid_argument&) {
        return NumberStatus::invalid;
    } catch (const std::out_of_range&) {
        return NumberStatus::out_of_range;
    }
}

NumberStatus parseDecimal(std::string_view text, double& value) {
    try {
        value = std::stod(std::string(text));
        return NumberStatus::ok;
    } catch (const std::invalid_argument&) {
        return NumberStatus::invalid;
    } catch (const std::out_of_range&) {
        return NumberStatus::out_of_range;
    }
}

CoordinatePair readCoordinatePair(std::string_view text) {
    std::string blanked(text);
    for (char& c : blanked) {
        if (c == ',') c = ' ';
    }
    std::istringstream in(blanked);
    CoordinatePair point;
    in >> point.x >> point.y;
    return point;
}

}  // namespace reference

}  // namespace egomap
