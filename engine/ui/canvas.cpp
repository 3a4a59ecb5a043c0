/*
 * Registers each canvas with the scene's UiSystem on awake and computes its scale from the window
 * size.
 */
#include "engine/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/scene.hpp"
#include "engine/ui/ui_system.hpp"

namespace talmesa {

void Canvas::awake() { scene().system<UiSystem>().add_canvas(*this); }

float Canvas::scale_factor(glm::ivec2 screen_size) const {
    // A zero-sized window (minimised) or reference still gives a usable scale.
    const float ref_w = std::max(reference_resolution.x, 1.0f);
    const float ref_h = std::max(reference_resolution.y, 1.0f);
    const float by_width = std::max(static_cast<float>(screen_size.x), 1.0f) / ref_w;
    const float by_height = std::max(static_cast<float>(screen_size.y), 1.0f) / ref_h;
    const float t = std::clamp(match, 0.0f, 1.0f);
    if (t >= 1.0f) return by_height;
    if (t <= 0.0f) return by_width;
    // With a 1920x1080 reference, a 3840x540 window gives ratios 2 and 0.5; at match 0.5 their
    // logs, 1 and -1, cancel to scale 1.
    return std::exp2(std::log2(by_width) * (1.0f - t) + std::log2(by_height) * t);
}

}  // namespace talmesa
