// The run's own table readers, with what they say about a table collected as messages (each
// with the physical line of the file it is about) instead of written to standard error.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "egomap/map/message_sink.h"

namespace check {

// Reads the table at path with read (one of the run's readers), its messages into messages.
template <typename Record>
std::vector<Record> readWithMessages(std::vector<Record> (*read)(const std::string&, egomap::MessageSink&),
                                     const std::string& path, std::vector<egomap::Message>& messages) {
    egomap::MessageLog log;
    std::vector<Record> records = read(path, log);
    messages = std::move(log.messages);
    return records;
}

}  // namespace check
