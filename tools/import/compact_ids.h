// Compact egomap ids for imported elements. Source ids (OpenDRIVE strings, 64-bit OSM ids)
// rarely fit a table's 32-bit id, so every record gets a new one: positive, unique in its
// table, and the same for the same input (given in the order the importer asks, file order).
#pragma once

#include <cstdint>

#include "egomap/query/rules.h"

namespace egomap::import {

// Imported ids start well above the placeholder ids of the queries (10000 ... 80000, and the
// numbers that count up from them), so no imported record is ever taken for a placeholder,
// nor for the not-found value -1.
inline constexpr int kFirstImportedId = 100001;
static_assert(kFirstImportedId > kStoplinePlaceholderId + 100, "imported ids must stay clear of the placeholders");

class CompactIds {
public:
    // A new id for the next element (its source id goes to egomap_ids.csv with the record).
    // Throws std::length_error when the table would outgrow the 32-bit range.
    int assign();

private:
    std::int64_t next_ = kFirstImportedId;
};

}  // namespace egomap::import
