#pragma once
// Paints a traffic car's body in a colour drawn from its list when the car
// comes into the city; the car gets a material of its own, so the others
// sharing the body keep theirs.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class MeshRenderer;

class AIcar_randomcolor : public Component {
public:
    Handle<MeshRenderer> thisRenderer;
    std::vector<glm::vec4> car_colors;

    void start() override;
};

}  // namespace talmesa
