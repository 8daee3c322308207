// What the module takes from the core library: the loaded map and its lookups, the run, and
// the values of the EgoMap.csv columns. Everything of the core is reached through this header.
#pragma once

#include "egomap/cache/fast_lookup.h"
#include "egomap/driver/ego_columns.h"
#include "egomap/driver/objstate.h"
#include "egomap/driver/output_columns.h"
#include "egomap/driver/pose_lookups.h"
#include "egomap/driver/run.h"
#include "egomap/driver/thread_count.h"
#include "egomap/map/message_sink.h"
#include "egomap/map/records.h"
#include "egomap/map/schema.h"
#include "egomap/map/table_names.h"
#include "egomap/map/table_readers.h"
#include "egomap/query/rules.h"

namespace egomap_python {

using namespace egomap;  // NOLINT(google-build-using-namespace): the module is a thin layer over it

}  // namespace egomap_python
