/*
 * Turns numbers, id lists, point lists and free text into CSV cells, each appended to the caller's
 * string so that a row can grow in one buffer. The lists contain commas, so they are always
 * quoted, even when empty.
 */
#include "table_cells.h"

#include <charconv>

namespace egomap::import {

void appendNumber(std::string& out, double value) {
    char buf[32];  // the shortest round-trip form of a double takes at most 24 characters
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    // to_chars writes no terminating zero, so res.ptr is what marks the end of the digits.
    out.append(buf, res.ptr);
}

void appendNumber(std::string& out, int value) {
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

void appendIdList(std::string& out, const std::vector<int>& ids) {
    out += "\"[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) out += ", ";
        appendNumber(out, ids[i]);
    }
    out += "]\"";
}

void appendPointList(std::string& out, const std::vector<Point>& points) {
    out += "\"[";
    // Each point formed in a buffer of its own and appended at once: the tables' bulk.
    char buf[64];
    // The longest element is 3 + 24 + 2 + 24 + 1 = 54 characters, so buf holds it without a check
    // of to_chars' error code.
    for (std::size_t i = 0; i < points.size(); ++i) {
        char* at = buf;
        if (i > 0) {
            *at++ = ',';
            *at++ = ' ';
        }
        *at++ = '[';
        at = std::to_chars(at, buf + sizeof buf, points[i].x).ptr;
        *at++ = ',';
        *at++ = ' ';
        at = std::to_chars(at, buf + sizeof buf, points[i].y).ptr;
        *at++ = ']';
        out.append(buf, at);
    }
    out += "]\"";
}

void appendText(std::string& out, const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        // A quote inside a quoted cell is doubled: a"b comes out as "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace egomap::import
