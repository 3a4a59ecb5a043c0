#pragma once
// How much work far things get. Figures and wheels ask which band they are
// in, measured from the eye: the camera that draws the main view (of the
// enabled perspective cameras, the one with the biggest viewport, and of
// those the one drawn last, on top). The camera is looked up once
// and kept; it is looked up again only when it goes away or is switched off,
// or when cameras come or go, from the short list of enabled cameras the
// renderer keeps, never by a search of the scene.
//
//   near    posed every frame
//   middle  posed every few frames, staggered so each frame poses its share
//   far     not posed; a figure shows a stand-in body
//
// Bands change with a margin either side of each boundary, so a thing
// walking along one does not flicker between levels. A scene with no camera
// has everything near.
#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

#include "engine/core/handle.hpp"
#include "engine/core/scene.hpp"

namespace talmesa {

class Camera;

enum class DetailBand : std::uint8_t { near, middle, far };

struct DetailSettings {
    float near_distance = 22.0f;  // metres from the eye: beyond it, middle
    float far_distance = 55.0f;   // beyond it, far
    float margin = 2.5f;          // each boundary moves this far away from the current band
    int middle_interval = 3;      // a middle thing is posed on one frame in this many
};

class DetailLevels : public SceneSystem {
public:
    explicit DetailLevels(Scene& scene) : scene_(scene) {}

    DetailSettings settings;

    // The eye this frame, or none when the scene has no camera to measure from.
    std::optional<glm::vec3> eye();
    // The camera measured from (looked up on first use).
    Camera* eye_camera();
    // The band of something at `position` that is in `current` now.
    DetailBand band(glm::vec3 position, DetailBand current);
    // The band for a distance alone, with the margin kept around `current`.
    DetailBand band_at(float distance, DetailBand current) const;

    // A slot for a new thing: consecutive slots are posed on different frames.
    int next_slot() { return next_slot_++; }
    // Whether a middle thing in `slot` is posed in this frame.
    bool middle_turn(int slot) const;

private:
    void refresh();

    Scene& scene_;
    Handle<Camera> camera_;
    std::size_t cameras_seen_ = 0;  // length of the renderer's camera list at the last look-up
    std::int64_t frame_ = -1;       // frame of the cached eye
    std::optional<glm::vec3> eye_;
    int next_slot_ = 0;
};

}  // namespace talmesa
