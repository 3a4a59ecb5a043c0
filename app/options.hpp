#pragma once
// The command line of `talmesa`.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace talmesa {

struct Options {
    bool headless = false;
    std::optional<long> frames;  // stop after this many frames
    double dt = 1.0 / 60.0;      // fixed frame time of headless runs, and of windowed ones that ask for it
    bool dt_given = false;
    bool real_time = false;      // a scripted windowed run measures its frames after all
    std::uint64_t seed = 0;
    bool seed_given = false;
    std::optional<std::filesystem::path> data_dir;
    std::optional<int> scene;  // start here instead of the logo
    bool bench = false;
    // A camera placed for pictures: x, y, z, heading and pitch in degrees.
    std::optional<std::array<float, 5>> view;  // print what the frames cost at the end
    std::optional<std::filesystem::path> screenshot;  // PNG of the last frame (of --frames), else of the first
    std::optional<std::filesystem::path> script;      // timed input actions
    std::optional<glm::ivec2> size;                   // window size; the screen size of a headless run
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    Options options;
    std::string error;  // empty when the line was good
};

ParsedOptions parse_options(const std::vector<std::string>& args);

// The game time a frame advances by, when it is fixed: always headless; with a
// window when --dt is given, or a script plays (so it plays the same on any
// machine) unless --real-time asks for measured frames. Empty: measure.
std::optional<double> fixed_frame_time(const Options& options);
std::string usage_text();
// "talmesa X.Y.Z\n", the project's version.
std::string version_text();

}  // namespace talmesa
