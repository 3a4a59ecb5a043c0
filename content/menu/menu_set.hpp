#pragma once
// The main menu's set and screens: a lit stage with the player's car and the
// two figures, the camera and its viewpoints, and the three panels.
#include <string>

#include <glm/vec4.hpp>

namespace talmesa {

class Animator;
class Button;
class GameObject;
class Scene;
class TextField;
class UiText;

struct MenuStage {
    GameObject* camera = nullptr;
    GameObject* man = nullptr;
    GameObject* woman = nullptr;
    Animator* man_animator = nullptr;
    Animator* woman_animator = nullptr;
    GameObject* default_point0 = nullptr;
    GameObject* default_point1 = nullptr;
    GameObject* choose_point = nullptr;
    GameObject* man_point = nullptr;
    GameObject* woman_point = nullptr;
};

// The stage, its light, the figures and the camera (placed at the first
// idle viewpoint, facing the way it does).
MenuStage build_menu_stage(Scene& scene);

struct MenuScreens {
    GameObject* main_start = nullptr;  // the idle menu: both right-hand panels
    GameObject* right_panel_main = nullptr;
    GameObject* right_panel_advice = nullptr;
    GameObject* choose_character = nullptr;
    GameObject* choose_name = nullptr;
    GameObject* input_error_text = nullptr;
    TextField* name_field = nullptr;
    UiText* game_name = nullptr;
    UiText* advice = nullptr;
    UiText* choose_header = nullptr;
    UiText* error_name = nullptr;
    UiText* name_header = nullptr;
    Button* continue_button = nullptr;
    Button* new_game_button = nullptr;
    Button* other_games_button = nullptr;
    Button* next_advice_button = nullptr;
    Button* man_button = nullptr;
    Button* woman_button = nullptr;
    Button* select_button = nullptr;
    UiText* continue_text = nullptr;
    UiText* new_game_text = nullptr;
    UiText* other_games_text = nullptr;
    UiText* select_text = nullptr;
    GameObject* confirm_new_game = nullptr;  // the question over the main menu
    UiText* confirm_text = nullptr;
    Button* confirm_yes_button = nullptr;
    Button* confirm_no_button = nullptr;
    UiText* confirm_yes_text = nullptr;
    UiText* confirm_no_text = nullptr;
    Button* back_button = nullptr;  // from the character choice to the main menu
    UiText* back_text = nullptr;
    glm::vec4 main_choice_color{1.0f};
    glm::vec4 second_choice_color{1.0f};
};

// Laid out at 1920x1080 and scaled by height: the panels on the right, the
// stage on the left; the choice frames sit over the figures as the choice
// viewpoint shows them at any width.
MenuScreens build_menu_screens(Scene& scene);

}  // namespace talmesa
