// The real game, scripted: in the garage, buy a gold part, watch the advert to
// the end and wait out the cool-down, switch to Russian and back, set low
// quality and the volume to nothing; a new start keeps all of it. Then walk
// to the rating terminal and rate: the next start has no terminal. The long
// runs are headless; short windowed runs take the pictures.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stb_image.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/services/app_settings.hpp"
#include "tests/e2e/run_binary.hpp"
#include "tests/engine/platform/temp_dir.hpp"

namespace talmesa {
namespace {

using testing::RunResult;
using testing::TempDir;

constexpr const char* kDt = "0.016666666666666666";

// The connectivity page on 127.0.0.1: every request gets a small 200.
class PingServer {
public:
    PingServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] {
            while (!stop_) {
                const int c = ::accept(fd_, nullptr, nullptr);
                if (c < 0) break;
                char buffer[2048];
                (void)::recv(c, buffer, sizeof buffer, 0);
                static constexpr char kReply[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
                (void)::send(c, kReply, sizeof kReply - 1, MSG_NOSIGNAL);
                ::close(c);
            }
        });
    }
    ~PingServer() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/ping"; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool png_of(const std::filesystem::path& file, int width, int height) {
    int w = 0, h = 0, n = 0;
    return stbi_info(file.c_str(), &w, &h, &n) && w == width && h == height;
}

struct GarageRun : ::testing::Test {
    TempDir dir;
    PingServer ping;
    std::filesystem::path data = dir / "data";

    void SetUp() override {
        // The game's own data, with the connectivity page here and a short advert.
        std::filesystem::copy(content_data_dir(), dir / "content", std::filesystem::copy_options::recursive);
        const auto settings_file = dir / "content/settings.json";
        nlohmann::json settings = nlohmann::json::parse(read_text(settings_file));
        settings["connectivity_url"] = ping.url();
        settings["advert_length_seconds"] = 3;
        settings["advert_skippable_after"] = 1;
        std::ofstream(settings_file) << settings.dump(2);
        Log log;
        log.set_echo(false);
        auto store = SqlitePrefStore::open(data / "prefs.db", log);
        store->set_int("sexual_character", 2);
        store->set_string("playername_save", "Аня");
        store->set_int("moneys_save", 1000);
        store->set_float("language", 0.0f);
    }
    std::unique_ptr<PrefStore> store() {
        static Log log;
        log.set_echo(false);
        return SqlitePrefStore::open(data / "prefs.db", log);
    }
    RunResult run(const std::string& script, std::vector<std::string> extra, int seed = 3) {
        std::ofstream(dir / "script.txt") << script;
        std::vector<std::string> args{"--scene", "2", "--script", "script.txt", "--dt", kDt, "--seed",
                                      std::to_string(seed), "--data-dir", data.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        testing::RunSettings settings{args, dir.path(), {{"TALMESA_DATA", (dir / "content").string()}}};
        settings.limit = std::chrono::seconds(240);
        std::filesystem::remove(data / "talmesa.log");
        RunResult r = testing::run_talmesa(settings);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r;
    }
    std::string log_text() { return read_text(data / "talmesa.log"); }
};

TEST_F(GarageRun, ShopAdvertAndSettingsAreKeptThenTheRatedTerminalStaysAway) {
    // The slider on a 1024x768 screen: the garage layer follows the width
    // (0.533 px per reference px) and the settings panel is 1.1 times its size
    // there; a press a third along it, then a drag far left, sets 0.
    const std::string garage =
        "1 tap button_garage\n"
        "2 tap button_shop\n"
        "2.5 tap button_shop_slot3\n"   // 800 money for a gold part
        "3 tap button_shop_slot1\n"     // the advert: 3 s, then the cool-down of 20
        "7 log advert over\n"
        "8 tap button_shop_slot1\n"     // during the cool-down: dropped
        "28 tap button_shop_slot1\n"    // after it: served again, and skipped
        "29.5 tap advert_skip\n"
        "30 tap button_shop_back\n"
        "30.5 tap button_settings\n"
        "31 tap button_language_ru\n"
        "31.5 tap button_language_en\n"
        "32 tap button_quality_low\n"
        "32.5 drag 620 398 150 398 0.4\n"
        "33.5 quit\n";
    run(garage, {"--headless", "--size", "1024x768"});
    const std::string log = log_text();
    EXPECT_NE(log.find("+400 moneys"), std::string::npos) << log;
    EXPECT_EQ(log.find("+400 moneys"), log.rfind("+400 moneys")) << "one reward: the skipped advert paid nothing";
    {
        auto s = store();
        EXPECT_EQ(s->get_int("moneys_save"), 1000 - 800 + 400);
        EXPECT_EQ(s->get_int("goldparts_save"), 1);
        EXPECT_EQ(s->get_float("language"), 0.0f) << "Russian and back";
        EXPECT_EQ(s->get_int("GameQuality"), 2);
        EXPECT_EQ(s->get_float("GameSoundVolume"), 0.0f);
    }

    // Start again: the garage opens with what was stored; nothing is reset.
    run("1 tap button_garage\n1.5 tap button_settings\n2.5 quit\n", {"--headless", "--size", "1024x768"});
    {
        auto s = store();
        EXPECT_EQ(s->get_int("moneys_save"), 600);
        EXPECT_EQ(s->get_int("goldparts_save"), 1);
        EXPECT_EQ(s->get_int("GameQuality"), 2);
        EXPECT_EQ(s->get_float("GameSoundVolume"), 0.0f) << "0, not the default 0.7";
    }

    // Pictures: the shop and the settings at 4:3, the settings at 2:1.
    const std::string pictures =
        "1 tap button_garage\n"
        "1.6 tap button_shop\n"
        "2.4 screenshot shots/shop.png\n"
        "2.5 tap button_shop_back\n"
        "2.7 tap button_settings\n"
        "3.4 screenshot shots/settings.png\n"
        "3.5 quit\n";
    if (testing::have_display()) {
        run(pictures, {"--size", "800x600"});
        EXPECT_TRUE(png_of(dir / "shots/shop.png", 800, 600));
        EXPECT_TRUE(png_of(dir / "shots/settings.png", 800, 600));
        std::filesystem::rename(dir / "shots/settings.png", dir / "shots/settings_4x3.png");
        run(pictures, {"--size", "960x480"});
        EXPECT_TRUE(png_of(dir / "shots/settings.png", 960, 480));
    }

    // The terminal: the spawner's draw follows the seed, so find one that puts
    // it at the first lot, then stand the player 12 m in front of it.
    auto place_player = [&] {
        auto s = store();
        s->set_float("player_posX", 1009.0f);
        s->set_float("player_posY", 20.3f);
        s->set_float("player_posZ", 1099.0f);
        s->set_float("player_rotY", 90.0f);
        s->set_int("player_incar", 0);
    };
    place_player();
    int seed = 0;
    for (int s = 1; s < 40 && !seed; ++s) {
        run("0.1 quit\n", {"--headless"}, s);
        if (log_text().find("rating terminal at place 1 of 3") != std::string::npos) seed = s;
    }
    ASSERT_NE(seed, 0) << "no seed puts the terminal at its first place";
    place_player();
    if (testing::have_display()) {
        run("1 key w 0.6\n3.5 screenshot shots/terminal.png\n3.6 quit\n", {"--size", "800x450"}, seed);
        EXPECT_TRUE(png_of(dir / "shots/terminal.png", 800, 450));
        place_player();
    }
    // Walk up, rate, and send the five stars of the review dialog.
    run("1 key w 0.6\n3.5 tap button_rating\n4.5 tap review_send\n5 quit\n", {"--headless", "--size", "1280x720"}, seed);
    EXPECT_EQ(log_text().find("Ошибка подключения"), std::string::npos) << log_text();
    EXPECT_NE(log_text().find("review: 5 stars"), std::string::npos) << log_text();
    EXPECT_TRUE(store()->has_key("no_rating_save"));
    run("0.1 quit\n", {"--headless"}, seed);
    EXPECT_EQ(log_text().find("rating terminal at place"), std::string::npos) << "gone for good";

    // To look at them: TALMESA_E2E_SHOTS=folder keeps the pictures.
    if (const char* keep = std::getenv("TALMESA_E2E_SHOTS"); keep && *keep && std::filesystem::exists(dir / "shots"))
        std::filesystem::copy(dir / "shots", keep,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace talmesa
