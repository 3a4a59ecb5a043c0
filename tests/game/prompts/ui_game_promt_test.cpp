// The hint panel: when a hint comes up and goes, which text it shows in
// which language, and how raises meet while the panel is busy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/prompts/UIGame_promt.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// Every hint's title and body carry their number and language, so a wrong
// pick shows in the message.
void fill_texts(UIGame_promt& p) {
    auto both = [](std::string& ru, std::string& en, const std::string& what) {
        ru = "ru " + what;
        en = "en " + what;
    };
    both(p.prompt_startgame_ru_name, p.prompt_startgame_en_name, "title 0");
    both(p.prompt_startgame_ru_content, p.prompt_startgame_en_content, "body 0");
    both(p.prompt_first_nearcar_ru_name, p.prompt_first_nearcar_en_name, "title 1");
    both(p.prompt_first_nearcar_ru_content, p.prompt_first_nearcar_en_content, "body 1");
    both(p.prompt_sentence_buy_house_ru_name, p.prompt_sentence_buy_house_en_name, "title 2");
    both(p.prompt_sentence_buy_house_ru_content, p.prompt_sentence_buy_house_en_content, "body 2");
    // Hints 3, 4 and 5 share this one title and differ only in their bodies, so tests that tell
    // them apart have to compare the body text.
    both(p.prompt_purchasedhouse_ru_name, p.prompt_purchasedhouse_en_name, "title house");
    both(p.prompt_purchasedhouse1_ru_content, p.prompt_purchasedhouse1_en_content, "body 3");
    both(p.prompt_purchasedhouse2_ru_content, p.prompt_purchasedhouse2_en_content, "body 4");
    both(p.prompt_purchasedhouse3_ru_content, p.prompt_purchasedhouse3_en_content, "body 5");
    both(p.prompt_lostmycar_ru_name, p.prompt_lostmycar_en_name, "title 6");
    both(p.prompt_lostmycar_ru_content, p.prompt_lostmycar_en_content, "body 6");
    both(p.prompt_noexit_ru_name, p.prompt_noexit_en_name, "title 7");
    both(p.prompt_noexit_ru_content, p.prompt_noexit_en_content, "body 7");
}

// A hint panel wired up by hand: window, two texts, chime and garage. The raw pointers aim at
// objects of the scene held by h, so they are good only while this Panel lives.
struct Panel {
    Harness h;
    UIGame_promt* panel = nullptr;
    GameObject* window = nullptr;
    UiText* title = nullptr;
    UiText* body = nullptr;
    AudioSource* source = nullptr;
    Garage_controller* garage = nullptr;

    explicit Panel(float language = 0.0f) {
        // Set before the scene loads, so the panel finds the language in place when it starts. 1
        // picks the Russian texts and 0 the English ones.
        h.prefs().set_float("language", language);
        h.load_fixture([&](Scene& s) {
            GameObject& g = s.create_object("Garage_controller");
            garage = &g.add_component<Garage_controller>();
            GameObject& holder = s.create_object("UIGame_promt");
            panel = &holder.add_component<UIGame_promt>();
            source = &holder.add_component<AudioSource>();
            window = &s.create_object("prompt_window", &holder);
            title = &s.create_object("title", window).add_component<UiText>();
            body = &s.create_object("body", window).add_component<UiText>();
            panel->garage_controller = &g;
            panel->prompt_window = window;
            panel->prompt_name_text = title;
            panel->prompt_content_text = body;
            // 22050 samples at 44100 per second make half a second of sound, long enough to be
            // still playing when a test looks in the frame the hint comes up.
            panel->promptNotification = AudioClip::from_float("chime", 44100, 1, std::vector<float>(22050, 0.1f));
            fill_texts(*panel);
        });
        h.step();
    }

    // Does what a trigger does: it only sets static fields, and the panel picks them up in a later
    // frame. Passing false for stop does not clear a stop that is already pending.
    static void raise(int number, bool stop) {
        UIGame_promt::prompt_nomber = number;
        UIGame_promt::prompt_active = true;
        if (stop) UIGame_promt::prompt_stopactive = true;
    }
    bool shown() const { return window->active_self(); }
};

TEST(UIGamePromt, WaitsOneSecondChimesAndShowsForTenOnTheFramesTheyEnd) {
    Panel p;
    EXPECT_FALSE(p.shown()) << "hidden before its first frame";
    Panel::raise(0, false);
    // This frame is extra to the wait. Counted from the raise, the window comes up on step 61: one
    // to take it and 60 to wait.
    p.h.step();  // taken: the wait starts in this frame
    EXPECT_FALSE(UIGame_promt::prompt_active);
    EXPECT_TRUE(p.panel->prompt_visible);
    // One second is 60 frames of 1/60 s: hidden after 59, shown on the 60th.
    p.h.step(59);
    EXPECT_FALSE(p.shown());
    EXPECT_FALSE(p.source->is_playing());
    p.h.step();
    EXPECT_TRUE(p.shown());
    EXPECT_TRUE(p.source->is_playing()) << "the chime plays as it comes up";
    EXPECT_EQ(p.title->text, "en title 0");
    EXPECT_EQ(p.body->text, "en body 0");
    // Ten seconds are 600 frames counted from the one that showed the window, so 599 more leave it
    // up and the next one hides it.
    p.h.step(599);
    EXPECT_TRUE(p.shown()) << "still up one frame before ten seconds";
    p.h.step();
    EXPECT_FALSE(p.shown());
    EXPECT_FALSE(p.panel->prompt_visible);
}

TEST(UIGamePromt, EachNumberShowsItsOwnTextsInThePlayersLanguage) {
    struct Case {
        int number;
        const char* title;
        const char* body;
    };
    const Case cases[] = {
        {0, "title 0", "body 0"},     {1, "title 1", "body 1"},     {2, "title 2", "body 2"},
        {3, "title house", "body 3"}, {4, "title house", "body 4"}, {5, "title house", "body 5"},
        {6, "title 6", "body 6"},     {7, "title 7", "body 7"},
    };
    for (const float language : {0.0f, 1.0f}) {
        Panel p(language);
        const std::string lang = language == 1.0f ? "ru " : "en ";
        for (const Case& c : cases) {
            UIGame_promt::prompt_nomber = c.number;
            // Called directly, so the texts are checked without the one-second wait. It reads the
            // static number, which therefore has to be set first.
            p.panel->ChoosePrompt();
            EXPECT_EQ(p.title->text, lang + c.title) << "hint " << c.number;
            EXPECT_EQ(p.body->text, lang + c.body) << "hint " << c.number;
        }
    }
}

TEST(UIGamePromt, ANumberWithNoHintLeavesTheTextsAsTheyWere) {
    Panel p;
    p.title->set_text("before");
    p.body->set_text("before body");
    // -1 and 8 lie just outside the valid range of 0 to 7, and 100 lies far beyond it. The window
    // still comes up for them, with the old texts.
    for (const int number : {-1, 8, 100}) {
        // The stop matters from the second pass on: the previous window is still up, and a plain
        // raise would wait for its ten seconds to end. 1.1 seconds are 66 frames, enough for the
        // 61 that a hint needs.
        Panel::raise(number, true);
        p.h.step_seconds(1.1);
        EXPECT_TRUE(p.shown()) << number;
        EXPECT_EQ(p.title->text, "before") << number;
        EXPECT_EQ(p.body->text, "before body") << number;
    }
}

TEST(UIGamePromt, AStopRaiseReplacesTheHintOnScreen) {
    Panel p;
    Panel::raise(1, true);
    p.h.step_seconds(3.0);
    ASSERT_TRUE(p.shown());
    ASSERT_EQ(p.title->text, "en title 1");
    Panel::raise(4, true);
    // The same frame hides the old hint and takes the new raise, so 60 more frames bring up the
    // new one.
    p.h.step();
    EXPECT_FALSE(p.shown()) << "the old hint goes at once";
    p.h.step(60);
    EXPECT_TRUE(p.shown());
    EXPECT_EQ(p.body->text, "en body 4");
    // The new hint has its own full ten seconds; the old one's end does not cut it.
    p.h.step_seconds(9.5);
    EXPECT_TRUE(p.shown());
}

TEST(UIGamePromt, ARaiseWithoutStopWaitsForTheHintOnScreenToEnd) {
    Panel p;
    Panel::raise(1, true);
    p.h.step(61);
    ASSERT_TRUE(p.shown());
    // The start hint comes without a stop (its trigger never drops another hint).
    Panel::raise(0, false);
    // The hint on screen has been up for 300 of its 600 frames here, so the plain raise must still
    // be pending.
    p.h.step_seconds(5.0);
    EXPECT_EQ(p.title->text, "en title 1") << "the number changed, but the shown text stays";
    EXPECT_TRUE(UIGame_promt::prompt_active) << "still waiting";
    // About 306 more frames pass the end of the first hint by a few. That is enough for the idle
    // panel to take the raise, but too little for the second hint's own wait to finish.
    p.h.step_seconds(5.1);
    EXPECT_FALSE(UIGame_promt::prompt_active) << "taken once the panel is idle";
    p.h.step_seconds(1.0);
    EXPECT_TRUE(p.shown());
    EXPECT_EQ(p.title->text, "en title 0");
}

TEST(UIGamePromt, TwoStopRaisesWithinTheSecondShowOnlyTheSecond) {
    Panel p;
    Panel::raise(3, true);
    p.h.step(30);
    Panel::raise(5, true);
    // Step 70 since the first raise. That hint would have come up on step 61, so a hidden window
    // shows that its wait was cancelled and not merely delayed.
    p.h.step(40);
    EXPECT_FALSE(p.shown()) << "the first hint's wait was dropped";
    // The second raise was taken on step 31 and its wait ends 60 frames later, on step 91, which
    // is 30 + 40 + 21.
    p.h.step(21);  // a second after the second raise was taken
    EXPECT_TRUE(p.shown());
    EXPECT_EQ(p.body->text, "en body 5");
}

TEST(UIGamePromt, TheNumberAtTheEndOfTheWaitIsTheOneShown) {
    Panel p;
    Panel::raise(0, false);
    p.h.step(10);
    // The texts are picked when the wait ends, not when the raise is taken, so whoever writes the
    // number during the wait changes the hint that comes up.
    UIGame_promt::prompt_nomber = 2;  // changed during the wait, not raised
    p.h.step(60);
    ASSERT_TRUE(p.shown());
    EXPECT_EQ(p.title->text, "en title 2");
}

TEST(UIGamePromt, AStopAloneDuringTheWaitDropsTheHintForGood) {
    Panel p;
    Panel::raise(6, true);
    p.h.step(30);
    // No raise goes with this stop, so nothing takes the place of the dropped hint.
    UIGame_promt::prompt_stopactive = true;  // getting into the car
    p.h.step();
    // The panel clears the stop as it acts on it. Left set, it could also drop a hint raised
    // later.
    EXPECT_FALSE(UIGame_promt::prompt_stopactive);
    p.h.step_seconds(15.0);
    EXPECT_FALSE(p.shown());
    EXPECT_FALSE(p.panel->prompt_visible);
}

}  // namespace
}  // namespace talmesa
