#pragma once
// The light and air of one scene: ambient, the sun, the sky gradient and fog.
// `scene.system<RenderSettings>()` reaches it; behaviours change it at run
// time (an interior darkens the ambient) and the next frame shows it.
//
// Colours are as shown on screen: a white surface under a white ambient of
// 0.5 and no sun comes out at half brightness.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/scene.hpp"

namespace talmesa {

class PointLight;

class RenderSettings : public SceneSystem {
public:
    explicit RenderSettings(Scene& scene);

    // Hemispheric ambient: faces looking up get `ambient_color`, faces
    // looking down `ambient_ground_color`, sideways ones the mean.
    glm::vec3 ambient_color{0.58f, 0.64f, 0.74f};
    glm::vec3 ambient_ground_color{0.44f, 0.41f, 0.38f};
    // One colour from every direction (interiors).
    void set_flat_ambient(glm::vec3 color) { ambient_color = ambient_ground_color = color; }
    glm::vec3 ambient_at(glm::vec3 normal) const;

    // The way sunlight travels, from the sun into the scene (pointing down).
    glm::vec3 sun_direction{0.0f, -1.0f, 0.0f};
    glm::vec3 sun_color{0.62f, 0.55f, 0.44f};
    // Height of the sun above the horizon and its compass heading (0 = the
    // sun stands to +z, 90 = to +x), in degrees.
    void set_sun_angles(float elevation_degrees, float heading_degrees);

    // The sky behind everything: zenith overhead, horizon at eye level, ground
    // colour below the horizon (the fog colour by default, so that the far
    // edge of the world melts into it when seen from high up).
    glm::vec3 sky_zenith_color{0.38f, 0.60f, 0.86f};
    glm::vec3 sky_horizon_color{0.80f, 0.86f, 0.90f};
    glm::vec3 sky_ground_color{0.80f, 0.86f, 0.90f};
    glm::vec3 sky_color(glm::vec3 direction) const;

    // Linear fog by distance from the camera, into the horizon colour by default.
    bool fog_enabled = true;
    glm::vec3 fog_color{0.80f, 0.86f, 0.90f};
    float fog_start = 140.0f;
    float fog_end = 520.0f;
    // 0 before start, 1 past end.
    float fog_amount(float distance) const;

    // Shadows' darkness: 1 = only ambient reaches shaded ground, 0 = no shadows.
    float shadow_strength = 0.85f;

    // The lamps shown now (PointLight components list themselves). The
    // renderer lights with the ones nearest the camera, at most this many.
    static constexpr int kMaxPointLights = 8;
    const std::vector<PointLight*>& point_lights() const { return point_lights_; }
    // The lights to draw with for a camera at `eye`: the nearest of those whose
    // range reaches within `reach` of it, nearest first; returns how many.
    int nearest_point_lights(glm::vec3 eye, float reach, PointLight* (&out)[kMaxPointLights]) const;
    void add_point_light(PointLight& light);
    void remove_point_light(PointLight& light);

private:
    std::vector<PointLight*> point_lights_;
};

}  // namespace talmesa
