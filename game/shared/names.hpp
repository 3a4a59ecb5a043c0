#pragma once
// Tags and object names that behaviours look up.
#include <string_view>

namespace talmesa::names {

inline constexpr std::string_view tag_player = "Player";
inline constexpr std::string_view tag_vehicle = "Vehicle";
inline constexpr std::string_view tag_human = "Human";

inline constexpr std::string_view garage_controller = "Garage_controller";
inline constexpr std::string_view main_camera = "Main Camera";

}  // namespace talmesa::names
