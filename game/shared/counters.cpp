/*
 * Adds in 64 bits and clamps before narrowing, so INT32_MAX plus 1 stays INT32_MAX.
 */
#include "game/shared/counters.hpp"

#include <algorithm>
#include <cstdint>

namespace talmesa {

std::int32_t add_to_counter(std::int32_t counter, std::int64_t amount) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{counter} + amount, INT32_MIN, INT32_MAX));
}

}  // namespace talmesa
