#pragma once
// Where the city's zones stand (content/data/zones.json): the doorways of
// the interiors (the shop and the café under their buildings), the stretches
// where the player may not leave the car, and the sea front where the sea is
// heard. A file that fails (missing, unreadable, not JSON, of the wrong shape
// or with a value out of its range) is an error naming it and the place.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace talmesa {

enum class InteriorKind { shop, cafe };

struct InteriorPlace {
    std::string name;
    InteriorKind kind = InteriorKind::shop;
    glm::vec2 door{0.0f};       // the middle of the front door, on the facade (x, z)
    float heading_deg = 0.0f;   // the way the facade faces, out to the street
    float floor_y = 0.0f;       // the interior's floor, under the city
};

struct NoExitPlace {
    std::string name;
    glm::vec2 center{0.0f};
    float length = 0.0f;  // along the road
    float width = 0.0f;   // across it: kerb to kerb
    float heading_deg = 0.0f;
};

struct SeaPlace {
    std::string name;
    glm::vec2 min{0.0f}, max{0.0f};
};

struct CityZones {
    std::vector<InteriorPlace> interiors;
    std::vector<NoExitPlace> no_exit;
    std::vector<SeaPlace> sea;
};

struct CityZonesResult {
    std::optional<CityZones> zones;
    std::string error;
    bool ok() const { return zones.has_value(); }
};

CityZonesResult parse_city_zones(const std::string& text, const std::string& source);
CityZonesResult load_city_zones(const std::filesystem::path& path);
std::filesystem::path city_zones_path();  // city_data_dir() / "zones.json"

}  // namespace talmesa
