#pragma once
// The game's three scenes, registered with the engine by number.
namespace talmesa {

class Engine;

namespace scene_numbers {
inline constexpr int logo = 0;
inline constexpr int menu = 1;
inline constexpr int city = 2;
}  // namespace scene_numbers

void register_scenes(Engine& engine);

void build_logo_scene(class Scene& scene);
void build_menu_scene(class Scene& scene);
void build_city_scene(class Scene& scene);

}  // namespace talmesa
