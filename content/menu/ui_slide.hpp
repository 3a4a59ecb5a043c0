#pragma once
// Lets clips move UI: the Animator keys transform positions, which UI layout
// does not read, so this adds the object's local position (x, y, in
// reference pixels) to where its RectTransform was placed.
#include <glm/glm.hpp>

#include "engine/core/component.hpp"

namespace talmesa {

class UiSlide : public Component {
public:
    void start() override;
    // After the Animator (created before this), so the frame shows this frame's pose.
    void late_update() override;

private:
    glm::vec2 base_{0.0f};
};

}  // namespace talmesa
