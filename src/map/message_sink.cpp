/*
 * Delivers messages to standard error or collects them in a log. A sink needs only write, since
 * the base class passes a batch on one by one, in order.
 */
#include "egomap/map/message_sink.h"

#include <iostream>

namespace egomap {

namespace {

class StandardErrorSink final : public MessageSink {
public:
    void write(const Message& message) override { std::cerr << message.text << std::endl; }

    void writeAll(const std::vector<Message>& messages) override {
        if (messages.empty()) return;
        // The batch is joined first so that it goes out in one write with one flush, instead of a
        // flush per message.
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

void MessageSink::writeAll(const std::vector<Message>& messages) {
    for (const Message& m : messages) write(m);
}

MessageSink& standardErrorSink() {
    // Holds no state: every run and thread may share it as they share std::cerr.
    static StandardErrorSink sink;
    return sink;
}

void MessageLog::write(const Message& message) { messages.push_back(message); }

}  // namespace egomap
