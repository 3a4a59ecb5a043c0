#pragma once
// One physics wheel of a car, on the child object the game names
// (wheel_FRWheelCollider and so on). The object's position is where the
// suspension meets the body; the wheel hangs below it. The game may change
// the settings at any time (the garage's suspension): CarController reads
// them every physics step.
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class GameObject;

class CarWheel : public Component {
public:
    CarWheel() = default;
    CarWheel(bool front, bool right) : front(front), right(right), hand_brake(!front) {}

    bool front = false;       // steers
    bool right = false;       // on the car's right (rim faces +x)
    bool driven = true;       // takes engine force
    bool hand_brake = true;   // locks with the hand brake (the rear pair)

    float radius = 0.33f;
    // The spring's free length in metres. A longer travel lifts the body by
    // the same amount; the car sags about 8 cm below it under its own weight.
    float suspension_travel = 0.20f;
    // Bullet's units: spring force per metre per kilogram of the car, and
    // damping per m/s per kilogram.
    float suspension_stiffness = 30.0f;
    float damping_compression = 2.0f;
    float damping_relaxation = 3.0f;
    // Grip: the most the tyre pushes, as a multiple of the load on it.
    float friction_slip = 2.6f;
    // Grip kept while the hand brake locks the wheel.
    float hand_brake_grip = 0.55f;

    // The meshes drawn at this wheel, one per rim design; CarController moves
    // every one of them, shown or hidden, so swapping sets never shows a lag.
    std::vector<Handle<GameObject>> visuals;

    // --- what CarController measured at the last step ---
    bool grounded() const { return grounded_; }
    float suspension_length() const { return suspension_length_; }
    // 1 while the tyre grips, less while it slides.
    float grip() const { return grip_; }
    float steer_angle() const { return steer_angle_; }  // radians, positive to the right
    float spin_angle() const { return spin_angle_; }    // radians about the axle, growing forwards
    bool locked() const { return locked_; }

    // Names of the four wheel objects the game expects, and which corner each is.
    struct Slot {
        std::string_view name;
        bool front;
        bool right;
    };
    static constexpr Slot kSlots[4] = {{"wheel_FRWheelCollider", true, true},
                                       {"wheel_FLWheelCollider", true, false},
                                       {"wheel_BRWheelCollider", false, true},
                                       {"wheel_BLWheelCollider", false, false}};

private:
    friend class CarController;
    bool grounded_ = false;
    float suspension_length_ = 0.0f;
    float grip_ = 1.0f;
    float steer_angle_ = 0.0f;
    float spin_angle_ = 0.0f;
    bool locked_ = false;
};

}  // namespace talmesa
