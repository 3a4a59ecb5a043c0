// The main menu as the game loads it: the three states and their panels, a
// new game wiping the store, the character choice, the name rule, tips, the
// idle camera and the buttons' sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <stdexcept>
#include <tuple>
#include <string>
#include <vector>

#include "content/scenes/scenes.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text_field.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/menu/Start_game.hpp"
#include "game/shared/save_keys.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/hold_then_fade.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// Runs the menu scene in a Harness and checks it after button clicks, stepped frames and stored
// preferences. A test seeds the device, preferences, settings or screen size in a Menu, calls
// load(), which alone sets menu, then clicks by name and reads panels, texts and sounds. Table
// tests build a new Menu for each row, so nothing carries over. The frame-length tests step the
// engine by whole nanoseconds and expect each change on one exact frame. This name marks the one
// object of the city scene registered here, so finding it means the city is loaded.
constexpr const char* kCityStandIn = "city_stand_in";

// The menu scene, one frame in, with a light stand-in for the city so that
// loading it is cheap and visible.
struct Menu {
    Harness h;
    Start_game* menu = nullptr;

    // The language is set here, ahead of load(), because the menu picks and stores its own
    // language from it as it starts.
    explicit Menu(std::string device_language = "en") {
        h.device().language_code = std::move(device_language);
    }
    // Kept apart from the constructor so that a test can put keys, a screen size or settings in
    // place first. The function returns a value, where a gtest ASSERT cannot be used, so a menu
    // that is not found is thrown instead.
    Start_game& load() {
        h.load_scene(scene_numbers::menu);
        h.engine().register_scene(scene_numbers::city, [](Scene& s) { s.create_object(kCityStandIn); });
        h.step();
        menu = h.scene().find_component<Start_game>();
        if (!menu) throw std::runtime_error("no menu");
        return *menu;
    }
    // As a player would: a panel shown by the last press appears the frame after.
    void press(const char* button) {
        // The extra frame is stepped only when the button is not found, which lets a test press
        // twice in a row, as the "name refused" row does. The ASSERT below leaves press() only,
        // not the test that called it.
        if (!h.find(button)) h.step();
        Button* b = h.get(button).get_component<Button>();
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    // Tells that the sound is playing, not how often it was started: a second press during the
    // first one's sound looks the same.
    bool clicked() { return h.get("Start_game").get_component<AudioSource>()->is_playing(); }
    bool in_city() { return h.find(kCityStandIn) != nullptr; }
    // Goes through the scene's objects itself, so a hidden object gives a plain false, while a
    // name that no object has also fails the test. The first object of that name decides.
    bool shown(const char* name) {
        for (const auto& o : h.scene().objects())
            if (o->name() == name) return o->active();
        ADD_FAILURE() << "no object " << name;
        return false;
    }
    std::string text(const char* name) { return h.get(name).get_component<UiText>()->text; }
};

// What the menu must look like once events has run on a loaded Menu. Rows are filled by position:
// three state flags, three panels, two figures. So "new game" reads as choose_menu alone, the
// choice panel alone and both figures on the stage.
struct StateCase {
    const char* name;
    std::function<void(Menu&)> events;
    bool main_menu, choose_menu, choose_menu_selected;
    bool main_panel, choice_panel, name_panel;
    bool man, woman;  // the figures on the stage
};

TEST(StartGame, EachStateShowsItsPanelsAndNoOther) {
    const std::vector<StateCase> cases = {
        {"idle", [](Menu&) {}, true, false, false, true, false, false, false, false},
        {"new game", [](Menu& m) { m.press("button_newgame"); }, false, true, false, false, true, false, true, true},
        {"chosen",
         [](Menu& m) {
             m.press("button_newgame");
             m.h.step();
             m.press("button_choose_woman");
         },
         false, false, true, false, false, true, true, true},
        {"name refused",
         [](Menu& m) {
             m.press("button_newgame");
             m.press("button_choose_man");
             // Two letters are one short of the name rule, so the select press leaves the menu on
             // the name panel.
             m.menu->name_field->set_text("Al");
             m.press("button_name_select");
         },
         // The name panel stands where the woman does: she leaves the stage.
         false, false, true, false, false, true, true, false},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        Menu m;
        m.load();
        c.events(m);
        // A panel follows its state a frame after the press, so nothing is read before frames have
        // passed.
        m.h.step(2);
        EXPECT_EQ(m.menu->main_menu, c.main_menu);
        EXPECT_EQ(m.menu->choose_menu, c.choose_menu);
        EXPECT_EQ(m.menu->choose_menu_selected, c.choose_menu_selected);
        EXPECT_EQ(m.shown("UI_main_start"), c.main_panel);
        EXPECT_EQ(m.shown("UI_choose_character"), c.choice_panel);
        EXPECT_EQ(m.shown("UI_choose_character_name"), c.name_panel);
        EXPECT_EQ(m.shown("MainCharacter_man"), c.man);
        EXPECT_EQ(m.shown("MainCharacter_woman"), c.woman);
        EXPECT_FALSE(m.in_city());
    }
}

TEST(StartGame, EnglishAndRussianLabelsFollowTheDevice) {
    // A device set to Belarusian (be) gets the Russian labels. The language is stored as a float,
    // 0 for English and 1 for Russian, although the test put no such key there.
    for (const auto& [device, continue_label, stored] :
         std::vector<std::tuple<std::string, std::string, float>>{{"en", "Continue", 0.0f}, {"be", "Продолжить", 1.0f}}) {
        SCOPED_TRACE(device);
        Menu m(device);
        m.load();
        EXPECT_EQ(m.menu->text_button_continue->text, continue_label);
        ASSERT_TRUE(m.h.prefs().has_key("language"));
        EXPECT_EQ(m.h.prefs().get_float("language"), stored);
        // The tip on show has to come from the list of the stored language, so the label, the key
        // and the tips must all agree.
        const auto& tips = stored == 1.0f ? m.menu->ru_advices : m.menu->en_advices;
        EXPECT_GE(tips.size(), 8u);
        EXPECT_NE(std::find(tips.begin(), tips.end(), m.text("text_advice")), tips.end());
    }
}

// A new game wipes the progress: everything but the rating mark and the
// language the menu speaks, which the new game's city speaks too.
TEST(StartGame, NewGameLeavesOnlyTheRatingMarkAndTheLanguage) {
    for (const bool rated : {false, true}) {
        SCOPED_TRACE(rated ? "rated before" : "never rated");
        Menu m;
        // The store is filled before load(), as the menu would find it after earlier play. The
        // stored language, 1, goes against the device's en, which shows that the menu keeps a
        // stored language instead of taking the device's again.
        PrefStore& store = m.h.prefs();
        store.set_int("moneys_save", 5000);
        store.set_float("language", 1.0f);
        store.set_int("continue_save", 1);
        store.set_string("playername_save", "Олег");
        store.set_int("purchased_house2_save", 1);
        // Looked up on its own below: a wipe that went through a list of known keys could leave a
        // key like this behind.
        store.set_int("some_key_of_an_older_version", 7);
        if (rated) store.set_int("no_rating_save", 1);
        m.load();
        m.press("button_newgame");
        m.press("button_newgame_yes");  // a saved game is asked about first
        EXPECT_TRUE(m.clicked());
        // Each key must be exactly there or gone: language alone when never rated, no_rating_save
        // as well when rated. continue_save is gone too at this point; it comes back when a
        // character is chosen.
        for (const KeyInfo& key : all_keys())
            EXPECT_EQ(store.has_key(key.name), (rated && key.name == "no_rating_save") || key.name == "language")
                << key.name;
        EXPECT_EQ(store.get_float("language"), 1.0f) << "Russian, as the menu was, not the device's English";
        EXPECT_FALSE(store.has_key("some_key_of_an_older_version"));
        if (rated) {
            EXPECT_EQ(store.get_int("no_rating_save"), 1);
        }
    }
}

// With a game saved, "New game" asks first: no keeps every key and the menu,
// yes starts afresh; without one it starts at once. The choice has a way back.
TEST(StartGame, NewGameAsksFirstWhenAGameIsSavedAndTheChoiceLeadsBack) {
    // wiped speaks of the answer's effect. In the last row it is false although moneys_save is
    // gone as well: with nothing saved, the wipe comes with the first press and no answer is
    // waited for.
    struct Case {
        const char* what;
        bool saved;
        const char* answer;  // nullptr: none asked
        bool wiped, asked_after, in_choice;
    };
    const Case cases[] = {
        {"saved, no", true, "button_newgame_no", false, false, false},
        {"saved, yes", true, "button_newgame_yes", true, false, true},
        {"nothing saved", false, nullptr, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Menu m("ru");
        PrefStore& store = m.h.prefs();
        store.set_int("moneys_save", 5000);
        if (c.saved) store.set_int("continue_save", 1);
        m.load();
        m.press("button_newgame");
        m.h.step();
        EXPECT_EQ(m.shown("UI_confirm_new_game"), c.saved) << "asked only when a game is saved";
        EXPECT_EQ(store.has_key("moneys_save"), c.saved) << "nothing is wiped before the answer";
        if (c.saved) {
            EXPECT_EQ(m.text("text_confirm_new_game"), "Начать новую игру? Твой прогресс будет потерян.");
        }
        if (c.answer) m.press(c.answer);
        m.h.step();
        // True for the "no" row alone: "yes" has wiped the key, and without a save it went at the
        // first press.
        EXPECT_EQ(store.has_key("moneys_save"), !c.wiped && c.saved);
        EXPECT_EQ(m.shown("UI_confirm_new_game"), c.asked_after);
        EXPECT_EQ(m.shown("UI_choose_character"), c.in_choice);
        EXPECT_EQ(m.shown("UI_main_start"), !c.in_choice);
        // After "no" the choice was never opened, so there is no way back to try.
        if (!c.in_choice) continue;
        m.press("button_back_to_menu");
        m.h.step();
        EXPECT_TRUE(m.shown("UI_main_start")) << "back from the choice";
        EXPECT_FALSE(m.shown("UI_choose_character"));
    }
}

TEST(StartGame, ChoosingACharacterStoresItAndTheSaveAtOnce) {
    Menu m;
    m.load();
    m.press("button_newgame");
    m.press("button_choose_woman");
    EXPECT_EQ(m.h.prefs().get_int("sexual_character"), 2);
    // The save mark is there before any name is: a player who quits on the name panel has a game
    // to continue but no playername_save.
    EXPECT_TRUE(m.h.prefs().has_key("continue_save"));
    EXPECT_EQ(m.menu->name_field->text(), "Jane");
    EXPECT_FALSE(m.h.prefs().has_key("playername_save"));

    // Quitting on the name panel: the next start offers continue, its caption as white as the others'.
    Menu again;
    // This second Menu has a Harness of its own, so the mark that the first one stored is set by
    // hand.
    again.h.prefs().set_int("continue_save", 1);
    again.load();
    // White sets a live continue apart: without a save the same caption is a grey of 0.245.
    EXPECT_EQ(again.menu->text_button_continue->color, glm::vec4(1.0f));
    EXPECT_EQ(again.menu->text_button_continue->color, again.menu->text_button_newgame->color);
    EXPECT_EQ(again.menu->text_button_continue->color, again.menu->text_button_othergames->color);
    again.press("button_continue");
    EXPECT_TRUE(again.in_city());
}

TEST(StartGame, TheChosenFigureDancesOnceAndTheCameraGlidesToIt) {
    Menu m;
    m.load();
    m.press("button_newgame");
    m.h.step();
    m.press("button_choose_man");
    const Animator& man = *m.menu->AnimController_man;
    // Which of the three dances is drawn is left to chance, so any one of them counts.
    const auto dancing = [](const Animator& a) {
        return a.get_bool("dance_1") || a.get_bool("dance_2") || a.get_bool("dance_3");
    };
    EXPECT_TRUE(dancing(man));
    EXPECT_FALSE(dancing(*m.menu->AnimController_woman));
    // The menu only pulses the dance; the figure dances it through, then stops.
    m.h.step_seconds(1.0);
    // The menu's own pulse lasts a tenth of a second, so a flag still set after a whole second is
    // being held by the figure.
    EXPECT_TRUE(dancing(man));
    m.h.step_seconds(2.0);
    EXPECT_FALSE(dancing(man));

    const glm::vec3 from = m.menu->camera_choosemenu_point->transform().position();
    const glm::vec3 to = m.menu->camera_man_point->transform().position();
    m.h.step_seconds(1.5);
    const glm::vec3 at = m.menu->Main_camera->transform().position();
    // By now 1 + 2 + 1.5 = 4.5 s have passed since the press. The camera need not land exactly: 3%
    // of the way from the choice point may be left.
    EXPECT_LT(glm::distance(at, to), 0.03f * glm::distance(from, to));
}

TEST(StartGame, EachChoicePulsesOneOfTheThreeDancesForATenthOfASecond) {
    Start_game* menu = nullptr;
    Animator* man = nullptr;
    Harness h;
    // The scene holds just an Animator and a Start_game whose other references stay unset. Nothing
    // here holds a dance on, so the flags show the menu's pulse alone.
    h.load_fixture([&](Scene& s) {
        man = &s.create_object("man").add_component<Animator>();
        menu = &s.create_object("menu").add_component<Start_game>();
        menu->AnimController_man = man;
    });
    h.step();
    std::array<int, 3> drawn{};
    const std::array<const char*, 3> names{"dance_1", "dance_2", "dance_3"};
    for (int i = 0; i < 90; ++i) {
        // Each round begins with the three flags off, as the check at the end of the loop shows,
        // so one flag on means that one dance was drawn this time.
        menu->ButtonChoose(1);
        int on = 0;
        for (std::size_t d = 0; d < 3; ++d)
            if (man->get_bool(names[d])) {
                ++on;
                ++drawn[d];
            }
        ASSERT_EQ(on, 1);
        h.step(5);  // 0.083 s: still on
        EXPECT_EQ(man->get_bool("dance_1") || man->get_bool("dance_2") || man->get_bool("dance_3"), true);
        h.step(2);  // past 0.1 s
        EXPECT_FALSE(man->get_bool("dance_1") || man->get_bool("dance_2") || man->get_bool("dance_3"));
    }
    // Over 90 choices the chances give about 33, 30 and 27, so asking for more than 15 leaves room
    // for luck and still catches a dance that hardly comes up.
    for (int n : drawn) EXPECT_GT(n, 15) << "chances 11, 10 and 9 in 30";
}

TEST(StartGame, NamesAreCountedInUtf16CodeUnits) {
    // A name needs at least three UTF-16 units, and the rows tell that count from others. "Ян" is
    // 4 bytes in UTF-8 but two units, so it is refused; the emoji with z is two code points but
    // three units, so it is taken.
    struct NameCase {
        const char* name;
        bool accepted;
    };
    const std::vector<NameCase> cases = {
        {"", false},    {"Al", false},   {"Ян", false}, {"Bob", true}, {"Аня", true},
        {"Max", true},  {"Jane", true},  {"\xF0\x9F\x98\x80", false},  // one emoji: two units
        {"\xF0\x9F\x98\x80z", true},                                  // two code points, three units
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        Menu m;
        m.load();
        m.press("button_newgame");
        m.press("button_choose_woman");
        // Jane is what the field already suggests, so that row accepts the name without any edit.
        if (std::string(c.name) != "Jane") m.menu->name_field->set_text(c.name);
        m.press("button_name_select");
        if (c.accepted) {
            ASSERT_TRUE(m.in_city());
            EXPECT_EQ(m.h.prefs().get_string("playername_save"), c.name);
        } else {
            EXPECT_FALSE(m.in_city());
            // A refusal stores no name, raises input_error and still makes the button's sound.
            EXPECT_FALSE(m.h.prefs().has_key("playername_save"));
            EXPECT_TRUE(m.menu->input_error);
            EXPECT_TRUE(m.clicked());
        }
    }
}

TEST(StartGame, TheRefusalCaptionHoldsThenFadesAway) {
    Menu m;
    m.load();
    m.press("button_newgame");
    m.press("button_choose_man");
    m.menu->name_field->set_text("Al");
    m.press("button_name_select");
    // One frame in, the caption is still inside its tenth of a second, so its alpha must be a full
    // 1.
    m.h.step();
    UiText& caption = *m.menu->input_error_text->get_component<UiText>();
    EXPECT_TRUE(m.menu->input_error_text->active());
    EXPECT_EQ(caption.color, glm::vec4(1.0f, 0.43f, 0.43f, 1.0f));
    m.h.step_seconds(1.0);
    // About 1.02 s after the press, 0.1 s of it held, a fade of 0.6 a second leaves 1 - 0.6 *
    // 0.92, about 0.45, inside these bounds.
    EXPECT_GT(caption.color.a, 0.35f);
    EXPECT_LT(caption.color.a, 0.65f);
    // The caption ends at 0.1 + 1.67 = 1.77 s, so after this second, at about 2.02 s, the error
    // must be over.
    m.h.step_seconds(1.0);
    EXPECT_FALSE(m.menu->input_error);
    EXPECT_FALSE(m.menu->input_error_text->active_self());
}

// The caption's tenth and its fade (1/0.6 s) end on the frames in which
// whole-nanosecond game time reaches their ends, whatever the frame's length.
// Adding float frame times, 1/60 s frames held it a frame too long, and so
// did 1/40 s frames, whose four frames make exactly a tenth.
TEST(StartGame, TheRefusalCaptionsTenthAndFadeEndOnTheFramesThatReachTheirEnds) {
    // The lengths meet the tenth differently: four frames of 25 ms make it exactly, six of
    // 16'666'667 ns pass it by 2 ns, and three of 33'333'333 ns fall 1 ns short, so a fourth is
    // needed.
    for (const Nanos frame : {Nanos{16'666'667}, Nanos{7'000'000}, Nanos{33'333'333}, Nanos{25'000'000}}) {
        SCOPED_TRACE("frames of " + std::to_string(frame) + " ns");
        Menu m;
        m.load();
        // Raised directly, with no presses or panels in between, so the hold is counted from here.
        m.menu->InputError();
        // The hold counts as over once the alpha drops below 1, and the fade once input_error is
        // cleared; the first callback steps one frame of the exact length.
        expect_hold_then_fade(
            frame, 100'000'000, 6, [&] { m.h.engine().step_ns(frame); },
            [&] { return m.menu->input_error_text_a < 1.0f; }, [&] { return !m.menu->input_error; });
        EXPECT_FALSE(m.menu->input_error_text->active_self());
    }
}

TEST(StartGame, ASingleTipClicksButNeverChanges) {
    Menu m;
    m.load();
    // List, text and index are changed together so that they agree. With one entry there is no
    // other tip to move to, yet the press must return, sound, and leave index 0.
    m.menu->en_advices = {"Only this one."};
    m.menu->text_advice->set_text("Only this one.");
    m.menu->last_advice_nomber = 0;
    for (int i = 0; i < 5; ++i) {
        m.press("button_next_advice");
        EXPECT_TRUE(m.clicked());
        EXPECT_EQ(m.text("text_advice"), "Only this one.");
        EXPECT_EQ(m.menu->last_advice_nomber, 0);
    }
}

TEST(StartGame, NextTipShowsAnotherEntryOfTheList) {
    Menu m;
    m.load();
    // A reference to the menu's own list, so last_advice_nomber can be used as an index into it
    // after each press.
    const std::vector<std::string>& tips = m.menu->en_advices;
    int changes = 0;
    for (int i = 0; i < 20; ++i) {
        const std::string before = m.text("text_advice");
        m.press("button_next_advice");
        const std::string after = m.text("text_advice");
        ASSERT_NE(std::find(tips.begin(), tips.end(), after), tips.end());
        EXPECT_EQ(after, tips[static_cast<std::size_t>(m.menu->last_advice_nomber)]);
        if (after != before) ++changes;
    }
    // At least 11 of the 20 presses must change the text; up to nine repeats are let through.
    EXPECT_GT(changes, 10);
}

// The menu camera and the two points it drifts between.
struct IdleCamera {
    Transform& cam;
    glm::vec3 p0, p1, middle;
    explicit IdleCamera(Menu& m)
        : cam(m.menu->Main_camera->transform()),
          p0(m.menu->camera_default_point0->transform().position()),
          p1(m.menu->camera_default_point1->transform().position()),
          middle((p0 + p1) * 0.5f) {}
};

TEST(StartGame, IdleCameraDriftsToPointOneThenBackAndRestartsAfterFifty) {
    Menu m;
    m.load();
    const IdleCamera idle(m);
    Transform& cam = idle.cam;
    const glm::vec3 p0 = idle.p0, p1 = idle.p1, middle = idle.middle;
    // Puts the camera in the middle, sets the cycle's clock in seconds and runs one frame of about
    // 0.0167 s. From 24.99 that gives 25.007, past the turn; from 49.99 it gives 50.007, past the
    // restart.
    const auto frame_from = [&](float timer) {
        cam.set_position(middle);
        m.menu->cam_move_timer = timer;
        m.h.step();
        return cam.position();
    };

    glm::vec3 at = frame_from(10.0f);
    EXPECT_LT(glm::distance(at, p1), glm::distance(middle, p1)) << "the first half heads for point 1";
    at = frame_from(24.99f);  // crosses 25 in this frame
    EXPECT_LT(glm::distance(at, p0), glm::distance(middle, p0)) << "the second half heads back to point 0";
    at = frame_from(49.99f);  // passes 50: restarts, no move this frame
    EXPECT_EQ(at, middle);
    EXPECT_EQ(m.menu->cam_move_timer, 0.0f);
    // The restart frame itself left the camera in place, so it takes one more frame to see the new
    // cycle move.
    m.h.step();
    EXPECT_LT(glm::distance(cam.position(), p1), glm::distance(middle, p1));
}

// The idle camera turns back at 25 s and starts again at 50 s, each on the
// frame in which whole-nanosecond game time reaches it, whatever the frame's
// length. Adding float frame times, 1/60 s frames turned and restarted a
// frame late.
TEST(StartGame, IdleCameraTurnsAndRestartsOnTheFramesThatReachTwentyFiveAndFifty) {
    for (const Nanos frame : {Nanos{16'666'667}, Nanos{7'000'000}, Nanos{33'333'333}}) {
        SCOPED_TRACE("frames of " + std::to_string(frame) + " ns");
        Menu m;
        m.load();
        const IdleCamera idle(m);
        Transform& cam = idle.cam;
        const glm::vec3 p0 = idle.p0, p1 = idle.p1, middle = idle.middle;
        // Not a mere question: each call moves the camera to the middle and uses up one frame,
        // which the frame counts below have to include.
        const auto heads_for = [&](glm::vec3 point) {
            cam.set_position(middle);
            m.h.engine().step_ns(frame);
            return glm::distance(cam.position(), point) < glm::distance(middle, point);
        };
        // load() has already run a frame, so the clock is put back to zero and the frames are
        // counted from here.
        m.menu->cam_move_timer = 0.0f;
        // Rounds up to the first frame whose end reaches the time. At 7 ms, 25 s is 3571.4 frames,
        // so the turn is on frame 3572 and the restart on 7143. At 33'333'333 ns, 750 frames fall
        // 250 ns short, so the turn is on 751.
        const Nanos turn = (25'000'000'000 + frame - 1) / frame;
        const Nanos restart = (50'000'000'000 + frame - 1) / frame;
        // Runs turn - 2 frames; the two heads_for calls then are frames turn - 1 and turn, one on
        // each side of the change.
        for (Nanos f = 1; f < turn - 1; ++f) m.h.engine().step_ns(frame);
        EXPECT_TRUE(heads_for(p1)) << "the frame before the turn still heads for point 1";
        EXPECT_TRUE(heads_for(p0)) << "the frame that reaches 25 s heads back to point 0";
        // Stops after frame restart - 1. Had the cycle started again too soon, the clock would be
        // back near zero here instead of just under 50.
        for (Nanos f = turn + 1; f < restart; ++f) m.h.engine().step_ns(frame);
        EXPECT_GT(m.menu->cam_move_timer, 49.9f) << "restarted a frame early";
        m.h.engine().step_ns(frame);
        EXPECT_EQ(m.menu->cam_move_timer, 0.0f) << "did not restart on the frame that reaches 50 s";
        EXPECT_TRUE(heads_for(p1)) << "the new cycle heads for point 1 again";
    }
}

TEST(StartGame, TheNamePanelHidesTheFigureStandingBehindIt) {
    Menu m;
    m.load();
    m.press("button_newgame");
    m.press("button_choose_woman");
    m.h.step(2);
    ASSERT_TRUE(m.shown("name_panel"));
    EXPECT_EQ(m.h.get("name_panel").get_component<UiImage>()->color.a, 1.0f) << "the other figure shows through";
}

// Once the camera has glided to the chosen figure, no figure on the stage is
// partly hidden by the name panel: the other one once showed its head above
// it and its feet below, most of all on a 4:3 screen.
TEST(StartGame, NoFigurePeersRoundTheNamePanel) {
    for (const glm::ivec2 screen : {glm::ivec2{1280, 720}, glm::ivec2{2340, 1080}, glm::ivec2{1280, 960},
                                    glm::ivec2{2048, 1536}}) {
        for (const char* choice : {"button_choose_man", "button_choose_woman"}) {
            SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y << ", " << choice);
            Menu m;
            m.h.engine().input().set_screen_size(screen);
            m.load();
            m.press("button_newgame");
            m.press(choice);
            // At 60 frames a second this is 2 s, so the camera has settled before anything is
            // measured.
            m.h.step(120);  // the glide takes about a second
            const auto panel = m.h.scene().system<UiSystem>().screen_rect(m.h.get("name_panel"), screen);
            ASSERT_TRUE(panel.has_value());
            const Camera* camera = m.menu->Main_camera->get_component<Camera>();
            ASSERT_NE(camera, nullptr);
            const float aspect = static_cast<float>(screen.x) / static_cast<float>(screen.y);
            const GameObject* chosen =
                std::string(choice) == "button_choose_man" ? m.menu->MainCharacter_man.get() : m.menu->MainCharacter_woman.get();
            // Guards against an empty pass: with every figure hidden or out of view, the loop
            // below would check nothing and still succeed.
            bool chosen_in_view = false;
            for (const Handle<GameObject>& figure : {m.menu->MainCharacter_man, m.menu->MainCharacter_woman}) {
                if (!figure->active()) continue;
                // The figure's box, from its feet to above its head, on the screen.
                UiRect box{glm::vec2(1e9f), glm::vec2(-1e9f)};
                const glm::vec3 feet = figure->transform().position();
                // The eight corners of a box 0.7 wide, 1.85 high and 0.4 deep, standing on the
                // figure's feet.
                for (float dx : {-0.35f, 0.35f})
                    for (float dy : {0.0f, 1.85f})
                        for (float dz : {-0.2f, 0.2f}) {
                            const glm::vec3 v = camera->world_to_viewport_point(feet + glm::vec3(dx, dy, dz), aspect);
                            // The viewport runs from 0 to 1 with y going up, while the panel's
                            // rectangle is in pixels with y going down, so y is turned over before
                            // scaling.
                            const glm::vec2 at{v.x * static_cast<float>(screen.x), (1.0f - v.y) * static_cast<float>(screen.y)};
                            box.min = glm::min(box.min, at);
                            box.max = glm::max(box.max, at);
                        }
                // Only the sides are looked at: a figure wholly off to the left or right cannot
                // peer round the panel.
                const bool in_view = box.max.x > 0.0f && box.min.x < static_cast<float>(screen.x);
                if (!in_view) continue;
                if (figure.get() == chosen) chosen_in_view = true;
                // Compares the x spans alone, which is stricter than an overlap of areas: a head
                // above the panel or feet below it fail as well. Edges that just touch are let
                // through.
                const bool under_panel = box.max.x > panel->min.x && box.min.x < panel->max.x;
                EXPECT_FALSE(under_panel) << figure->name() << " spans x " << box.min.x << " to " << box.max.x
                                          << ", the panel " << panel->min.x << " to " << panel->max.x;
            }
            EXPECT_TRUE(chosen_in_view) << "the chosen figure stands in view beside the panel";
        }
    }
}

TEST(StartGame, ContinueWithoutASaveDoesNothingNotEvenAClick) {
    Menu m;
    m.load();
    EXPECT_EQ(m.menu->text_button_continue->color, glm::vec4(0.245f, 0.245f, 0.245f, 1.0f));
    m.press("button_continue");
    EXPECT_FALSE(m.clicked());
    // The sound is checked before this frame and the scene after it, so a load that came a frame
    // late would be seen too.
    m.h.step();
    EXPECT_FALSE(m.in_city());
    EXPECT_TRUE(m.menu->main_menu);
}

TEST(StartGame, OtherGamesOpensTheMakersPage) {
    Menu m;
    // The address goes in before load(), and the harness's device keeps a list of what was opened,
    // so the test can ask for exactly one page.
    m.h.settings().maker_page_url = "https://play.example.com/store/apps/dev?id=42";
    m.load();
    m.press("button_othergames");
    EXPECT_TRUE(m.clicked());
    ASSERT_EQ(m.h.device().opened.size(), 1u);
    EXPECT_EQ(m.h.device().opened[0], "https://play.example.com/store/apps/dev?id=42");
}

}  // namespace
}  // namespace talmesa
