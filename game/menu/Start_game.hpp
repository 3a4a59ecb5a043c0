#pragma once
// The main menu: continue or start a game, choose the man or the woman, name
// them, and go to the city. Three states, each one flag; the panels shown
// are re-imposed every frame from the state.
#include <string>

#include <glm/vec4.hpp>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/countdown.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class Button;
class UiImage;

class Animator;
class TextField;
class UiText;

class Start_game : public Component {
public:
    Handle<GameObject> Main_camera;
    Handle<GameObject> MainCharacter_man;
    Handle<GameObject> MainCharacter_woman;
    Handle<Animator> AnimController_man;
    Handle<Animator> AnimController_woman;
    Handle<GameObject> camera_default_point0;
    Handle<GameObject> camera_default_point1;
    Handle<GameObject> camera_choosemenu_point;
    Handle<GameObject> camera_man_point;
    Handle<GameObject> camera_woman_point;
    Handle<GameObject> UI_main_start;
    Handle<GameObject> UI_choose_character;
    Handle<GameObject> UI_choose_character_name;
    Handle<GameObject> input_error_text;
    Handle<TextField> name_field;
    Handle<UiText> text_game_name;
    Handle<UiText> text_button_continue;
    Handle<UiText> text_button_newgame;
    Handle<UiText> text_button_othergames;
    Handle<UiText> text_advice;
    Handle<UiText> text_choose_character;
    Handle<UiText> text_error_name;
    Handle<UiText> text_header_choose_name;
    Handle<UiText> text_button_name_select;
    // Asked before a new game wipes a saved one; and a way back from the choice.
    Handle<GameObject> UI_confirm_new_game;
    Handle<UiText> text_confirm_new_game;
    Handle<UiText> text_button_confirm_yes;
    Handle<UiText> text_button_confirm_no;
    Handle<UiText> text_button_back;
    // With a save, "continue" is the main choice and "new game" steps back.
    Handle<UiImage> image_button_continue;
    // Keys and pads start on the main choice; "continue" without a save is not one.
    Handle<Button> button_continue;
    Handle<Button> button_newgame;
    Handle<UiImage> image_button_newgame;
    glm::vec4 main_choice_color{1.0f};
    glm::vec4 second_choice_color{1.0f};
    std::vector<std::string> ru_advices;
    std::vector<std::string> en_advices;

    bool main_menu = false;
    bool choose_menu = false;
    bool choose_menu_selected = false;
    bool choose_man = false;
    bool choose_woman = false;
    std::string player_name;
    bool input_error = false;
    float input_error_timer = 0.0f;
    float input_error_text_a = 1.0f;
    float cam_move_timer = 0.0f;
    float language_nomber = 0.0f;
    int advice_nomber = 0;
    int last_advice_nomber = 0;
    ClipPtr click_sound;

    void start() override;
    void update() override;

    // Buttons.
    void ButtonContinueGame();
    void ButtonNewGame();
    // The "new game" button: asks first when a game is saved, else starts one.
    void ButtonNewGameAsk();
    void ButtonNewGameNo();
    void ButtonBackToMenu();
    void ButtonOtherGames();
    void ButtonNextAdvice();
    void ButtonChoose(int sexual);
    void ButtonStartGame();

    void InputError();

private:
    Routine Move_camera_to_human();
    Routine Animation_choose_man();
    Routine Animation_choose_woman();
    Routine dance(Handle<Animator> animator);

    // input_error_timer and cam_move_timer in whole nanoseconds, and the
    // caption's fade so far.
    Countdown input_error_clock_, cam_move_clock_;
    Nanos input_error_faded_ns_ = 0;

    void click();
    const std::vector<std::string>* advices() const;
    void move_camera_towards(const GameObject& point, float dt);
    static void show(const Handle<GameObject>& object, bool shown);
};

}  // namespace talmesa
