#include "reader_messages.h"

#include <string_view>

#include "map/csv_text.h"

namespace check {

namespace {

constexpr std::string_view kTooShort = "字段数量不足，跳过行: ";
constexpr std::string_view kParseError = "解析错误，跳过行: ";
constexpr std::string_view kParseErrorTail = "错误信息: ";
constexpr std::string_view kInvalidRef = "Invalid ref value: ";

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The data lines of a table file, by physical line number, as the reader walks them.
struct FileLines {
    std::string content;
    std::vector<std::string_view> lines;  // lines[0] is line 1, the header
};

void loadLines(const std::string& path, FileLines& file) {
    if (!readWholeFile(path, file.content)) return;
    LineCursor cursor(file.content);
    std::string_view line;
    while (cursor.next(line)) file.lines.push_back(line);
}

}  // namespace

std::vector<ReaderMessage> splitReaderText(const std::string& text, const std::string& path) {
    std::vector<ReaderMessage> messages;
    std::vector<std::string_view> lines;
    LineCursor cursor(text);
    std::string_view line;
    while (cursor.next(line)) lines.push_back(line);

    FileLines file;
    if (!lines.empty()) loadLines(path, file);
    std::size_t next = 1;  // index into file.lines of the first row not yet reported on
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ReaderMessage m{std::string(lines[i]), path, 0};
        std::string_view row;
        bool rowMessage = false;
        if (startsWith(lines[i], kTooShort)) {
            row = lines[i].substr(kTooShort.size());
            rowMessage = true;
        } else if (startsWith(lines[i], kParseError)) {
            row = lines[i].substr(kParseError.size());
            rowMessage = true;
            if (i + 1 < lines.size() && startsWith(lines[i + 1], kParseErrorTail)) {
                m.text += '\n';
                m.text += lines[++i];
            }
        }
        if (rowMessage) {
            // Rows are reported in file order: the row is the next line with this text.
            for (std::size_t j = next; j < file.lines.size(); ++j) {
                if (file.lines[j] == row) {
                    m.line = j + 1;
                    next = j + 1;
                    break;
                }
            }
        } else if (startsWith(lines[i], kInvalidRef)) {
            // The element stands in the row being read: the next line that holds it.
            const std::string_view element = lines[i].substr(kInvalidRef.size());
            for (std::size_t j = next; j < file.lines.size(); ++j) {
                if (file.lines[j].find(element) != std::string_view::npos) {
                    m.line = j + 1;
                    next = j;
                    break;
                }
            }
        }
        messages.push_back(std::move(m));
    }
    return messages;
}

}  // namespace check
