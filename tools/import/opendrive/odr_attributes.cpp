/*
 * Turns attribute text into finite numbers and keeps the first thing found wrong with an element.
 * A caller makes one AttributeReader, reads its values through required and optional, which carry
 * on after a bad one, and asks ok() before it relies on any of them; fault() then holds the
 * message to report.
 */
#include "opendrive/odr_attributes.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace egomap::import::odr {

std::optional<double> strictNumber(const char* text) {
    const char* first = text;
    const char* last = text + std::strlen(text);
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (first < last && blank(*first)) ++first;
    while (last > first && blank(last[-1])) --last;
    if (first < last && *first == '+') ++first;  // from_chars takes no plus sign
    if (first == last) return std::nullopt;
    double value = 0;
    // "0x10" stops at the x, so the end check refuses it. The inf and nan spellings do parse,
    // which is why isfinite is tested too.
    const auto res = std::from_chars(first, last, value, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

namespace {

// An attribute value as a message shows it: a very long one cut short.
std::string shown(const char* value) {
    constexpr std::size_t kLongest = 40;
    const std::string text = value;
    return text.size() <= kLongest ? text : text.substr(0, kLongest) + "...";
}

}  // namespace

void AttributeReader::fail(const std::string& what) {
    if (fault_.empty()) fault_ = what;
}

double AttributeReader::read(const pugi::xml_node& node, const char* name, const pugi::xml_attribute& attribute) {
    const std::optional<double> value = strictNumber(attribute.value());
    if (value) return *value;
    fail(std::string("<") + node.name() + "> " + name + "=\"" + shown(attribute.value()) + "\" is not a finite number");
    // The 0 only lets the caller go on reading; ok() is false from here on.
    return 0;
}

double AttributeReader::required(const pugi::xml_node& node, const char* name) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) {
        fail(std::string("<") + node.name() + "> has no " + name);
        return 0;
    }
    return read(node, name, attribute);
}

double AttributeReader::optional(const pugi::xml_node& node, const char* name, double fallback) {
    const pugi::xml_attribute attribute = node.attribute(name);
    // The fallback is for an absent attribute alone: one that is present but malformed is a fault.
    return attribute ? read(node, name, attribute) : fallback;
}

std::string AttributeReader::text(const pugi::xml_node& node, const char* name) const {
    return node.attribute(name).value();
}

}  // namespace egomap::import::odr
