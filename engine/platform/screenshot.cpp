/*
 * Checks a frame's pixel buffer, writes it as a PNG and logs the outcome.
 */
#include "engine/platform/screenshot.hpp"

#include <stb_image_write.h>

#include <string>

#include "engine/core/log.hpp"

namespace talmesa {

bool write_png(const std::filesystem::path& path, const Image& image, Log& log) {
    // Widened before multiplying, so large sizes cannot overflow int; a 2x3 image needs 2 * 3 * 4
    // = 24 bytes.
    const std::size_t expected = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() != expected) {
        log.line("screenshot " + path.string() + " not written: the frame has no pixels");
        return false;
    }
    std::error_code ec;
    // A failure here is not reported by itself: if the folder is missing, the write below fails
    // and logs it.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        log.line("screenshot " + path.string() + " could not be written");
        return false;
    }
    log.line("screenshot " + path.string() + " (" + std::to_string(image.width) + "x" + std::to_string(image.height) + ")");
    return true;
}

}  // namespace talmesa
