#include "xml_input.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <vector>

#include "input_formats.h"

namespace egomap::import {

namespace {

// The file's bytes in a buffer of pugixml's own allocation, which the document can take over
// (parsed in place: the file stands in memory once, not twice).
class FileBytes {
public:
    explicit FileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (!in) throw InputRefused(path + ": cannot open the file: " + std::strerror(errno));
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) throw InputRefused(path + ": not a regular file");
        const std::streamoff end = in.tellg();
        if (end < 0) throw InputRefused(path + ": cannot read the file");
        size_ = static_cast<std::size_t>(end);
        data_ = static_cast<char*>(pugi::get_memory_allocation_function()(size_ == 0 ? 1 : size_));
        if (!data_) throw std::bad_alloc();
        in.seekg(0);
        in.read(data_, static_cast<std::streamsize>(size_));
        if (static_cast<std::size_t>(in.gcount()) != size_) throw InputRefused(path + ": cannot read the file");
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes() {
        if (data_) pugi::get_memory_deallocation_function()(data_);
    }
    const char* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    char operator[](std::size_t i) const { return data_[i]; }
    // Hands the buffer to the document, which frees it.
    void parseInto(pugi::xml_document& document, unsigned int options, pugi::xml_parse_result& result) {
        result = document.load_buffer_inplace_own(data_, size_, options, pugi::encoding_auto);
        data_ = nullptr;
    }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

bool isUtf16(const FileBytes& b) {
    if (b.size() < 2) return false;
    const auto c0 = static_cast<unsigned char>(b[0]), c1 = static_cast<unsigned char>(b[1]);
    return (c0 == 0xFF && c1 == 0xFE) || (c0 == 0xFE && c1 == 0xFF) || (c0 == '<' && c1 == 0) || (c0 == 0 && c1 == '<');
}

// The byte offset of the first NUL character (a NUL byte, or a NUL code unit of UTF-16), or -1.
long firstNul(const FileBytes& b) {
    if (isUtf16(b)) {
        for (std::size_t i = 0; i + 1 < b.size(); i += 2)
            if (b[i] == 0 && b[i + 1] == 0) return static_cast<long>(i);
        return -1;
    }
    const void* nul = std::memchr(b.data(), 0, b.size());
    return nul ? static_cast<const char*>(nul) - b.data() : -1;
}

// The offsets of the line feeds of a file that is not UTF-16, to tell "line L, column C" of a
// byte offset after the in-place parse has overwritten the bytes.
std::vector<std::size_t> lineFeeds(const FileBytes& b) {
    std::vector<std::size_t> feeds;
    if (isUtf16(b)) return feeds;
    for (const char* p = b.data(); (p = static_cast<const char*>(std::memchr(p, '\n', b.size() - (p - b.data())))); ++p)
        feeds.push_back(static_cast<std::size_t>(p - b.data()));
    return feeds;
}

// "line L, column C" of a byte offset (for UTF-16, the offset alone).
std::string positionOf(const std::vector<std::size_t>& line_feeds, bool utf16, std::size_t size,
                       std::ptrdiff_t offset) {
    if (offset < 0 || static_cast<std::size_t>(offset) > size) return "the end";
    const auto at = static_cast<std::size_t>(offset);
    if (utf16) return "byte " + std::to_string(at);
    const auto after = std::lower_bound(line_feeds.begin(), line_feeds.end(), at);
    const std::size_t line = static_cast<std::size_t>(after - line_feeds.begin()) + 1;
    const std::size_t line_start = after == line_feeds.begin() ? 0 : *(after - 1) + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(at - line_start + 1);
}

}  // namespace

void loadXmlFile(const std::string& path, const char* root, const char* format_name, pugi::xml_document& document) {
    FileBytes bytes(path);
    if (bytes.empty()) throw InputRefused(path + ": the file is empty");
    if (const long nul = firstNul(bytes); nul >= 0)
        throw InputRefused(path + ": not a text file: a NUL character at " +
                           positionOf(lineFeeds(bytes), isUtf16(bytes), bytes.size(), nul));

    // No parse_doctype: a document type declaration is skipped whole, its entities unused.
    const unsigned int options = pugi::parse_default;
    const bool utf16 = isUtf16(bytes);
    const std::size_t size = bytes.size();
    const std::vector<std::size_t> feeds = lineFeeds(bytes);
    pugi::xml_parse_result result;
    bytes.parseInto(document, options, result);
    if (!result)
        throw InputRefused(path + ": not well-formed XML at " + positionOf(feeds, utf16, size, result.offset) + ": " +
                           result.description());
    const pugi::xml_node top = document.document_element();
    if (!top) throw InputRefused(path + ": no root element");
    // pugixml takes a second root element or text after the root; XML does not.
    for (const pugi::xml_node& child : document.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            throw InputRefused(path + ": not well-formed XML at " +
                               positionOf(feeds, utf16, size, child.offset_debug()) +
                               ": text outside the root element");
        if (child.type() == pugi::node_element && child != top)
            throw InputRefused(path + ": not well-formed XML at " +
                               positionOf(feeds, utf16, size, child.offset_debug()) + ": a second root element <" +
                               child.name() + ">");
    }
    if (std::strcmp(top.name(), root) != 0)
        throw InputRefused(path + ": not " + format_name + ": the root element is <" + top.name() + ">, not <" + root +
                           ">");
}

}  // namespace egomap::import
