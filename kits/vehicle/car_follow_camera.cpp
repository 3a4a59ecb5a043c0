#include "kits/vehicle/car_follow_camera.hpp"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/clock.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"

namespace talmesa {

namespace {

constexpr float kProbeRadius = 0.2f;

// Fraction of the way to close in one frame at `rate` per second, whatever the frame time.
float ease(float rate, float dt) { return 1.0f - std::exp(-std::max(rate, 0.0f) * dt); }

float wrap_angle(float a) {
    const float two_pi = glm::two_pi<float>();
    a = std::fmod(a + glm::pi<float>(), two_pi);
    if (a < 0.0f) a += two_pi;
    return a - glm::pi<float>();
}

glm::quat look_rotation(glm::vec3 dir) {
    dir = glm::normalize(dir);
    // Forward is +z; glm's quatLookAtLH builds exactly that.
    return glm::quatLookAtLH(dir, glm::vec3(0, 1, 0));
}

}  // namespace

bool CarFollowCamera::enabled_flag() const { return game_object().active(); }

float heading_of(glm::vec3 direction) { return std::atan2(direction.x, direction.z); }

CarCameraView CarFollowCamera::chase_view() { return CarCameraView{}; }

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
    bonnet.look_ahead = 20.0f;
    bonnet.fov_degrees = 68.0f;
    return {close, far, bonnet};
}

void CarFollowCamera::set_view_index(int index) {
    const int count = extra_view_count() + 1;
    view_index_ = ((index % count) + count) % count;
}

const CarCameraView& CarFollowCamera::current_view() const {
    if (view_index_ <= 0 || view_index_ > extra_view_count()) return main_view;
    return extra_views[static_cast<std::size_t>(view_index_ - 1)];
}

glm::vec3 CarFollowCamera::wanted_offset(const CarCameraView& view, float yaw) const {
    return glm::vec3(-std::sin(yaw) * view.distance, view.height, -std::cos(yaw) * view.distance);
}

glm::vec3 CarFollowCamera::clear_of_walls(glm::vec3 from, glm::vec3 to) const {
    PhysicsWorld* world = scene().find_system<PhysicsWorld>();
    if (!world) return to;
    const glm::vec3 along = to - from;
    const float length = glm::length(along);
    if (length < 1e-3f) return to;
    const Rigidbody* own = target ? target->get_component<Rigidbody>() : nullptr;
    // A ball rather than a ray, so the near plane stays off the wall too.
    auto hit = world->sphere_cast(from, kProbeRadius, along, length + wall_margin, wall_layers, QueryTriggers::ignore, own);
    if (!hit) return to;
    const float keep = std::max(hit->distance - wall_margin, 0.3f);
    return from + along / length * std::min(keep, length);
}

void CarFollowCamera::late_update() {
    GameObject* car = target.get();
    if (!car) return;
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
        me.set_position_and_rotation(eye, look_);
        yaw_ = heading_of(car_fwd);
        focus_y_ = car_pos.y;
        fov_ = view.fov_degrees;
        was_mounted_ = true;
    } else {
        // A car on its side has no useful heading; keep the last one.
        const glm::vec3 flat{car_fwd.x, 0.0f, car_fwd.z};
        const float target_yaw = glm::length(flat) > 0.2f ? heading_of(flat) : yaw_;
        if (snap_pending_ || was_mounted_) {
            yaw_ = target_yaw;
            focus_y_ = car_pos.y;
        } else {
            yaw_ = wrap_angle(yaw_ + wrap_angle(target_yaw - yaw_) * ease(view.turn_damping, dt));
            focus_y_ += (car_pos.y - focus_y_) * ease(view.height_damping, dt);
        }
        const glm::vec3 focus{car_pos.x, focus_y_, car_pos.z};
        const glm::vec3 ahead{std::sin(yaw_), 0.0f, std::cos(yaw_)};
        glm::vec3 eye = focus + wanted_offset(view, yaw_);
        const glm::vec3 pivot = focus + glm::vec3(0.0f, view.look_height, 0.0f);
        if (avoid_walls) eye = clear_of_walls(pivot, eye);
        const glm::vec3 at = pivot + ahead * view.look_ahead;
        const glm::quat wanted = look_rotation(at - eye);
        if (snap_pending_ || was_mounted_) {
            look_ = wanted;
            fov_ = view.fov_degrees;
        } else {
            look_ = glm::slerp(look_, wanted, ease(view.look_damping, dt));
            fov_ += (view.fov_degrees - fov_) * ease(4.0f, dt);
        }
        me.set_position_and_rotation(eye, look_);
        was_mounted_ = false;
    }
    snap_pending_ = false;
    if (Camera* cam = game_object().get_component<Camera>()) cam->fov_degrees = fov_;
}

}  // namespace talmesa
