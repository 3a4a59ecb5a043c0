/*
 * Reads the screen size once at start, shrinks the fitted panels to the height left for them, then
 * classes the width-to-height ratio and scales the six panels from that class's table row.
 */
#include "game/garage/UI_ratio_size.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/ui/canvas.hpp"
#include "game/menu/UI_ratio_size_startmenu.hpp"

namespace talmesa {

void UI_ratio_size::start() {
    const glm::ivec2 screen = input().screen_size();
    screen_height = static_cast<float>(screen.y);
    screen_width = static_cast<float>(screen.x);
    if (screen_height <= 0.0f) return;  // no screen yet (headless before a size is set): left as built
    if (const Canvas* c = layer.get()) {
        const float visible = screen_height / c->scale_factor(screen);
        for (const HeightFit& f : fitted) {
            if (!f.panel || f.height <= 0.0f) continue;
            // With 900 reference pixels visible, margins of 100 each and a height of 1000, s is
            // 0.7; the 0.5 floor keeps it positive when the margins leave no room.
            const float s = std::clamp((visible - f.top - f.bottom) / f.height, 0.5f, 1.0f);
            f.panel->transform().set_local_scale({s, s, 1.0f});
        }
    }
    display_ratio = screen_width / screen_height + 0.01f;
    // The menu's thresholds, so both screens agree on a phone's class.
    if (const int type = UI_ratio_size_startmenu::classify(display_ratio); type != 0) ratio_type = type;
    // Class 0 has no row, and ratio_type - 1 would index outside the table.
    if (ratio_type < 1 || ratio_type > 3) return;
    const auto& scales = kScales[static_cast<std::size_t>(ratio_type - 1)];
    // Must keep the column order of kScales, as one index reads both.
    const Handle<GameObject>* ordered[] = {&Panel_upgrade_elements, &Panel_left_feature, &Panel_buttons_group,
                                           &Panel_DOWN_mainpanel_garage, &int_shop_panel, &int_setting_panel};
    for (std::size_t i = 0; i < 6; ++i)
        if (*ordered[i]) (*ordered[i])->transform().set_local_scale({scales[i].x, scales[i].y, 1.0f});
}

}  // namespace talmesa
