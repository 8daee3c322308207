// What an import tells its user besides the tables: each element it skipped or imported with
// a fault, by name, and each kind of element it does not support, once with a count. Each
// line is a message (egomap/map/message_sink.h) with a code of its own.
#pragma once

#include <cstddef>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "egomap/map/message_sink.h"

namespace egomap::import {

// The codes of the report's messages.
namespace report_code {
inline constexpr char kSkipped[] = "element-skipped";          // an element left out
inline constexpr char kFlawed[] = "element-flawed";            // an element imported with a fault
inline constexpr char kUnsupported[] = "element-unsupported";  // a kind of element left out
inline constexpr char kNote[] = "import-note";                 // a line of the summary
inline constexpr char kCounts[] = "import-counts";             // the counts of skipped and flawed elements
}  // namespace report_code

class ImportReport {
public:
    // Messages go to `out` as they come (standard error for the command).
    explicit ImportReport(std::ostream& out) : out_(&out) {}
    // Messages are kept, for a stage whose lines count only if it succeeds (a parse that may
    // still refuse the file at its end) or that runs beside others and is reported in order.
    ImportReport() = default;

    // An element left out: "skipped road 12: geometry 3 has a negative length".
    void skipped(const std::string& kind, const std::string& id, const std::string& what);
    // An element imported, with something in it ignored or repaired:
    // "road 12: lane -1 width record 2 is not a number, record ignored".
    void flawed(const std::string& kind, const std::string& id, const std::string& what);
    // A kind of element the importer does not take ("geometry kind 'bezier'"); reported once,
    // at the end, with how often it occurred and the first element that held it.
    void unsupported(const std::string& what, const std::string& first_holder);
    // A line of the summary that is neither ("origin 49.0, 8.4").
    void note(const std::string& text);

    // The counts by kind ("road" -> 2) of skipped and flawed elements.
    const std::map<std::string, std::size_t>& skippedCounts() const { return skipped_; }
    const std::map<std::string, std::size_t>& flawedCounts() const { return flawed_; }
    std::size_t unsupportedCount() const { return unsupported_.size(); }
    // Takes over what a report that kept its messages holds: its lines (written or kept as
    // this report does), its counts and its unsupported kinds.
    void absorb(const ImportReport& kept);
    // Writes the unsupported kinds and the skipped/flawed counts (the end of the summary).
    void writeSummary();

private:
    struct Unsupported {
        std::size_t count = 0;
        std::string first_holder;
    };
    void add(const char* code, Severity severity, std::string text);
    void add(const Message& message);

    std::ostream* out_ = nullptr;
    std::vector<Message> kept_;  // the lines, when there is no stream
    std::map<std::string, std::size_t> skipped_;
    std::map<std::string, std::size_t> flawed_;
    std::vector<std::string> unsupported_order_;
    std::map<std::string, Unsupported> unsupported_;
};

}  // namespace egomap::import
