/*
 * Loads a file into one string and cuts text into lines, fields and cells. The two cursors hand
 * out views without copying, so the text they walk must outlive what they return. Splitting a row
 * copies instead, because dropping quotes joins pieces that are not adjacent in the line.
 */
#include "egomap/map/csv_text.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace egomap {

bool readWholeFile(const std::string& path, std::string& content) {
    content.clear();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    struct stat info;
    // The size only saves reallocations; the loop below reads until nothing comes, so pipes work
    // too.
    if (::fstat(::fileno(file.get()), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        content.reserve(static_cast<std::size_t>(info.st_size));
    }
    char chunk[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) content.append(chunk, got);
    return true;
}

bool LineCursor::next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(pos_, end - pos_);
    // Steps past the newline, or to one beyond the size on an unterminated last line, hence the >=
    // test above.
    pos_ = end + 1;
    ++lineNumber_;
    return true;
}

// Quotes do not protect commas here, and "a," gives just "a": nothing follows the last comma.
bool FieldCursor::next(std::string_view& field) {
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find(',', pos_);
    if (end == std::string_view::npos) end = text_.size();
    field = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return true;
}

std::vector<std::string> headerNames(std::string_view line) {
    std::vector<std::string> names;
    FieldCursor fields(line);
    std::string_view field;
    while (fields.next(field)) {
        std::string name;
        for (char c : field) {
            if (c != '"' && c != ' ') name.push_back(c);
        }
        names.push_back(std::move(name));
    }
    return names;
}

// Cell i ends at ends_[i] in text_ and starts where the previous one ended: a,"b,c", gives ab,c
// with ends 1, 4, 4.
void RowCells::split(std::string_view line) {
    text_.clear();
    ends_.clear();
    const char* const end = line.data() + line.size();
    const char* run = line.data();  // start of the characters not yet copied
    const char* p = run;
    while (p != end) {
        if (*p == '"') {
            // Inside quotes only the closing quote matters; list cells are long, so jump to it.
            text_.append(run, p);
            const void* close = std::memchr(p + 1, '"', static_cast<std::size_t>(end - p - 1));
            if (!close) {
                // An unclosed quote makes the rest of the line, commas included, part of the last
                // cell.
                run = p + 1;
                break;
            }
            text_.append(p + 1, static_cast<const char*>(close));
            p = static_cast<const char*>(close) + 1;
            run = p;
        } else if (*p == ',') {
            text_.append(run, p);
            ends_.push_back(text_.size());
            run = ++p;
        } else {
            ++p;
        }
    }
    text_.append(run, end);
    ends_.push_back(text_.size());
}

}  // namespace egomap
