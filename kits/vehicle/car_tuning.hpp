#pragma once
// The car's driving maths, apart from Bullet so it can be read and tested on
// its own: what the pedals ask of the engine and brakes at a given speed, the
// speed limiter, and how the steering follows the driver.
namespace talmesa {

struct DriveTuning {
    // The garage's ranges for the values the game sets.
    static constexpr float kMinPower = 60.0f;
    static constexpr float kMaxPower = 185.0f;
    static constexpr float kMinSpeedLimit = 80.0f;
    static constexpr float kMaxSpeedLimit = 210.0f;

    // Engine power is a force scale: total drive force on the road is
    // power * newtons_per_power. 60 takes the 1200 kg car from 0 to 60 km/h
    // in about 6 s; every point above it is felt in the same proportion.
    float newtons_per_power = 60.0f;
    // Shift is a boost: more force while held. It never lifts the speed limit.
    float boost_factor = 1.5f;
    // The drive force fades to nothing over the last km/h below the limit, so
    // the car settles on it instead of overshooting and bouncing off it.
    float limiter_band_kmh = 4.0f;
    // Past the limit (downhill) the engine brakes, reaching full brake force
    // this many km/h over.
    float overspeed_brake_band_kmh = 6.0f;

    float reverse_force_factor = 0.5f;
    float reverse_max_kmh = 20.0f;
    // Below this a pedal against the motion reverses instead of braking.
    float direction_change_kmh = 1.5f;

    // Air drag (N per (m/s)^2) and rolling resistance (N), applied to the body.
    float drag_coefficient = 0.38f;
    float rolling_resistance = 150.0f;

    // Total brake force on all four wheels (N), and on the rear pair with the hand brake.
    float brake_force = 10000.0f;
    float hand_brake_force = 12000.0f;
    // Standing still with no pedal, the car holds itself with this much brake (N).
    float park_brake_force = 3000.0f;
    float park_below_kmh = 2.0f;

    // Progressive steering: full lock at a standstill, less with speed, half
    // of it gone by the knee, the least from steer_fade_kmh on.
    float max_steer_degrees = 34.0f;
    float min_steer_degrees = 2.5f;
    float steer_knee_kmh = 22.0f;
    float steer_fade_kmh = 150.0f;
    // The most the steering moves per physics step (full range is -1..1).
    float steer_step = 0.07f;
};

// What the pedals turn into on the road, for the whole car.
struct DriveCommand {
    float drive_force = 0.0f;  // N along the car's forward axis (negative: reversing)
    float brake_force = 0.0f;  // N, spread over the four wheels
    bool reversing = false;    // the back pedal is driving the car backwards
    bool pedal_brake = false;  // a pedal against the motion is braking (the brake lights)
};

// `throttle` is -1..1 (negative: the back pedal), `forward_kmh` the speed
// along the car's forward axis (negative when rolling backwards).
DriveCommand resolve_pedals(const DriveTuning& t, float throttle, float forward_kmh, float power,
                            float max_speed_kmh, bool boost);

// Forward drive force at `speed_kmh` (0 or more) with the limiter applied.
float limited_drive_force(const DriveTuning& t, float full_force, float speed_kmh, float limit_kmh);

// Moves `current` toward `target` by at most `max_step`; both are clamped to -1..1.
float steer_toward(float current, float target, float max_step);

// Wheel angle in radians for a steering amount (-1..1) at a speed.
float steer_angle_radians(const DriveTuning& t, float steer, float speed_kmh);

// The engine's note: it climbs through each of six gears with speed and
// drops back a little at each change; higher gears sit higher. Throttle adds
// revs and loudness.
struct EngineNote {
    float pitch = 1.0f;
    float volume = 1.0f;
    int gear = 1;
};
EngineNote engine_note(float speed_kmh, float throttle);

// Force resisting the motion (drag and rolling resistance), N, for a speed in m/s.
float resistance_force(const DriveTuning& t, float speed_ms);

}  // namespace talmesa
