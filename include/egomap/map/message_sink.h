// Where the readers, the list parsers and the queries send their messages. The command sends
// them to standard error; other callers collect them, or route each run's to its own log.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace egomap {

// One message of a reader, a list parser or a query, as the run prints it.
struct Message {
    std::string text;      // the whole message without its final line end; a row's parse error
                           // is one message of two lines
    std::string file;      // the table's path when the message is about a table, else empty
    std::size_t line = 0;  // 1-based physical line of that file the message is about; 0: the whole file
};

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
