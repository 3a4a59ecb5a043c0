/*
 * Measures the screen once at start, sorts its shape into a class and gives both menu panels that
 * class's scale.
 */
#include "game/menu/UI_ratio_size_startmenu.hpp"

#include <glm/glm.hpp>

#include "engine/core/engine.hpp"

namespace talmesa {

int UI_ratio_size_startmenu::classify(float r) {
    if (r > 1.9f) return 1;
    if (r < 1.89f && r > 1.51f) return 2;
    if (r < 1.5f) return 3;
    return 0;
}

float UI_ratio_size_startmenu::scale_of(int type) {
    switch (type) {
        case 1: return 0.9f;
        case 2: return 1.0f;
        case 3: return 1.1f;
        default: return 0.0f;
    }
}

void UI_ratio_size_startmenu::start() {
    const glm::ivec2 screen = input().screen_size();
    screen_height = static_cast<float>(screen.y);
    screen_width = static_cast<float>(screen.x);
    if (screen_height <= 0.0f) return;  // no screen yet (headless before a size is set): leave the panels as built
    display_ratio = screen_width / screen_height + 0.01f;
    // A shape in a gap keeps the ratio_type already held, so a preset class still applies.
    if (const int type = classify(display_ratio); type != 0) ratio_type = type;
    if (ratio_type == 0) return;
    const float s = scale_of(ratio_type);
    for (const Handle<GameObject>& panel : {right_panel_main, right_panel_advice})
        if (panel) panel->transform().set_local_scale({s, s, 1.0f});
}

}  // namespace talmesa
