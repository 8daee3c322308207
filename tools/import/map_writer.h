// Writes an imported map into a map folder: the eight tables in the readers' layout and
// egomap_ids.csv, each first to a temporary file beside its final name and renamed into
// place at the end, so a failed or interrupted import never leaves half a table. Records are
// written as the importer hands them over and do not stay in memory.
#pragma once

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "imported_map.h"
#include "table_layout.h"

namespace egomap::import {

struct WriteFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A record no table may hold (see findInvalidRecord): the importer's fault.
struct InvalidRecord : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The first thing in the map no table may hold (a number that is not finite, an id that is
// not positive or not unique in its table, a line of fewer than two points, an area or
// point without any), or empty when there is none.
std::string findInvalidRecord(const ImportedMap& map);

// The files of an import (the eight tables and the id map) that already exist in the folder.
std::vector<std::string> existingMapFiles(const std::string& map_dir);

// Writes the records handed to it into the folder (created if missing) as temporary files;
// commit() puts them in place. A writer destroyed without commit removes its temporary files
// (and the folder, if it made it) and leaves the folder's files as they were.
class MapWriter : public RecordSink {
public:
    explicit MapWriter(std::string map_dir);
    MapWriter(const MapWriter&) = delete;
    MapWriter& operator=(const MapWriter&) = delete;
    ~MapWriter() override;

    // Checks the records (InvalidRecord, the batch then unwritten) and appends their rows
    // (WriteFailure). Repeated ids are found by commit().
    void write(const ImportedMap& batch);
    void take(ImportedMap& batch) override;
    // Writes egomap_ids.csv and renames every file into place. Throws InvalidRecord or
    // WriteFailure (the folder's files as they were, unless the failure strikes between two
    // renames).
    void commit();
    // The records written to each table, in the order of allTables().
    std::array<std::size_t, kTableCount> counts() const;

private:
    struct TableFile;
    void open();

    std::string map_dir_;
    std::vector<std::unique_ptr<TableFile>> tables_;  // in the order of allTables(), once open
    std::string ids_temporary_;
    bool made_folder_ = false;
    bool committed_ = false;
};

// Writes the whole map at once. The map must pass findInvalidRecord.
void writeMap(const ImportedMap& map, const std::string& map_dir);

}  // namespace egomap::import
