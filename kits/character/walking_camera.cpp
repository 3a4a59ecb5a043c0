#include "kits/character/walking_camera.hpp"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/clock.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/bullet_convert.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/ui_system.hpp"

namespace talmesa {

namespace {

// The way from `from` to `to` round the shorter side, in degrees.
float angle_delta(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

float wrap(float degrees) { return angle_delta(0.0f, degrees); }

// How far an exponential follow with this time constant gets in dt.
float follow(float dt, float time_constant) {
    if (time_constant <= 0.0f) return 1.0f;
    return 1.0f - std::exp(-dt / time_constant);
}

// From the pivot toward the camera, for a view of this yaw and pitch.
glm::vec3 back_direction(float yaw_degrees, float pitch_degrees) {
    const float yaw = glm::radians(yaw_degrees);
    const float pitch = glm::radians(pitch_degrees);
    const glm::vec3 forward(std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch));
    return -forward;
}

}  // namespace

void WalkingCamera::set_orbit(float yaw_degrees, float pitch_degrees) {
    wanted_yaw_ = yaw_ = wrap(yaw_degrees);
    wanted_pitch_ = pitch_ = std::clamp(pitch_degrees, min_pitch, max_pitch);
    since_drag_ns_ = 0;  // put there on purpose: no drifting back at once
}

glm::vec3 WalkingCamera::target_pivot() const {
    return target->transform().position() + glm::vec3(0.0f, pivot_height, 0.0f);
}

void WalkingCamera::start() { snap(); }

void WalkingCamera::snap() {
    if (!target) return;
    // Behind the target, as it faces.
    const glm::vec3 f = target->transform().forward();
    if (f.x * f.x + f.z * f.z > 1e-6f) wanted_yaw_ = yaw_ = glm::degrees(std::atan2(f.x, f.z));
    frame_at_target();
    since_drag_ns_ = kLongAgoNanos;
}

void WalkingCamera::follow_teleport() {
    if (!target) return;
    // Looking the way it meant to before the doorway.
    yaw_ = wanted_yaw_;
    frame_at_target();
}

void WalkingCamera::frame_at_target() {
    wanted_pitch_ = pitch_ = std::clamp(pitch_, min_pitch, max_pitch);
    pivot_ = target_pivot();
    last_target_ = target->transform().position();
    lift_ = wanted_lift(pivot_);
    current_distance_ = allowed_distance(pivot_, back_direction(yaw_, pitch_ + lift_));
    place(pivot_, current_distance_);
    placed_ = true;
}

void WalkingCamera::read_orbit_input(float dt) {
    const Input& in = input();
    const float screen_h = static_cast<float>(std::max(1, in.screen_size().y));
    const float per_pixel = drag_degrees_per_pixel * 1080.0f / screen_h;
    const UiSystem* ui = scene().find_system<UiSystem>();

    // A finger (or the held mouse) that went down on free screen space drags
    // the view until it lifts; fingers that went down on widgets never do.
    if (drag_pointer_ && !in.pointer(*drag_pointer_)) drag_pointer_.reset();
    if (!drag_pointer_) {
        for (const Pointer& p : in.pointers()) {
            if (!p.began || p.ended) continue;
            if (ui && ui->pointer_on_ui(p.id)) continue;
            if (ui && ui->over_ui(p.position)) continue;
            drag_pointer_ = p.id;
            break;
        }
    }
    glm::vec2 drag(0.0f);
    if (drag_pointer_) {
        const Pointer* p = in.pointer(*drag_pointer_);
        if (p && !p->began) drag += p->delta;
        if (p && p->ended) drag_pointer_.reset();
    }
    // The right mouse button orbits too, wherever the pointer is.
    if (in.mouse_button(1)) drag += in.mouse_delta();

    float yaw_rate = 0.0f, pitch_rate = 0.0f;
    if (in.gamepad_connected()) {
        auto dead = [](float v) { return std::abs(v) < 0.15f ? 0.0f : (v - std::copysign(0.15f, v)) / 0.85f; };
        yaw_rate = dead(in.pad_axis(PadAxis::right_x));
        pitch_rate = dead(in.pad_axis(PadAxis::right_y));
    }
    const bool turned = drag.x != 0.0f || drag.y != 0.0f || yaw_rate != 0.0f || pitch_rate != 0.0f;
    wanted_yaw_ += drag.x * per_pixel + yaw_rate * stick_degrees_per_second * dt;
    wanted_pitch_ += drag.y * per_pixel + pitch_rate * stick_degrees_per_second * 0.6f * dt;
    wanted_pitch_ = std::clamp(wanted_pitch_, min_pitch, max_pitch);
    // In whole nanoseconds of frame time, so the drift starts on the frame
    // that reaches the delay.
    if (turned || drag_pointer_)
        since_drag_ns_ = 0;
    else
        since_drag_ns_ += clock().delta_ns();
}

void WalkingCamera::recenter(float dt) {
    // Only once the player has let go for a while, and only while the target
    // walks: standing still, the view stays where it was put.
    const glm::vec3 now = target->transform().position();
    glm::vec3 moved = now - last_target_;
    moved.y = 0.0f;
    last_target_ = now;
    if (since_drag_ns_ < Countdown::exact_nanos(recenter_delay) || dt <= 0.0f) return;
    const float speed = glm::length(moved) / dt;
    if (speed < 0.5f) return;
    const glm::vec3 f = target->transform().forward();
    if (f.x * f.x + f.z * f.z < 1e-6f) return;
    const float heading = glm::degrees(std::atan2(f.x, f.z));
    const float off = angle_delta(wanted_yaw_, heading);
    // Walking toward the camera, or already going that way while still
    // turning round to face it: the view stays.
    const float going = angle_delta(wanted_yaw_, glm::degrees(std::atan2(moved.x, moved.z)));
    const float toward = 180.0f - toward_camera_degrees;
    if (std::abs(off) > toward || std::abs(going) > toward) return;
    const float k = follow(dt, 1.0f / recenter_rate) * std::min(1.0f, speed / 3.0f);
    wanted_yaw_ += off * k;
}

float WalkingCamera::allowed_distance(glm::vec3 pivot, glm::vec3 back, float* face) const {
    if (face) *face = distance;
    if (!avoid_walls) return distance;
    PhysicsWorld* physics = scene().find_system<PhysicsWorld>();
    if (!physics) return distance;
    const Rigidbody* own = target ? target->get_component<Rigidbody>() : nullptr;
    auto hit = physics->sphere_cast(pivot, wall_radius, back, distance, wall_layers, QueryTriggers::ignore, own);
    float skipped = 0.0f;
    if (hit && hit->rigidbody && hit->rigidbody != own && hit->bullet_object &&
        glm::length(hit->rigidbody->velocity()) > 1.0f) {
        // Something going by (a car): looked through, unless the camera would
        // stand inside it; whatever stands beyond it counts. A car standing
        // still is a wall like any other.
        btVector3 lo, hi;
        hit->bullet_object->getCollisionShape()->getAabb(hit->bullet_object->getWorldTransform(), lo, hi);
        const glm::vec3 eye = pivot + back * std::max(current_distance_, hit->distance);
        const glm::vec3 pad(wall_radius + 0.2f);
        const bool inside = glm::all(glm::greaterThan(eye, to_glm(lo) - pad)) && glm::all(glm::lessThan(eye, to_glm(hi) + pad));
        if (!inside) {
            skipped = hit->distance;
            const glm::vec3 from = pivot + back * skipped;
            hit = physics->sphere_cast(from, wall_radius, back, distance - skipped, wall_layers, QueryTriggers::ignore,
                                       hit->rigidbody);
        }
    }
    if (!hit) return distance;
    const float at = hit->distance + skipped;
    if (face) *face = std::clamp(at + wall_radius * 0.6f, min_distance, distance);
    return std::clamp(at - 0.05f, min_distance, distance);
}

float WalkingCamera::wanted_lift(glm::vec3 pivot) const {
    if (!avoid_walls || allowed_distance(pivot, back_direction(yaw_, pitch_)) >= comfort_distance) return 0.0f;
    // Up in four steps to the steepest pitch, the first that has room enough.
    const float room = std::max(0.0f, max_pitch - pitch_);
    float best = 0.0f, best_room = 0.0f;
    for (int i = 1; i <= 4; ++i) {
        const float lift = room * static_cast<float>(i) / 4.0f;
        const float d = allowed_distance(pivot, back_direction(yaw_, pitch_ + lift));
        if (d >= comfort_distance) return lift;
        if (d > best_room + 0.2f) {
            best = lift;
            best_room = d;
        }
    }
    return best;
}

void WalkingCamera::place(glm::vec3 pivot, float dist) {
    transform().set_position(pivot + back_direction(yaw_, pitch_ + lift_) * dist);
    transform().look_at(pivot);
}

void WalkingCamera::late_update() {
    if (!target) return;
    if (!placed_) snap();
    const float dt = clock().delta_time();
    read_orbit_input(dt);
    recenter(dt);

    const float k_orbit = follow(dt, orbit_time);
    yaw_ += angle_delta(yaw_, wanted_yaw_) * k_orbit;
    pitch_ += (wanted_pitch_ - pitch_) * k_orbit;
    // Keep both near zero so they never lose precision over a long play.
    const float shift = wrap(yaw_) - yaw_;
    yaw_ += shift;
    wanted_yaw_ += shift;

    pivot_ += (target_pivot() - pivot_) * follow(dt, follow_time);
    // A big jump (a teleport) is not followed through the city.
    if (glm::distance(pivot_, target_pivot()) > 10.0f) pivot_ = target_pivot();

    lift_ += (wanted_lift(pivot_) - lift_) * follow(dt, lift_time);
    const glm::vec3 back = back_direction(yaw_, pitch_ + lift_);
    float face = distance;
    const float allowed = allowed_distance(pivot_, back, &face);
    if (allowed < current_distance_) {
        // In quickly but without a jump, and never so far out that the
        // camera's point is inside what came between.
        current_distance_ += (allowed - current_distance_) * follow(dt, pull_in_time);
        current_distance_ = std::min(current_distance_, face);
    } else {
        current_distance_ += (allowed - current_distance_) * follow(dt, ease_out_time);
    }
    place(pivot_, current_distance_);
}

}  // namespace talmesa
