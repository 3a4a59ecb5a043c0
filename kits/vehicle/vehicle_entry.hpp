#pragma once
// Getting in and out of the player's car, on the player's character.
//
// The volumes round the car tell the hub where the character stands: the
// driver's door handle (HandleTrigger) is trigger number 6 and shows the
// hub's get-in button; the five OpenCar_* volumes are numbers 1 to 5 (boot,
// bonnet, front right, back right, back left door), but only while no car
// part is already swinging. Leaving any of them sets 0 (and hides the
// button, for the handle).
//
// Once the hub says driving() while the character stands at the handle (in
// keyboard mode F asks the hub for it), the character steps to the driver's
// door, the door swings open, the character sits in the car (parented to it,
// the Animator's "sit" bool on), the door closes, the walking camera goes
// off, the car-follow camera on, and CarControl drives. When driving() turns
// false again (F asks in keyboard mode, as the get-out button does: only
// below the button's speed), the character gets out beside the
// door at carpoint_player_spawn and the cameras swap back. Where a wall, a
// railing or another car leaves no room to stand there, the character gets
// out on the other side, or behind or in front of the car, wherever there is.
//
// Beside the own car on its side or roof the button shows as at the handle,
// and getting in puts the car back on its wheels first.
//
// A sea_zone volume plays the sea sound while the character is in it.
#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/core/countdown.hpp"
#include "engine/core/handle.hpp"
#include "kits/vehicle/control_hub.hpp"

namespace talmesa {

class AudioSource;
class CarController;

class VehicleEntry : public Component {
public:
    enum class State { walking, entering, seated };

    HubRef hub;                          // found in the scene when not given
    Handle<GameObject> walking_camera;   // its Camera and WalkingCamera are off while driving
    Handle<GameObject> car_camera;       // the car-follow camera: shown while driving
    Handle<AudioSource> sea_sound;
    // The player's own car (the first car in the scene when not given). The
    // character is stopped by it as by a wall and never shoves it: a walker
    // must not be able to push a parked car off its wheels.
    Handle<GameObject> own_car;
    // Beside the own car lying on its side or roof, within this many metres of
    // its middle, the get-in button shows; pressing it rights the car first.
    float overturned_reach = 3.6f;
    // Getting out: the room a character needs to stand (the radius of a ball
    // at knee and at head height), and how far behind or in front of the
    // car's middle it stands when neither side has that room.
    float exit_clearance_radius = 0.3f;
    float exit_end_distance = 3.3f;

    // The step to the door and the door's swing.
    float walk_to_door_seconds = 0.35f;
    float door_swing_seconds = 0.3f;
    glm::vec3 door_closed_euler{-90.0f, 0.0f, 0.0f};
    glm::vec3 door_open_euler{-90.0f, 70.0f, 0.0f};

    State state() const { return state_; }
    bool seated() const { return state_ == State::seated; }
    // What it last told the hub.
    int trigger_number() const { return trigger_number_; }
    bool at_handle() const { return at_handle_; }
    // The car it sits in, or was last at the handle of.
    GameObject* car() const { return car_.get(); }
    bool in_sea() const { return in_sea_; }
    // Where this character would stand getting out of `car`: `driver_side`
    // (beside the driver's door) when there is room to stand there, else
    // the other side, behind or in front of the car, else `driver_side`.
    glm::vec3 exit_place(const GameObject& car, glm::vec3 driver_side) const;
    bool room_to_stand(const GameObject& car, glm::vec3 feet) const;

    void start() override;
    void update() override;
    void on_trigger_enter(GameObject& other) override;
    void on_trigger_stay(GameObject& other) override;
    void on_trigger_exit(GameObject& other) override;

private:
    void volume(GameObject& other, bool entering);
    void tell(int number);
    void show_get_in(bool shown);
    void never_shove_own_car();
    void offer_overturned_car();
    void begin_entry();
    void finish_entry();
    void get_out();
    bool slow_enough_to_get_out() const;
    void set_walking(bool on);
    void set_driving_view(bool on);
    void swing_door(float dt);
    GameObject* driver_door() const;
    GameObject* find_car_camera() const;

    State state_ = State::walking;
    int trigger_number_ = 0;
    bool at_handle_ = false;
    bool near_overturned_ = false;
    bool in_sea_ = false;
    Handle<GameObject> car_;
    float entry_time_ = 0.0f;
    Countdown entry_clock_;
    glm::vec3 entry_from_{0.0f};
    float door_open_ = 0.0f;    // 0 shut .. 1 open, as drawn
    float door_target_ = 0.0f;  // where it is swinging to
};

}  // namespace talmesa
