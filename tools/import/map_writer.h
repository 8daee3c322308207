// Writes an imported map into a map folder: the eight tables in the readers' layout and
// egomap_ids.csv, into a new folder beside it that is flushed and swapped in whole at the end
// (folder_commit.h), so that a failed or interrupted import leaves the old map or the new one,
// never a mix. Records are written as the importer hands them over and do not stay in memory.
#pragma once

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "folder_commit.h"
#include "imported_map.h"
#include "table_layout.h"

namespace egomap::import {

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

// Writes the records handed to it into a new folder beside the map folder (its parents created
// if missing); commit() swaps it in. A writer destroyed without commit removes the new folder
// (and the parents it made) and leaves the map folder as it was. Files of the old map folder
// that are not map files are kept: moved into the new one. Two writers of one map folder at
// once are kept apart by the caller (ImportLock).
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
    // Writes egomap_ids.csv, flushes everything and swaps the new folder in. Throws
    // InvalidRecord (nothing written) or WriteFailure (its state says which map the folder
    // holds).
    void commit();
    // The records written to each table, in the order of allTables().
    std::array<std::size_t, kTableCount> counts() const;

private:
    struct TableFile;
    void open();

    std::string map_dir_;
    MapPlace place_;
    std::string staging_;                             // the new map's folder, once open
    std::vector<std::string> made_;                   // the parent folders made for it
    bool map_existed_ = false;                        // MAP_DIR was a folder when opened
    std::vector<std::unique_ptr<TableFile>> tables_;  // in the order of allTables(), once open
    std::unique_ptr<TableFile> lane_graph_;           // hd_lane_graph.csv, once open
    bool swapped_ = false;
    bool committed_ = false;
};

// Writes the whole map at once. The map must pass findInvalidRecord.
void writeMap(const ImportedMap& map, const std::string& map_dir);

}  // namespace egomap::import
