/*
 * Writes one CheckReport in two forms: text for a person and JSON for a program. Both go through
 * the findings, the tables, the lane graph and the recording in that order and end with the
 * verdict. The JSON is put together by hand, so free text has to pass through jsonString, which
 * escapes it and replaces bytes that are not UTF-8. Neither writer changes the report.
 */
#include "report.h"

#include <cstdio>
#include <ostream>

namespace check {

namespace {

// snprintf is given the buffer's size, so a very long number is cut at 63 characters instead of
// running over. fixed(2.5, 3) gives "2.500".
std::string fixed(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

// Text already as wide as the column is returned whole, not cut. The test also keeps width -
// text.size() from wrapping around, as both are unsigned.
std::string padLeft(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}
std::string padRight(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// The length of the UTF-8 sequence that starts text[i], or 0 when it is not one.
std::size_t utf8Length(const std::string& text, std::size_t i) {
    // Made unsigned so that bytes from 0x80 up compare as positive numbers where char is signed.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t n = 0;
    // The smallest code that needs a sequence of this length; a lower result means an overlong
    // form, which is refused below.
    unsigned int lowest = 0;
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        lowest = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        lowest = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        lowest = 0x10000;
    } else {
        // Either a continuation byte with no start before it or a byte that starts no sequence.
        return 0;
    }
    // The text ends in the middle of the sequence; this also keeps the loop below inside the
    // string.
    if (i + n > text.size()) return 0;
    // The shift leaves the data bits of the first byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For C3 A9 that gives 3, then (3 << 6) | 0x29 = 0xE9, which is at least 0x80, so
    // the length 2 is returned.
    unsigned int code = c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned char d = static_cast<unsigned char>(text[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        code = (code << 6) | (d & 0x3F);
    }
    // Refuses overlong forms, codes past the end of Unicode and the surrogates, which UTF-8 may
    // not hold. C0 80 gives code 0, below 0x80, and is refused.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

void writeFinding(std::ostream& out, const Finding& f) {
    out << (f.file.empty() ? std::string("egomap-check") : f.file);
    if (f.line > 0) out << ':' << f.line;
    out << ": " << severityName(f.severity) << ": " << f.text << " [" << f.code << "]\n";
    if (f.readerMessage.empty()) return;
    std::size_t start = 0;
    // Indents each line of the reader's message. With "a\nb" the passes start at 0 and 2; the last
    // sets start to 4, past the size of 3, and ends the loop.
    while (start <= f.readerMessage.size()) {
        std::size_t end = f.readerMessage.find('\n', start);
        if (end == std::string::npos) end = f.readerMessage.size();
        out << "    " << f.readerMessage.substr(start, end - start) << '\n';
        start = end + 1;
    }
}

// An empty text stands for "none" and becomes null, not an empty string.
std::string jsonOrNull(const std::string& text) { return text.empty() ? "null" : jsonString(text); }

}  // namespace

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Checked before any escaping, so the branches below see only the first byte of a valid
        // sequence.
        const std::size_t n = utf8Length(text, i);
        if (n == 0) {
            // Writes the escape for the replacement character and moves on by one byte only, so a
            // valid sequence right after a bad byte is still found.
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            // The escape takes six characters and the closing zero, seven in all, so eight are
            // enough.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            // Valid characters of one to four bytes are copied unchanged, not turned into escapes.
            out.append(text, i, n);
        }
        i += n;
    }
    return out + "\"";
}

void writeTextReport(std::ostream& out, const CheckReport& report) {
    for (const Finding& f : report.findings) writeFinding(out, f);
    if (!report.findings.empty()) out << '\n';

    // These widths must agree with those of the rows below, or the columns no longer line up.
    out << padRight("table", 22) << padLeft("rows", 9) << padLeft("records", 9) << padLeft("lost", 9)
        << padLeft("errors", 8) << padLeft("warnings", 10) << '\n';
    for (const TableSummary& t : report.tables) {
        out << padRight(t.file, 22);
        if (t.present) {
            out << padLeft(std::to_string(t.rows), 9) << padLeft(std::to_string(t.records), 9)
                << padLeft(std::to_string(t.lost), 9);
        } else {
            // 27 is the three number columns of 9 taken together, so the errors and warnings stay
            // in their places.
            out << padLeft("missing", 27);
        }
        out << padLeft(std::to_string(t.errors), 8) << padLeft(std::to_string(t.warnings), 10) << '\n';
    }
    out << padRight("lane graph", 22)
        << (report.laneGraph.fromTable ? "read from hd_lane_graph.csv: " : "inferred from the lanes' geometry: ")
        << report.laneGraph.relations << (report.laneGraph.relations == 1 ? " relation\n" : " relations\n");
    if (report.recording) {
        const RecordingSummary& r = *report.recording;
        // The line stays open here; the parts below add to it and the line break comes after them.
        out << padRight("ObjState.csv", 22) << padLeft(std::to_string(r.rows), 9)
            << (r.rows == 1 ? " row, " : " rows, ") << r.egoRows << (r.egoRows == 1 ? " ego row" : " ego rows")
            << (r.complete ? "" : " before the reader stopped");
        if (r.offsetsChecked) {
            out << "; " << fixed(100.0 * r.offsets.share, 1) << " % within 10 m of a lane at offsets "
                << offsetNumber(r.offsets.xOffset) << ' ' << offsetNumber(r.offsets.yOffset);
            // Without a suggestion nothing is added, and the share above stands alone.
            if (r.offsets.suggested) {
                // Starts a new line, and the label is padded by hand to 22 characters like the
                // first column.
                out << "\nsuggested offsets     " << offsetNumber(r.offsets.suggestedX) << ' '
                    << offsetNumber(r.offsets.suggestedY) << " (" << fixed(100.0 * r.offsets.suggestedShare, 1)
                    << " % within 10 m of a lane)";
                if (r.offsets.ambiguous()) out << "; ambiguous, as good:";
                // Starts at 1 because the first entry is the suggestion itself, printed just
                // above. With no other fit the loop does nothing.
                for (std::size_t i = 1; i < r.offsets.asGood.size(); ++i) {
                    const ShiftFit& f = r.offsets.asGood[i];
                    out << (i == 1 ? " " : ", ") << offsetNumber(f.x) << ' ' << offsetNumber(f.y) << " ("
                        << fixed(100.0 * f.share, 1) << " %)";
                }
            }
        }
        out << '\n';
    }
    out << "verdict: " << verdict(report) << '\n';
}

void writeJsonReport(std::ostream& out, const CheckReport& report) {
    const CheckRequest& q = report.request;
    // The offsets are written as strings, from the request's text and not from the parsed numbers.
    out << "{\n  \"map_dir\": " << jsonString(q.mapDir)
        << ",\n  \"data_dir\": " << (q.dataDir ? jsonString(*q.dataDir) : "null")
        << ",\n  \"x_offset\": " << jsonString(q.xOffsetText) << ",\n  \"y_offset\": " << jsonString(q.yOffsetText)
        << ",\n  \"findings\": [";
    for (std::size_t i = 0; i < report.findings.size(); ++i) {
        const Finding& f = report.findings[i];
        // The comma goes before each element but the first, so none is left after the last, which
        // JSON would not allow. The other lists here do the same.
        out << (i == 0 ? "\n" : ",\n") << "    {\"file\": " << jsonOrNull(f.file) << ", \"line\": " << f.line
            << ", \"severity\": \"" << severityName(f.severity) << "\", \"code\": " << jsonString(f.code)
            << ", \"message\": " << jsonString(f.text) << ", \"reader_message\": " << jsonOrNull(f.readerMessage)
            << "}";
    }
    // An empty list closes at once as []; otherwise the bracket gets a line of its own.
    out << (report.findings.empty() ? "],\n" : "\n  ],\n") << "  \"tables\": [";
    for (std::size_t i = 0; i < report.tables.size(); ++i) {
        const TableSummary& t = report.tables[i];
        out << (i == 0 ? "\n" : ",\n") << "    {\"file\": " << jsonString(t.file)
            << ", \"present\": " << (t.present ? "true" : "false") << ", \"rows\": " << t.rows
            << ", \"records\": " << t.records << ", \"lost\": " << t.lost << ", \"errors\": " << t.errors
            << ", \"warnings\": " << t.warnings << "}";
    }
    out << "\n  ],\n  \"lane_graph\": {\"source\": \"" << (report.laneGraph.fromTable ? "table" : "inferred")
        << "\", \"relations\": " << report.laneGraph.relations << "}";
    out << ",\n  \"recording\": ";
    if (report.recording) {
        const RecordingSummary& r = *report.recording;
        out << "{\"file\": " << jsonString(r.path) << ", \"rows\": " << r.rows << ", \"ego_rows\": " << r.egoRows
            << ", \"complete\": " << (r.complete ? "true" : "false");
        if (r.offsetsChecked) {
            // Shares are written here as fractions with four digits, where the text report gives
            // percent: 0.9731 here is 97.3 % there.
            out << ", \"on_lanes\": " << r.offsets.matched << ", \"share_on_lanes\": " << fixed(r.offsets.share, 4)
                << ", \"suggested_offsets\": ";
            if (r.offsets.suggested) {
                out << "{\"x\": " << fixed(r.offsets.suggestedX, 3) << ", \"y\": " << fixed(r.offsets.suggestedY, 3)
                    << ", \"share_on_lanes\": " << fixed(r.offsets.suggestedShare, 4)
                    << ", \"ambiguous\": " << (r.offsets.ambiguous() ? "true" : "false") << ", \"as_good\": [";
                // Leaves out the suggestion itself, as the text report does, so as_good is empty
                // when nothing else fits.
                for (std::size_t i = 1; i < r.offsets.asGood.size(); ++i) {
                    const ShiftFit& f = r.offsets.asGood[i];
                    out << (i == 1 ? "" : ", ") << "{\"x\": " << fixed(f.x, 3) << ", \"y\": " << fixed(f.y, 3)
                        << ", \"share_on_lanes\": " << fixed(f.share, 4) << "}";
                }
                out << "]}";
            } else {
                out << "null";
            }
        } else {
            // The keys stay, with null, when the offsets were not checked, so a program finds the
            // same keys in either case.
            out << ", \"on_lanes\": null, \"share_on_lanes\": null, \"suggested_offsets\": null";
        }
        out << "}";
    } else {
        // No recording was part of the check; the key is still written.
        out << "null";
    }
    // The status comes from exitStatus and the verdict from the same function as in the text
    // report, so both forms give the same verdict.
    out << ",\n  \"errors\": " << report.errors << ",\n  \"warnings\": " << report.warnings
        << ",\n  \"status\": " << exitStatus(report) << ",\n  \"verdict\": " << jsonString(verdict(report)) << "\n}\n";
}

}  // namespace check
