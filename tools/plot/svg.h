// A small SVG writer: elements with attributes, nested groups and escaped text. Just enough
// for the quick-look picture; the output is plain SVG 1.1 that any browser opens.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace egomap::svg {

// A point in picture coordinates (pixels, y down).
struct Pixel {
    double x;
    double y;
};

using Attributes = std::vector<std::pair<std::string, std::string>>;

// Text with the five XML special characters replaced by entities.
std::string escape(const std::string& text);
// A coordinate or length with two digits after the point.
std::string number(double value);
// The value of a points attribute: "x1,y1 x2,y2 ...".
std::string points(const std::vector<Pixel>& pixels);

class Writer {
public:
    // Writes the XML declaration and opens the svg element of the given size in pixels.
    Writer(std::ostream& out, double width, double height);
    // Closes every element still open.
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void open(const std::string& tag, const Attributes& attributes = {});
    void close();
    // An element without content, or with the given text as its content.
    void element(const std::string& tag, const Attributes& attributes, const std::string& text = "");
    // A title child: the tooltip of the enclosing element in a browser.
    void title(const std::string& text) { element("title", {}, text); }
    // Closes every element; the writer is finished.
    void finish();

private:
    void writeStart(const std::string& tag, const Attributes& attributes);
    std::ostream& out_;
    std::vector<std::string> open_;
};

}  // namespace egomap::svg
