#pragma once
#include <filesystem>
#include <optional>

namespace talmesa {

// Where saves and the log live: the override if given, else
// $XDG_DATA_HOME/talmesa, else ~/.local/share/talmesa, else ./talmesa-data.
std::filesystem::path resolve_data_dir(const std::optional<std::filesystem::path>& override_dir);

}  // namespace talmesa
