#pragma once
// The walker of a character steered by something else (a navigation agent
// that moves the object itself): move() takes the way it wants to go, and the
// walker turns the body toward it and tells the figure's Animator how fast
// the feet really go over the ground, so the walk cycle matches the ground
// covered and nothing slides. It never moves the object.
//   Animator parameters: speed (m/s over the ground), grounded, crouch.
#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class Animator;

class CharacterWalker final : public Component {
public:
    float turn_rate = 8.0f;  // per second: how fast the facing catches up
    float max_turn_degrees_per_second = 540.0f;
    // Found under the object at start when left empty.
    Handle<Animator> animator;

    // Where it wants to go this frame: x and z count.
    void move(glm::vec3 direction, bool crouch, bool jump);

    glm::vec3 wish() const { return wish_; }
    // Over the ground, from how far the object went last frame.
    float ground_speed() const { return speed_; }
    // Degrees; 0 faces +z.
    float heading() const { return heading_; }

    void start() override;
    void update() override;

private:
    glm::vec3 wish_{0.0f};
    bool crouch_ = false;
    glm::vec3 last_position_{0.0f};
    float speed_ = 0.0f;
    float heading_ = 0.0f;
    float told_speed_ = -1.0f;
    bool told_crouch_ = false;
};

}  // namespace talmesa
