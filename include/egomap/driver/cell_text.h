// The text of one cell of the run's tables: an integer in decimal, a double as printf's "%f"
// would write it. The run's writer and the tools' tables beside it write numbers this way.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdio>
#include <string>

namespace egomap {

inline void appendValue(std::string& line, long long value) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    line.append(buf, static_cast<std::size_t>(res.ptr - buf));
}

inline void appendValue(std::string& line, double value) {
    // 309 integer digits at most, a sign, a point and six decimals.
    char buf[400];
#if defined(__cpp_lib_to_chars) || (defined(__GLIBCXX__) && __GNUC__ >= 11)
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    line.append(buf, static_cast<std::size_t>(res.ptr - buf));
#else
    int n = std::snprintf(buf, sizeof buf, "%f", value);
    line.append(buf, static_cast<std::size_t>(n));
#endif
}

}  // namespace egomap
