// What the module takes from the core library: the loaded map and its lookups, the run, and
// the values of the EgoMap.csv columns. Everything of the core is reached through this header.
#pragma once

#include "cache/loaded_map.h"
#include "driver/ego_columns.h"
#include "driver/objstate_input.h"
#include "egomap/cache/fast_lookup.h"
#include "egomap/driver/run.h"
#include "egomap/map/message_sink.h"
#include "egomap/map/records.h"
#include "egomap/map/table_names.h"
#include "egomap/map/table_readers.h"
#include "egomap/query/rules.h"

namespace egomap_python {

using namespace egomap;  // NOLINT(google-build-using-namespace): the module is a thin layer over it

// Takes every message and keeps none: for lookups whose tables' messages were reported once
// already, when the map was read.
struct DiscardedMessages : MessageSink {
    void write(const Message&) override {}
    void writeAll(const std::vector<Message>&) override {}
};

}  // namespace egomap_python
