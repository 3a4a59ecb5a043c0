/*
 * Sorts positions into distance bands around one camera and spreads middle-band work over frames.
 * Lookups of the eye go through refresh(), which works once per frame count, so callers within a
 * frame share one cached position. band_at() and middle_turn() leave that cache alone: callers
 * keep their own band and slot and pass them in.
 */
#include "engine/anim/detail_levels.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_world.hpp"

namespace talmesa {

namespace {
bool usable(const Camera* c) { return c && !c->destroy_pending() && c->active_and_enabled() && !c->orthographic; }
float area(const Camera& c) {
    const glm::vec4 v = glm::clamp(c.viewport, glm::vec4(0.0f), glm::vec4(1.0f));
    // Only the on-screen part counts: x 0.5 with width 1 gives width 0.5.
    return std::min(v.z, 1.0f - v.x) * std::min(v.w, 1.0f - v.y);
}
}  // namespace

void DetailLevels::refresh() {
    const std::int64_t frame = scene_.engine().clock().frame_count();
    if (frame == frame_) return;
    frame_ = frame;
    const std::vector<Camera*>& cameras = scene_.system<RenderWorld>().cameras();
    if (!usable(camera_.get()) || cameras.size() != cameras_seen_) {
        cameras_seen_ = cameras.size();
        // What the player sees: the biggest view, and of equals the one drawn last, on top.
        Camera* best = nullptr;
        for (Camera* c : cameras) {
            if (!usable(c)) continue;
            if (!best || area(*c) > area(*best) || (area(*c) == area(*best) && c->depth >= best->depth)) best = c;
        }
        camera_ = best;
    }
    // With no usable camera the eye is cleared, and band() then answers near.
    if (Camera* c = camera_.get())
        eye_ = c->transform().position();
    else
        eye_.reset();
}

std::optional<glm::vec3> DetailLevels::eye() {
    refresh();
    return eye_;
}

Camera* DetailLevels::eye_camera() {
    refresh();
    return camera_.get();
}

DetailBand DetailLevels::band_at(float distance, DetailBand current) const {
    // A boundary is crossed outward only past it plus the margin, inward
    // only short of it minus the margin.
    const auto past = [&](float boundary, DetailBand farther) {
        // With the defaults, near becomes middle beyond 24.5, but middle returns to near only at
        // 19.5 or less.
        const float m = current >= farther ? -settings.margin : settings.margin;
        return distance > boundary + m;
    };
    // Far is tested first, so a jump from near to 60 skips middle.
    if (past(settings.far_distance, DetailBand::far)) return DetailBand::far;
    if (past(settings.near_distance, DetailBand::middle)) return DetailBand::middle;
    return DetailBand::near;
}

DetailBand DetailLevels::band(glm::vec3 position, DetailBand current) {
    const std::optional<glm::vec3> e = eye();
    if (!e) return DetailBand::near;
    return band_at(glm::length(position - *e), current);
}

bool DetailLevels::middle_turn(int slot) const {
    // At least 1, so the modulo never divides by zero. With interval 3, slot 1 gets frames 2, 5,
    // 8.
    const int n = std::max(1, settings.middle_interval);
    const std::int64_t frame = scene_.engine().clock().frame_count();
    return (frame + slot) % n == 0;
}

}  // namespace talmesa
