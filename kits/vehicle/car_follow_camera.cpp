#include "kits/vehicle/car_follow_camera.hpp"

#include <cmath>

#include <btBulletDynamicsCommon.h>

#include <glm/gtc/constants.hpp>

#include "engine/core/clock.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "kits/vehicle/car_controller.hpp"

namespace talmesa {

namespace {

// About as far as the corners of the near plane reach from the eye.
constexpr float kProbeRadius = 0.32f;
// Less room than this in front of a tree's leaves, beyond what the car's own
// space takes, and the camera goes into them instead.
constexpr float kCrampedRoom = 1.0f;

// Fraction of the way to close in one frame at `rate` per second, whatever the frame time.
float ease(float rate, float dt) { return 1.0f - std::exp(-std::max(rate, 0.0f) * dt); }

// Brings an angle into -pi up to but not including pi. fmod keeps the sign of its input, hence the
// extra turn for negatives: -4.0 becomes -0.86, then 5.42, and comes out as 2.28.
float wrap_angle(float a) {
    const float two_pi = glm::two_pi<float>();
    a = std::fmod(a + glm::pi<float>(), two_pi);
    if (a < 0.0f) a += two_pi;
    return a - glm::pi<float>();
}

glm::quat look_rotation(glm::vec3 dir) {
    // The direction must have some length, since normalizing a zero vector gives NaN.
    dir = glm::normalize(dir);
    // Forward is +z; glm's quatLookAtLH builds exactly that.
    return glm::quatLookAtLH(dir, glm::vec3(0, 1, 0));
}

}  // namespace

bool CarFollowCamera::enabled_flag() const { return game_object().active(); }

float heading_of(glm::vec3 direction) { return std::atan2(direction.x, direction.z); }

CarCameraView CarFollowCamera::chase_view() { return CarCameraView{}; }

// The order returned here fixes the view numbers: close is 1, far is 2 and the bonnet is 3.
std::vector<CarCameraView> CarFollowCamera::standard_extra_views() {
    CarCameraView close;
    close.distance = 4.2f;
    close.height = 1.5f;
    close.look_height = 0.8f;
    close.look_ahead = 1.0f;
    close.fov_degrees = 62.0f;
    CarCameraView far = CarCameraView{};
    far.distance = 8.5f;
    far.height = 3.2f;
    far.look_height = 1.0f;
    far.look_ahead = 2.5f;
    far.fov_degrees = 55.0f;
    far.turn_damping = 3.0f;
    CarCameraView bonnet;
    bonnet.mounted = true;
    bonnet.distance = -0.6f;  // ahead of the origin, just behind the windscreen base
    bonnet.height = 0.85f;
    bonnet.look_height = 0.75f;
    // Looking 20 m ahead keeps the view almost level: it drops only 0.1 m over the 19.4 m from the
    // eye.
    bonnet.look_ahead = 20.0f;
    bonnet.fov_degrees = 68.0f;
    return {close, far, bonnet};
}

void CarFollowCamera::set_view_index(int index) {
    const int count = extra_view_count() + 1;
    // The second modulo is for negative indices, whose remainder is negative in C++. With four
    // views, -1 gives -1, then 3.
    view_index_ = ((index % count) + count) % count;
}

const CarCameraView& CarFollowCamera::current_view() const {
    // Also covers an index left too high when extra_views is shortened after the view was chosen.
    if (view_index_ <= 0 || view_index_ > extra_view_count()) return main_view;
    return extra_views[static_cast<std::size_t>(view_index_ - 1)];
}

glm::vec3 CarFollowCamera::wanted_offset(const CarCameraView& view, float yaw) const {
    return glm::vec3(-std::sin(yaw) * view.distance, view.height, -std::cos(yaw) * view.distance);
}

bool CarFollowCamera::is_overhead(const RaycastHit& hit) const {
    return overhead_layers != 0u && hit.game_object && ((overhead_layers >> (hit.game_object->layer() & 31)) & 1u);
}

bool CarFollowCamera::passes_over(const RaycastHit& hit) const {
    if (!is_overhead(hit) || !hit.bullet_object) return false;
    btVector3 lo, hi;
    hit.bullet_object->getCollisionShape()->getAabb(hit.bullet_object->getWorldTransform(), lo, hi);
    return static_cast<float>(lo.y()) >= target->transform().transform_point(glm::vec3(0.0f, body_max.y, 0.0f)).y;
}

float CarFollowCamera::clear_distance(glm::vec3 pivot, glm::vec3 dir, float length, float* face, float* inside) const {
    *face = length;
    if (inside) *inside = -1.0f;
    PhysicsWorld* world = scene().find_system<PhysicsWorld>();
    if (!world || !avoid_walls) return length;
    const Rigidbody* own = target ? target->get_component<Rigidbody>() : nullptr;
    // A ball rather than a ray, so the near plane stays off the wall too.
    auto hit = world->sphere_cast(pivot, kProbeRadius, dir, length + wall_margin, wall_layers, QueryTriggers::ignore, own);
    // A crown whose underside is above the roof is passed under: the walls
    // alone say how far the camera may go. One that comes down lower (a fir's
    // skirt) hides the car like a wall, wherever the probe happens to touch it.
    if (hit && passes_over(*hit))
        hit = world->sphere_cast(pivot, kProbeRadius, dir, length + wall_margin, wall_layers & ~overhead_layers,
                                 QueryTriggers::ignore, own);
    if (!hit) return length;
    *face = std::min(length, hit->distance);
    if (inside && is_overhead(*hit)) {
        // Short of where the line leaves the leaves again, or of the far end
        // if it stays in them: from in there they hide nothing.
        const float back = length - hit->distance;
        const glm::vec3 far = pivot + dir * length;
        const auto out = world->raycast(far, -dir, back, overhead_layers, QueryTriggers::ignore, own);
        const float deepest = length - (out ? out->distance : 0.0f) - (wall_margin + kProbeRadius);
        const auto wall = world->sphere_cast(pivot, kProbeRadius, dir, length + wall_margin,
                                             wall_layers & ~overhead_layers, QueryTriggers::ignore, own);
        const float walls = wall ? wall->distance - wall_margin : length;
        if (deepest > hit->distance) *inside = std::min(deepest, walls);
    }
    return std::clamp(hit->distance - wall_margin, 0.0f, length);
}

float CarFollowCamera::out_of_car(glm::vec3 pivot, glm::vec3 dir) const {
    const Transform& ct = target->transform();
    const glm::vec3 p = ct.inverse_transform_point(pivot);
    const glm::vec3 d = glm::inverse(ct.rotation()) * dir;
    float exit = 1e6f;
    for (int a = 0; a < 3; ++a) {
        // A ray parallel to a pair of faces never crosses them, and dividing would blow up.
        if (std::abs(d[a]) < 1e-5f) continue;
        const float t = ((d[a] > 0.0f ? body_max[a] : body_min[a]) - p[a]) / d[a];
        exit = std::min(exit, std::max(t, 0.0f));
    }
    return exit + body_clearance;
}

glm::vec3 CarFollowCamera::chase_eye(glm::vec3 pivot, glm::vec3 wanted_eye, bool snap, float dt) {
    const glm::vec3 back = wanted_eye - pivot;
    const float length = glm::length(back);
    if (length < 1e-3f) return wanted_eye;
    glm::vec3 flat{back.x, 0.0f, back.z};
    const float flat_len = glm::length(flat);
    flat = flat_len > 1e-4f ? flat / flat_len : glm::vec3(0.0f, 0.0f, -1.0f);
    const float base = std::atan2(back.y, flat_len);
    const float top = std::max(base, glm::radians(max_lift_degrees));
    auto direction = [&](float lift) {
        const float e = std::min(base + lift, top);
        return flat * std::cos(e) + glm::vec3(0.0f, std::sin(e), 0.0f);
    };

    // The lowest rise at which the camera fits between the car and whatever is behind it.
    float wanted_lift = 0.0f;
    float face = length;
    bool into_leaves = false;
    if (avoid_walls) {
        // Hemmed in by a tree's low boughs (backed in under a fir): into the
        // leaves, which hide nothing from inside, rather than down on the roof.
        float inside = -1.0f;
        const glm::vec3 level = direction(0.0f);
        const float room = clear_distance(pivot, level, length, &face, &inside);
        into_leaves = inside > room && room < out_of_car(pivot, level) + kCrampedRoom;
    }
    if (avoid_walls && !into_leaves) {
        float best_margin = -1e6f;
        constexpr int kSteps = 5;
        for (int i = 0; i <= kSteps; ++i) {
            const float lift = (top - base) * static_cast<float>(i) / kSteps;
            const glm::vec3 dir = direction(lift);
            const float margin = clear_distance(pivot, dir, length, &face) - out_of_car(pivot, dir);
            if (margin >= 0.0f) {
                wanted_lift = lift;
                break;
            }
            if (margin > best_margin) {
                best_margin = margin;
                wanted_lift = lift;
            }
        }
    }
    // With nothing to keep clear of, the view is simply where it wants to be.
    if (!avoid_walls) snap = true;
    lift_ = snap ? wanted_lift : lift_ + (wanted_lift - lift_) * ease(lift_rate, dt);

    const glm::vec3 dir = direction(lift_);
    float inside = -1.0f;
    const float clear = clear_distance(pivot, dir, length, &face, into_leaves ? &inside : nullptr);
    // Out of the car's space comes first; a wall nearer than that wins over it.
    float wanted = std::min(std::max(clear, std::min(out_of_car(pivot, dir), face)), length);
    if (into_leaves && inside >= 0.0f) {
        wanted = std::min(std::max(inside, out_of_car(pivot, dir)), length);
        face = std::max(face, wanted);
    }
    if (snap || reach_ < 0.0f)
        reach_ = wanted;
    else if (wanted < reach_)
        reach_ = std::min(reach_ + (wanted - reach_) * ease(pull_in_rate, dt), face);
    else
        reach_ += (wanted - reach_) * ease(ease_out_rate, dt);
    return pivot + dir * reach_;
}

void CarFollowCamera::shake(float strength, float seconds) {
    // A harder knock replaces a dying one; a softer one does not cut a hard one short.
    if (strength * seconds < shake_strength_ * shake_time_) return;
    shake_strength_ = strength;
    // The floor on the length keeps the division in shake_offset away from zero.
    shake_time_ = shake_length_ = std::max(seconds, 1e-3f);
}

// Advances the shake timer, so it must run once per frame. The strength fades linearly with the
// time left.
glm::vec3 CarFollowCamera::shake_offset(float dt) {
    if (shake_time_ <= 0.0f) return glm::vec3(0.0f);
    shake_time_ = std::max(0.0f, shake_time_ - dt);
    shake_phase_ += dt;
    const float k = shake_strength_ * (shake_time_ / shake_length_);
    // Two unrelated wobbles per axis read as a knock, not as a swing.
    const float t = shake_phase_;
    return k * glm::vec3(std::sin(t * 53.0f) * 0.6f + std::sin(t * 31.0f) * 0.4f,
                         std::sin(t * 61.0f + 1.3f) * 0.7f + std::sin(t * 23.0f) * 0.3f,
                         std::sin(t * 47.0f + 2.1f) * 0.3f);
}

void CarFollowCamera::late_update() {
    GameObject* car = target.get();
    if (!car) return;
    // The car's knocks shake the view, the harder the more.
    if (const auto* controller = car->get_component<CarController>()) {
        if (controller->crash_count() != crashes_seen_) {
            // Crashes counted before a snap are noted without shaking, so getting into a car does
            // not replay old knocks.
            if (!snap_pending_) {
                const float hard = controller->last_crash_strength();
                shake(0.06f + 0.28f * hard, 0.3f + 0.35f * hard);
            }
            crashes_seen_ = controller->crash_count();
        }
    }
    const CarCameraView& view = current_view();
    const Transform& ct = car->transform();
    const glm::vec3 car_pos = ct.position();
    const glm::vec3 car_fwd = ct.forward();
    const float dt = clock().delta_time();
    Transform& me = transform();

    if (view.mounted) {
        const glm::vec3 eye = ct.transform_point(glm::vec3(0.0f, view.height, -view.distance));
        const glm::vec3 at = ct.transform_point(glm::vec3(0.0f, view.look_height, view.look_ahead));
        look_ = look_rotation(at - eye);
        me.set_position_and_rotation(eye + shake_offset(dt) * 0.4f, look_);
        // Kept current so that a chase view chosen next has a heading to fall back on.
        yaw_ = heading_of(car_fwd);
        focus_y_ = car_pos.y;
        fov_ = view.fov_degrees;
        was_mounted_ = true;
    } else {
        // A car on its side has no useful heading; keep the last one.
        const glm::vec3 flat{car_fwd.x, 0.0f, car_fwd.z};
        // The flat part is this short only when the nose is within about 12 degrees of straight up
        // or down.
        const float target_yaw = glm::length(flat) > 0.2f ? heading_of(flat) : yaw_;
        if (snap_pending_ || was_mounted_) {
            yaw_ = target_yaw;
            focus_y_ = car_pos.y;
        } else {
            // Wrapping the difference turns the short way round: from 3.0 to -3.0 is +0.28, not
            // -6.0.
            yaw_ = wrap_angle(yaw_ + wrap_angle(target_yaw - yaw_) * ease(view.turn_damping, dt));
            focus_y_ += (car_pos.y - focus_y_) * ease(view.height_damping, dt);
        }
        const glm::vec3 focus{car_pos.x, focus_y_, car_pos.z};
        const glm::vec3 ahead{std::sin(yaw_), 0.0f, std::cos(yaw_)};
        const glm::vec3 pivot = focus + glm::vec3(0.0f, view.look_height, 0.0f);
        const glm::vec3 eye = chase_eye(pivot, focus + wanted_offset(view, yaw_), snap_pending_ || was_mounted_, dt);
        const glm::vec3 at = pivot + ahead * view.look_ahead;
        const glm::quat wanted = look_rotation(at - eye);
        if (snap_pending_ || was_mounted_) {
            look_ = wanted;
            fov_ = view.fov_degrees;
        } else {
            look_ = glm::slerp(look_, wanted, ease(view.look_damping, dt));
            fov_ += (view.fov_degrees - fov_) * ease(4.0f, dt);
        }
        me.set_position_and_rotation(eye + shake_offset(dt), look_);
        was_mounted_ = false;
    }
    // Cleared only after a frame with a target, so a snap asked for without a car waits for one.
    snap_pending_ = false;
    if (Camera* cam = game_object().get_component<Camera>()) cam->fov_degrees = fov_;
}

}  // namespace talmesa
