#pragma once
// Every caption on screen fits its box, as laid out for one screen size.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/ui_text.hpp"
#include "tests/support/harness.hpp"

namespace talmesa::testing {

// Lays the scene's UI out for `screen` and fails for each shown text that
// runs out of its box; gives how many shown texts were laid out.
inline int expect_shown_texts_fit(Harness& h, glm::ivec2 screen) {
    UiDrawList list;
    h.scene().system<UiSystem>().build_draw_list(list, screen);
    int laid_out = 0;
    for (const auto& o : h.scene().objects()) {
        const UiText* t = o->get_component<UiText>();
        if (!t || !o->active() || !t->enabled() || t->text.empty() || !t->has_layout()) continue;
        ++laid_out;
        EXPECT_TRUE(t->cached_layout().layout.fits)
            << "\"" << t->text << "\" runs out of " << o->parent()->name() << "/" << o->name();
    }
    return laid_out;
}

}  // namespace talmesa::testing
