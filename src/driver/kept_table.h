// A map table read once and kept while its file stays the same, with everything reading it
// wrote to standard error, so that a run can write those lines again on every frame instead
// of reading the table again.
#pragma once

#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "driver/table_watch.h"

// What the system says about a file: regular files with the same identity have the same
// content (device, inode, size, modification and change time to the nanosecond).
struct FileIdentity {
    bool regular = false;  // false for a missing or non-regular file
    unsigned long long device = 0, inode = 0;
    long long size = 0;
    long long modifiedSeconds = 0, modifiedNanos = 0;
    long long changedSeconds = 0, changedNanos = 0;
};

bool operator==(const FileIdentity& a, const FileIdentity& b);
FileIdentity identifyFile(const std::string& path);

// The current time, as file times are told, in nanoseconds.
long long nowNanos();

// Whether a table read under identity `before` (taken at startNanos, before the read) and
// found with identity `after` once read may be kept: the file is regular, did not change
// during the read, and was last changed clearly before the read began. A file changed in
// the same clock tick as the read could change again without its times showing it.
bool keepable(const FileIdentity& before, const FileIdentity& after, long long startNanos);

// Collects what is written to std::cerr while it lives (std::cerr's buffer is swapped). The
// stream's state is kept: a std::cerr that failed before still writes nothing, so nothing is
// collected, just as nothing reached standard error.
class CerrCapture {
public:
    CerrCapture() : state_(std::cerr.rdstate()), saved_(std::cerr.rdbuf(text_.rdbuf())) { std::cerr.setstate(state_); }
    ~CerrCapture() {
        std::cerr.rdbuf(saved_);
        std::cerr.clear(state_);
    }
    CerrCapture(const CerrCapture&) = delete;
    CerrCapture& operator=(const CerrCapture&) = delete;
    std::string text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::ios_base::iostate state_;
    std::streambuf* saved_;
};

// Writes kept lines to std::cerr as the reader and query wrote them; each of those lines
// was flushed, so the whole text is flushed once.
void replayToCerr(const std::string& text);

// A table as read: its records, what reading it (and the query's line for an empty table)
// wrote to standard error, and the index built over the records.
template <typename Record, typename Index>
struct KeptTable {
    std::vector<Record> records;
    std::string messages;
    std::unique_ptr<Index> index;  // refers into records; built after them
    FileIdentity identity;
    bool keep = false;  // false: read again on the next use
    bool loaded = false;
};

// Makes `table` hold the current content of the file at path: reads it with read(path),
// capturing its lines, unless the kept content is known to be current (the watch reported
// no change, or the file's identity is the kept one). An empty table gets the query's line
// emptyMessage; buildIndex(records) runs on every read of a non-empty table. Returns
// whether the table was read.
template <typename Record, typename Index, typename Read, typename BuildIndex>
bool refreshTable(KeptTable<Record, Index>& table, const std::string& path, Read read, const char* emptyMessage,
                  BuildIndex buildIndex, TableWatch& watch, bool mayHaveChanged) {
    const bool kept = table.loaded && table.keep;
    if (kept && !mayHaveChanged) return false;
    const long long start = nowNanos();
    const FileIdentity before = identifyFile(path);
    if (kept && before == table.identity) return false;
    watch.watchTable(path);
    table.index.reset();
    table.loaded = false;  // until records and index are both in place
    {
        CerrCapture capture;
        table.records = read(path);
        if (table.records.empty()) std::cerr << emptyMessage << std::endl;
        table.messages = capture.text();
    }
    if (!table.records.empty()) table.index = buildIndex(table.records);
    const FileIdentity after = identifyFile(path);
    table.identity = after;
    table.keep = keepable(before, after, start);
    table.loaded = true;
    return true;
}
