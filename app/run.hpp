#pragma once
#include "app/options.hpp"

namespace talmesa {

// Runs the game as the options say; returns the process exit code.
int run_game(const Options& options);

}  // namespace talmesa
