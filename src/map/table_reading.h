// The map table readers with the rows of a large table split over threads: the same records
// in the same order, and the same messages in the same order, sooner.
#pragma once

#include <string>
#include <vector>

#include "egomap/map/message_sink.h"
#include "egomap/map/records.h"

namespace egomap {

// What the table's reader (egomap/map/table_readers.h) returns, its rows read on up to
// `threads` threads; a table under a megabyte of rows is read on this thread alone. The
// messages reach the sink once the whole table is read.
template <class Record>
std::vector<Record> readTableOnThreads(const std::string& path, MessageSink& sink, unsigned threads);

}  // namespace egomap
