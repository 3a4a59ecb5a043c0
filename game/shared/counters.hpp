#pragma once
#include <cstdint>

namespace talmesa {

// What the money and gold parts counters become after adding `amount`: sums
// stop at the ends of the 32-bit range instead of wrapping, so no coin, sale,
// advert or income ever turns a fortune into a debt. Every adder goes through it.
std::int32_t add_to_counter(std::int32_t counter, std::int64_t amount);

}  // namespace talmesa
