#pragma once
// Per-layer drawing distances of the camera on the same object: small things
// (props, people) are left out sooner than buildings. Written before the
// first frame and again every frame, so what the scene sets here wins.
#include <array>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/render/camera.hpp"

namespace talmesa {

class Layer_Distance : public Component {
public:
    // Index = layer number; 0 means the camera's far distance.
    std::array<float, Camera::kLayerCount> distances{};

    void start() override;
    void update() override;

private:
    void apply();
    Handle<Camera> camera_;
};

}  // namespace talmesa
