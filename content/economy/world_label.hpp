#pragma once
// A screen label pinned to a place in the world (an owner's plate by a door):
// it follows the place on screen while the camera is near and the place is in
// front of it, and hides otherwise, or whenever its own object is hidden.
// It never shows under the screen's panels: while it would meet one of those
// it is told to keep clear of (shown and drawn), it hides.
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class Camera;

class WorldLabel : public Component {
public:
    Handle<GameObject> label;  // a UI object right under a full-screen layer
    Handle<Camera> camera;
    float max_distance = 16.0f;
    // The label shows only from in front of the place: the way it faces.
    glm::vec3 facing{0.0f, 0.0f, 1.0f};
    // Panels of the same screen the label stays out from under.
    std::vector<Handle<GameObject>> keep_clear;

    void late_update() override;
    void on_disable() override;

private:
    void show(bool shown);
    bool under_a_panel(glm::ivec2 screen) const;
};

}  // namespace talmesa
