// The kept tables of one map, as the fast path looks them up.
#pragma once

#include "cache/kept_table.h"
#include "egomap/cache/fast_lookup.h"
#include "egomap/index/box_index.h"
#include "egomap/map/records.h"
#include "egomap/map/schema.h"
#include "index/sign_index.h"

namespace egomap {

// The index of a table: the sign index for signs, the box index for the others.
template <typename Record>
struct IndexOf {
    using type = BoxIndex;
};
template <>
struct IndexOf<SignalInfo> {
    using type = SignIndex;
};

template <typename Record>
using KeptRunTable = KeptTablePtr<Record, typename IndexOf<Record>::type>;
template <typename Record>
using SharedRunTable = SharedTable<Record, typename IndexOf<Record>::type>;

struct LoadedMap : PerRunTable<KeptRunTable> {};

}  // namespace egomap
