// The real game, headless, from a store with enough money: the player meets
// the realtor, answers, walks to the apartment and buys it; its income comes
// in a minute later and survives a quit; at the next start the home is still
// the player's, it keeps paying, and the realtor is gone.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "tests/e2e/run_binary.hpp"
#include "tests/engine/platform/temp_dir.hpp"

namespace talmesa {
namespace {

using testing::RunResult;
using testing::TempDir;

constexpr const char* kDt = "0.016666666666666666";

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::unique_ptr<PrefStore> open_store(const std::filesystem::path& data, Log& log) {
    log.set_echo(false);
    return SqlitePrefStore::open(data / "prefs.db", log);
}

// On foot in front of the realtor, facing the apartment's door across the square.
void stand_at_the_realtor(PrefStore& s) {
    s.set_float("player_posX", 998.4f);
    s.set_float("player_posY", 20.2f);
    s.set_float("player_posZ", 1076.0f);
    s.set_float("player_rotY", 296.4f);
    s.set_int("player_incar", 0);
}

RunResult play(const TempDir& dir, const std::string& script) {
    std::ofstream(dir / "play.txt") << script;
    testing::RunSettings run{{"--headless", "--script", "play.txt", "--scene", "2", "--seed", "3", "--dt", kDt,
                              "--data-dir", (dir / "data").string()},
                             dir.path()};
    run.limit = std::chrono::seconds(240);
    return testing::run_talmesa(run);
}

TEST(E2EProperty, MeetTheRealtorBuyTheApartmentQuitAndComeBackToIt) {
    const TempDir dir;
    const auto data = dir / "data";
    {
        Log log;
        auto store = open_store(data, log);
        store->set_int("sexual_character", 1);
        store->set_string("playername_save", "Alex");
        store->set_int("continue_save", 1);
        store->set_float("language", 0.0f);
        store->set_int("moneys_save", 7500);
        stand_at_the_realtor(*store);
    }
    // Answer, walk the 31 m to the door, buy; then stay a minute and a half-second.
    const RunResult first = play(dir, "2.0 tap button_realtor_answer\n"
                                      "3.0 key_down w\n"
                                      "9.4 key_up w\n"
                                      "10.0 tap button_buy_house\n"
                                      "70.5 quit\n");
    ASSERT_FALSE(first.timed_out);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    const std::string first_log = read_text(data / "talmesa.log");
    EXPECT_EQ(first_log.find("nothing tapped"), std::string::npos) << "both buttons were up when tapped:\n" << first_log;
    {
        Log log;
        auto store = open_store(data, log);
        EXPECT_TRUE(store->has_key("sentence_buy_house_save"));
        EXPECT_TRUE(store->has_key("purchased_house2_save"));
        EXPECT_FALSE(store->has_key("purchased_house1_save"));
        EXPECT_FALSE(store->has_key("purchased_house3_save"));
        // 7,000 taken; then a money a second from the frame after the purchase,
        // every payday up to the quit kept by the save on quitting.
        EXPECT_EQ(store->get_int("moneys_save"), 7500 - 7000 + 60);
        stand_at_the_realtor(*store);
    }

    // The next start: the realtor has gone for good, and the flat keeps paying.
    const RunResult second = play(dir, "1.0 tap button_realtor_answer\n"
                                       "60.5 quit\n");
    ASSERT_FALSE(second.timed_out);
    ASSERT_EQ(second.exit_code, 0) << second.err;
    EXPECT_NE(read_text(data / "talmesa.log").find("tap button_realtor_answer: no shown UI object"), std::string::npos)
        << "no realtor to answer at the second start";
    Log log;
    auto store = open_store(data, log);
    EXPECT_TRUE(store->has_key("purchased_house2_save"));
    EXPECT_EQ(store->get_int("moneys_save"), 7500 - 7000 + 60 + 60);
}

}  // namespace
}  // namespace talmesa
