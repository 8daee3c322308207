// The map as the run reads it: each table read once with the run's reader, its messages,
// and what the check needs to name lines: the physical line of every record.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "egomap/map/records.h"
#include "reader_messages.h"
#include "tables.h"

namespace check {

struct TableRead {
    TableId id = TableId::link;
    std::string path;                      // map folder joined with the file name, as the run joins them
    bool exists = false;                   // a file (or something) is at the path
    bool folder = false;                   // and it is a folder
    bool hasHeader = false;                // the file has a first line
    std::string headerLine;                // that line, as read
    std::size_t rows = 0;                  // lines after the header, blank ones included
    std::vector<std::size_t> recordLines;  // physical line of each record, in record order
    std::vector<egomap::Message> messages;
    bool crlf = false;           // the header line ends in a carriage return
    bool byteOrderMark = false;  // the file starts with the UTF-8 byte-order mark

    std::size_t records() const { return recordLines.size(); }
    std::size_t lostRows() const { return rows - records(); }
};

struct CheckedMap {
    std::vector<egomap::RoadInfo> links;
    std::vector<egomap::LaneInfo> lanes;
    std::vector<egomap::InterInfo> inters;
    std::vector<egomap::CrosswalkInfo> crosswalks;
    std::vector<egomap::StoplineInfo> stoplines;
    std::vector<egomap::TrafficlightInfo> trafficlights;
    std::vector<egomap::SignalInfo> signs;
    std::vector<egomap::ArrowInfo> arrows;
    std::array<TableRead, kTableCount> tables;

    const TableRead& table(TableId id) const { return tables[static_cast<std::size_t>(id)]; }
};

// Reads the eight tables of the map folder, each once.
CheckedMap readCheckedMap(const std::string& mapDir);

}  // namespace check
