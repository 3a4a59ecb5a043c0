#include "kits/vehicle/car_tuning.hpp"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

namespace talmesa {

float limited_drive_force(const DriveTuning& t, float full_force, float speed_kmh, float limit_kmh) {
    if (limit_kmh <= 0.0f) return 0.0f;
    const float band = std::max(t.limiter_band_kmh, 0.01f);
    const float room = std::clamp((limit_kmh - speed_kmh) / band, 0.0f, 1.0f);
    return full_force * room;
}

DriveCommand resolve_pedals(const DriveTuning& t, float throttle, float forward_kmh, float power,
                            float max_speed_kmh, bool boost) {
    DriveCommand out;
    throttle = std::clamp(throttle, -1.0f, 1.0f);
    power = std::max(power, 0.0f);
    max_speed_kmh = std::max(max_speed_kmh, 0.0f);
    const float full = power * t.newtons_per_power * (boost ? t.boost_factor : 1.0f);
    const float speed = std::abs(forward_kmh);

    if (throttle > 0.0f) {
        if (forward_kmh < -t.direction_change_kmh) {
            out.brake_force = throttle * t.brake_force;  // rolling back: brake first
            out.pedal_brake = true;
        } else {
            out.drive_force = limited_drive_force(t, full * throttle, std::max(forward_kmh, 0.0f), max_speed_kmh);
        }
    } else if (throttle < 0.0f) {
        if (forward_kmh > t.direction_change_kmh) {
            out.brake_force = -throttle * t.brake_force;
            out.pedal_brake = true;
        } else {
            const float limit = std::min(t.reverse_max_kmh, max_speed_kmh);
            out.drive_force = -limited_drive_force(t, full * -throttle * t.reverse_force_factor,
                                                   std::max(-forward_kmh, 0.0f), limit);
            out.reversing = true;
        }
    } else if (speed < t.park_below_kmh) {
        out.brake_force = t.park_brake_force;
    }

    // Over the limit whatever the pedals say (downhill, or a limit just lowered).
    const float limit = out.reversing ? std::min(t.reverse_max_kmh, max_speed_kmh) : max_speed_kmh;
    const float over = speed - limit;
    if (over > 0.0f) {
        const float band = std::max(t.overspeed_brake_band_kmh, 0.01f);
        out.brake_force = std::max(out.brake_force, std::clamp(over / band, 0.0f, 1.0f) * t.brake_force);
    }
    return out;
}

float steer_toward(float current, float target, float max_step) {
    current = std::clamp(current, -1.0f, 1.0f);
    target = std::clamp(target, -1.0f, 1.0f);
    max_step = std::max(max_step, 0.0f);
    return current + std::clamp(target - current, -max_step, max_step);
}

float steer_angle_radians(const DriveTuning& t, float steer, float speed_kmh) {
    // The lock falls off quickly once the car is moving, as a driver's hands
    // do: what turns a car round a corner at walking pace would throw it off
    // the road at 80. It reaches the least lock at steer_fade_kmh.
    float keep = 0.0f;
    if (t.steer_fade_kmh > 0.0f) {
        const float knee = std::max(t.steer_knee_kmh, 1.0f);
        auto curve = [&](float v) { return 1.0f / (1.0f + (v / knee) * (v / knee)); };
        const float floor = curve(t.steer_fade_kmh);
        keep = std::max(0.0f, (curve(std::abs(speed_kmh)) - floor) / (1.0f - floor));
    }
    const float lock = glm::mix(t.min_steer_degrees, t.max_steer_degrees, keep);
    return std::clamp(steer, -1.0f, 1.0f) * glm::radians(lock);
}

EngineNote engine_note(float speed_kmh, float throttle) {
    static constexpr float kShift[] = {0.0f, 22.0f, 48.0f, 80.0f, 118.0f, 160.0f, 230.0f};
    const float speed = std::abs(speed_kmh);
    const float load = std::clamp(std::abs(throttle), 0.0f, 1.0f);
    int gear = 1;
    while (gear < 6 && speed >= kShift[gear]) ++gear;
    const float lo = kShift[gear - 1], hi = kShift[gear];
    const float revs = std::clamp((speed - lo) / (hi - lo), 0.0f, 1.0f);
    EngineNote note;
    note.gear = gear;
    note.pitch = 0.75f + 0.12f * static_cast<float>(gear - 1) + 0.55f * revs + 0.12f * load;
    note.volume = 0.45f + 0.35f * load;
    return note;
}

float resistance_force(const DriveTuning& t, float speed_ms) {
    const float v = std::abs(speed_ms);
    // Rolling resistance fades in over the first half metre per second, so a
    // car at rest is not pushed back and forth around zero.
    return t.drag_coefficient * v * v + t.rolling_resistance * std::min(v / 0.5f, 1.0f);
}

}  // namespace talmesa
