#pragma once
// The tuning of the city: the tuning component wired to the player's car and
// the display car (wheel models, spoilers, the shared paint and glass, the
// display body and its stand), and the tuning screen of the garage: five tabs
// down the left, the chosen page's options down the right, the car between.
// Every tab and option is a button named after the operation it calls.
#include <string>
#include <string_view>

#include "game/garage/UI_ratio_size.hpp"

namespace talmesa {

class Engine;
class GameObject;
class Garage_controller;
class Scene;
class Upgrade_tuning;

// The player's car and the display car, as make_player_car and
// make_garage_room build them. Either may lack parts (test fixtures): those
// references stay empty.
void wire_tuning_cars(Upgrade_tuning& tuning, GameObject& car, GameObject* display_car);

// The frames of the tabs and of the pages, and the height each must fit in.
struct TuningFits {
    UI_ratio_size::HeightFit tabs;
    UI_ratio_size::HeightFit pages;
};

// Builds the tabs and pages under `screen` (the garage's ui_tuningpanel) and
// binds them; the tab captions are the garage controller's too, which writes them.
TuningFits add_tuning_screen(Scene& scene, GameObject& screen, Garage_controller& garage, Upgrade_tuning& tuning);

// A tuning text in English or Russian, from the engine's language catalogue.
std::string tuning_text(const Engine& engine, std::string_view id, bool russian);

}  // namespace talmesa
