// One problem the check found: where it is, how bad, what it is in plain English, and the
// words the run itself prints about it, if any.
#pragma once

#include <cstddef>
#include <string>

namespace check {

// error: the run loses rows or whole tables, or its output will be wrong (offsets);
// warning: the run goes on, but the map or the recording is suspicious;
// note: worth knowing, nothing wrong (a table the importer wrote empty because the source
// has nothing of its kind); notes do not count towards the exit status.
enum class Severity { note, warning, error };

struct Finding {
    std::string file;      // the path as given on the command line, or empty
    std::size_t line = 0;  // 1-based physical line; 0: the whole file (or no file)
    Severity severity = Severity::warning;
    std::string code;           // short, stable, kebab-case: what kind of problem
    std::string message;        // plain English
    std::string readerMessage;  // what the run prints about it, exactly; empty if nothing
};

const char* severityName(Severity severity);

// Adds a finding of this severity to the counts (a note to neither).
void count(Severity severity, std::size_t& errors, std::size_t& warnings);

}  // namespace check
