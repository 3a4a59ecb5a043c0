#pragma once
// The coin's looks: a green money coin, an amber-gold gear for a gold part and
// a glow for each (a soft see-through halo behind the piece and a bright ring
// on the ground), all low-poly with vertex colours. The pieces stand upright,
// faces along z, centred on their origin, so they spin about y in place.
#include <memory>

#include <glm/glm.hpp>

#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_data.hpp"

namespace talmesa {

// Money green and gold-part amber, as on the counters.
glm::vec4 money_green();
glm::vec4 gold_part_amber();

MeshData make_money_coin_mesh();
MeshData make_gold_part_mesh();
// A halo disc of `radius` (see-through) plus a ground ring `ground_drop` below it.
MeshData make_coin_glow_mesh(glm::vec4 color, float radius, float ground_drop);

// Built once per scene and shared by every coin, so they draw in one call each.
struct CoinModels {
    std::shared_ptr<Mesh> money;
    std::shared_ptr<Mesh> gold_part;
    std::shared_ptr<Mesh> money_glow;
    std::shared_ptr<Mesh> gold_part_glow;
    std::shared_ptr<Material> piece_material;  // a little self-lit, so coins read in shade
    std::shared_ptr<Material> glow_material;   // fully self-lit
};
// Heights above the spawn point's ground.
inline constexpr float coin_hover_height = 0.85f;
std::shared_ptr<const CoinModels> make_coin_models();

}  // namespace talmesa
