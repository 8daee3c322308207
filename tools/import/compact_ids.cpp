#include "compact_ids.h"

#include <limits>
#include <stdexcept>

namespace egomap::import {

int CompactIds::assign(const std::string& source_id) {
    if (next_ > std::numeric_limits<int>::max()) throw std::length_error("too many elements for 32-bit ids");
    const int id = static_cast<int>(next_++);
    first_.emplace(source_id, id);
    return id;
}

int CompactIds::find(const std::string& source_id) const {
    const auto it = first_.find(source_id);
    return it == first_.end() ? 0 : it->second;
}

}  // namespace egomap::import
