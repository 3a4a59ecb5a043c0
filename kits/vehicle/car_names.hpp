#pragma once
// Names and tags the vehicle kit and the game agree on for a car's parts.
#include <array>
#include <string_view>

namespace talmesa::car_names {

inline constexpr std::string_view tag_vehicle = "Vehicle";

// Points on the player's car (they move with it).
inline constexpr std::string_view player_spawn = "carpoint_player_spawn";  // beside the driver's door
inline constexpr std::string_view driver_seat = "carpoint_driver_seat";

// Hinged parts.
inline constexpr std::string_view door_front_left = "door_FL";  // the driver's door
inline constexpr std::string_view door_front_right = "door_FR";
inline constexpr std::string_view door_back_left = "door_BL";
inline constexpr std::string_view door_back_right = "door_BR";
inline constexpr std::string_view bonnet = "bonnet";
inline constexpr std::string_view boot = "boot";

// Volumes round the car, by tag; their trigger numbers are their place here plus one.
inline constexpr std::array<std::string_view, 5> open_car_tags{
    "OpenCar_BaggageTrigger", "OpenCar_BonnetTrigger", "OpenCar_FRDoorTrigger", "OpenCar_BRDoorTrigger",
    "OpenCar_BLDoorTrigger"};
inline constexpr std::string_view handle_trigger = "HandleTrigger";  // the driver's door handle
inline constexpr int kHandleTriggerNumber = 6;

// Shown while the player drives, hidden otherwise.
inline constexpr std::string_view door_no_ext_collision = "door_no_ext_collision";

inline constexpr std::string_view sea_zone = "sea_zone";

}  // namespace talmesa::car_names
