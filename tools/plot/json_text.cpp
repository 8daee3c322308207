/*
 * Turns one string or one double at a time into a JSON token on the stream, keeping no state
 * between calls.
 */
#include "json_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace egomap::json {

void string(std::ostream& out, const std::string& text) {
    out << '"';
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters. Unsigned, the bytes of UTF-8 text pass through unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out << '\\' << c;
        } else if (u < 0x20 || c == '<' || c == '>' || c == '&') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out << escaped;
        } else {
            out << c;
        }
    }
    out << '"';
}

void number(std::ostream& out, double value) {
    if (!std::isfinite(value)) {
        out << "null";
        return;
    }
    // The shortest form of a double needs at most 24 characters, so the buffer suffices. to_chars
    // adds no terminator, hence the explicit length below.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.write(buffer, result.ptr - buffer);
}

}  // namespace egomap::json
