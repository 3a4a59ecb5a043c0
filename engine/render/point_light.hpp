#pragma once
// A lamp's light: a point that lights what is within `range` of it, fading
// to nothing at the edge. While shown and enabled it is one of the scene's
// point lights (RenderSettings keeps the list; the renderer uses the ones
// nearest the camera, up to RenderSettings::kMaxPointLights). Interiors light
// their rooms with these: showing or hiding the lamps' object switches them.
#include <glm/glm.hpp>

#include "engine/core/component.hpp"

namespace talmesa {

class PointLight final : public Component {
public:
    explicit PointLight(glm::vec3 color = glm::vec3(1.0f), float range = 8.0f) : color(color), range(range) {}

    glm::vec3 color;  // as added to a white surface facing the light, at the light
    float range;      // metres

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

private:
    bool listed_ = false;
};

}  // namespace talmesa
