/*
 * Emits SVG text straight to a stream, with a stack of open tag names supplying both the
 * indentation and the matching end tags. Writer's constructor opens the root element, so later
 * output nests inside it until finish, which the destructor also calls, has emptied the stack.
 * Attribute values and text pass through escape, while tag and attribute names go out as given and
 * must already be valid XML.
 */
#include "svg.h"

#include <cstdio>

namespace egomap::svg {

std::string escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string number(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

std::string points(const std::vector<Pixel>& pixels) {
    std::string out;
    for (const Pixel& p : pixels) {
        if (!out.empty()) out += ' ';
        out += number(p.x) + ',' + number(p.y);
    }
    return out;
}

Writer::Writer(std::ostream& out, double width, double height) : out_(out) {
    out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                 {"version", "1.1"},
                 {"width", number(width)},
                 {"height", number(height)},
                 {"viewBox", "0 0 " + number(width) + " " + number(height)}});
}

Writer::~Writer() { finish(); }

void Writer::writeStart(const std::string& tag, const Attributes& attributes) {
    out_ << std::string(open_.size() * 2, ' ') << '<' << tag;
    for (const auto& [name, value] : attributes) out_ << ' ' << name << "=\"" << escape(value) << '"';
}

void Writer::open(const std::string& tag, const Attributes& attributes) {
    writeStart(tag, attributes);
    out_ << ">\n";
    open_.push_back(tag);
}

void Writer::close() {
    if (open_.empty()) return;
    const std::string tag = open_.back();
    // Popped before the indent is worked out, so the end tag lines up with its start tag, which
    // was written before its name was pushed.
    open_.pop_back();
    out_ << std::string(open_.size() * 2, ' ') << "</" << tag << ">\n";
}

void Writer::element(const std::string& tag, const Attributes& attributes, const std::string& text) {
    writeStart(tag, attributes);
    if (text.empty()) {
        out_ << "/>\n";
    } else {
        out_ << '>' << escape(text) << "</" << tag << ">\n";
    }
}

// A second call finds the stack empty and writes nothing, so the destructor may follow an explicit
// finish.
void Writer::finish() {
    while (!open_.empty()) close();
}

}  // namespace egomap::svg
