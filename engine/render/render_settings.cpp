/*
 * Answers what drawing asks about a scene's light and air: ambient by surface direction, sky
 * colour, fog, and which lamps matter to a camera. The colours and fog are worked out from the
 * public fields at the moment of the call, so a change needs no further step. Lamps are held as
 * plain pointers that PointLight adds and removes, so a lamp has to leave the list before it is
 * freed.
 */
#include "engine/render/render_settings.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/render/point_light.hpp"

namespace talmesa {

RenderSettings::RenderSettings(Scene& /*scene*/) { set_sun_angles(52.0f, 215.0f); }

glm::vec3 RenderSettings::ambient_at(glm::vec3 normal) const {
    return glm::mix(ambient_ground_color, ambient_color, 0.5f + 0.5f * normal.y);
}

void RenderSettings::set_sun_angles(float elevation_degrees, float heading_degrees) {
    const float e = glm::radians(elevation_degrees);
    const float h = glm::radians(heading_degrees);
    const glm::vec3 towards_sun(std::cos(e) * std::sin(h), std::sin(e), std::cos(e) * std::cos(h));
    sun_direction = -towards_sun;
}

// Kept in step with the sky shader (shaders.cpp), which tests compare against.
glm::vec3 RenderSettings::sky_color(glm::vec3 direction) const {
    const float len = glm::length(direction);
    const float y = len > 0.0f ? direction.y / len : 0.0f;
    if (y >= 0.0f) return glm::mix(sky_horizon_color, sky_zenith_color, std::pow(y, 0.6f));
    return glm::mix(sky_horizon_color, sky_ground_color, std::min(1.0f, -y * 5.0f));
}

float RenderSettings::fog_amount(float distance) const {
    if (!fog_enabled) return 0.0f;
    // Also keeps the division below from dividing by zero: with start and end both 100, fog jumps
    // from 0 to 1 at 100.
    if (fog_end <= fog_start) return distance >= fog_end ? 1.0f : 0.0f;
    return std::clamp((distance - fog_start) / (fog_end - fog_start), 0.0f, 1.0f);
}

}  // namespace talmesa

namespace talmesa {

void RenderSettings::add_point_light(PointLight& light) {
    if (std::find(point_lights_.begin(), point_lights_.end(), &light) == point_lights_.end())
        point_lights_.push_back(&light);
}

void RenderSettings::remove_point_light(PointLight& light) {
    point_lights_.erase(std::remove(point_lights_.begin(), point_lights_.end(), &light), point_lights_.end());
}

int RenderSettings::nearest_point_lights(glm::vec3 eye, float reach, PointLight* (&out)[kMaxPointLights]) const {
    float distance[kMaxPointLights];
    int n = 0;
    for (PointLight* light : point_lights_) {
        const float d = glm::distance(eye, light->transform().position());
        // Measured to the near edge of the lamp's sphere: with a reach of 80, a lamp of range 8
        // still counts at 88.
        if (d - light->range > reach || light->range <= 0.0f) continue;
        // Kept sorted, nearest first; a farther one than all kept drops off the end.
        int at = n < kMaxPointLights ? n : kMaxPointLights;
        while (at > 0 && distance[at - 1] > d) --at;
        // With eight lamps kept that are as near or nearer, `at` stays at 8 and this one is
        // dropped.
        if (at >= kMaxPointLights) continue;
        for (int k = std::min(n, kMaxPointLights - 1); k > at; --k) {
            out[k] = out[k - 1];
            distance[k] = distance[k - 1];
        }
        out[at] = light;
        distance[at] = d;
        if (n < kMaxPointLights) ++n;
    }
    return n;
}

}  // namespace talmesa
