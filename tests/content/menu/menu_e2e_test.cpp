// The real game from an empty store: the logo, the menu, a new game, the
// woman named in Cyrillic, and the city with her at the start place; the
// next start continues straight into the city.
#include <gtest/gtest.h>

#include <fstream>

#include <glm/glm.hpp>

#include "engine/core/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "tests/e2e/run_binary.hpp"
#include "tests/engine/platform/temp_dir.hpp"

namespace talmesa {
namespace {

using testing::RunResult;
using testing::TempDir;

// Restarts the search one character past each hit, so overlapping matches count separately: "aa"
// is found twice in "aaa".
int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Both runs share one data folder, and their order matters: the second run has nothing to continue
// unless the first has stored a game there.
TEST(MenuE2E, NewGameAsTheWomanNamedAnyaThenContinue) {
    const TempDir dir;
    const auto data = dir / "data";
    // The logo hands over at 2.8 s; the name field holds "Jane" until cleared.
    std::ofstream(dir / "new_game.txt") << "3.6 tap button_newgame\n"
                                           "4.2 tap button_choose_woman\n"
                                           "5.3 tap name_field\n"
                                           "5.5 key backspace 0.05\n"
                                           "5.7 key backspace 0.05\n"
                                           "5.9 key backspace 0.05\n"
                                           "6.1 key backspace 0.05\n"
                                           "6.3 type Аня\n"
                                           "6.6 screenshot shots/name.png\n"
                                           "6.8 tap button_name_select\n"
                                           "10.0 quit\n";
    // Each script is written through a temporary stream that closes at the end of its statement,
    // so the text is on disk before the game is started. This script neither picks a character nor
    // types a name, so whatever the store holds afterwards came from the first run.
    std::ofstream(dir / "continue.txt") << "3.6 tap button_continue\n"
                                           "7.0 quit\n";
    const bool windowed = testing::have_display();
    const auto run = [&](const char* script) {
        // A fixed seed and a fixed step of one sixtieth of a second keep the two runs repeatable
        // on fast and slow machines alike.
        std::vector<std::string> args{"--script", script, "--size", "800x450", "--seed", "5",
                                      "--dt", "0.016666666666666666", "--data-dir", data.string()};
        // The switch goes in at the front, which leaves each option next to its value.
        if (!windowed) args.insert(args.begin(), "--headless");
        testing::RunSettings settings{args, dir.path()};
        settings.limit = std::chrono::seconds(240);  // every frame drawn, on a loaded two-core machine
        return testing::run_talmesa(settings);
    };

    // The timeout is checked before the exit code, and both stop the test, since the store says
    // nothing useful after a run that did not finish.
    const RunResult first = run("new_game.txt");
    ASSERT_FALSE(first.timed_out);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    // The two output streams are joined so that the check does not depend on which one the log
    // line goes to.
    EXPECT_GE(count_of(first.out + first.err, "save_player_position"), 1) << "the city was reached";
    {
        // The inner block closes this store before the second run opens the same database. The log
        // is declared first so that it outlives the store that was opened with it.
        Log log;
        log.set_echo(false);
        auto store = SqlitePrefStore::open(data / "prefs.db", log);
        EXPECT_EQ(store->get_int("sexual_character"), 2);
        EXPECT_EQ(store->get_string("playername_save"), "Аня");
        EXPECT_TRUE(store->has_key("continue_save"));
        const glm::vec3 woman{store->get_float("player_posX"), store->get_float("player_posY"),
                              store->get_float("player_posZ")};
        // Only x and z are compared, so the height of the ground at the start place does not
        // matter.
        EXPECT_LT(glm::distance(glm::vec2(woman.x, woman.z), glm::vec2(986.7f, 1097.4f)), 0.2f)
            << "she stands at the start place";
    }

    const RunResult second = run("continue.txt");
    ASSERT_FALSE(second.timed_out);
    ASSERT_EQ(second.exit_code, 0) << second.err;
    EXPECT_GE(count_of(second.out + second.err, "save_player_position"), 1) << "continue went to the city";
    Log log;
    log.set_echo(false);
    // Opened again after the second process has ended, so these are the values it left behind.
    auto store = SqlitePrefStore::open(data / "prefs.db", log);
    EXPECT_EQ(store->get_string("playername_save"), "Аня") << "continuing keeps the game";
    EXPECT_EQ(store->get_int("sexual_character"), 2);
}

}  // namespace
}  // namespace talmesa
