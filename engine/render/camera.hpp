#pragma once
// A view into the scene. Every enabled camera on a shown object is drawn each
// frame, lowest depth first, into its viewport rectangle; the main view and a
// minimap are two cameras.
#include <array>
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"

namespace talmesa {

enum class CameraClear : std::uint8_t {
    sky,         // the scene's sky gradient
    color,       // clear_color
    depth_only,  // keep what earlier cameras drew, start a fresh depth buffer
    nothing,
};

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

class Camera : public Component {
public:
    static constexpr int kLayerCount = 32;

    float fov_degrees = 60.0f;  // vertical
    float near_distance = 0.3f;
    float far_distance = 1000.0f;
    float depth = 0.0f;  // drawing order among cameras, low first
    CameraClear clear = CameraClear::sky;
    glm::vec4 clear_color{0.0f, 0.0f, 0.0f, 1.0f};
    // Normalised x, y, width, height of the framebuffer, from its bottom-left corner.
    glm::vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};
    // Per layer: how far things of that layer are drawn; 0 = up to far.
    std::array<float, kLayerCount> layer_cull_distances{};
    // Layers this camera draws, one bit each.
    std::uint32_t culling_mask = 0xffffffffu;
    // A straight-down map view uses an orthographic camera: half the view's
    // height in metres.
    bool orthographic = false;
    float orthographic_size = 10.0f;
    // Whether this camera's view gets the sun's shadows (when the quality has them).
    bool shadows = true;

    void on_enable() override;
    void on_disable() override;

    // Left-handed: looking along the camera's forward, +x of the view is to the right.
    glm::mat4 view_matrix() const;
    glm::mat4 projection_matrix(float aspect) const;
    // `far_scale` shortens the draw distance (quality levels).
    glm::mat4 projection_matrix(float aspect, float far_scale) const;

    // The pixel rectangle of the viewport in a framebuffer (x, y from the bottom-left).
    glm::ivec4 pixel_rect(glm::ivec2 framebuffer) const;
    // A world point on the viewport: x, y from 0 at bottom-left to 1 at
    // top-right, z the distance along forward. Points behind have z < 0.
    glm::vec3 world_to_viewport_point(glm::vec3 world, float aspect) const;
    // The ray through a viewport point (0..1 from bottom-left).
    Ray viewport_point_to_ray(glm::vec2 point, float aspect) const;
};

}  // namespace talmesa
