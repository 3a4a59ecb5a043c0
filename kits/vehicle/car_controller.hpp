#pragma once
// The car's physics: a Bullet raycast vehicle on the Rigidbody of the car's
// object, with the four wheels taken from the child objects the game names.
// The game sets engine_power and max_speed; whoever drives (CarControl for
// the player) sets the pedals through set_input, in fixed_update or sooner:
// the car applies them just before each physics step.
//
// Units: engine_power is a force scale (DriveTuning::newtons_per_power per
// point; the garage goes from 60 to 185), max_speed and speed() in km/h.
// Shift is a boost: more drive force while held, the limit still holds.
#include <array>
#include <memory>
#include <vector>

#include "engine/anim/detail_levels.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "kits/vehicle/car_tuning.hpp"

class btRaycastVehicle;
class btVehicleRaycaster;

namespace talmesa {

class AudioSource;
class CarWheel;
class MeshRenderer;
class PhysicsWorld;
class Rigidbody;

struct CarInput {
    float throttle = 0.0f;  // -1..1; negative is the back pedal (brake, then reverse)
    float steer = 0.0f;     // -1 (left) .. 1 (right): where the driver wants the wheel
    bool hand_brake = false;
    bool boost = false;     // shift
};

class CarController : public Component {
public:
    static constexpr float kDefaultMass = 1200.0f;

    float engine_power = DriveTuning::kMinPower;
    float max_speed = DriveTuning::kMinSpeedLimit;  // km/h
    DriveTuning tuning;
    // How much of the tyres' side push rolls the body (0 none, 1 all of it).
    float roll_influence = 0.12f;
    // Layers the wheels stand on.
    std::uint32_t ground_layers = 0xFFFFFFFFu;

    // Brake lights: dim while driving, bright while braking.
    Handle<MeshRenderer> brake_lights;
    float brake_light_dim = 0.35f;

    // Sounds: the engine loop runs while someone drives, pitched by
    // engine_note(); the tyre loop plays while the tyres slide. Door clips
    // play at the driver's door when the player gets in and out.
    Handle<AudioSource> engine_sound;
    Handle<AudioSource> tyre_sound;
    Handle<AudioSource> door_sound;
    ClipPtr door_open_clip;
    ClipPtr door_close_clip;
    void play_door_sound(bool opening);

    // --- knocks ---
    // A hit at this speed or more (m/s along the contact) is a crash: the
    // crash clip plays louder the harder, sparks and dust fly at the bumper
    // that hit, and the car bounces back off what does not give. Below it is a nudge.
    float crash_min_speed = 3.0f;
    float crash_hard_speed = 18.0f;  // full loudness and spray from here
    float bounce = 0.22f;            // of the impact speed, given back off walls
    // A free body lighter than this (a bin, a bollard off its foot) is no
    // crash: it flies off with its own noise and the car drives on.
    float crash_min_mass = 100.0f;
    Handle<AudioSource> crash_sound;
    ClipPtr crash_clip;
    // Objects carrying a ParticleSystem each, moved to the bumper and burst on a crash.
    Handle<GameObject> crash_sparks;
    Handle<GameObject> crash_dust;
    int crash_count() const { return crash_count_; }
    float last_crash_speed() const { return last_crash_speed_; }  // m/s
    // 0 for a crash at crash_min_speed, 1 from crash_hard_speed.
    float last_crash_strength() const;

    CarController();
    ~CarController() override;

    // Read at every physics step until changed.
    void set_input(const CarInput& input) { input_ = input; }
    const CarInput& input() const { return input_; }
    // With nobody at the wheel the car brakes to a stop and stays there.
    void set_driver_present(bool present) { driver_present_ = present; }
    bool driver_present() const { return driver_present_; }

    // --- readings ---
    float speed() const { return speed_kmh_; }                  // km/h, never negative
    float forward_speed() const { return forward_kmh_; }        // km/h along the nose, negative backwards
    float steer() const { return steer_; }                      // where the steering is now, -1..1
    bool braking() const { return braking_; }                   // brake pedal or hand brake on
    bool reversing() const { return reversing_; }
    // 0 while every tyre grips, towards 1 as they slide (tyre screech).
    float slide_amount() const { return slide_; }
    const DriveCommand& last_command() const { return command_; }

    // --- on its side or roof ---
    // Tipped further than this from upright (degrees) counts as overturned.
    float overturned_degrees = 60.0f;
    // An overturned car that has lain still this long (seconds) rights itself.
    float righting_seconds = 3.0f;
    bool overturned() const;
    // Puts the car back on its wheels where it lies, nose the way it pointed,
    // dropped from a hand's breadth onto its springs. Counted in times_righted().
    void set_upright();
    int times_righted() const { return times_righted_; }

    CarWheel* wheel(std::size_t i) const { return i < wheels_.size() ? wheels_[i].get() : nullptr; }
    std::size_t wheel_count() const { return wheels_.size(); }
    Rigidbody* body() const { return body_.get(); }
    btRaycastVehicle* bullet_vehicle() const { return vehicle_.get(); }

    void awake() override;
    void on_enable() override;
    void on_disable() override;
    void update() override;
    void on_collision_enter(const Collision& collision) override;

private:
    // Each physics step, after every behaviour's fixed_update (so this step's
    // controls are in) and before Bullet steps.
    void step(float dt);
    void build_vehicle();
    void sync_wheel_settings();
    void place_visuals();
    void read_motion();
    void play_sounds();
    void right_when_stuck();
    // Height of the car's origin over the road when it stands on its wheels.
    float standing_height() const;

    Handle<Rigidbody> body_;
    std::vector<Handle<CarWheel>> wheels_;
    std::array<float, 4> last_rotation_{};  // Bullet's wheel rotation at the last frame
    std::unique_ptr<btVehicleRaycaster> raycaster_;
    std::unique_ptr<btRaycastVehicle> vehicle_;
    PhysicsWorld* world_ = nullptr;  // while the vehicle is in it
    DetailLevels* levels_ = nullptr;  // the scene's, found on the first frame
    DetailBand wheel_band_ = DetailBand::near;
    int step_hook_ = 0;

    CarInput input_;
    DriveCommand command_;
    bool driver_present_ = false;
    float steer_ = 0.0f;
    float speed_kmh_ = 0.0f;
    float forward_kmh_ = 0.0f;
    float slide_ = 0.0f;
    bool braking_ = false;
    bool reversing_ = false;
    glm::vec3 velocity_before_{0.0f};  // going into the last physics step
    int crash_count_ = 0;
    float last_crash_speed_ = 0.0f;
    Nanos lying_since_ = -1;  // game time it has lain overturned and still since; -1 while not
    int times_righted_ = 0;
};

}  // namespace talmesa
