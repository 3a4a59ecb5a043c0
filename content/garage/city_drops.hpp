#pragma once
// The five part drops of the city, placed where content/data/drops.json puts
// them: each the part itself, large, turning over a glowing ring under a
// column of light, so it reads as something else than a coin from afar.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace talmesa {

class GameObject;
class Scene;

struct DropPlace {
    int idetificator = 0;
    std::string name;
    std::string district;
    glm::vec3 position{0.0f};
};

struct DropPlacesResult {
    std::vector<DropPlace> places;
    std::string error;  // empty when the file was read
    bool ok() const { return error.empty(); }
};

// All or nothing: the five drops with the identifiers and names the garage
// knows, each once.
DropPlacesResult parse_drop_places(std::string_view json_text, std::string_view source);
DropPlacesResult load_drop_places(const std::filesystem::path& path);
std::filesystem::path drop_places_path();  // city_data_dir() / "drops.json"

// The drops draw on a layer of their own (nothing else in the city is on
// it: the tree crowns the cameras bump into have theirs), which the city's cameras draw out to this distance: past it a drop is lost
// in the haze anyway.
inline constexpr int kDropLayer = 13;
inline constexpr float kDropDrawDistance = 120.0f;

// Height of the part above the ground it stands on, and the trigger's radius.
inline constexpr float kDropHoverHeight = 1.3f;
inline constexpr float kDropTriggerRadius = 1.4f;

// The drops and the Drop_controller holding them; null when the file cannot
// be read (it says why in the log).
GameObject* add_city_drops(Scene& scene, const std::filesystem::path& places_file);
GameObject* add_city_drops(Scene& scene);

}  // namespace talmesa
