/*
 * Turns the player's controls into one move() call a frame on the character's motor. update() adds
 * the keyboard, gamepad and touch stick vectors in screen space, cuts the sum to length 1, then
 * turns it into the world by the camera's heading. The length is kept through that turn because
 * the motor picks its speed from it. start() fills only the handles left unset, and update() looks
 * for a camera again while there is none.
 */
#include "kits/character/player_walk_input.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/touch_stick.hpp"
#include "kits/character/character_motor.hpp"
#include "kits/character/walking_camera.hpp"

namespace talmesa {

namespace {

glm::vec2 clamp_length(glm::vec2 v, float most) {
    const float len = glm::length(v);
    return len > most ? v * (most / len) : v;
}

// Gives zero for a vector that is nearly vertical, which camera_relative() takes as having no
// heading.
glm::vec3 flat(glm::vec3 v) {
    v.y = 0.0f;
    const float len = glm::length(v);
    return len > 1e-4f ? v / len : glm::vec3(0.0f);
}

}  // namespace

glm::vec2 PlayerWalkInput::keyboard_vector(const Input& in) {
    glm::vec2 v(0.0f);
    if (in.key(Key::w) || in.key(Key::up)) v.y += 1.0f;
    if (in.key(Key::s) || in.key(Key::down)) v.y -= 1.0f;
    if (in.key(Key::d) || in.key(Key::right)) v.x += 1.0f;
    if (in.key(Key::a) || in.key(Key::left)) v.x -= 1.0f;
    const float len = glm::length(v);
    // Opposite keys cancel out, so this also keeps the division below from dividing by zero.
    if (len < 1e-4f) return glm::vec2(0.0f);
    // A diagonal is no faster than a straight line: W with D gives (1, 1), scaled to about (0.71,
    // 0.71).
    v /= len;
    if (in.key(Key::left_shift) || in.key(Key::right_shift)) v *= 0.5f;
    return v;
}

glm::vec2 PlayerWalkInput::pad_vector(const Input& in, float dead_zone) {
    if (!in.gamepad_connected()) return glm::vec2(0.0f);
    // Sticks read y down; forward is up.
    const glm::vec2 raw(in.pad_axis(PadAxis::left_x), -in.pad_axis(PadAxis::left_y));
    const float len = glm::length(raw);
    if (len <= dead_zone || len < 1e-4f) return glm::vec2(0.0f);
    // Grows from zero past the dead zone, so walking starts gently.
    const float scaled = std::min(1.0f, (len - dead_zone) / (1.0f - dead_zone));
    // With a dead zone of 0.15, a tilt of 0.575 gives 0.425 / 0.85 = 0.5, a walk.
    return raw / len * scaled;
}

glm::vec3 PlayerWalkInput::camera_relative(glm::vec2 v, const Transform* camera) {
    if (!camera) return glm::vec3(v.x, 0.0f, v.y);
    glm::vec3 forward = flat(camera->forward());
    // Looking straight down, the top of the picture is forward.
    if (forward == glm::vec3(0.0f)) forward = flat(camera->up());
    if (forward == glm::vec3(0.0f)) return glm::vec3(v.x, 0.0f, v.y);
    // Left-handed: +x is to the right looking along +z, so right = up x forward.
    const glm::vec3 right = glm::cross(glm::vec3(0, 1, 0), forward);
    // Both axes are level, of length 1 and at right angles, so the result is as long as v.
    return right * v.x + forward * v.y;
}

void PlayerWalkInput::find_camera() {
    if (camera) return;
    if (auto* walking = scene().find_component<WalkingCamera>()) {
        camera = walking->game_object();
        return;
    }
    if (GameObject* main = scene().find_with_tag("MainCamera")) {
        camera = main;
        return;
    }
    if (auto* any = scene().find_component<Camera>()) camera = any->game_object();
}

void PlayerWalkInput::start() {
    if (!motor) motor = game_object().get_component<CharacterMotor>();
    if (!jump_requests) jump_requests = JumpRequestsRef::find(scene());
    find_camera();
}

void PlayerWalkInput::update() {
    const Input& in = input();
    glm::vec2 v = keyboard_vector(in) + pad_vector(in, pad_dead_zone);
    if (TouchStick* s = stick.get(); s && s->active_and_enabled()) v += s->value();
    // W and a fully pushed stick add up to 2, which still only runs.
    v = clamp_length(v, 1.0f);

    auto held = [](const Handle<Button>& b) { return b && b->active_and_enabled() && b->pressed(); };
    // A request is a press of one frame; after one, the motor sees a release,
    // so two requests in a row are two jumps.
    const bool requested = !requested_ && jump_requests && jump_requests.get()->take_jump();
    // While requested_ is set, take_jump() isn't called, so a second waiting request stays in the
    // hub: two in a row give true, false, true.
    requested_ = requested;
    jump_ = in.key(Key::space) || in.pad_button(PadButton::a) || requested;
    crouch_ = in.key(Key::left_ctrl) || in.key(Key::c) || in.pad_button(PadButton::b) || held(crouch_button);

    if (!camera) find_camera();
    direction_ = camera_relative(v, camera ? &camera->transform() : nullptr);
    if (CharacterMotor* m = motor.get()) m->move(direction_, crouch_, jump_);
}

}  // namespace talmesa
