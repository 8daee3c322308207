// The run's own table readers, with what they say about a table collected as messages, each
// with the physical line of the file it is about, instead of written to standard error.
// This is the one place that knows how the messages reach the check.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "driver/kept_table.h"

namespace check {

// One message of a reader, as the run prints it, without its final line end (a parse
// error is one message of two lines).
struct ReaderMessage {
    std::string text;
    std::string file;
    std::size_t line = 0;  // 0: about the whole file
};

// Splits what a reader wrote about the table at path into its messages and finds the line
// each is about.
std::vector<ReaderMessage> splitReaderText(const std::string& text, const std::string& path);

// Reads the table at path with read (one of the run's readers), its messages into messages.
template <typename Record>
std::vector<Record> readWithMessages(std::vector<Record> (*read)(const std::string&), const std::string& path,
                                     std::vector<ReaderMessage>& messages) {
    std::vector<Record> records;
    std::string text;
    {
        CerrCapture capture;
        records = read(path);
        text = capture.text();
    }
    messages = splitReaderText(text, path);
    return records;
}

}  // namespace check
