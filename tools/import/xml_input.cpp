#include "xml_input.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "input_formats.h"

namespace egomap::import {

namespace {

std::vector<char> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputRefused(path + ": cannot open the file: " + std::strerror(errno));
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw InputRefused(path + ": cannot read the file");
    return bytes;
}

bool isUtf16(const std::vector<char>& b) {
    if (b.size() < 2) return false;
    const auto c0 = static_cast<unsigned char>(b[0]), c1 = static_cast<unsigned char>(b[1]);
    return (c0 == 0xFF && c1 == 0xFE) || (c0 == 0xFE && c1 == 0xFF) || (c0 == '<' && c1 == 0) || (c0 == 0 && c1 == '<');
}

// The byte offset of the first NUL character (a NUL byte, or a NUL code unit of UTF-16), or -1.
long firstNul(const std::vector<char>& b) {
    if (isUtf16(b)) {
        for (std::size_t i = 0; i + 1 < b.size(); i += 2)
            if (b[i] == 0 && b[i + 1] == 0) return static_cast<long>(i);
        return -1;
    }
    const void* nul = std::memchr(b.data(), 0, b.size());
    return nul ? static_cast<const char*>(nul) - b.data() : -1;
}

// "line L, column C" of a byte offset, counting line feeds (for UTF-16, the offset alone).
std::string positionOf(const std::vector<char>& b, std::ptrdiff_t offset) {
    if (offset < 0 || static_cast<std::size_t>(offset) > b.size()) return "the end";
    if (isUtf16(b)) return "byte " + std::to_string(offset);
    long line = 1, column = 1;
    for (std::ptrdiff_t i = 0; i < offset; ++i) {
        if (b[static_cast<std::size_t>(i)] == '\n') ++line, column = 1;
        else ++column;
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

void loadXmlFile(const std::string& path, const char* root, const char* format_name, pugi::xml_document& document) {
    const std::vector<char> bytes = readWholeFile(path);
    if (bytes.empty()) throw InputRefused(path + ": the file is empty");
    if (const long nul = firstNul(bytes); nul >= 0)
        throw InputRefused(path + ": not a text file: a NUL character at " + positionOf(bytes, nul));

    // No parse_doctype: a document type declaration is skipped whole, its entities unused.
    const unsigned int options = pugi::parse_default;
    const pugi::xml_parse_result result = document.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_auto);
    if (!result)
        throw InputRefused(path + ": not well-formed XML at " + positionOf(bytes, result.offset) + ": " +
                           result.description());
    const pugi::xml_node top = document.document_element();
    if (!top) throw InputRefused(path + ": no root element");
    // pugixml takes a second root element or text after the root; XML does not.
    for (const pugi::xml_node& child : document.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            throw InputRefused(path + ": not well-formed XML at " + positionOf(bytes, child.offset_debug()) +
                               ": text outside the root element");
        if (child.type() == pugi::node_element && child != top)
            throw InputRefused(path + ": not well-formed XML at " + positionOf(bytes, child.offset_debug()) +
                               ": a second root element <" + child.name() + ">");
    }
    if (std::strcmp(top.name(), root) != 0)
        throw InputRefused(path + ": not " + format_name + ": the root element is <" + top.name() + ">, not <" +
                           root + ">");
}

}  // namespace egomap::import
