#pragma once
// Where a UI object sits inside its parent's rect, with the usual game-engine
// semantics. All values are in reference pixels (the canvas scales them) and,
// like the anchors, measured with y UP: anchor (0, 0) is the parent's bottom
// left corner, (1, 1) its top right, and a positive anchored_position.y moves
// the object up. The computed rect (UiSystem::screen_rect) is in window pixels
// with y down, as the draw list and the pointers are.
//
// The anchors mark a region of the parent's rect; the object's size is that
// region's size plus size_delta; its pivot sits at the anchor region's pivot
// point plus anchored_position. Equal anchors keep a fixed size at a fixed
// offset from one point of the parent (a corner button); spread anchors
// stretch with the parent (a panel filling the screen minus margins).
//
// The scale is the object's own transform scale (x, y): it scales the rect
// about the pivot, and everything inside it. Rotation is not applied to UI.
#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/ui/ui_rect.hpp"

namespace talmesa {

class RectTransform : public Component {
public:
    glm::vec2 anchor_min{0.5f, 0.5f};
    glm::vec2 anchor_max{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchored_position{0.0f};
    glm::vec2 size_delta{100.0f, 100.0f};

    RectTransform() = default;

    // Anchored at one point of the parent (both anchors and the pivot there),
    // `offset` from it, with a fixed size.
    void place(glm::vec2 anchor, glm::vec2 offset, glm::vec2 size);
    // Anchored at one point, with the pivot chosen apart from the anchor.
    void place(glm::vec2 anchor, glm::vec2 pivot_point, glm::vec2 offset, glm::vec2 size);
    // Stretched over the anchor region [min, max] of the parent, inset by the
    // given margins (left/bottom and right/top, positive = inwards).
    void stretch(glm::vec2 min = {0, 0}, glm::vec2 max = {1, 1}, glm::vec2 inset_min = {0, 0},
                 glm::vec2 inset_max = {0, 0});

    // Offsets of the rect's corners from the anchor region's corners
    // (lower left and upper right), as an editor shows them.
    glm::vec2 offset_min() const;
    glm::vec2 offset_max() const;
    void set_offset_min(glm::vec2 offset);
    void set_offset_max(glm::vec2 offset);

    glm::vec2 local_scale() const;
    void set_local_scale(glm::vec2 scale);
};

// Helpers for the anchors of RectTransform (y up).
namespace anchors {
inline constexpr glm::vec2 bottom_left{0.0f, 0.0f};
inline constexpr glm::vec2 bottom{0.5f, 0.0f};
inline constexpr glm::vec2 bottom_right{1.0f, 0.0f};
inline constexpr glm::vec2 left{0.0f, 0.5f};
inline constexpr glm::vec2 center{0.5f, 0.5f};
inline constexpr glm::vec2 right{1.0f, 0.5f};
inline constexpr glm::vec2 top_left{0.0f, 1.0f};
inline constexpr glm::vec2 top{0.5f, 1.0f};
inline constexpr glm::vec2 top_right{1.0f, 1.0f};
}  // namespace anchors

// The rect of a child in window pixels (y down), given its parent's rect and
// the scale the parent's contents are drawn at (canvas scale times the
// parents' own scales). `child_scale` receives the scale of the child's
// contents. Pure, so layout is testable apart from scenes.
UiRect compute_child_rect(const UiRect& parent, glm::vec2 parent_scale, const RectTransform& rt,
                          glm::vec2 own_scale, glm::vec2* child_scale);

}  // namespace talmesa
