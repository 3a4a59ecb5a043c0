/*
 * Counts time from start and, past the first tenth of a second, lowers the image's alpha by 0.6
 * per second: full black clears in about 1.7 s, before the object is destroyed at 2 s.
 */
#include "game/world/blackout_display.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/ui/ui_image.hpp"

namespace talmesa {

void blackout_display::start() {
    _guiTexture = game_object().get_component<UiImage>();
    globaltime = 0.0f;
}

void blackout_display::update() {
    const float dt = static_cast<float>(clock().delta_time());
    globaltime += dt;
    if (globaltime > 0.1f && _guiTexture)
        _guiTexture->color.a = std::clamp(_guiTexture->color.a - 0.6f * dt, 0.0f, 1.0f);
    if (globaltime > 2.0f) game_object().destroy();
}

}  // namespace talmesa
