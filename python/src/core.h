// What the module takes from the core library: the loaded map, its lookups and the run's
// pieces. Everything of the core is reached through this header.
#pragma once

#include "driver/ego_annotation.h"
#include "driver/ego_columns.h"
#include "driver/frame.h"
#include "driver/objstate_input.h"
#include "loaded_map_shim.h"
#include "map/records.h"
#include "map/table_readers.h"
#include "query/placeholders.h"
