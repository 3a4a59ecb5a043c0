#pragma once
// The root of a screen layer. Its rect is the whole window; everything under
// it is laid out in reference pixels and scaled so that the reference
// resolution fills the window: by height alone (match = 1, the default, so a
// wide phone shows more at the sides), by width alone (match = 0), or a blend
// in between (in log space, so 0.5 treats halving the width like halving the
// height).
//
// Canvases draw in sort order (lower first, ties in creation order), each
// one's objects in hierarchy order. A Canvas below another canvas's object
// starts a canvas of its own: it is drawn with its own sort order, and its
// RectTransform, if any, is ignored.
#include <glm/glm.hpp>

#include "engine/core/component.hpp"

namespace talmesa {

class Canvas : public Component {
public:
    glm::vec2 reference_resolution{1920.0f, 1080.0f};
    float match = 1.0f;  // 0 = match width, 1 = match height
    int sort_order = 0;
    // Its buttons are reached by the arrows, the D-pad and the stick (menus,
    // the garage, dialogs); the city's own controls are not.
    bool navigable = false;
    // A navigable screen the player walks past rather than stops at (the
    // rating terminal): the arrows and the left stick stay the game's, and
    // only the D-pad, Tab, Enter and A reach its buttons.
    bool navigable_while_walking = false;

    void awake() override;

    // Window pixels per reference pixel for a window of this size.
    float scale_factor(glm::ivec2 screen_size) const;
};

}  // namespace talmesa
