#include "engine/ui/rect_transform.hpp"

#include <utility>

#include "engine/core/transform.hpp"

namespace talmesa {

void RectTransform::place(glm::vec2 anchor, glm::vec2 offset, glm::vec2 size) { place(anchor, anchor, offset, size); }

void RectTransform::place(glm::vec2 anchor, glm::vec2 pivot_point, glm::vec2 offset, glm::vec2 size) {
    anchor_min = anchor;
    anchor_max = anchor;
    pivot = pivot_point;
    anchored_position = offset;
    size_delta = size;
}

void RectTransform::stretch(glm::vec2 min, glm::vec2 max, glm::vec2 inset_min, glm::vec2 inset_max) {
    anchor_min = min;
    anchor_max = max;
    set_offset_min(inset_min);
    set_offset_max(-inset_max);
}

// With the anchor region's size A, the rect spans (relative to the region's
// lower-left corner) from anchored_position - pivot * size_delta ... up to
// A + anchored_position + (1 - pivot) * size_delta.
glm::vec2 RectTransform::offset_min() const { return anchored_position - pivot * size_delta; }

glm::vec2 RectTransform::offset_max() const { return anchored_position + (glm::vec2(1.0f) - pivot) * size_delta; }

void RectTransform::set_offset_min(glm::vec2 offset) {
    const glm::vec2 change = offset - offset_min();
    size_delta -= change;
    anchored_position += change * (glm::vec2(1.0f) - pivot);
}

void RectTransform::set_offset_max(glm::vec2 offset) {
    const glm::vec2 change = offset - offset_max();
    size_delta += change;
    anchored_position += change * pivot;
}

glm::vec2 RectTransform::local_scale() const { return glm::vec2(transform().local_scale()); }

void RectTransform::set_local_scale(glm::vec2 scale) {
    transform().set_local_scale(glm::vec3(scale, transform().local_scale().z));
}

UiRect compute_child_rect(const UiRect& parent, glm::vec2 parent_scale, const RectTransform& rt,
                          glm::vec2 own_scale, glm::vec2* child_scale) {
    // Work with y up from the parent's bottom edge, then flip into window pixels.
    const glm::vec2 parent_size = parent.size();
    const glm::vec2 region_min = rt.anchor_min * parent_size;
    const glm::vec2 region_max = rt.anchor_max * parent_size;
    const glm::vec2 region_size = region_max - region_min;
    const glm::vec2 size = region_size + rt.size_delta * parent_scale;
    const glm::vec2 pivot_at = region_min + region_size * rt.pivot + rt.anchored_position * parent_scale;
    // Own scale works about the pivot.
    const glm::vec2 low = pivot_at - size * rt.pivot * own_scale;
    const glm::vec2 high = pivot_at + size * (glm::vec2(1.0f) - rt.pivot) * own_scale;
    if (child_scale) *child_scale = parent_scale * own_scale;
    UiRect out;
    out.min = {parent.min.x + low.x, parent.max.y - high.y};
    out.max = {parent.min.x + high.x, parent.max.y - low.y};
    // A negative scale mirrors; the rect itself stays well-formed.
    if (out.min.x > out.max.x) std::swap(out.min.x, out.max.x);
    if (out.min.y > out.max.y) std::swap(out.min.y, out.max.y);
    return out;
}

}  // namespace talmesa
