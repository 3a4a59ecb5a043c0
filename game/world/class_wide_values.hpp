#pragma once
#include <cstdint>

namespace talmesa {

// What the money and gold parts counters become after adding `amount`: sums
// stop at the ends of the 32-bit range instead of wrapping, so no coin, sale,
// advert or income ever turns a fortune into a debt. Every adder goes through it.
std::int32_t add_to_counter(std::int32_t counter, std::int64_t amount);

// Puts every class-wide value back to its value at program start. The game
// itself never calls this; a test harness does, so each test starts as a run would.
void reset_class_wide_values();

}  // namespace talmesa
