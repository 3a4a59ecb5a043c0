/*
 * Runs the terminal's dialogue as a small state machine. dialog_stage_ holds the stage; the button
 * handlers change it and then call UpdateInformation, which rewrites the texts and shows or hides
 * what belongs to that stage. Two endless routines run beside it: one measures the camera's
 * distance and sets check_connection, the other reads that flag and the stage before it tests the
 * network. The stage table and the network test both write the terminal display, so the later of
 * the two decides what is seen.
 */
#include "game/ads/Rating_terminal.hpp"

#include <glm/glm.hpp>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/services/app_settings.hpp"
#include "engine/services/device.hpp"
#include "engine/services/web.hpp"
#include "engine/text/text_catalogue.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/shared/game_language.hpp"
#include "game/shared/names.hpp"
#include "game/shared/save_keys.hpp"

namespace talmesa {

namespace {
void show(const Handle<GameObject>& o, bool on) {
    if (o) o->set_active(on);
}
constexpr const char* kConnectionError = "Ошибка подключения";
}  // namespace

void Rating_terminal::start() {
    PrefStore& store = prefs();
    sex_charact = read(store, keys::sexual_character);
    dialog_stage_ = 0;
    check_connection = false;
    garage_controller = scene().find(names::garage_controller);
    main_camera = scene().find(names::main_camera);
    effect_obj = scene().find("Effect_darkUI");
    player_name = read(store, keys::playername_save);
    if (text_review_error) text_review_error->game_object().set_active(false);
    // Out of sight until the first distance check finds the camera near.
    show(UI_rating_terminal, false);
    // Comes after the reads above: the greeting needs the character, the player's name and the
    // garage controller, which holds the language.
    UpdateInformation();
    start_routine(Check_player_distance());
    start_routine(_netChecker());
}

// Its screen layer is its own; it goes with the terminal.
void Rating_terminal::on_destroy() {
    if (UI_rating_terminal) UI_rating_terminal->destroy();
}

// Rebuilds texts and visibility from the current stage, so it has to be called after a change of
// dialog_stage_. Without a garage controller the language is looked up by number 0; an empty code
// leaves the screen as it was.
void Rating_terminal::UpdateInformation() {
    const Garage_controller* g = garage_controller ? garage_controller->get_component<Garage_controller>() : nullptr;
    const std::string_view language = language_code(g ? g->language_nomber : 0.0f);
    if (language.empty()) return;
    const TextCatalogue& texts = TextCatalogue::of(engine());
    auto say = [&](const Handle<UiText>& t, std::string_view id) {
        if (t) t->set_text(std::string(texts.text_in(language, id)));
    };
    say(text_term_display, "ads.terminal.title");
    say(text_button_no, "ads.terminal.no");
    say(text_button_delete, "ads.terminal.remove");
    say(text_button_rating, "ads.terminal.rate");
    say(text_button_changemind, "ads.terminal.change_mind");
    say(text_no_connect, "ads.terminal.no_connection");
    say(text_button_to_gp, "ads.terminal.to_store");
    say(text_review_error, "ads.terminal.review_error");

    auto line = [&](std::string_view id) {
        if (text_dialog) text_dialog->set_text(texts.format_in(language, id, {{"name", player_name}}));
    };
    struct Shown {
        bool rating, no, changemind, remove, display, success;
    };
    Shown shown{};
    // Picks the host's line and one row of switches. In stage 1, for example, the rating and no
    // buttons go, the change-of-mind and remove buttons come, and the terminal display stays. An
    // unknown stage returns before the objects are touched, though the fixed texts have been
    // rewritten by then.
    switch (dialog_stage_) {
        case 0:
            // No character chosen: the template's line stays.
            if (sex_charact == 1) line("ads.terminal.greeting_man");
            if (sex_charact == 2) line("ads.terminal.greeting_woman");
            shown = {true, true, false, false, true, false};
            break;
        case 1:
            line("ads.terminal.declined");
            shown = {false, false, true, true, true, false};
            break;
        case 2:
            line("ads.terminal.goodbye");
            shown = {false, false, false, false, false, false};
            break;
        case 3:
            line("ads.terminal.thanks");
            shown = {false, false, false, false, false, true};
            break;
        default: return;
    }
    show(Button_rating, shown.rating);
    show(Button_no, shown.no);
    show(Button_changemind, shown.changemind);
    show(Button_delete, shown.remove);
    show(UI_terminal_display, shown.display);
    show(UI_display_success, shown.success);
    // The host's bubble only with a line in it (none while no character is chosen).
    if (text_dialog) show(text_dialog->game_object().parent(), !text_dialog->text.empty());
    // The no-connection display belongs to the dialogue; once it is over, it goes too.
    if (!shown.display) show(UI_display_no_connection, false);
}

void Rating_terminal::play_click() {
    AudioSource* source = game_object().get_component<AudioSource>();
    if (!source || !click) return;
    source->set_clip(click);
    source->play();
}

// Goes to the thanks stage without waiting for the store. The no-rating flag is left to
// RequestReviews, which sets it only once the request has succeeded.
void Rating_terminal::ButtonReview() {
    start_routine(RequestReviews());
    if (AnimController_human) AnimController_human->set_bool("dialog_success_pose", true);
    dialog_stage_ = 3;
    UpdateInformation();
    play_click();
}

void Rating_terminal::ButtonNo() {
    if (AnimController_human) AnimController_human->set_bool("dialog_next_pose", true);
    dialog_stage_ = 1;
    UpdateInformation();
    play_click();
}

// The flag is set here and not in DeleteTerminal, so it already stands during the six seconds in
// which the terminal lives on for its goodbye.
void Rating_terminal::ButtonDelete() {
    if (AnimController_human) AnimController_human->set_bool("dialog_next_pose", true);
    dialog_stage_ = 2;
    UpdateInformation();
    set_flag(prefs(), keys::no_rating_save);
    start_routine(DeleteTerminal());
    play_click();
}

// Leaves the dialogue at its stage; only the store page opens and the flag is set.
void Rating_terminal::ButtonGoToGP() {
    DeviceServices* device = engine().service<DeviceServices>();
    if (device) device->open_url("market://details?id=" + device->app_identifier());
    set_flag(prefs(), keys::no_rating_save);
    play_click();
}

void Rating_terminal::review_failed() {
    log().line(kConnectionError);
    if (text_review_error) text_review_error->game_object().set_active(true);
}

// The wait stands first so that the continue for a lost camera still passes through it; otherwise
// the loop would spin without giving control back.
Routine Rating_terminal::Check_player_distance() {
    while (true) {
        co_await wait(kDistanceCheckSeconds);
        if (!main_camera) continue;
        const float d = glm::distance(game_object().transform().position(), main_camera->transform().position());
        // The two limits overlap: at a distance of 3 only the screen shows, at 10 the screen and
        // the effect, at 30 only the effect.
        show(effect_obj, d >= kDarkEffectDistance);
        check_connection = d < kNearDistance;
        show(UI_rating_terminal, d < kNearDistance);
    }
}

Routine Rating_terminal::_netChecker() {
    while (true) {
        WebClient* web = engine().service<WebClient>();
        const AppSettings* settings = engine().service<AppSettings>();
        // Stages 0 and 1 are the ones that show the terminal display. The answer is awaited before
        // the pause below, so two tests do not overlap.
        if (check_connection && (dialog_stage_ == 0 || dialog_stage_ == 1) && web && settings) {
            const WebResult result = co_await web->get(settings->connectivity_url);
            // Applied even if a button moved the dialogue on meanwhile.
            show(UI_display_no_connection, !result.ok);
            show(UI_terminal_display, result.ok);
            log().line(result.ok ? "connection" : "no connection");
        }
        // Outside the condition, so that a pass which tests nothing also yields.
        co_await wait(kNetCheckSeconds);
    }
}

Routine Rating_terminal::RequestReviews() {
    ReviewService* reviews = engine().service<ReviewService>();
    if (!reviews) {
        review_failed();
        co_return;
    }
    const ReviewResult result = co_await reviews->request_review();
    if (!result.ok) {
        review_failed();
        co_return;
    }
    // Kept in a field because the launch happens in another routine, which hands the ticket back
    // to the service.
    _playReviewInfo = result.ticket;
    set_flag(prefs(), keys::no_rating_save);
    start_routine(ShowReviews());
}

Routine Rating_terminal::ShowReviews() {
    co_await wait(kLaunchDelaySeconds);
    // Looked up again after the wait instead of being carried over from RequestReviews. The ticket
    // is cleared after the launch whether it succeeded or not.
    ReviewService* reviews = engine().service<ReviewService>();
    if (!reviews) co_return;
    const ReviewResult result = co_await reviews->launch_review(_playReviewInfo);
    _playReviewInfo = {};
    if (!result.ok) review_failed();
}

// Destroying the object brings on on_destroy, which takes the separate screen layer along.
Routine Rating_terminal::DeleteTerminal() {
    co_await wait(kRemoveAfterSeconds);
    game_object().destroy();
}

}  // namespace talmesa
