/*
 * Turns the command line into options, answers a bad line, --help or --version itself, and hands
 * everything else to run_game, whose result becomes the exit code.
 */
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "app/run.hpp"

int main(int argc, char** argv) {
    // The first-frame time counts from here.
    const auto launched = std::chrono::steady_clock::now();
    std::vector<std::string> args(argv + 1, argv + argc);
    const talmesa::ParsedOptions parsed = talmesa::parse_options(args);
    // Tested before help and version, so `--help --bogus` prints the error to stderr and exits
    // with 2.
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "talmesa: %s\n%s", parsed.error.c_str(), talmesa::usage_text().c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(talmesa::usage_text().c_str(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::fputs(talmesa::version_text().c_str(), stdout);
        return 0;
    }
    return talmesa::run_game(parsed.options, launched);
}
