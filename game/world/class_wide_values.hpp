#pragma once

namespace talmesa {

// Puts every class-wide value back to its value at program start. The game
// itself never calls this; a test harness does, so each test starts as a run would.
void reset_class_wide_values();

}  // namespace talmesa
