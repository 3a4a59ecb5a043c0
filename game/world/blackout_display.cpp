#include "game/world/blackout_display.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/ui/ui_image.hpp"

namespace talmesa {

namespace {
// Black for a tenth of a second, then clearing at 0.6 a second; gone at two seconds.
constexpr Nanos kHold = 100'000'000;
constexpr float kLifetime = 2.0f;
}  // namespace

void blackout_display::start() {
    _guiTexture = game_object().get_component<UiImage>();
    globaltime = 0.0f;
    globaltime_clock_ = {};
}

void blackout_display::update() {
    const float dt = static_cast<float>(clock().delta_time());
    // Counted in whole nanoseconds of frame time, so the tenth and the two
    // seconds end on the frames that reach them.
    const bool over = globaltime_clock_.tick_up(globaltime, kLifetime, clock().delta_ns());
    if (globaltime_clock_.nanos() >= kHold && _guiTexture)
        _guiTexture->color.a = std::clamp(_guiTexture->color.a - 0.6f * dt, 0.0f, 1.0f);
    if (over) game_object().destroy();
}

}  // namespace talmesa
