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

    void awake() override;

    // Window pixels per reference pixel for a window of this size.
    float scale_factor(glm::ivec2 screen_size) const;
};

}  // namespace talmesa
