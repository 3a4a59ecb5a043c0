// The real game driven by scripts, headless: tuning the car in the garage
// and finding it still tuned after a restart, and walking into a part drop
// to unlock a spoiler the tuning screen then sells.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "tests/e2e/run_binary.hpp"
#include "tests/engine/platform/temp_dir.hpp"

namespace talmesa {
namespace {

using testing::RunResult;
using testing::TempDir;

// Opens the prefs.db in the directory that run() hands to the game as --data-dir, so tests can
// seed values before a run and read them afterwards. The log is static so that it outlives the
// returned store.
std::unique_ptr<PrefStore> open_store(const std::filesystem::path& data) {
    static Log log;
    log.set_echo(false);
    return SqlitePrefStore::open(data / "prefs.db", log);
}

// Blocks until the game has ended, so a caller may open the store straight afterwards. The step is
// 1/60 s and the seed is fixed, which keeps runs repeatable. Settings not given here keep their
// defaults: no environment changes, a limit of 120 seconds and no SIGTERM.
RunResult run(const TempDir& dir, const std::string& script_name, const std::string& script) {
    // The unnamed stream is closed at the end of this statement, so the script is complete on disk
    // before the child starts. Its bare name works as an argument because the child runs with dir
    // as its working directory.
    std::ofstream(dir / script_name) << script;
    return testing::run_talmesa({{"--headless", "--script", script_name, "--scene", "2", "--dt", "0.016666666666666666",
                                  "--seed", "3", "--data-dir", (dir / "data").string()},
                                 dir.path()});
}

// Plain substring search over both output streams: a caller need not know which one a message goes
// to, but must give enough text to tell one message from another.
bool said(const RunResult& r, const std::string& what) {
    return r.out.find(what) != std::string::npos || r.err.find(what) != std::string::npos;
}

TEST(E2ETuning, EveryLookFittedInTheGarageIsStillFittedAfterARestart) {
    const TempDir dir;
    {
        // The block destroys this store before the game starts on the same data. The checks after
        // the run open a new one, so they see what was saved and not values held in memory.
        auto store = open_store(dir / "data");
        store->set_int("sexual_character", 1);
        store->set_int("moneys_save", 9000);
    }
    const RunResult first = run(dir, "tune.txt",
                                "1.0 tap button_garage\n"
                                "2.0 tap button_tuning\n"
                                "3.0 tap button_select_wheel_02\n"
                                "3.5 tap button_select_menu_changecolors\n"
                                "4.0 tap button_select_color_2\n"
                                "4.5 tap button_select_menu_changetinted\n"
                                "5.0 tap button_select_tinted_3\n"
                                "5.5 tap button_select_menu_changesuspens\n"
                                "6.0 tap button_select_suspension_2\n"
                                "6.5 tap button_select_menu_changespoiler\n"
                                "7.0 tap button_select_spoiler_1\n"
                                "8.0 tap button_back_to_game\n"
                                "9.0 quit\n");
    ASSERT_FALSE(first.timed_out);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    // The exit code alone does not show a missed tap: the second run misses five and must still
    // exit with 0. Only the text tells that all these buttons were found.
    EXPECT_FALSE(said(first, "nothing tapped")) << first.err;
    // One price for each of the five options fitted, 1800 in all, so 7200 of the 9000 must remain.
    const int spent = 600 + 300 + 150 + 250 + 500;
    {
        auto store = open_store(dir / "data");
        EXPECT_EQ(store->get_int("my_wheels_save"), 2);
        EXPECT_EQ(store->get_int("my_color_save"), 2);
        EXPECT_EQ(store->get_int("my_tinted_save"), 3);
        EXPECT_EQ(store->get_int("my_suspension_save"), 2);
        // The saved spoiler number is one above the button's: spoiler_1 is stored as 2, and
        // spoiler_2 as 3 in the test below. Wheels, colours, tints and suspensions are stored
        // under the button's own number.
        EXPECT_EQ(store->get_int("my_spoiler_save"), 2);
        EXPECT_TRUE(store->has_key("wheel2_purchased_save"));
        EXPECT_TRUE(store->has_key("spoiler1_purchased_save"));
        EXPECT_EQ(store->get_int("moneys_save"), 9000 - spent);
    }

    // After a restart every fitted option's button is hidden behind its tick,
    // and the other choices are on offer as before.
    const RunResult second = run(dir, "again.txt",
                                 "1.0 tap button_garage\n"
                                 "2.0 tap button_tuning\n"
                                 "3.0 tap button_select_wheel_02\n"
                                 "3.5 tap button_select_menu_changecolors\n"
                                 "4.0 tap button_select_color_2\n"
                                 "4.5 tap button_select_menu_changetinted\n"
                                 "5.0 tap button_select_tinted_3\n"
                                 "5.5 tap button_select_menu_changesuspens\n"
                                 "6.0 tap button_select_suspension_2\n"
                                 "6.5 tap button_select_menu_changespoiler\n"
                                 "7.0 tap button_select_spoiler_1\n"
                                 "7.5 tap button_select_no_spoiler\n"
                                 "8.0 tap button_select_spoiler_1\n"
                                 "9.0 quit\n");
    ASSERT_FALSE(second.timed_out);
    ASSERT_EQ(second.exit_code, 0) << second.err;
    for (const char* fitted : {"tap button_select_wheel_02", "tap button_select_color_2", "tap button_select_tinted_3",
                               "tap button_select_suspension_2", "again.txt:11: tap button_select_spoiler_1"}) {
        EXPECT_TRUE(said(second, std::string(fitted) + ": no shown UI object")) << fitted << "\n" << second.err;
    }
    EXPECT_FALSE(said(second, "again.txt:13: tap button_select_spoiler_1: no shown")) << "refitted after demounting";
    auto store = open_store(dir / "data");
    // Still 7200, the sum left by the first run, so nothing in the second run was charged.
    EXPECT_EQ(store->get_int("moneys_save"), 9000 - spent) << "refitting a bought spoiler is free";
    EXPECT_EQ(store->get_int("my_spoiler_save"), 2);
}

TEST(E2ETuning, WalkingIntoADropUnlocksTheSpoilerTheTuningScreenThenSells) {
    const TempDir dir;
    {
        // On the park path, six metres short of the spoiler drop, facing it.
        auto store = open_store(dir / "data");
        store->set_int("sexual_character", 2);
        store->set_int("moneys_save", 2000);
        store->set_float("player_posX", 1117.05f);
        store->set_float("player_posY", 20.3f);
        store->set_float("player_posZ", 1191.2f);
        store->set_float("player_rotY", 90.0f);
        store->set_int("player_incar", 0);
    }
    // The script does not move her, so the drop stays unfound and the spoiler must still be
    // locked.
    const std::string buy = "1.0 tap button_garage\n"
                            "2.0 tap button_tuning\n"
                            "3.0 tap button_select_menu_changespoiler\n"
                            "4.0 tap button_select_spoiler_2\n"
                            "5.0 quit\n";
    // Locked before the drop is found: there is nothing to press.
    const RunResult locked = run(dir, "locked.txt", buy);
    ASSERT_EQ(locked.exit_code, 0) << locked.err;
    EXPECT_TRUE(said(locked, "tap button_select_spoiler_2: no shown UI object")) << locked.err;
    {
        auto store = open_store(dir / "data");
        // Looks at the saved key as well as the screen, so that the unlock seen after the walk can
        // only come from the walk.
        EXPECT_FALSE(store->has_key("unlock_spoiler2_save"));
        // The quit saved where she stood; put her back on the path.
        store->set_float("player_posX", 1117.05f);
        store->set_float("player_posZ", 1191.2f);
    }

    // Holding w for three seconds covers the six metres if she averages at least 2 m/s. The taps
    // then repeat the buying script 3.5 seconds later, and the one on spoiler_2 that failed before
    // must now find its button.
    const RunResult walk = run(dir, "walk.txt",
                               "1.0 key_down w\n"
                               "4.0 key_up w\n"
                               "4.5 tap button_garage\n"
                               "5.5 tap button_tuning\n"
                               "6.5 tap button_select_menu_changespoiler\n"
                               "7.5 tap button_select_spoiler_2\n"
                               "8.5 quit\n");
    ASSERT_FALSE(walk.timed_out);
    ASSERT_EQ(walk.exit_code, 0) << walk.err;
    EXPECT_FALSE(said(walk, "nothing tapped")) << walk.err;
    auto store = open_store(dir / "data");
    EXPECT_TRUE(store->has_key("unlock_spoiler2_save"));
    EXPECT_TRUE(store->has_key("spoiler2_purchased_save"));
    EXPECT_EQ(store->get_int("my_spoiler_save"), 3);
    // Paid for; a coin on the path may have paid her a little on the way.
    EXPECT_GE(store->get_int("moneys_save"), 2000 - 800);
    // With the check above this accepts 1200 to 1319: the price of 800 was taken once, with room
    // for less than 120 picked up on the way.
    EXPECT_LT(store->get_int("moneys_save"), 2000 - 800 + 2 * 60);
    EXPECT_FALSE(store->has_key("unlock_wheel3_save")) << "only the drop walked into";
}

}  // namespace
}  // namespace talmesa
