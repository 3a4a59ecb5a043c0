#pragma once
// The player's car as a scene object tree, ready to drive:
//
//   PlayerCar (tag "Vehicle"): Rigidbody 1200 kg, CarController, CarLook
//     body, glass, trim, head_lights, brake_lights      renderers of the shell
//     collider_body, collider_cabin                      the chassis' compound shape
//     door_FL, door_FR, door_BL, door_BR                 hinges: closed at (-90, 0, 0),
//                                                        open (-90, -70, 0) right, (-90, 70, 0) left
//     bonnet (closed (0,0,0), open (-50,0,0)), boot (closed (0,0,0), open (70,0,0))
//       boot/spoiler_1..3                                hidden
//     wheels_1..wheels_5 / wheels_N_FR, _FL, _BR, _BL    rim designs; the wheels of set 1 shown
//     wheel_FRWheelCollider, wheel_FLWheelCollider,      physics wheels (CarWheel)
//     wheel_BRWheelCollider, wheel_BLWheelCollider
//     carpoint_player_spawn, carpoint_driver_seat        points that move with the car
//     OpenCar_*Trigger (5), HandleTrigger                trigger volumes, tagged as named
//     door_no_ext_collision                              trigger beside the driver's door, hidden
//     CarControl (disabled until the player gets in)
//     sounds, when a bank is given: the engine loop on the car, tyre_sound
//     under it, door one-shots on door_FL
#include <glm/glm.hpp>

namespace talmesa {

class GameObject;
class Scene;
class SoundBank;

struct PlayerCarLook {
    glm::vec4 paint{0.80f, 0.12f, 0.08f, 1.0f};          // linear colour
    glm::vec4 window_tint{0.10f, 0.14f, 0.18f, 0.70f};
};

// The car standing on the ground at `ground_position`, its nose towards
// `heading_degrees` (0 faces +z, 90 faces +x). With a sound bank it also gets
// its engine, tyre and door sounds.
GameObject& make_player_car(Scene& scene, glm::vec3 ground_position, float heading_degrees,
                            const PlayerCarLook& look = {}, const SoundBank* sounds = nullptr);

// The camera that follows `car`, hidden (off) until the player gets in.
GameObject& make_car_follow_camera(Scene& scene, GameObject& car);

}  // namespace talmesa
