#pragma once
// The third-person camera behind the walking character. It orbits a point
// above the character's feet: dragged round by a finger on free screen space
// (the mouse counts as one; fingers on UI widgets such as the walking stick
// are left alone), by the right mouse button or by the gamepad's right stick.
// Left alone while the character walks, it drifts back behind them, unless
// they walk back toward it.
//
// It moves in late_update, after the character has moved for the frame, and
// everything it follows is damped (the pivot, the orbit, the distance), so
// nothing jitters. With a physics world in the scene it keeps out of walls:
// a sphere is cast from the pivot toward the camera and the camera stops
// short of the first thing hit, pulling in quickly (never past the thing's
// face) and easing back out. When that leaves it closer than
// `comfort_distance` (a car going by right behind the player), it rises to
// look from above instead of pressing against the player's head.
#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/core/countdown.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class WalkingCamera : public Component {
public:
    Handle<GameObject> target;

    // --- framing ---
    float distance = 4.2f;      // from the pivot, when nothing is in the way
    float min_distance = 0.9f;  // never closer, even against a wall
    float pivot_height = 1.55f; // above the target's origin (its feet)
    float min_pitch = -25.0f;   // degrees below / above the horizontal
    float max_pitch = 70.0f;

    // --- feel ---
    float drag_degrees_per_pixel = 0.22f;   // at 1080 pixels of screen height
    float stick_degrees_per_second = 160.0f;
    float follow_time = 0.07f;   // the pivot catches up with the target (seconds to ~63%)
    float orbit_time = 0.05f;    // the view catches up with the drag
    float recenter_delay = 2.0f; // seconds after the last drag before drifting behind
    float recenter_rate = 1.2f;  // per second, while the target walks
    // A target walking toward the camera, within this many degrees of
    // straight at it, is not drifted behind: the view stays and the walk
    // comes toward the screen. Swinging round would turn "toward the camera"
    // with it, and the walk back would run round in circles.
    float toward_camera_degrees = 60.0f;

    // --- walls ---
    bool avoid_walls = true;
    float wall_radius = 0.25f;
    std::uint32_t wall_layers = 0xFFFFFFFFu;
    float comfort_distance = 1.8f;
    float pull_in_time = 0.05f;   // seconds to ~63% when something comes between
    float ease_out_time = 0.35f;  // ... and back out once it has gone
    float lift_time = 0.15f;

    // Where the view points: yaw as a heading in degrees (0 looks along +z),
    // pitch positive looking down.
    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }
    // Sets the view as a drag would (it drifts back behind only after the delay).
    void set_orbit(float yaw_degrees, float pitch_degrees);
    // Jumps straight to the framed place (a scene load, a teleport).
    // Goes with a target put elsewhere (a doorway), at once, looking the
    // same way as before: a key held across the doorway keeps taking the
    // player the same way on the screen.
    void follow_teleport();
    void snap();
    // Distance the camera keeps now (shorter than `distance` near walls).
    float current_distance() const { return current_distance_; }
    // Degrees the view has risen above the player's pitch to see over something close.
    float lift() const { return lift_; }
    // The pointer dragging the view, if any.
    std::optional<int> drag_pointer() const { return drag_pointer_; }

    void start() override;
    void late_update() override;

private:
    glm::vec3 target_pivot() const;
    void read_orbit_input(float dt);
    void recenter(float dt);
    // How far back the camera may stand along `back`; `face` gets the distance
    // at which the camera's point would touch what is there.
    float allowed_distance(glm::vec3 pivot, glm::vec3 back, float* face = nullptr) const;
    float wanted_lift(glm::vec3 pivot) const;
    void place(glm::vec3 pivot, float dist);
    // Straight to the framed place round the target at the current yaw and pitch.
    void frame_at_target();

    float yaw_ = 0.0f;
    float pitch_ = 15.0f;
    float wanted_yaw_ = 0.0f;
    float wanted_pitch_ = 15.0f;
    glm::vec3 pivot_{0.0f};
    glm::vec3 last_target_{0.0f};
    float current_distance_ = 0.0f;
    float lift_ = 0.0f;
    // Since the view was last turned by hand; long ago at a snap.
    Nanos since_drag_ns_ = kLongAgoNanos;
    std::optional<int> drag_pointer_;
    bool placed_ = false;
};

}  // namespace talmesa
