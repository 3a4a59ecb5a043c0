#pragma once
// Runs the built talmesa binary as a child process (posix_spawn, no shell),
// with its output captured to files and a time limit.
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace talmesa::testing {

struct RunResult {
    int exit_code = -1;   // -1 when it did not exit by itself
    int signal = 0;       // the signal that ended it, if one did
    bool timed_out = false;
    std::string out;
    std::string err;
};

struct RunSettings {
    std::vector<std::string> args;
    std::filesystem::path work_dir;  // the child's output files go here; also its cwd
    // Environment changes: a value sets the variable, nullopt removes it.
    std::map<std::string, std::optional<std::string>> env;
    std::chrono::seconds limit{120};
    // Sent `terminate_signal` this long after the start (runs that only stop when told).
    std::optional<std::chrono::milliseconds> terminate_after;
    int terminate_signal = 15;  // SIGTERM; SIGKILL for crash tests
};

RunResult run_talmesa(const RunSettings& settings);

bool have_display();

}  // namespace talmesa::testing
