// One problem the check found: a message (where it is, how bad, its code, what it is in plain
// English) with the words the run itself prints about it, if any.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "egomap/map/message_sink.h"

namespace check {

// error: the run loses rows or whole tables, or its output will be wrong (offsets);
// warning: the run goes on, but the map or the recording is suspicious;
// note: worth knowing, nothing wrong (a table the importer wrote empty because the source
// has nothing of its kind); notes do not count towards the exit status.
using egomap::Severity;
using egomap::severityName;

struct Finding : egomap::Message {
    Finding() = default;
    Finding(std::string file, std::size_t line, Severity severity, std::string code, std::string text,
            std::string readerMessage)
        : egomap::Message{std::move(code), severity, std::move(text), std::move(file), line},
          readerMessage(std::move(readerMessage)) {}

    // code: short, stable, kebab-case: what kind of problem; text: plain English.
    std::string readerMessage;  // what the run prints about it, exactly; empty if nothing
};

// Adds a finding of this severity to the counts (a note to neither).
void count(Severity severity, std::size_t& errors, std::size_t& warnings);

}  // namespace check
