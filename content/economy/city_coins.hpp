#pragma once
// The city's coins: a money spawn point at every place of coins.json.
#include <cstddef>
#include <filesystem>

namespace talmesa {

class Scene;

// Adds the spawn points under one "Money_spawn_points" object and returns how
// many; a file that cannot be read is logged and gives none.
std::size_t add_city_coins(Scene& scene, const std::filesystem::path& spots_file);
std::size_t add_city_coins(Scene& scene);  // from coin_spots_path()

}  // namespace talmesa
