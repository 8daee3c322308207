/*
 * Splits bracketed list cells into ids and points, working on views so that only the results are
 * stored. The two cell parsers append to the caller's vector, while parseRef and parseCoords wrap
 * them for callers that want a fresh one. An unreadable id is reported to the sink and skipped,
 * but an id outside the int range ends the parse.
 */
#include "egomap/map/list_parsers.h"

#include <stdexcept>

#include "egomap/map/list_cells.h"
#include "egomap/map/number_parsing.h"
#include "map/reader_texts.h"

namespace egomap {

namespace {

// Drops one outer pair of brackets when the text starts with '[' and ends with ']'.
std::string_view unwrap(std::string_view text) {
    // The size test comes first because front() and back() need a non-empty text; "[]" becomes
    // empty and yields no elements.
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') return text.substr(1, text.size() - 2);
    return text;
}

}  // namespace

bool parseRefCell(std::string_view text, std::vector<int>& ids, MessageSink& sink, const std::string& file,
                  std::size_t line) {
    text = unwrap(text);
    std::size_t pos = 0;
    while (pos < text.size()) {  // a comma at the end adds no element
        const std::size_t comma = text.find(',', pos);
        const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
        const std::string_view element = text.substr(pos, end - pos);
        pos = end + 1;
        int id = 0;
        switch (parseInteger(element, id)) {
            case NumberStatus::ok:
                ids.push_back(id);
                break;
            case NumberStatus::invalid:
                // "7,x,9" appends 7 and 9 and reports x; an empty element, as in "7,,9", is
                // reported too.
                sink.write({message_code::kInvalidRef, Severity::warning,
                            std::string(reader_text::kInvalidRef) + std::string(element), file, line});
                break;
            case NumberStatus::out_of_range:
                // Ids before this one stay in the vector, so the caller must discard them or the
                // whole record.
                return false;
        }
    }
    return true;
}

void parseCoordsCell(std::string_view text, std::vector<Point>& points) {
    text = unwrap(text);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t close = text.find(']', pos);
        const std::size_t end = close == std::string_view::npos ? text.size() : close;
        const std::string_view piece = text.substr(pos, end - pos);
        // In "[1,2],[3,4]" the first ']' is at 4, so the next search starts at 6, on the second
        // '['. Without a closing bracket this passes the end and stops the loop.
        pos = end + 2;  // the ']' and the one character after it (normally a comma)
        const std::size_t open = piece.find('[');
        if (open == std::string_view::npos) continue;
        const CoordinatePair xy = readCoordinatePair(piece.substr(open + 1));
        // The pair carries no status, so unreadable numbers still add a point.
        points.emplace_back(xy.x, xy.y, 0.0);
    }
}

std::vector<int> parseRef(const std::string& text, MessageSink& sink) {
    std::vector<int> ids;
    if (!parseRefCell(text, ids, sink)) throw std::out_of_range("stoi");
    return ids;
}

std::vector<Point> parseCoords(const std::string& text, MessageSink&) {
    std::vector<Point> points;
    parseCoordsCell(text, points);
    return points;
}

}  // namespace egomap
