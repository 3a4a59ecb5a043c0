#pragma once
// The player's walking controls, read each frame into the character's
// motor: the keyboard (WASD or the arrows; Space jumps; Left Ctrl or C
// crouches; Shift walks instead of running), a gamepad (left stick, A jumps,
// B crouches), the on-screen stick and crouch button, and the jump requests
// the on-screen jump button leaves with the game's control hub (taken, and
// so cleared, each frame the character walks: one press, one jump). Directions are taken
// relative to the camera, flattened onto the ground: "up" walks away from it.
#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "kits/character/jump_request.hpp"

namespace talmesa {

class Button;
class CharacterMotor;
class Input;
class TouchStick;
class Transform;

class PlayerWalkInput : public Component {
public:
    // Its own object's motor when unset.
    Handle<CharacterMotor> motor;
    // Whose view "forward" follows; the scene's walking camera (or main
    // camera) when unset.
    Handle<GameObject> camera;
    // On-screen controls, set when the scene is assembled.
    Handle<TouchStick> stick;
    Handle<Button> crouch_button;
    // The hub that keeps jump requests; found in the scene when not given.
    JumpRequestsRef jump_requests;

    float pad_dead_zone = 0.15f;

    // What was sent to the motor last frame.
    glm::vec3 direction() const { return direction_; }
    bool jumping() const { return jump_; }
    bool crouching() const { return crouch_; }

    void start() override;
    void update() override;

    // The controls as a screen-relative vector: x to the right, y forward,
    // length 1 for running and 0.5 for walking (Shift) or less (a half-tilted stick).
    static glm::vec2 keyboard_vector(const Input& input);
    static glm::vec2 pad_vector(const Input& input, float dead_zone);
    // `v` turned into the world by the camera's heading (world axes without one).
    static glm::vec3 camera_relative(glm::vec2 v, const Transform* camera);

private:
    void find_camera();

    glm::vec3 direction_{0.0f};
    bool jump_ = false;
    bool requested_ = false;  // the last frame's jump came from a request
    bool crouch_ = false;
};

}  // namespace talmesa
