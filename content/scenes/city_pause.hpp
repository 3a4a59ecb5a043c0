#pragma once
// The city's pause panel and the keys and pad buttons of the city's own
// buttons (which a tap presses on a phone).
namespace talmesa {

class GameObject;
class Game_controller;
class PauseMenu;
class Scene;
struct CityHud;

// Over every city screen but the fades; the garage button opens the garage
// through `garage_object`'s controller.
PauseMenu& add_city_pause(Scene& scene, GameObject& garage_object, Game_controller& world);

// G or Back: the garage; T or the left shoulder: fetch the car; E or X: open
// the part of the car the player stands at.
void add_city_button_keys(CityHud& hud);

}  // namespace talmesa
