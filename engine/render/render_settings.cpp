/*
 * Works out a scene's ambient light, sun direction, sky colour and fog from the settings as they
 * stand at each call.
 */
#include "engine/render/render_settings.hpp"

#include <algorithm>
#include <cmath>

namespace talmesa {

RenderSettings::RenderSettings(Scene& /*scene*/) { set_sun_angles(52.0f, 215.0f); }

glm::vec3 RenderSettings::ambient_at(glm::vec3 normal) const {
    return glm::mix(ambient_ground_color, ambient_color, 0.5f + 0.5f * normal.y);
}

void RenderSettings::set_sun_angles(float elevation_degrees, float heading_degrees) {
    const float e = glm::radians(elevation_degrees);
    const float h = glm::radians(heading_degrees);
    // At elevation 0 and heading 90 this is (1, 0, 0); it is negated below because sun_direction
    // points away from the sun.
    const glm::vec3 towards_sun(std::cos(e) * std::sin(h), std::sin(e), std::cos(e) * std::cos(h));
    sun_direction = -towards_sun;
}

// Kept in step with the sky shader (shaders.cpp), which tests compare against.
glm::vec3 RenderSettings::sky_color(glm::vec3 direction) const {
    const float len = glm::length(direction);
    // A direction of no length reads as the horizon.
    const float y = len > 0.0f ? direction.y / len : 0.0f;
    if (y >= 0.0f) return glm::mix(sky_horizon_color, sky_zenith_color, std::pow(y, 0.6f));
    // The ground colour is reached in full at y = -0.2.
    return glm::mix(sky_horizon_color, sky_ground_color, std::min(1.0f, -y * 5.0f));
}

float RenderSettings::fog_amount(float distance) const {
    if (!fog_enabled) return 0.0f;
    // An end at or before the start would divide by zero or turn the ramp round, so it becomes a
    // hard step.
    if (fog_end <= fog_start) return distance >= fog_end ? 1.0f : 0.0f;
    // With the defaults of 140 and 520, a distance of 330 gives 0.5.
    return std::clamp((distance - fog_start) / (fog_end - fog_start), 0.0f, 1.0f);
}

}  // namespace talmesa
