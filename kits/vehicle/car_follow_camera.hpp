#pragma once
// The camera behind the player's car. It follows in late_update, after the
// car has moved for the frame: the offset behind the car turns with the car's
// heading through damping, the car's bumps are smoothed out of the height,
// and the look eases after the car, so nothing jitters or twitches at a crawl
// (it follows the car's nose, not its velocity).
//
// Enabled means shown: the game and the kit turn this camera on and off by
// showing and hiding its object (that also turns off its Camera); read it
// with `enabled_flag()` or the object's active().
//
// View 0 is `main_view`; `extra_views` are views 1..extra_view_count(), and
// next_view() goes round them all, back to 0 after the last.
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class Camera;
struct RaycastHit;

struct CarCameraView {
    float distance = 5.8f;     // behind the car's origin
    float height = 1.9f;       // above it
    float look_height = 0.9f;  // the point looked at, above the origin...
    float look_ahead = 1.5f;   // ... and ahead of it
    float fov_degrees = 60.0f;
    // Rates (per second) at which the camera catches up: higher is stiffer.
    float turn_damping = 4.0f;    // the offset turning round with the car
    float height_damping = 6.0f;  // the car's bumps
    float look_damping = 10.0f;   // the look direction
    // Rides rigidly on the car at (side, height, ahead) = (0, height, -distance):
    // a bonnet or bumper view.
    bool mounted = false;
};

class CarFollowCamera : public Component {
public:
    Handle<GameObject> target;
    CarCameraView main_view;
    std::vector<CarCameraView> extra_views;
    // Pulls in so walls between the car and the camera never hide the car;
    // when pulling in would put the camera into the car itself (a wall right
    // behind it), it rises over the car instead, smoothly both ways.
    bool avoid_walls = true;
    float wall_margin = 0.25f;
    std::uint32_t wall_layers = 0xFFFFFFFFu;
    // Layers of things overhead (a tree's crown) the camera goes under rather
    // than pulling in for: one whose underside is above the car's roof line is
    // passed under; one that comes down lower, between the car and the
    // camera, hides the car and counts as a wall.
    std::uint32_t overhead_layers = 0u;
    // The car's own space (car frame), which the camera and its near plane keep out of.
    glm::vec3 body_min{-1.0f, -0.6f, -2.3f};
    glm::vec3 body_max{1.0f, 1.05f, 2.3f};
    float body_clearance = 0.4f;
    float pull_in_rate = 14.0f;  // per second
    float ease_out_rate = 3.0f;
    float lift_rate = 8.0f;
    float max_lift_degrees = 65.0f;

    // A short shake (a crash): `strength` in metres, dying away over `seconds`.
    void shake(float strength, float seconds = 0.45f);
    float shake_left() const { return shake_time_; }
    // Degrees the view has risen to clear something behind the car.
    float lift_degrees() const { return glm::degrees(lift_); }

    // The usual views: a chase view, a close and a far chase, a bonnet view.
    static CarCameraView chase_view();
    static std::vector<CarCameraView> standard_extra_views();

    CarFollowCamera() : main_view(chase_view()), extra_views(standard_extra_views()) {}

    int view_index() const { return view_index_; }
    // Wraps: one past the last extra view is view 0, -1 is the last.
    void set_view_index(int index);
    void next_view() { set_view_index(view_index_ + 1); }
    int extra_view_count() const { return static_cast<int>(extra_views.size()); }
    const CarCameraView& current_view() const;

    bool enabled_flag() const;
    // Jumps to where the view wants to be (getting in, a teleport).
    void snap() { snap_pending_ = true; }

    void on_enable() override { snap_pending_ = true; }
    void late_update() override;

private:
    glm::vec3 wanted_offset(const CarCameraView& view, float yaw) const;
    // Whether what the probe met is on the overhead layers, and whether the camera may pass under it.
    bool is_overhead(const RaycastHit& hit) const;
    bool passes_over(const RaycastHit& hit) const;
    // Clear distance from the pivot along `dir` (unit), up to `length`; `face` where the camera's point would touch;
    // `inside`, if asked, how far the camera could go into the overhead thing met (< 0 when none or too thin).
    float clear_distance(glm::vec3 pivot, glm::vec3 dir, float length, float* face, float* inside = nullptr) const;
    // Distance from the pivot along `dir` to leave the car's own space, plus the clearance.
    float out_of_car(glm::vec3 pivot, glm::vec3 dir) const;
    glm::vec3 chase_eye(glm::vec3 pivot, glm::vec3 wanted_eye, bool snap, float dt);
    glm::vec3 shake_offset(float dt);

    int view_index_ = 0;
    bool snap_pending_ = true;
    bool was_mounted_ = false;
    float yaw_ = 0.0f;         // smoothed heading the offset hangs from (radians)
    float focus_y_ = 0.0f;     // smoothed height of the car
    float fov_ = 60.0f;
    float lift_ = 0.0f;       // radians the offset is raised
    float reach_ = -1.0f;     // metres from the pivot now; < 0 before the first frame
    int crashes_seen_ = 0;
    float shake_strength_ = 0.0f, shake_time_ = 0.0f, shake_length_ = 0.0f, shake_phase_ = 0.0f;
    glm::quat look_{1.0f, 0.0f, 0.0f, 0.0f};
};

// Heading of a direction on the ground, radians: 0 along +z, growing towards +x.
float heading_of(glm::vec3 direction);

}  // namespace talmesa
