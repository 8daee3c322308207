/*
 * Hands out consecutive ids; the 64-bit counter can pass the int limit without overflow.
 */
#include "compact_ids.h"

#include <limits>
#include <stdexcept>

namespace egomap::import {

int CompactIds::assign() {
    if (next_ > std::numeric_limits<int>::max()) throw std::length_error("too many elements for 32-bit ids");
    return static_cast<int>(next_++);
}

}  // namespace egomap::import
