// Spawn points: the first coin, no countdown while the coin is there, the
// respawn window after a take, and coins that remove themselves by their roll.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.hpp"
#include "engine/physics/sphere_collider.hpp"
#include "game/economy/MoneySpawnPoint.hpp"
#include "game/economy/moneta.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// A stand-in coin that just stays until taken.
const Template kPlainCoin{"coin", [](GameObject&) {}};

// A real coin, which may remove itself by its roll.
const Template kRollingCoin{"coin", [](GameObject& root) {
                                Scene& s = root.scene();
                                moneta& m = root.add_component<moneta>();
                                m.moneymodel = &s.create_object("money_model", &root);
                                m.goldpartmodel = &s.create_object("goldpart_model", &root);
                                m.moneyLight = &s.create_object("money_light", &root);
                                m.goldpartLight = &s.create_object("goldpart_light", &root);
                                root.add_component<SphereCollider>(1.0f).set_trigger(true);
                            }};

MoneySpawnPoint& add_point(Scene& s, const Template& coin, glm::vec3 at) {
    GameObject& o = s.create_object("MoneySpawnPoint");
    o.transform().set_position(at);
    o.transform().set_euler_angles({0.0f, 30.0f, 0.0f});
    MoneySpawnPoint& p = o.add_component<MoneySpawnPoint>();
    p.money_pref = coin;
    return p;
}

TEST(MoneySpawnPoint, PutsItsFirstCoinAtItsOwnPlace) {
    Handle<MoneySpawnPoint> point;
    Harness h;
    h.load_fixture([&](Scene& s) { point = &add_point(s, kPlainCoin, {5.0f, 1.0f, -3.0f}); });
    h.step();
    GameObject* coin = point->current_coin();
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->transform().position(), glm::vec3(5.0f, 1.0f, -3.0f));
    EXPECT_NEAR(coin->transform().euler_angles().y, 30.0f, 1e-3f);
    EXPECT_FALSE(point->counting_down());
}

TEST(MoneySpawnPoint, NeverCountsDownWhileItsCoinIsThere) {
    Handle<MoneySpawnPoint> point;
    Harness h;
    h.load_fixture([&](Scene& s) { point = &add_point(s, kPlainCoin, {0.0f, 0.0f, 0.0f}); });
    h.step();
    GameObject* first = point->current_coin();
    ASSERT_NE(first, nullptr);
    // Ten minutes of game time: dozens of checks, not one countdown, no second coin.
    for (int frame = 0; frame < 36000; ++frame) {
        h.step();
        ASSERT_FALSE(point->counting_down()) << "at " << h.time() << " s";
    }
    EXPECT_EQ(point->current_coin(), first);
    int coins = 0;
    for (const auto& o : h.scene().objects()) coins += o->name() == "coin" && !o->destroy_pending() ? 1 : 0;
    EXPECT_EQ(coins, 1);
}

// The take to the new coin: up to 10 s until a check notices, then 120 s less
// a head start of 0 to 9 s, so between 111 and 130 s. Several seeds spread the draws.
TEST(MoneySpawnPoint, PutsOutANewCoinBetween111And130SecondsAfterTheTake) {
    double shortest = 1e9, longest = 0.0;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        Handle<MoneySpawnPoint> point;
        Harness h(seed);
        h.load_fixture([&](Scene& s) { point = &add_point(s, kPlainCoin, {0.0f, 0.0f, 0.0f}); });
        // Take it some way into the game, at a different moment of the check cycle per seed.
        h.step(60 + static_cast<int>(seed) * 47);
        GameObject* old_coin = point->current_coin();
        ASSERT_NE(old_coin, nullptr);
        old_coin->destroy();
        h.step();
        const double taken_at = h.time();
        ASSERT_EQ(point->current_coin(), nullptr);
        double noticed_at = -1.0;
        while (point->current_coin() == nullptr && h.time() - taken_at < 200.0) {
            h.step();
            if (noticed_at < 0.0 && point->counting_down()) noticed_at = h.time();
        }
        const double after = h.time() - taken_at;
        ASSERT_NE(point->current_coin(), nullptr) << "no new coin";
        EXPECT_GE(noticed_at - taken_at, 0.0);
        EXPECT_LE(noticed_at - taken_at, 10.0 + Harness::kFrame * 2) << "noticed at the next check";
        EXPECT_GE(after, 111.0 - Harness::kFrame * 2);
        EXPECT_LE(after, 130.0 + Harness::kFrame * 2);
        EXPECT_FALSE(point->counting_down()) << "idle again once the coin is out";
        shortest = std::min(shortest, after);
        longest = std::max(longest, after);
    }
    // The window is really used, not one fixed delay.
    EXPECT_GT(longest - shortest, 4.0);
}

// Many points with real coins over minutes: a point whose coin is there never
// counts down, and one whose coin removed itself by its roll (at the start or
// on a respawn) is counting down by its next check.
TEST(MoneySpawnPoint, ACoinThatRemovesItselfIsNoticedAtTheNextCheck) {
    std::vector<Handle<MoneySpawnPoint>> points;
    Harness h(5);
    h.load_fixture([&](Scene& s) {
        for (int i = 0; i < 80; ++i) points.emplace_back(&add_point(s, kRollingCoin, {4.0f * i, 0.0f, 0.0f}));
    });
    std::vector<double> gone_since(points.size(), -1.0);
    std::vector<GameObject*> last(points.size(), nullptr);
    int respawns = 0, self_removed_noticed = 0;
    for (int frame = 0; frame < 60 * 420; ++frame) {
        h.step();
        for (std::size_t i = 0; i < points.size(); ++i) {
            MoneySpawnPoint& p = *points[i];
            GameObject* coin = p.current_coin();
            if (coin && coin != last[i] && h.time() > 1.0) ++respawns;
            last[i] = coin;
            if (coin) {
                ASSERT_FALSE(p.counting_down()) << "point " << i << " counts down with its coin there";
                gone_since[i] = -1.0;
            } else if (p.counting_down()) {
                if (gone_since[i] >= 0.0) ++self_removed_noticed;
                gone_since[i] = -1.0;
            } else {
                if (gone_since[i] < 0.0) gone_since[i] = h.time();
                ASSERT_LE(h.time() - gone_since[i], 10.0 + Harness::kFrame * 2)
                    << "point " << i << " missed its check";
            }
        }
    }
    // About one in five first coins rolled nothing; their points put out new
    // coins, and some of those rolled nothing again.
    EXPECT_GE(respawns, 8);
    EXPECT_GE(self_removed_noticed, 10);
}

}  // namespace
}  // namespace talmesa
