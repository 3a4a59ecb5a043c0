#pragma once
// The control hub: on-screen controls store their input here for the kits,
// it owns whether the player drives (with a 3-second lock between changes),
// switches the car camera's views, and swings the car's doors, bonnet and boot.
#include <array>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/countdown.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class AudioSource;
class CarFollowCamera;
class UiText;

class GameControl : public Component {
public:
    // --- class-wide ---
    static inline Handle<GameControl> manager;
    static inline float accelFwd = 0.0f;
    static inline float accelBack = 0.0f;
    static inline float steerAmount = 0.0f;
    static inline bool shift = false;
    static inline bool brake = false;
    // The player is in the car, or has asked to get in.
    static inline bool driving = false;
    static inline bool jump = false;

    // --- set when the scene is built ---
    int controlMode = 1;  // 1 keyboard, 2 touch
    Handle<GameObject> garage_controller;
    Handle<GameObject> main_game_car;
    Handle<GameObject> main_game_camera;
    Handle<GameObject> getInVehicle;
    Handle<GameObject> button_open_carElements;
    Handle<UiText> openbut_text;
    Handle<UiText> button_incar_text;
    Handle<GameObject> open_baggage_trigger, open_bonnet_trigger, open_FR_door_trigger, open_BR_door_trigger,
        open_BL_door_trigger;
    Handle<GameObject> car_baggage, car_bonnet, car_FR_door, car_BR_door, car_BL_door;
    Handle<AudioSource> closeDoor, openDoor;

    // --- the car's parts ---
    bool open_element = false;
    bool close_all_elements = false;
    float close_all_elements_timer = 0.0f;
    float open_element_timer = 0.0f;
    int opencar_trigger_control = 0;
    bool bonnetOpen = false, baggageOpen = false, FRDoorOpen = false, BRDoorOpen = false, BLDoorOpen = false;
    int current_trigger = 0;
    bool openclose = false;
    bool active_open_elements = false;

    Handle<CarFollowCamera> carFollowCamera;
    float drivingTimer = 0.0f;

    // --- engine hooks ---
    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;

    // --- bound to on-screen controls ---
    void VehicleAccelForward(float amount) { accelFwd = amount; }
    void VehicleAccelBack(float amount) { accelBack = amount; }
    void VehicleSteer(float amount) { steerAmount = amount; }
    void VehicleHandBrake(bool HBrakeing) { brake = HBrakeing; }
    void VehicleShift(bool Shifting) { shift = Shifting; }
    void Jumping() { jump = true; }
    void GetInVehicle();
    void GetOutVehicle();
    void CameraSwitch();
    void Open_Car_Elements();

    // The language of the labels: 1 Russian, anything else English.
    float language() const;

    // Turning speeds of the parts, degrees per second.
    static constexpr float kOpenSpeed = 100.0f;
    static constexpr float kCloseSpeed = 250.0f;
    static constexpr float kCloseAllSpeed = 80.0f;

private:
    struct PartInfo {
        Handle<GameObject> GameControl::*part;
        Handle<GameObject> GameControl::*trigger;
        bool GameControl::*open;
        glm::vec3 closed;
        glm::vec3 opened;
        const char* label;  // message id of the part's name
    };
    // Boot, bonnet, front right, back right, back left: trigger numbers 1 to 5.
    static const std::array<PartInfo, 5> kParts;
    std::string label_buffer_;
    // The three timers above, counted in whole nanoseconds of frame time.
    Countdown driving_lock_, closing_all_, swinging_;

    Routine Check_camera_and_car_distance();
    Routine Check_camera_and_car_distance2();
    float camera_to_car() const;
    // The get-in button's caption in the current language.
    void label_get_in();
    void button_and_triggers();
    void closing_all();
    void single_swing();
    void turn_part(const PartInfo& info, glm::vec3 target_degrees, float speed);
};

}  // namespace talmesa
