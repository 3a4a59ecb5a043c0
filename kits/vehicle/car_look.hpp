#pragma once
// A car's paint and window tint: the materials every body panel and every
// window of the car share, so one call repaints the whole car (the garage's
// paint shop) and no other car.
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/render/material.hpp"

namespace talmesa {

class CarLook : public Component {
public:
    CarLook() : paint_(std::make_shared<Material>()), glass_(std::make_shared<Material>()) {}
    CarLook(glm::vec4 paint, glm::vec4 window_tint) : CarLook() {
        paint_->color = paint;
        glass_->color = window_tint;
    }

    glm::vec4 paint_color() const { return paint_->color; }
    void set_paint_color(glm::vec4 color) { paint_->color = glm::vec4(glm::vec3(color), 1.0f); }
    // Alpha below 1 lets the interior show through.
    glm::vec4 window_tint() const { return glass_->color; }
    void set_window_tint(glm::vec4 tint) { glass_->color = tint; }

    // For the renderers of the car's panels and windows.
    const std::shared_ptr<Material>& paint_material() const { return paint_; }
    const std::shared_ptr<Material>& glass_material() const { return glass_; }

private:
    std::shared_ptr<Material> paint_;
    std::shared_ptr<Material> glass_;
};

}  // namespace talmesa
