/*
 * Picks one list entry at random and writes it to the body's material once, at start.
 */
#include "game/city/AIcar_randomcolor.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace talmesa {

void AIcar_randomcolor::start() {
    thisRenderer = Handle<MeshRenderer>(game_object().get_component<MeshRenderer>());
    MeshRenderer* body = thisRenderer.get();
    // An empty list has no valid index to draw, so the body keeps its colour.
    if (!body || car_colors.empty()) return;
    const int index = random().range(0, static_cast<int>(car_colors.size()));
    body->material().color = car_colors[static_cast<std::size_t>(index)];
}

}  // namespace talmesa
