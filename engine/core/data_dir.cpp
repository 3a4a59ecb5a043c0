#include "engine/core/data_dir.hpp"

#include <cstdlib>

namespace talmesa {

std::filesystem::path resolve_data_dir(const std::optional<std::filesystem::path>& override_dir) {
    if (override_dir && !override_dir->empty()) return *override_dir;
    // An XDG path must be absolute; a relative one is to be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "talmesa";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::filesystem::path(home) / ".local" / "share" / "talmesa";
    return std::filesystem::current_path() / "talmesa-data";
}

}  // namespace talmesa
