#pragma once
// The graphics quality levels the settings screen offers, by index. Index 1
// is low and 3 is high; the game stores the index the player picked.
#include <string_view>

namespace talmesa {

struct QualityPreset {
    std::string_view name;
    bool shadows = false;
    int shadow_map_size = 0;       // texels along each side
    float shadow_distance = 0.0f;  // metres from the camera that get shadows
    // Scales every camera's far distance (and with it fog and layer cull
    // distances, which never reach past far).
    float draw_distance_scale = 1.0f;
    // Samples per pixel for anti-aliased edges (0: none), as many as the GPU has.
    int msaa_samples = 0;
};

int quality_level_count();
// Out-of-range indices read as the nearest level: the index comes from saved
// settings, which must never break drawing.
int clamp_quality(int index);
std::string_view quality_name(int index);
const QualityPreset& quality_preset(int index);

}  // namespace talmesa
