#pragma once
// The display car on its turntable in the garage: after the tuning lifts it
// (a fitted part makes it hop) it drops back onto its wheels, and it turns so
// that the part being changed faces the camera. It keeps no scene references.
#include <glm/glm.hpp>

#include "engine/core/component.hpp"

namespace talmesa {

class DisplayCarStand : public Component {
public:
    static constexpr float kGravity = 9.81f;
    static constexpr float kBounce = 0.25f;          // of the landing speed, up again
    static constexpr float kSettleSpeed = 0.3f;      // m/s: slower landings stop
    static constexpr float kTurnDegreesPerSecond = 140.0f;

    // Where it rests in its parent and its heading there; turns are relative to it.
    void set_rest(glm::vec3 local_position, float heading_degrees);
    glm::vec3 rest_position() const { return rest_; }
    // Turns by this many degrees from the rest heading, over the next frames.
    void turn_to(float offset_degrees) { target_offset_ = offset_degrees; }
    float target_offset() const { return target_offset_; }
    float offset() const { return offset_; }
    bool settled() const;

    void update() override;

private:
    glm::vec3 rest_{0.0f};
    float rest_heading_ = 0.0f;
    float offset_ = 0.0f;
    float target_offset_ = 0.0f;
    float fall_speed_ = 0.0f;
    bool has_rest_ = false;
};

}  // namespace talmesa
