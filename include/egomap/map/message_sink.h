// Where the readers, the list parsers and the queries send their messages. The command sends
// them to standard error; other callers collect them, or route each run's to its own log.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace egomap {

// How bad what a message says is: note (nothing is lost), warning (something is left out or
// repaired, the rest is used), error (rows, a table or the run itself are lost).
enum class Severity { note, warning, error };

// The name of a severity: "note", "warning" or "error".
const char* severityName(Severity severity);

// What a message is about: short, stable, kebab-case, so that callers decide by the code and
// never by the text. The codes of the readers, the list parsers, the queries and the run:
namespace message_code {
inline constexpr char kTableNotOpened[] = "table-not-opened";  // the file cannot be opened
inline constexpr char kTableEmpty[] = "table-empty";           // no header line
inline constexpr char kMissingColumn[] = "missing-column";     // a required column is not in the header
inline constexpr char kRowTooShort[] = "row-too-short";        // a row with fewer cells than the header needs
inline constexpr char kParseError[] = "parse-error";           // a row with a cell that cannot be converted
inline constexpr char kInvalidRef[] = "invalid-ref";           // an id list element without a number
inline constexpr char kNoRecords[] = "no-records";             // a query's line for a table without records
inline constexpr char kRunStopped[] = "run-stopped";           // the run's own line: what stopped it
}  // namespace message_code

// One message of a reader, a list parser, a query or the run, as the run prints it; the
// check's findings and the importers' report are messages too, with codes of their own.
struct Message {
    std::string code;  // what it is about (message_code for the run's)
    Severity severity = Severity::error;
    std::string text;      // the whole message without its final line end; a row's parse error
                           // is one message of two lines
    std::string file;      // the table's path when the message is about a table, else empty
    std::size_t line = 0;  // 1-based physical line of that file the message is about; 0: the whole file
};

// The part of a reader's message that its code says it is about: the row as written of
// row-too-short and parse-error, the element of invalid-ref, the column of missing-column;
// empty for the other codes.
std::string messageSubject(const Message& message);

class MessageSink {
public:
    MessageSink() = default;
    MessageSink(const MessageSink&) = default;
    MessageSink& operator=(const MessageSink&) = default;
    virtual ~MessageSink() = default;
    // One message per call.
    virtual void write(const Message& message) = 0;
    // A batch of messages, in order; by default write() on each.
    virtual void writeAll(const std::vector<Message>& messages);
};

// The command's sink: each message's text and a line end on std::cerr, flushed; a batch in
// one write and one flush.
MessageSink& standardErrorSink();

// Keeps every message in order.
struct MessageLog : MessageSink {
    std::vector<Message> messages;
    void write(const Message& message) override;
};

// Takes every message and keeps none: for lookups on a map whose messages were reported
// once already, when it was read.
struct DiscardedMessages : MessageSink {
    void write(const Message&) override {}
    void writeAll(const std::vector<Message>&) override {}
};

}  // namespace egomap
