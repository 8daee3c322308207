// Reading numbers and words out of OpenDRIVE attributes, strictly: a number is a finite
// decimal and nothing else (no hexadecimal, no "nan", no "inf", not empty, not out of range).
// The first fault of an element is kept, so the element can be named with what is wrong.
#pragma once

#include <optional>
#include <pugixml.hpp>
#include <string>

namespace egomap::import::odr {

// A finite decimal number with nothing around it but blanks, or nothing.
std::optional<double> strictNumber(const char* text);

class AttributeReader {
public:
    // Number attributes that are absent: required ones are a fault, optional ones the default.
    double required(const pugi::xml_node& node, const char* name);
    double optional(const pugi::xml_node& node, const char* name, double fallback);
    std::string text(const pugi::xml_node& node, const char* name) const;

    bool ok() const { return fault_.empty(); }
    const std::string& fault() const { return fault_; }
    // Records a fault of the caller's own (the first one counts).
    void fail(const std::string& what);

private:
    double read(const pugi::xml_node& node, const char* name, const pugi::xml_attribute& attribute);
    std::string fault_;
};

}  // namespace egomap::import::odr
