// Text handling shared by the table readers: whole-file reading, lines, cells, header names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace egomap {

// Reads the whole file at path into content. Returns false when it cannot be opened; a
// file that opens but cannot be read (a folder, say) reads as empty.
bool readWholeFile(const std::string& path, std::string& content);

// Walks text line by line the way std::getline does: lines end at a line feed (which is
// not part of the line, a carriage return before it is), the text after the last line
// feed is a line only if it is not empty.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : text_(text) {}
    bool next(std::string_view& line);
    // The 1-based number of the line next() gave last (0 before the first).
    std::size_t lineNumber() const { return lineNumber_; }
    // How much of the text the lines given so far took, their line feeds included.
    std::size_t consumed() const { return pos_ < text_.size() ? pos_ : text_.size(); }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t lineNumber_ = 0;
};

// Walks the comma-separated fields of a text the way std::getline(in, field, ',') does:
// every comma ends a field, the text after the last comma is a field only if it is not
// empty (so "" gives no field and "a,," gives a and an empty field).
class FieldCursor {
public:
    explicit FieldCursor(std::string_view text) : text_(text) {}
    bool next(std::string_view& field);

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Header names: split at every comma as FieldCursor does, each with its double quotes and
// blanks removed.
std::vector<std::string> headerNames(std::string_view line);

// The cells of one data row, split by the quote-aware rule: a double quote switches the
// quoted state and is dropped, a comma outside quotes ends a cell, the last cell is always
// there (an empty line is one empty cell). Reused from row to row to keep its buffers.
class RowCells {
public:
    void split(std::string_view line);
    std::size_t size() const { return ends_.size(); }
    std::string_view operator[](std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(text_).substr(begin, ends_[i] - begin);
    }

private:
    std::string text_;               // the cells' characters, one after another
    std::vector<std::size_t> ends_;  // where each cell ends in text_
};

}  // namespace egomap
