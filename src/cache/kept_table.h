// A map table as read once: its records, the index over them and the messages reading it
// gave, kept while its file stays the same so that a run writes those messages again on
// every frame instead of reading the table again. Immutable once made, so any number of
// lookups on any threads may share it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "cache/file_identity.h"
#include "cache/table_watch.h"
#include "egomap/map/message_sink.h"

namespace egomap {

template <typename Record, typename Index>
struct KeptTable {
    std::vector<Record> records;
    std::unique_ptr<const Index> index;  // refers into records; none for a table without records
    std::vector<Message> messages;       // the reader's, and the query's line for an empty table
    FileIdentity identity;               // of the file once read
    bool keep = false;                   // false: read again on the next use
};

template <typename Record, typename Index>
using KeptTablePtr = std::shared_ptr<const KeptTable<Record, Index>>;

// Reads the file at path with read(path, sink) into a new kept table. An empty table gets
// the query's line emptyMessage; buildIndex(records) runs for a table with records. before
// and startNanos: the file's identity and the time taken just before the read.
template <typename Record, typename Index, typename Read, typename BuildIndex>
KeptTablePtr<Record, Index> readKeptTable(const std::string& path, Read read, const char* emptyMessage,
                                          BuildIndex buildIndex, const FileIdentity& before, long long startNanos) {
    auto table = std::make_shared<KeptTable<Record, Index>>();
    MessageLog log;
    table->records = read(path, log);
    if (table->records.empty()) log.write({message_code::kNoRecords, Severity::note, emptyMessage, {}, 0});
    table->messages = std::move(log.messages);
    if (!table->records.empty()) table->index = buildIndex(table->records);
    table->identity = identifyFile(path);
    table->keep = keepable(before, table->identity, startNanos);
    return table;
}

// The latest kept read of one table, shared by the runs of a batch: a run that finds its file
// with the identity of that read takes it instead of reading the file again. A run that reads
// the table holds the slot meanwhile, so that the others wait and take its read.
template <typename Record, typename Index>
struct SharedTable {
    std::mutex mutex;
    KeptTablePtr<Record, Index> latest;  // only a read that may be kept
};

// What bringing a table up to date did: nothing, put in the shared read of another run, or
// read the file.
enum class TableRefresh { unchanged, shared, read };

// Makes `table` hold the current content of the file at path: reads it again unless the kept
// content is known to be current (the watch reported no change, or the file's identity is
// the kept one), or takes the shared read when its file has that identity. The watch, if
// any, is told to watch the file before it is read.
template <typename Record, typename Index, typename Read, typename BuildIndex>
TableRefresh refreshTable(KeptTablePtr<Record, Index>& table, const std::string& path, Read read,
                          const char* emptyMessage, BuildIndex buildIndex, TableWatch* watch, bool mayHaveChanged,
                          SharedTable<Record, Index>* shared = nullptr) {
    const bool kept = table && table->keep;
    if (kept && !mayHaveChanged) return TableRefresh::unchanged;
    const long long start = nowNanos();
    const FileIdentity before = identifyFile(path);
    if (kept && before == table->identity) return TableRefresh::unchanged;
    if (watch != nullptr) watch->watchTable(path);
    if (shared == nullptr) {
        table = readKeptTable<Record, Index>(path, read, emptyMessage, buildIndex, before, start);
        return TableRefresh::read;
    }
    const std::lock_guard<std::mutex> lock(shared->mutex);
    if (shared->latest && before == shared->latest->identity) {
        table = shared->latest;
        return TableRefresh::shared;
    }
    table = readKeptTable<Record, Index>(path, read, emptyMessage, buildIndex, before, start);
    if (table->keep) shared->latest = table;
    return TableRefresh::read;
}

}  // namespace egomap
