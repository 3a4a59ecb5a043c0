#pragma once
#include <chrono>

#include "app/options.hpp"

namespace talmesa {

// Runs the game as the options say; returns the process exit code (0, 1 when
// no window could open, 2 for a bad command line or script). `launched` is
// when the program started, for the first-frame time.
int run_game(const Options& options,
             std::chrono::steady_clock::time_point launched = std::chrono::steady_clock::now());

}  // namespace talmesa
