#pragma once
// Where the city's money spawn points stand, read from content/data/coins.json
// (written by scripts/gen_coins.py). A file that cannot be read gives no spots
// and a message saying why; the game logs it and goes on without coins.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace talmesa {

struct CoinSpotsResult {
    std::vector<glm::vec3> spots;
    std::string error;  // empty when the file was read
    bool ok() const { return error.empty(); }
};

// All or nothing: one bad entry rejects the file, so a half-read file never
// leaves coins in odd places.
CoinSpotsResult parse_coin_spots(std::string_view json_text, std::string_view source);
CoinSpotsResult load_coin_spots(const std::filesystem::path& path);
std::filesystem::path coin_spots_path();  // city_data_dir() / "coins.json"

}  // namespace talmesa
