#pragma once
// Every caption on screen fits its box and is big enough to read, as laid out
// for one screen size.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/ui_text.hpp"
#include "tests/support/harness.hpp"

namespace talmesa::testing {

// No text in the game is drawn smaller than this, in its canvas's reference
// pixels, after best fit and every panel's own scale.
inline constexpr float kSmallestTextPx = 28.0f;

// Window pixels per reference pixel of the canvas `o` is drawn on.
inline float canvas_scale_of(const GameObject& o, glm::ivec2 screen) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (const Canvas* c = p->get_component<Canvas>()) return c->scale_factor(screen);
    return 1.0f;
}

// Lays the scene's UI out for `screen` and fails for each shown text that
// runs out of its box or comes out smaller than the smallest size; gives how
// many shown texts were laid out.
inline int expect_shown_texts_fit(Harness& h, glm::ivec2 screen) {
    UiDrawList list;
    h.scene().system<UiSystem>().build_draw_list(list, screen);
    int laid_out = 0;
    for (const auto& o : h.scene().objects()) {
        const UiText* t = o->get_component<UiText>();
        if (!t || !o->active() || !t->enabled() || t->text.empty() || !t->has_layout()) continue;
        ++laid_out;
        const auto& layout = t->cached_layout().layout;
        EXPECT_TRUE(layout.fits) << "\"" << t->text << "\" runs out of " << o->parent()->name() << "/" << o->name();
        // The layout's size is whole window pixels, rounded from the scaled size.
        const float scale = canvas_scale_of(*o, screen);
        const float reference_px = (static_cast<float>(layout.size_px) + 0.5f) / scale;
        EXPECT_GE(reference_px, kSmallestTextPx)
            << "\"" << t->text << "\" of " << o->parent()->name() << "/" << o->name() << " is drawn at "
            << layout.size_px << " px, " << static_cast<float>(layout.size_px) / scale << " reference px";
    }
    return laid_out;
}

}  // namespace talmesa::testing
