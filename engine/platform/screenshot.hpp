#pragma once
// Frames saved as PNG files (stb_image_write).
#include <filesystem>

#include "engine/ui/ui_draw_list.hpp"

namespace talmesa {

class Log;

// Writes `image` (RGBA, top row first) to `path`, creating its folder; says in
// the log what was written or why not.
bool write_png(const std::filesystem::path& path, const Image& image, Log& log);

}  // namespace talmesa
