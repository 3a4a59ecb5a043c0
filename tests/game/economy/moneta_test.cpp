// Coins: the roll and what each kind shows, who may take a coin, what it pays
// and that the counter is in the store at once, the ring it leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/sphere_collider.hpp"
#include "game/economy/moneta.hpp"
#include "game/economy/money_ring_destroy.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/shared/save_keys.hpp"
#include "kits/vehicle/traffic_manager.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// A coin as the scene builds one: four looks, a trigger and a ring template.
Template test_coin() {
    Template ring{"ring", [](GameObject& root) {
                      root.add_component<AudioSource>();
                      root.add_component<money_ring_destroy>();
                  }};
    // The outer lambda holds its own copy of the ring template, so the coin template stays usable
    // after this function has returned.
    return Template{"coin", [ring](GameObject& root) {
                        Scene& s = root.scene();
                        moneta& m = root.add_component<moneta>();
                        // The four looks are children of the coin, so they vanish with it. The
                        // component reaches them through these pointers, while the tests find them
                        // by the names given here.
                        m.moneymodel = &s.create_object("money_model", &root);
                        m.goldpartmodel = &s.create_object("goldpart_model", &root);
                        m.moneyLight = &s.create_object("money_light", &root);
                        m.goldpartLight = &s.create_object("goldpart_light", &root);
                        m.ring_sound_destroy = ring;
                        m.random_chance = 500.0f;  // the scene's value never survives the roll
                        // A trigger reports the body without pushing it, which lets the body be
                        // set right on top of a coin.
                        root.add_component<SphereCollider>(1.0f).set_trigger(true);
                    }};
}

// A row of coins far apart, rolled, plus a kinematic body parked away from them.
struct CoinRow {
    // Handles turn false once their object is destroyed, so a coin that is gone keeps its place in
    // the row and can still be counted.
    std::vector<Handle<GameObject>> coins;
    Handle<GameObject> body;

    // Call this after the first frame, when the rolls are done and the empty coins are gone. It
    // returns plain pointers in row order, each good only until its coin is taken; wrap one in a
    // Handle to watch it disappear.
    std::vector<GameObject*> of_kind(bool gold) const {
        std::vector<GameObject*> out;
        for (const auto& c : coins)
            if (c && (gold ? c->get_component<moneta>()->is_gold_part() : c->get_component<moneta>()->is_money()))
                out.push_back(c.get());
        return out;
    }
};

// Wide against a trigger of radius 1 and the body's box, so a body on one coin cannot touch its
// neighbours, and a pickup is put down to the right coin.
constexpr float kSpacing = 10.0f;
constexpr glm::vec3 kParked{0.0f, 0.0f, -50.0f};

void build_row(Scene& s, CoinRow& row, int count, std::string_view body_tag) {
    const Template coin = test_coin();
    // The coins lie along x at 0, 10, 20 and so on, while the parked body waits 50 away on z, out
    // of reach of them all.
    for (int i = 0; i < count; ++i) row.coins.emplace_back(&s.instantiate(coin, {kSpacing * i, 0.0f, 0.0f}));
    GameObject& body = s.create_object("body");
    body.set_tag(std::string(body_tag));
    body.transform().set_position(kParked);
    // Kinematic, so that neither gravity nor contacts move it: it stays where a test puts it.
    body.add_component<Rigidbody>(1.0f).set_kinematic(true);
    body.add_component<BoxCollider>(glm::vec3(1.0f, 1.8f, 1.0f));
    row.body = &body;
}

// Puts the body on `coin` and steps until the coin is gone (or a few frames pass).
bool drive_into(Harness& h, GameObject& body, GameObject& coin) {
    // The handle is taken first because the coin may be destroyed in the loop, after which the
    // reference must not be used.
    Handle<GameObject> target(&coin);
    body.transform().set_position(coin.transform().position());
    for (int i = 0; i < 5 && target; ++i) h.step();
    const bool taken = !target;
    body.transform().set_position(kParked);
    // One more frame with the body parked, so that the next call starts with it clear of every
    // trigger. Together with the loop this runs at most six frames.
    h.step();
    return taken;
}

TEST(Moneta, RollBoundariesPickTheKind) {
    struct Case {
        int roll;
        moneta::Kind kind;
    };
    // The values on either side of each boundary: 1 to 20 give nothing, 21 to 96 money, 97 and 98
    // a gold part.
    const Case cases[] = {
        {1, moneta::Kind::nothing},    {20, moneta::Kind::nothing}, {21, moneta::Kind::money},
        {96, moneta::Kind::money},     {97, moneta::Kind::gold_part}, {98, moneta::Kind::gold_part},
    };
    for (const Case& c : cases) EXPECT_EQ(moneta::kind_for_roll(c.roll), c.kind) << "roll " << c.roll;
}

TEST(Moneta, EachCoinRollsOnceAndShowsOnlyItsOwnLook) {
    CoinRow row;
    Harness h;
    h.load_fixture([&](Scene& s) { build_row(s, row, 400, "Untagged"); });
    // Before the end of the first frame every coin has rolled; keep the values.
    std::vector<float> rolls;
    std::vector<GameObject*> raw;
    for (const auto& c : row.coins) raw.push_back(c.get());
    h.step();
    int nothing = 0, money = 0, gold = 0;
    for (std::size_t i = 0; i < row.coins.size(); ++i) {
        // A coin that rolled nothing removes itself, so an empty handle after the first frame
        // stands for a roll of 20 or less; its value can no longer be read.
        if (!row.coins[i]) {
            ++nothing;
            continue;
        }
        GameObject& coin = *row.coins[i];
        const moneta& m = *coin.get_component<moneta>();
        const float r = m.random_chance;
        // The roll is kept in a float, so a fraction would slip through the range checks below:
        // 20.5 or 96.5 would belong to no kind.
        ASSERT_EQ(r, static_cast<float>(static_cast<int>(r))) << "a whole number";
        ASSERT_GE(r, 21.0f) << "a coin that rolled 20 or less is gone after its first frame";
        ASSERT_LE(r, 98.0f);
        const bool is_gold = r >= 97.0f;
        EXPECT_EQ(m.is_gold_part(), is_gold);
        EXPECT_EQ(m.is_money(), !is_gold);
        // Model and light switch together, and both pairs are checked on every coin, so one that
        // shows two looks or none at all fails as well.
        EXPECT_EQ(coin.child("goldpart_model")->active_self(), is_gold);
        EXPECT_EQ(coin.child("goldpart_light")->active_self(), is_gold);
        EXPECT_EQ(coin.child("money_model")->active_self(), !is_gold);
        EXPECT_EQ(coin.child("money_light")->active_self(), !is_gold);
        (is_gold ? gold : money)++;
    }
    // 20 : 76 : 2 in 98. Loose bounds, but a wrong boundary or range shows.
    EXPECT_GT(gold, 0);
    // In 400 coins one expects about 8 gold parts, 82 empty ones and 310 with money. The limits
    // leave room for chance on each side of these.
    EXPECT_LT(gold, 24);
    EXPECT_GT(nothing, 50);
    EXPECT_LT(nothing, 120);
    EXPECT_GT(money, 260);
}

TEST(Moneta, SpinsAboutTheVerticalAtFiftyDegreesASecondWithoutMoving) {
    CoinRow row;
    Harness h;
    h.load_fixture([&](Scene& s) { build_row(s, row, 20, "Untagged"); });
    h.step();
    // Twenty coins are plenty: the chance that none of them holds money is (22/98) to the
    // twentieth power, practically zero.
    GameObject* coin = row.of_kind(false).front();
    const glm::vec3 at = coin->transform().position();
    // The coin already turned during its first frame, so the test measures the difference from
    // here and not the total.
    const float before = coin->get_component<moneta>()->turned_degrees();
    h.step(120);  // two seconds
    const float turned = coin->get_component<moneta>()->turned_degrees() - before;
    // 120 frames at sixty a second are two seconds, at 50 degrees each.
    EXPECT_NEAR(turned, 100.0f, 0.01f);
    const glm::vec3 up = coin->transform().up();
    EXPECT_NEAR(up.y, 1.0f, 1e-5f) << "no tilt";
    const glm::vec3 fwd = coin->transform().forward();
    const float heading = glm::degrees(std::atan2(fwd.x, fwd.z));
    // The arctangent gives a heading from -180 to 180 while the turned angle may run past that, so
    // it is folded into the same range. 100 becomes 280 - 180 = 100, and 200 becomes 380, then 20,
    // then -160.
    const float expected = std::fmod(coin->get_component<moneta>()->turned_degrees() + 180.0f, 360.0f) - 180.0f;
    EXPECT_NEAR(heading, expected, 0.01f);
    EXPECT_EQ(coin->transform().position(), at);
}

// Who takes a coin: the player on foot and the player's car pay alike;
// traffic (which carries the car tag too) and anything else pass through.
TEST(Moneta, OnlyThePlayerAndTheirCarTakeCoins) {
    struct Case {
        const char* tag;
        bool traffic;
        bool takes;
    };
    for (const Case c : {Case{"Player", false, true}, Case{"Vehicle", false, true}, Case{"Vehicle", true, false},
                         Case{"Human", false, false}, Case{"Untagged", false, false}}) {
        SCOPED_TRACE(std::string(c.tag) + (c.traffic ? " traffic" : ""));
        CoinRow row;
        Harness h;
        h.load_fixture([&](Scene& s) {
            // Gold parts are only 2 in 98, so it takes a row this long to have one at hand for
            // each case.
            build_row(s, row, 400, c.tag);
            // Tag and shape are the same as those of the player's car; this component alone marks
            // the body as traffic.
            if (c.traffic) row.body->add_component<TrafficCar>();
        });
        h.step();
        const auto coins = row.of_kind(false);
        const auto golds = row.of_kind(true);
        // An assertion and not an expectation, because front() on an empty vector below would be
        // undefined.
        ASSERT_FALSE(golds.empty());
        int taken = 0;
        // Both pointers were collected before the first drive. That is sound because taking one
        // coin leaves the other, at least one spacing away, untouched.
        for (GameObject* coin : {coins.front(), golds.front()}) taken += drive_into(h, *row.body, *coin) ? 1 : 0;
        if (c.takes) {
            EXPECT_EQ(taken, 2);
            // The amount is random, so only its lower limit can be checked here, while the gold
            // part counts exactly one.
            EXPECT_GE(Garage_controller::moneys, moneta::money_min);
            EXPECT_EQ(Garage_controller::gold_parts, 1);
        } else {
            EXPECT_EQ(taken, 0);
            EXPECT_EQ(Garage_controller::moneys, 0);
            EXPECT_EQ(Garage_controller::gold_parts, 0);
            EXPECT_FALSE(h.prefs().has_key("moneys_save"));
            EXPECT_FALSE(h.scene().find("ring")) << "no ring without a pickup";
        }
    }
}

TEST(Moneta, MoneyPaysTwentyToFiftyNineAndIsStoredInThePickupFrame) {
    CoinRow row;
    Harness h;
    h.load_fixture([&](Scene& s) { build_row(s, row, 200, "Vehicle"); });
    // A purse that is not empty shows that the pay is added to it and does not replace it; each
    // payment is then read as a difference.
    Garage_controller::moneys = 1000;
    h.step();
    const auto coins = row.of_kind(false);
    // About 155 of 200 coins hold money. The check on both ends of the range needs this many
    // pickups to mean anything.
    ASSERT_GT(coins.size(), 100u);
    std::vector<int> paid;
    for (GameObject* coin : coins) {
        Handle<GameObject> target(coin);
        const int before = Garage_controller::moneys;
        row.body->transform().set_position(coin->transform().position());
        // Right after the frame that took it, the store already holds the new amount.
        for (int i = 0; i < 5 && Garage_controller::moneys == before; ++i) h.step();
        ASSERT_NE(Garage_controller::moneys, before) << "the car took no money";
        // Read straight after the frame that paid, with no further step, so a save put off until
        // later would show the old amount.
        EXPECT_EQ(read(h.prefs(), keys::moneys_save), Garage_controller::moneys);
        EXPECT_FALSE(h.prefs().has_key("goldparts_save")) << "money leaves the gold parts alone";
        paid.push_back(Garage_controller::moneys - before);
        row.body->transform().set_position(kParked);
        h.step();
        EXPECT_FALSE(target) << "a taken coin is gone";
    }
    EXPECT_GE(*std::min_element(paid.begin(), paid.end()), 20);
    EXPECT_LE(*std::max_element(paid.begin(), paid.end()), 59);
    // Both ends are reached over this many pickups (the upper end excluded means 59).
    EXPECT_LE(*std::min_element(paid.begin(), paid.end()), 22);
    // The range has 40 amounts. If they are equally likely, missing the top three in some 155
    // pickups has a chance of (37/40) to that power, about six in a million.
    EXPECT_GE(*std::max_element(paid.begin(), paid.end()), 57);
}

TEST(Moneta, AGoldPartAddsExactlyOneAndIsStoredAtOnce) {
    CoinRow row;
    Harness h;
    h.load_fixture([&](Scene& s) { build_row(s, row, 400, "Player"); });
    Garage_controller::moneys = 77;
    Garage_controller::gold_parts = 3;
    h.step();
    const auto golds = row.of_kind(true);
    ASSERT_GE(golds.size(), 2u);
    // Follows the counter from its preset 3. The loop below steps until the counter leaves the old
    // value, and only then does expected move on, so a first pickup must read exactly 4, and one
    // that paid two would fail.
    int expected = 3;
    for (GameObject* gold : golds) {
        row.body->transform().set_position(gold->transform().position());
        for (int i = 0; i < 5 && Garage_controller::gold_parts == expected; ++i) h.step();
        ++expected;
        ASSERT_EQ(Garage_controller::gold_parts, expected);
        EXPECT_EQ(read(h.prefs(), keys::goldparts_save), expected);
        row.body->transform().set_position(kParked);
        h.step();
    }
    EXPECT_EQ(Garage_controller::moneys, 77) << "a gold part pays no money";
    // The purse holds 77 in memory, yet its key must not appear: a gold part writes its own
    // counter only.
    EXPECT_FALSE(h.prefs().has_key("moneys_save"));
}

// A store from a long game holds counters at the top of their range: a coin
// then fills the counter up and stops, it never wraps into a debt.
TEST(Moneta, CountersNearTheTopStopThereInsteadOfWrapping) {
    CoinRow row;
    Harness h;
    h.load_fixture([&](Scene& s) { build_row(s, row, 400, "Player"); });
    // Seven below the largest 32-bit value, so even the smallest pay of 20 passes the top; the
    // gold counter below is already there.
    Garage_controller::moneys = 2147483640;
    Garage_controller::gold_parts = 2147483647;
    h.step();
    for (bool gold : {false, true}) {
        SCOPED_TRACE(gold ? "gold part" : "money");
        GameObject* coin = row.of_kind(gold).front();
        const int before = gold ? Garage_controller::gold_parts : Garage_controller::moneys;
        row.body->transform().set_position(coin->transform().position());
        const Handle<GameObject> taken(coin);
        // Waits for the coin to go and not for the counter to change, since the full gold counter
        // stays the same and would never show that the pickup happened.
        for (int i = 0; i < 5 && taken; ++i) h.step();
        ASSERT_FALSE(taken) << "the coin was not taken";
        EXPECT_EQ(gold ? Garage_controller::gold_parts : Garage_controller::moneys, 2147483647) << "from " << before;
        EXPECT_EQ(read(h.prefs(), gold ? keys::goldparts_save : keys::moneys_save), 2147483647);
        row.body->transform().set_position(kParked);
        h.step();
    }
}

TEST(Moneta, LeavesItsRingWhereItWasTakenForOneSecond) {
    CoinRow row;
    Harness h;
    h.load_fixture([&](Scene& s) { build_row(s, row, 20, "Player"); });
    h.step();
    GameObject* coin = row.of_kind(false).front();
    // Copied now, because the coin no longer exists when the ring is compared with it.
    const glm::vec3 at = coin->transform().position();
    ASSERT_TRUE(drive_into(h, *row.body, *coin));
    GameObject* ring = h.scene().find("ring");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->transform().position(), at);
    Handle<GameObject> ring_handle(ring);
    // The ring may already be up to six frames old, 0.1 s, when drive_into returns. It is then at
    // most about 0.9 s old here and at least 1.2 s after the second wait, which brackets its one
    // second from both sides.
    h.step_seconds(0.8);
    EXPECT_TRUE(ring_handle) << "still ringing";
    h.step_seconds(0.4);
    EXPECT_FALSE(ring_handle) << "gone a second after the pickup";
}

}  // namespace
}  // namespace talmesa
