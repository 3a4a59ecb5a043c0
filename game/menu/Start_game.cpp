/*
 * Runs the main menu as a small state machine that button handlers switch and update draws. At the
 * start it reads the language and the save flag, writes the captions and places the camera;
 * afterwards the handlers move between main_menu, choose_menu and choose_menu_selected. A new game
 * goes through ButtonNewGameAsk, ButtonNewGame, ButtonChoose and ButtonStartGame, which loads the
 * city. The preference store holds the choices made on the way, while the camera glide and the
 * dance run as routines beside update.
 */
#include "game/menu/Start_game.hpp"

#include <algorithm>

#include <glm/glm.hpp>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/services/app_settings.hpp"
#include "engine/services/device.hpp"
#include "engine/text/text_catalogue.hpp"
#include "engine/text/utf8.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text_field.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/shared/game_language.hpp"
#include "game/shared/save_keys.hpp"

namespace talmesa {

namespace {
constexpr int kCityScene = 2;
// With a save, continue is the main choice and its caption is as white as the other buttons'.
constexpr glm::vec4 kContinueEnabled{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kContinueDisabled{0.245f, 0.245f, 0.245f, 1.0f};
constexpr float kErrorRed = 0.43f;
// The error caption stays a tenth of a second, then fades at 0.6 a second.
constexpr float kErrorHold = 0.1f;
constexpr double kErrorFading = 0.6;
// The idle camera drifts to point 1 for 25 s, back to point 0 for 25 s, and again.
constexpr Nanos kCameraTurn = 25'000'000'000;
constexpr float kCameraCycle = 50.0f;
// Fewer UTF-16 code units than this and the name is refused.
constexpr std::size_t kShortestName = 3;

// An unset label is skipped, so a scene may leave out captions it does not use.
void set_label(const Handle<UiText>& label, std::string text) {
    if (label) label->set_text(std::move(text));
}
}  // namespace

// The language is read first, because both the advice list and the captions depend on it.
void Start_game::start() {
    PrefStore& store = prefs();
    const DeviceServices* device = engine().service<DeviceServices>();
    language_nomber = read_language(store, device ? device->language() : std::string());

    if (const std::vector<std::string>* list = advices(); list && !list->empty()) {
        const int i = random().range(0, static_cast<int>(list->size()));
        // Remembering the first advice as the last one lets ButtonNextAdvice avoid repeating it
        // straight away.
        advice_nomber = last_advice_nomber = i;
        set_label(text_advice, (*list)[static_cast<std::size_t>(i)]);
    }
    // Any other number writes no label.
    if (!language_code(language_nomber).empty()) {
        use_language(engine(), language_nomber);
        const TextCatalogue& texts = TextCatalogue::of(engine());
        auto say = [&texts](const Handle<UiText>& label, std::string_view id) { set_label(label, std::string(texts.text(id))); };
        say(text_game_name, "menu.game_name");
        say(text_button_continue, "menu.button.continue");
        say(text_button_newgame, "menu.button.new_game");
        say(text_button_othergames, "menu.button.other_games");
        say(text_choose_character, "menu.choose_character");
        say(text_error_name, "menu.error.enter_name");
        say(text_header_choose_name, "menu.choose_name");
        say(text_button_name_select, "menu.button.select");
        say(text_confirm_new_game, "menu.confirm_new_game");
        say(text_button_confirm_yes, "menu.button.yes");
        say(text_button_confirm_no, "menu.button.no");
        say(text_button_back, "menu.button.back");
    }

    choose_menu = choose_menu_selected = choose_man = choose_woman = false;
    main_menu = true;

    // This one flag decides the whole look of the menu: whether continue can be pressed, which
    // button takes the first focus and which gets the main colour.
    const bool saved = is_set(store, keys::continue_save);
    if (text_button_continue) text_button_continue->color = saved ? kContinueEnabled : kContinueDisabled;
    if (button_continue) {
        button_continue->interactable = saved;
        button_continue->preferred_focus = saved;
    }
    if (button_newgame) button_newgame->preferred_focus = !saved;
    // The colours are swapped only as a pair; without a save, or with one image unset, both keep
    // the colours they have.
    if (saved && image_button_continue && image_button_newgame) {
        image_button_continue->color = main_choice_color;
        image_button_newgame->color = second_choice_color;
    }
    show(UI_confirm_new_game, false);

    cam_move_timer = 0.0f;
    // The timer and its nanosecond clock describe the same moment, so they are reset together
    // here, in update and in ButtonBackToMenu.
    cam_move_clock_ = {};
    if (Main_camera && camera_default_point0)
        Main_camera->transform().set_position(camera_default_point0->transform().position());

    show(input_error_text, false);

    // click() plays through this object's source and stays silent without one, so a missing source
    // is added here, non-spatial so that the camera's place does not affect it.
    if (!game_object().get_component<AudioSource>()) {
        AudioSource& source = game_object().add_component<AudioSource>();
        source.set_spatial(false);
    }
}

void Start_game::update() {
    const float dt = static_cast<float>(clock().delta_time());

    // The caption's tenth and fade, and the camera's cycle, are counted in whole
    // nanoseconds of frame time, so each ends on the frame that reaches its end.
    const Nanos frame = clock().delta_ns();
    if (input_error) {
        show(input_error_text, true);
        // During the hold the caption keeps the full alpha that InputError gave it; the colour is
        // rewritten only once the hold has passed.
        if (input_error_clock_.tick_up(input_error_timer, kErrorHold, frame)) {
            if (input_error_text) {
                if (UiText* text = input_error_text->get_component<UiText>())
                    text->color = {1.0f, kErrorRed, kErrorRed, input_error_text_a};
            }
            input_error_faded_ns_ += frame;
            // The alpha comes from the total time faded, not from repeated subtraction, so
            // rounding does not build up: after 1 s it is 1 - 0.6 = 0.4, and it reaches 0 after
            // about 1.67 s.
            input_error_text_a =
                static_cast<float>(std::clamp(1.0 - kErrorFading * to_seconds(input_error_faded_ns_), 0.0, 1.0));
        }
        // Clearing the flag ends this block's work until InputError sets it again.
        if (input_error_text_a <= 0.0f) {
            show(input_error_text, false);
            input_error = false;
        }
    }

    if (main_menu) {
        const bool cycle_over = cam_move_clock_.tick_up(cam_move_timer, kCameraCycle, frame);
        const Nanos into = cam_move_clock_.nanos();
        // At exactly 25 s both conditions hold, and the camera is drawn a little to point 1 and
        // then to point 0 in the same frame.
        if (into <= kCameraTurn && camera_default_point1) move_camera_towards(*camera_default_point1, dt);
        if (into >= kCameraTurn && !cycle_over && camera_default_point0) move_camera_towards(*camera_default_point0, dt);
        // The clock is reset only after both moves have used its reading.
        if (cycle_over) {
            cam_move_timer = 0.0f;
            cam_move_clock_ = {};
        }
        show(UI_main_start, true);
        show(UI_choose_character, false);
        show(UI_choose_character_name, false);
        show(MainCharacter_man, false);
        show(MainCharacter_woman, false);
    }

    // The three states are tested separately, not as alternatives, so with two flags set the later
    // block would win. A handler that raises one flag must therefore lower the other two.
    if (choose_menu) {
        show(UI_main_start, false);
        show(UI_choose_character, true);
        show(UI_choose_character_name, false);
        show(MainCharacter_man, true);
        show(MainCharacter_woman, true);
        if (Main_camera && camera_choosemenu_point) {
            Transform& cam = Main_camera->transform();
            if (!choose_man && !choose_woman) cam.set_position(camera_choosemenu_point->transform().position());
            // The glide to the chosen figure writes positions only, so the angles set here are the
            // ones the camera keeps on the name screen.
            cam.set_local_euler_angles(camera_choosemenu_point->transform().local_euler_angles());
        }
    }

    if (choose_menu_selected) {
        // The name panel opens right of the chosen figure, where the woman
        // stands when the man is chosen: she leaves the stage as it opens
        // over her, rather than show her head and feet round it. The man,
        // left of the woman, goes out of the picture as the camera glides.
        show(MainCharacter_man, true);
        show(MainCharacter_woman, !choose_man);
        show(UI_main_start, false);
        show(UI_choose_character, false);
        show(UI_choose_character_name, true);
    }
}

// Each step covers a share of the distance still left, so the camera slows as it nears the point.
// A frame of 0.02 s gives k = 0.001; over 25 s that adds up to about 71% of the way, and the drift
// turns back before it arrives.
void Start_game::move_camera_towards(const GameObject& point, float dt) {
    if (!Main_camera) return;
    Transform& cam = Main_camera->transform();
    // The clamp keeps a very long frame from carrying the camera past the point.
    const float k = std::clamp(dt * 0.05f, 0.0f, 1.0f);
    cam.set_position(glm::mix(cam.position(), point.transform().position(), k));
    // Angles blend component by component, as stored (no wrapping at 360).
    const float k_angles = std::clamp(dt * 0.06f, 0.0f, 1.0f);
    cam.set_local_euler_angles(glm::mix(cam.local_euler_angles(), point.transform().local_euler_angles(), k_angles));
}

void Start_game::click() {
    AudioSource* source = game_object().get_component<AudioSource>();
    if (!source) return;
    source->set_clip(click_sound);
    source->play();
}

// Gives the advice list of the menu's language, or null for a number other than 0 and 1, so
// callers check for null as well as for an empty list. Both numbers are exact as floats, which
// makes the plain comparison reliable.
const std::vector<std::string>* Start_game::advices() const {
    if (language_nomber == 1.0f) return &ru_advices;
    if (language_nomber == 0.0f) return &en_advices;
    return nullptr;
}

// update calls this for the same objects frame after frame, so the active state is set only when
// it differs.
void Start_game::show(const Handle<GameObject>& object, bool shown) {
    if (object && object->active_self() != shown) object->set_active(shown);
}

void Start_game::ButtonContinueGame() {
    // The save is looked up again at the press; without one nothing happens, not even the click
    // sound.
    if (!is_set(prefs(), keys::continue_save)) return;
    click();
    engine().load_scene(kCityScene);
}

void Start_game::ButtonNewGame() {
    click();
    show(UI_confirm_new_game, false);
    PrefStore& store = prefs();
    // The rating flag has to be read before delete_all and written back after it, or it would be
    // lost with the rest of the old game.
    const bool rated = is_set(store, keys::no_rating_save);
    store.delete_all();
    if (rated) set_flag(store, keys::no_rating_save);
    // The language is the player's, not the game's progress: the menu goes on
    // in the one it speaks, and so does the city of the new game (derived anew
    // from the device, a Russian menu on an English phone led to an English city).
    if (!language_code(language_nomber).empty()) store.set_float(keys::language.name, language_nomber);
    choose_menu_selected = false;
    main_menu = false;
    choose_menu = true;
}

// Without a save there is nothing to confirm and the new game begins directly. ButtonNewGame plays
// its own click, so this path must not play one first.
void Start_game::ButtonNewGameAsk() {
    if (!is_set(prefs(), keys::continue_save)) {
        ButtonNewGame();
        return;
    }
    click();
    show(UI_confirm_new_game, true);
}

void Start_game::ButtonNewGameNo() {
    click();
    show(UI_confirm_new_game, false);
}

void Start_game::ButtonBackToMenu() {
    click();
    // A camera glide still running checks choose_man and choose_woman at each step, so clearing
    // them also stops it from moving the camera away from the point set below.
    choose_menu = choose_menu_selected = choose_man = choose_woman = false;
    main_menu = true;
    cam_move_timer = 0.0f;
    cam_move_clock_ = {};
    if (Main_camera && camera_default_point0) {
        Main_camera->transform().set_position(camera_default_point0->transform().position());
        Main_camera->transform().set_local_euler_angles(camera_default_point0->transform().local_euler_angles());
    }
}

void Start_game::ButtonOtherGames() {
    click();
    const AppSettings* settings = engine().service<AppSettings>();
    DeviceServices* device = engine().service<DeviceServices>();
    if (!settings || !device || settings->maker_page_url.empty()) {
        log().line("other games: no maker's page set");
        return;
    }
    device->open_url(settings->maker_page_url);
}

void Start_game::ButtonNextAdvice() {
    click();
    const std::vector<std::string>* list = advices();
    if (!list || list->empty()) return;
    const int count = static_cast<int>(list->size());
    int i = random().range(0, count);
    // The redraws are limited to three because a list with a single entry can give nothing else;
    // when the last draw is still a repeat, the text stays as it is.
    for (int again = 0; again < 3 && i == last_advice_nomber; ++again) i = random().range(0, count);
    if (i == last_advice_nomber) return;
    advice_nomber = last_advice_nomber = i;
    set_label(text_advice, (*list)[static_cast<std::size_t>(i)]);
}

// Takes 1 for the man and 2 for the woman. Another number is logged and leaves the state and the
// store untouched. The default name set here goes into the name field, where the player may change
// it.
void Start_game::ButtonChoose(int sexual) {
    click();
    PrefStore& store = prefs();
    if (sexual == 1) {
        choose_man = true;
        player_name = "Max";
        write(store, keys::sexual_character, 1);
        start_routine(Animation_choose_man());
    } else if (sexual == 2) {
        choose_woman = true;
        player_name = "Jane";
        write(store, keys::sexual_character, 2);
        start_routine(Animation_choose_woman());
    } else {
        log().line("ButtonChoose: no character " + std::to_string(sexual));
        return;
    }
    if (name_field) name_field->set_text(player_name);
    // The glide reads choose_man and choose_woman to find its target, so it starts after one of
    // them is set.
    start_routine(Move_camera_to_human());
    main_menu = false;
    choose_menu = false;
    choose_menu_selected = true;
    // This is the flag that start, ButtonContinueGame and ButtonNewGameAsk take as the sign of a
    // saved game.
    set_flag(store, keys::continue_save);
}

void Start_game::ButtonStartGame() {
    click();
    if (name_field) player_name = name_field->text();
    // Length is counted in UTF-16 units, not bytes: "Max" has 3 and passes, "Yo" has 2 and is
    // refused, and a character outside the basic plane counts as 2. A refused name is neither
    // stored nor followed by a scene load.
    if (utf8::utf16_length(player_name) < kShortestName) {
        InputError();
        return;
    }
    write(prefs(), keys::playername_save, player_name);
    engine().load_scene(kCityScene);
}

// Restarts the warning from the beginning, even in the middle of a fade. The colour is set here
// because update does not touch it during the hold, and a caption left over from an earlier fade
// would stay faint.
void Start_game::InputError() {
    input_error_timer = 0.0f;
    input_error_clock_ = {};
    input_error_faded_ns_ = 0;
    input_error_text_a = 1.0f;
    if (input_error_text) {
        if (UiText* text = input_error_text->get_component<UiText>()) text->color = {1.0f, kErrorRed, kErrorRed, 1.0f};
    }
    input_error = true;
}

// Moves the camera in a straight line from the choice point to the chosen figure's point. Progress
// grows by 0.02 per step, not by measured time, so it takes about fifty waits of 0.01 s. Starting
// from the fixed point, not from the camera's present place, keeps the steps even.
Routine Start_game::Move_camera_to_human() {
    float t = 0.0f;
    do {
        if (Main_camera && camera_choosemenu_point) {
            const glm::vec3 from = camera_choosemenu_point->transform().position();
            const float k = std::clamp(t, 0.0f, 1.0f);
            if (choose_man && camera_man_point)
                Main_camera->transform().set_position(glm::mix(from, camera_man_point->transform().position(), k));
            if (choose_woman && camera_woman_point)
                Main_camera->transform().set_position(glm::mix(from, camera_woman_point->transform().position(), k));
        }
        t += 0.02f;
        co_await wait(0.01);
    } while (t < 1.0f);
}

Routine Start_game::Animation_choose_man() { return dance(AnimController_man); }
Routine Start_game::Animation_choose_woman() { return dance(AnimController_woman); }

// Raises one dance parameter for a tenth of a second and lowers it again, so it acts as a pulse.
// The handle is taken by value because the routine outlives the call that made it.
Routine Start_game::dance(Handle<Animator> animator) {
    // 0..10 the first dance, 11..20 the second, 21..29 the third.
    const int n = random().range(0, 30);
    const char* parameter = n <= 10 ? "dance_1" : n <= 20 ? "dance_2" : "dance_3";
    if (animator) animator->set_bool(parameter, true);
    co_await wait(0.1);
    // The animator is checked again because it may have gone during the wait.
    if (animator) animator->set_bool(parameter, false);
}

}  // namespace talmesa
