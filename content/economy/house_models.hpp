#pragma once
// The three homes the player can buy, as models: the building that always
// stands on its lot, what a home for sale adds (a sign with a plate, the ring
// on the ground where the buyer stands), and what an owned home adds (lit
// windows, a mailbox or a parked bike, the owner's plate by the door).
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "content/city/city_layout.hpp"
#include "engine/render/mesh_data.hpp"

namespace talmesa {

// Where one home stands, taken from its lot in the city data. The lot's frame
// has its origin at the lot's centre on the ground and +z out of the front.
struct HousePlace {
    int number = 0;  // 1 country house, 2 apartment, 3 dorm
    glm::vec3 lot_center{0.0f};
    float heading_deg = 0.0f;
    glm::vec3 door{0.0f};   // where the buyer stands, in the world
    glm::vec3 plate{0.0f};  // the owner's plate beside the door, in the world
    Building building;      // in the world

    glm::mat4 lot_frame() const;  // lot frame to world
};

// The lot ids the city data reserves for the homes, by house number - 1.
inline constexpr std::array<std::string_view, 3> kHouseLots{"country_house", "apartment", "dorm"};

// The place of house `number`, or nothing when the layout has no such lot.
std::optional<HousePlace> house_place(const CityLayout& layout, int number);

struct HouseModels {
    MeshData building;     // in the world
    MeshData lit_windows;  // in the world, drawn glowing just off the glass
    MeshData sale_sign;    // in the door's frame (x right, z out of the house)
    MeshData owned_props;  // in the door's frame: the mailbox or the bike, and the plate
};

HouseModels build_house_models(const HousePlace& place, float storey_height);

// The ring on the ground at the buyer's spot, in its own frame (drawn glowing).
MeshData build_house_marker();
// The realtor's stand: a small table with a house sign, facing +z.
MeshData build_realtor_stand();

// Flat marks for the minimap, in the xz plane facing up, about `size` across.
MeshData minimap_house_mark(glm::vec4 fill, float size);

}  // namespace talmesa
