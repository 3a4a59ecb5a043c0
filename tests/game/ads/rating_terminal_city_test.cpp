// The rating terminal in the city scene: where it stands, the dialogue's
// stages, the review flow and its errors, the connection test, and the flag
// that keeps it away for good.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/scenes/scenes.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/ads/Rating_terminal.hpp"
#include "game/ads/Rating_terminal_spawn.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/shared/save_keys.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// The first terminal lot of the city data, and a place 12 m in front of it.
constexpr glm::vec2 kLot1{1021.0f, 1099.0f};
// The pair holds ground coordinates x and z; the two points differ by 12 in x only.
constexpr glm::vec2 kNearLot1{1009.0f, 1099.0f};

// Compares whole lines, so "no connection" does not count as "connection". It searches everything
// logged so far, not just the latest lines.
bool logged(Harness& h, std::string_view line) {
    const auto& lines = h.log().lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The city with the player standing near the terminal at the first lot: the
// spawner's draw depends on the seed, so seeds are tried until it stands there.
struct NearTerminal {
    // Each seed gets a fresh harness. The two pointers below lead into its scene and are good only
    // as long as it lives.
    std::unique_ptr<Harness> h;
    Rating_terminal* t = nullptr;
    GameObject* terminal = nullptr;

    // Tries seeds 1 to 39 and stops at the first that puts the terminal on lot 1. If none does, or
    // if no terminal is spawned at all, t stays null, so tests must assert on it before going on.
    // The hook runs once for every seed tried, always on a new harness, so replies queued in it do
    // not pile up from one attempt to the next.
    explicit NearTerminal(const std::function<void(Harness&)>& before = {}) {
        for (std::uint64_t seed = 1; seed < 40 && !t; ++seed) {
            h = std::make_unique<Harness>(seed);
            // The saved position and facing must be in the preferences before the city loads, for
            // the player to start there.
            write(h->prefs(), keys::player_posX, kNearLot1.x);
            write(h->prefs(), keys::player_posZ, kNearLot1.y);
            write(h->prefs(), keys::player_rotY, 90.0f);
            // Runs after the position is written, so a test can override it, and before the scene
            // loads.
            if (before) before(*h);
            h->load_scene(scene_numbers::city);
            h->step();
            terminal = h->get("Rating_terminal_spawn").get_component<Rating_terminal_spawn>()->terminal();
            if (!terminal) return;  // kept away by the store
            const glm::vec3 p = terminal->transform().position();
            // Only the ground distance counts, within 1 cm; the height is ignored.
            if (glm::distance(glm::vec2(p.x, p.z), kLot1) < 0.01f) t = terminal->get_component<Rating_terminal>();
        }
    }
    // Searches under the terminal's own screen only. Null can mean that the screen does not exist,
    // as when the player is far away, or that it has no such child.
    GameObject* ui(std::string_view name) {
        GameObject* layer = h->find("UI_rating_terminal");
        return layer ? layer->find_descendant(name) : nullptr;
    }
    // A missing object and an inactive one both read as not shown.
    bool shown(std::string_view name) {
        GameObject* o = ui(name);
        return o && o->active();
    }
    // Works on a hidden text as well, but the object must exist.
    std::string text(std::string_view name) { return ui(name)->get_component<UiText>()->text; }
    // Clicks the button directly, with no pointer and no frame run. A failed ASSERT leaves only
    // this helper, not the test that called it.
    void press(std::string_view name) {
        GameObject* o = ui(name);
        ASSERT_NE(o, nullptr) << name;
        ASSERT_TRUE(o->active()) << name << " is not shown";
        o->get_component<Button>()->click();
    }
};

TEST(RatingTerminal, StandsAtOneOfTheThreeLotsUnlessTheFlagIsStored) {
    for (const bool flagged : {false, true}) {
        SCOPED_TRACE(flagged ? "flag stored" : "no flag");
        Harness h;
        // Stored before the city loads, because the spawner decides while the scene starts.
        if (flagged) set_flag(h.prefs(), keys::no_rating_save);
        h.load_scene(scene_numbers::city);
        h.step();
        const Rating_terminal_spawn& spawn = *h.get("Rating_terminal_spawn").get_component<Rating_terminal_spawn>();
        EXPECT_EQ(spawn.spawn_terminal_points.size(), 3u) << "the city data reserves three places";
        if (flagged) {
            EXPECT_EQ(spawn.terminal(), nullptr);
            // Searches the scene too, so a terminal the spawner does not report would also be
            // noticed.
            EXPECT_EQ(h.scene().find_components<Rating_terminal>(true).size(), 0u);
            continue;
        }
        ASSERT_NE(spawn.terminal(), nullptr);
        const glm::vec3 p = spawn.terminal()->transform().position();
        // The seed is left at its default here, so any of the reserved places will do.
        const bool at_a_point = std::any_of(spawn.spawn_terminal_points.begin(), spawn.spawn_terminal_points.end(),
                                            [&](const Handle<GameObject>& point) {
                                                return glm::distance(point->transform().position(), p) < 1e-3f;
                                            });
        EXPECT_TRUE(at_a_point);
        EXPECT_NEAR(p.y, 20.2f, 1e-3f) << "on the paving, not under it";
    }
}

TEST(RatingTerminal, GreetsByNameAndWalksTheStagesOfTheDialogue) {
    // One walk through the dialogue: the presses are made in order, then the stage, the line and
    // the visible parts are compared. An empty line means the bubble must be hidden.
    struct Case {
        const char* what;
        int character;
        const char* language;
        std::vector<const char*> presses;
        int stage;
        std::string line;
        std::vector<const char*> shown, hidden;
    };
    // The presses lead from stage 0, the greeting, to 1 after declining, 2 after removal and 3
    // after rating. Changing one's mind goes 0, 1, 3 and so ends where rating directly does.
    const std::vector<Case> cases = {
        {"greeting a man", 1, "en", {}, 0, "Hello, handsome Max! In this terminal you can rate the game.",
         {"UI_terminal_display", "button_rating", "button_no"}, {"button_changemind", "button_delete", "UI_display_success"}},
        {"greeting a woman in Russian", 2, "ru", {}, 0, "Привет, красавица Max! В этом терминале ты можешь оценить игру.",
         {"button_rating", "button_no"}, {"button_changemind"}},
        {"no character: the line as built", 0, "en", {}, 0, "", {"button_rating", "button_no"}, {"button_delete"}},
        {"declined", 1, "en", {"button_no"}, 1, "Max! I'm so sorry... Find me again if you change your mind...",
         {"UI_terminal_display", "button_changemind", "button_delete"}, {"button_rating", "button_no"}},
        {"removed", 1, "en", {"button_no", "button_delete"}, 2, "Goodbye, Max! It's your choice: we'll never meet again...",
         {}, {"UI_terminal_display", "UI_display_success", "button_changemind", "button_delete"}},
        {"rated", 1, "en", {"button_rating"}, 3, "Thanks, Max! Your opinion is very important to us.",
         {"UI_display_success", "button_to_gp"}, {"UI_terminal_display"}},
        {"changed mind", 2, "en", {"button_no", "button_changemind"}, 3,
         "Thanks, Max! Your opinion is very important to us.", {"UI_display_success"}, {"UI_terminal_display"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NearTerminal f([&](Harness& h) {
            // Character 0 stands for none chosen: the key is left unwritten, which is not the same
            // as storing a zero.
            if (c.character) write(h.prefs(), keys::sexual_character, c.character);
            write(h.prefs(), keys::playername_save, std::string("Max"));
            // The language is stored as a float index, 1 for Russian and 0 for English.
            write(h.prefs(), keys::language, std::string(c.language) == "ru" ? 1.0f : 0.0f);
            // A connection test with no reply queued fails and swaps the terminal's display for
            // the no-connection one, so a good answer is supplied.
            h.web().queue_reply({true, 200});
        });
        ASSERT_NE(f.t, nullptr);
        // Time for the first distance check, without which the terminal's screen is not up and its
        // buttons cannot be found.
        f.h->step_seconds(0.6);
        ASSERT_TRUE(f.shown("UI_terminal_display")) << "the camera is near";
        for (const char* b : c.presses) f.press(b);
        EXPECT_EQ(f.t->dialog_stage(), c.stage);
        EXPECT_EQ(f.text("text_dialog"), c.line);
        EXPECT_EQ(f.shown("text_dialog"), !c.line.empty()) << "the host's bubble is up only with a line in it";
        for (const char* name : c.shown) EXPECT_TRUE(f.shown(name)) << name;
        for (const char* name : c.hidden) EXPECT_FALSE(f.shown(name)) << name;
    }
}

TEST(RatingTerminal, RemovedItGoesAfterSixSecondsAndNeverComesBack) {
    NearTerminal f;
    ASSERT_NE(f.t, nullptr);
    f.h->step_seconds(0.6);
    f.press("button_no");
    f.press("button_delete");
    // The flag is stored at the press and not when the terminal goes, so leaving within the six
    // seconds still counts.
    EXPECT_TRUE(is_set(f.h->prefs(), keys::no_rating_save));
    f.h->step_seconds(5.9);
    EXPECT_TRUE(f.h->find("Rating_terminal")) << "still there a little before six seconds";
    // 5.9 s and 0.2 s make 6.1 s, so the two checks sit on either side of the limit.
    f.h->step_seconds(0.2);
    EXPECT_FALSE(f.h->find("Rating_terminal"));
    EXPECT_FALSE(f.h->find("UI_rating_terminal")) << "its screen goes with it";
    // A new game keeps the flag (the menu writes it back), and the city starts without it.
    f.h->load_scene(scene_numbers::city);
    // The harness is the same, so the stored flag carries over into the new scene.
    f.h->step();
    EXPECT_FALSE(f.h->find("Rating_terminal"));
}

TEST(RatingTerminal, TheReviewFlowStoresTheFlagOnlyWhenTheStoreAnswers) {
    struct Case {
        const char* what;
        bool request_ok, launch_ok;
        // Follows the answer to the request alone: in the third case it is set even though the
        // review itself then fails.
        bool flag;
        bool error_shown;
    };
    const std::vector<Case> cases = {
        {"request and review succeed", true, true, true, false},
        {"the request fails", false, true, false, true},
        {"the review fails after a good request", true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NearTerminal f([&](Harness& h) {
            // Russian is chosen so that the error text can be compared with the Russian entry of
            // the text table.
            write(h.prefs(), keys::language, 1.0f);
            // Both answers are queued in every case. When the request fails, the launch answer is
            // left unused, since no launch is made.
            h.review().request_answers.push_back(c.request_ok);
            h.review().launch_answers.push_back(c.launch_ok);
        });
        ASSERT_NE(f.t, nullptr);
        f.h->step_seconds(0.6);
        f.press("button_rating");
        // Gives the queued answers time to arrive; the counters are read only after that.
        f.h->step_seconds(0.5);
        EXPECT_EQ(f.h->review().requests, 1);
        // A failed request must stop the flow before the launch.
        EXPECT_EQ(f.h->review().launches, c.request_ok ? 1 : 0);
        EXPECT_EQ(is_set(f.h->prefs(), keys::no_rating_save), c.flag);
        EXPECT_EQ(f.shown("text_review_error"), c.error_shown);
        EXPECT_EQ(logged(*f.h, "Ошибка подключения"), c.error_shown);
        if (c.error_shown) {
            EXPECT_EQ(f.text("text_review_error"), f.h->texts().text_in("ru", "ads.terminal.review_error"))
                << "in the player's language";
        }
        EXPECT_TRUE(f.shown("UI_display_success")) << "the thanks stay either way";
    }
}

TEST(RatingTerminal, TheConnectionTestRunsOnlyWhileNearAndSwapsTheDisplays) {
    NearTerminal f;
    ASSERT_NE(f.t, nullptr);
    // Counted first, so that requests made while the scene was starting are not taken for the one
    // expected below.
    const std::size_t before = f.h->web().requested().size();
    f.h->step_seconds(0.6);  // the first distance check: near
    f.h->step_seconds(3.1);  // the next connection test: nothing queued, so it fails
    ASSERT_GT(f.h->web().requested().size(), before);
    EXPECT_EQ(f.h->web().requested().back(), f.h->settings().connectivity_url);
    EXPECT_TRUE(f.shown("UI_display_no_connection"));
    EXPECT_FALSE(f.shown("UI_terminal_display"));
    EXPECT_TRUE(logged(*f.h, "no connection"));
    // One good reply is enough, because the next test falls within the 3.1 s that follow.
    f.h->web().queue_reply({true, 200});
    f.h->step_seconds(3.1);
    EXPECT_FALSE(f.shown("UI_display_no_connection"));
    EXPECT_TRUE(f.shown("UI_terminal_display"));
    EXPECT_TRUE(logged(*f.h, "connection"));

    // Far away: the screen goes and no test is made.
    GameObject& player = *f.h->scene().find_with_tag("Player");
    // The player already stands 12 m off on the lower x side, so this step makes it about 72 m.
    player.transform().set_position(player.transform().position() + glm::vec3(-60.0f, 0.0f, 0.0f));
    f.h->step_seconds(1.0);
    EXPECT_FALSE(f.h->find("UI_rating_terminal"));
    // Counted only once the screen is gone, so tests made while still near do not matter.
    const std::size_t far_requests = f.h->web().requested().size();
    // More than twice the 3.1 s in which a test was sure to come before, so one still running
    // would show up.
    f.h->step_seconds(7.0);
    EXPECT_EQ(f.h->web().requested().size(), far_requests);
}

TEST(RatingTerminal, TheStoreButtonOpensTheGamesPageAndKeepsTheTerminalThisTime) {
    NearTerminal f;
    ASSERT_NE(f.t, nullptr);
    f.h->step_seconds(0.6);
    // A failed request leaves the flag unset, so the flag checked below can only come from the
    // store button.
    f.h->review().request_answers.push_back(false);
    f.press("button_rating");
    f.press("button_to_gp");
    ASSERT_EQ(f.h->device().opened.size(), 1u);
    // Built from the device's own identifier, so the test does not depend on one fixed package
    // name.
    EXPECT_EQ(f.h->device().opened[0], "market://details?id=" + f.h->device().identifier);
    EXPECT_TRUE(is_set(f.h->prefs(), keys::no_rating_save));
    // Longer than the six seconds after which a removed terminal goes. Here the flag is set as
    // well, but it only takes effect the next time the city loads.
    f.h->step_seconds(8.0);
    EXPECT_TRUE(f.h->find("Rating_terminal"));
}

}  // namespace
}  // namespace talmesa
