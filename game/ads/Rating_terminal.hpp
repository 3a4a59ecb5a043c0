#pragma once
// The rating terminal: a character beside it greets the player by name and
// asks for a rating. Rating goes through the store's review flow; declining
// offers a change of mind or the terminal's removal. Rating successfully,
// opening the store page or removing it keeps the terminal away for good.
// While the camera is near, the connection is tested every few seconds.
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/services/review.hpp"

namespace talmesa {

class Animator;
class UiText;

class Rating_terminal : public Component {
public:
    static constexpr double kDistanceCheckSeconds = 0.5;
    static constexpr float kDarkEffectDistance = 6.5f;
    static constexpr float kNearDistance = 22.0f;
    static constexpr double kNetCheckSeconds = 3.0;
    static constexpr double kLaunchDelaySeconds = 0.1;
    static constexpr double kRemoveAfterSeconds = 6.0;

    // --- set when the template is built ---
    Handle<GameObject> UI_rating_terminal;
    Handle<GameObject> UI_terminal_display;
    Handle<GameObject> UI_display_no_connection;
    Handle<GameObject> UI_display_success;
    Handle<GameObject> Button_rating;
    Handle<GameObject> Button_changemind;
    Handle<GameObject> Button_no;
    Handle<GameObject> Button_delete;
    Handle<UiText> text_dialog;
    Handle<UiText> text_term_display;
    Handle<UiText> text_button_rating;
    Handle<UiText> text_button_changemind;
    Handle<UiText> text_button_no;
    Handle<UiText> text_button_delete;
    Handle<UiText> text_button_to_gp;
    Handle<UiText> text_no_connect;
    // Says, in the player's language, that the store could not be reached; hidden otherwise.
    Handle<UiText> text_review_error;
    Handle<Animator> AnimController_human;
    ClipPtr click;

    void start() override;
    void on_destroy() override;

    void UpdateInformation();
    void ButtonReview();
    void ButtonNo();
    void ButtonDelete();
    void ButtonGoToGP();

    int dialog_stage() const { return dialog_stage_; }

private:
    Routine Check_player_distance();
    Routine _netChecker();
    Routine RequestReviews();
    Routine ShowReviews();
    Routine DeleteTerminal();
    void play_click();
    void review_failed();

    ReviewTicket _playReviewInfo;
    int LaunchCount = 0;
    Handle<GameObject> garage_controller;
    Handle<GameObject> main_camera;
    Handle<GameObject> effect_obj;
    std::string player_name;
    int dialog_stage_ = 0;
    int sex_charact = 0;
    bool check_connection = false;
};

}  // namespace talmesa
