/*
 * Derives matrices, a pixel rectangle and world/viewport conversions from the camera's transform
 * and settings, computing them afresh on each call. Enabling the component registers it with the
 * scene's RenderWorld and disabling it takes it out again. Both projections are left-handed with
 * clip depth from -1 to 1, the range Frustum and viewport_point_to_ray() rely on.
 */
#include "engine/render/camera.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/render_world.hpp"

namespace talmesa {

void Camera::on_enable() { scene().system<RenderWorld>().add(*this); }
void Camera::on_disable() { scene().system<RenderWorld>().remove(*this); }

glm::mat4 Camera::view_matrix() const {
    const Transform& t = transform();
    const glm::vec3 eye = t.position();
    return glm::lookAtLH(eye, eye + t.forward(), t.up());
}

glm::mat4 Camera::projection_matrix(float aspect) const { return projection_matrix(aspect, 1.0f); }

glm::mat4 Camera::projection_matrix(float aspect, float far_scale) const {
    const float near_d = std::max(near_distance, 1e-4f);
    // Far stays at least 0.1% beyond near, so the depth range cannot collapse to zero: with near
    // 0.3, a far_scale of 0 gives 0.3003.
    const float far_d = std::max(far_distance * far_scale, near_d * 1.001f);
    const float a = aspect > 0.0f ? aspect : 1.0f;
    if (orthographic) {
        // Half the height; the width follows from the aspect, so size 10 at aspect 1.6 shows 32 by
        // 20 metres.
        const float h = std::max(orthographic_size, 1e-4f);
        return glm::orthoLH_NO(-h * a, h * a, -h, h, near_d, far_d);
    }
    const float fov = glm::radians(std::clamp(fov_degrees, 1.0f, 179.0f));
    return glm::perspectiveLH_NO(fov, a, near_d, far_d);
}

glm::ivec4 Camera::pixel_rect(glm::ivec2 fb) const {
    const glm::vec4 r = glm::clamp(viewport, glm::vec4(0.0f), glm::vec4(1.0f));
    // Edges are rounded and the size taken from their difference, so adjoining viewports meet
    // without a gap: two halves of a 101 pixel width become 0..51 and 51..101.
    const int x0 = static_cast<int>(std::lround(r.x * static_cast<float>(fb.x)));
    const int y0 = static_cast<int>(std::lround(r.y * static_cast<float>(fb.y)));
    const int x1 = static_cast<int>(std::lround(std::min(1.0f, r.x + r.z) * static_cast<float>(fb.x)));
    const int y1 = static_cast<int>(std::lround(std::min(1.0f, r.y + r.w) * static_cast<float>(fb.y)));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

glm::vec3 Camera::world_to_viewport_point(glm::vec3 world, float aspect) const {
    const glm::vec4 view = view_matrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = projection_matrix(aspect) * view;
    // Keeps the division finite for points level with the eye, where a perspective w is zero.
    const float w = std::abs(clip.w) > 1e-6f ? clip.w : 1e-6f;
    const glm::vec2 ndc = glm::vec2(clip) / w;
    return {0.5f * ndc.x + 0.5f, 0.5f * ndc.y + 0.5f, view.z};
}

Ray Camera::viewport_point_to_ray(glm::vec2 point, float aspect) const {
    const glm::mat4 inv = glm::inverse(projection_matrix(aspect) * view_matrix());
    const glm::vec2 ndc = point * 2.0f - 1.0f;
    // Unprojects the point on the near plane (-1) and the far plane (1); the ray therefore starts
    // on the near plane, not at the eye.
    glm::vec4 a = inv * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 b = inv * glm::vec4(ndc, 1.0f, 1.0f);
    a /= a.w;
    b /= b.w;
    return {glm::vec3(a), glm::normalize(glm::vec3(b - a))};
}

}  // namespace talmesa
