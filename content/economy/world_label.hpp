#pragma once
// A screen label pinned to a place in the world (an owner's plate by a door):
// it follows the place on screen while the camera is near and the place is in
// front of it, and hides otherwise, or whenever its own object is hidden.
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

    void late_update() override;
    void on_disable() override;

private:
    void show(bool shown);
};

}  // namespace talmesa
