/*
 * Delivers reader messages to standard error or to a log in memory, and recovers from a message
 * the row, value or column it is about. messageSubject cuts the text at the fixed words in
 * reader_text, so the wording there and the cutting here must change together.
 */
#include "egomap/map/message_sink.h"

#include <iostream>
#include <string_view>

#include "map/reader_texts.h"

namespace egomap {

namespace {

class StandardErrorSink final : public MessageSink {
public:
    void write(const Message& message) override { std::cerr << message.text << std::endl; }

    // Joins the batch into one text, so it costs one write and one flush instead of a flush for
    // each message.
    void writeAll(const std::vector<Message>& messages) override {
        if (messages.empty()) return;
        std::string text;
        for (const Message& m : messages) {
            text += m.text;
            text += '\n';
        }
        std::cerr.write(text.data(), static_cast<std::streamsize>(text.size()));
        std::cerr.flush();
    }
};

}  // namespace

// The fallback for sinks without a batch form of their own: the messages go through write one by
// one, in order.
void MessageSink::writeAll(const std::vector<Message>& messages) {
    for (const Message& m : messages) write(m);
}

MessageSink& standardErrorSink() {
    // Holds no state: every run and thread may share it as they share std::cerr.
    static StandardErrorSink sink;
    return sink;
}

void MessageLog::write(const Message& message) { messages.push_back(message); }

const char* severityName(Severity severity) {
    switch (severity) {
        case Severity::note:
            return "note";
        case Severity::warning:
            return "warning";
        case Severity::error:
            return "error";
    }
    // Reached only by a value outside the three enumerators.
    return "error";
}

std::string messageSubject(const Message& message) {
    const std::string_view text = message.text;
    // Searches the whole text, since the prefix need not come first: a missing-column message
    // opens with the table's word. Without the prefix the result is empty.
    auto after = [&](std::string_view prefix) {
        const std::size_t start = text.find(prefix);
        return start == std::string_view::npos ? std::string_view() : text.substr(start + prefix.size());
    };
    if (message.code == message_code::kRowTooShort) return std::string(after(reader_text::kRowTooShort));
    if (message.code == message_code::kInvalidRef) return std::string(after(reader_text::kInvalidRef));
    if (message.code == message_code::kParseError) {
        const std::string_view row = after(reader_text::kParseError);
        return std::string(row.substr(0, row.find(reader_text::kParseErrorDetail)));
    }
    if (message.code == message_code::kMissingColumn) {
        const std::string_view column = after(reader_text::kMissingColumn);
        // Cuts at the last ending, so a column name that itself contains those words stays whole.
        return std::string(column.substr(0, column.rfind(reader_text::kMissingColumnEnd)));
    }
    return "";
}

}  // namespace egomap
