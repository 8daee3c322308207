// The fixed words of the readers' messages, in one place for the readers that write them and
// for messageSubject, which finds what a message is about in them.
#pragma once

#include <string_view>

namespace egomap::reader_text {

inline constexpr std::string_view kNotOpened = "无法打开";
inline constexpr std::string_view kMissingColumn = "信息csv文件中未找到列名为 ";
inline constexpr std::string_view kMissingColumnEnd = " 的列。";
inline constexpr std::string_view kRowTooShort = "字段数量不足，跳过行: ";
inline constexpr std::string_view kParseError = "解析错误，跳过行: ";
inline constexpr std::string_view kParseErrorDetail = "\n错误信息: ";
inline constexpr std::string_view kInvalidRef = "Invalid ref value: ";

}  // namespace egomap::reader_text
