// Money end to end in the city: picking up coins until the first engine
// upgrade is affordable, buying it in the garage, and the car being faster.
#include <gtest/gtest.h>

#include "content/scenes/scenes.hpp"
#include "engine/ui/button.hpp"
#include "game/economy/moneta.hpp"
#include "game/garage/Garage_controller.hpp"
#include "kits/vehicle/car_controller.hpp"
#include "kits/vehicle/traffic_manager.hpp"
#include "kits/vehicle/vehicle_entry.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

void click(Harness& h, const char* name) {
    GameObject* o = h.find(name);
    ASSERT_NE(o, nullptr) << name;
    ASSERT_NE(o->get_component<Button>(), nullptr) << name;
    o->get_component<Button>()->click();
    h.step();
}

// Gets in at the driver's door and holds the throttle for five seconds: the speed reached.
float speed_after_five_seconds(Harness& h) {
    GameObject& player = *h.scene().find_with_tag("Player");
    GameObject& car = *h.scene().find_with_tag("Vehicle");
    const glm::vec3 at = car.find_descendant("HandleTrigger")->transform().position();
    player.transform().set_position({at.x, 20.2f, at.z});
    h.step_seconds(0.5);
    h.engine().input().set_key(Key::f, true);
    h.step();
    h.engine().input().set_key(Key::f, false);
    h.step_seconds(2.0);
    EXPECT_TRUE(player.get_component<VehicleEntry>()->seated());
    h.engine().input().set_key(Key::w, true);
    h.step_seconds(5.0);
    h.engine().input().set_key(Key::w, false);
    return car.get_component<CarController>()->speed();
}

TEST(CityMoney, CoinsPayForTheFirstPowerUpgradeAndTheCarIsFaster) {
    float before = 0.0f;
    {
        Harness h;
        h.load_scene(scene_numbers::city);
        h.step_seconds(1.0);
        before = speed_after_five_seconds(h);
    }
    const int price = Garage_controller::kPowerRows[0].next_money;
    Harness h(7);
    // A store that already holds some money, and the gold part the upgrade needs.
    h.prefs().set_int("moneys_save", price - 150);
    h.prefs().set_int("goldparts_save", 1);
    h.load_scene(scene_numbers::city);
    h.step_seconds(1.0);
    ASSERT_EQ(Garage_controller::moneys, price - 150);

    // Walk from coin to coin until the upgrade can be paid.
    GameObject& player = *h.scene().find_with_tag("Player");
    int picked = 0;
    for (int round = 0; round < 40 && Garage_controller::moneys < price; ++round) {
        auto coins = h.scene().find_components<moneta>();
        moneta* coin = nullptr;
        for (moneta* c : coins)
            if (c->is_money()) coin = c;
        if (!coin) {
            h.step_seconds(10.0);  // coins come back
            continue;
        }
        const int money = Garage_controller::moneys;
        const glm::vec3 p = coin->transform().position();
        player.transform().set_position({p.x, p.y, p.z});
        h.step_seconds(0.3);
        if (Garage_controller::moneys > money) ++picked;
        EXPECT_EQ(h.prefs().get_int("moneys_save"), Garage_controller::moneys) << "stored at the pickup";
    }
    ASSERT_GE(Garage_controller::moneys, price);
    EXPECT_GE(picked, 3);

    click(h, "button_garage");
    click(h, "button_upgrades");
    click(h, "button_upgrade_power");
    EXPECT_EQ(h.prefs().get_int("power_engine_lvl_save"), 1);
    EXPECT_EQ(Garage_controller::gold_parts, 0);
    EXPECT_LT(Garage_controller::moneys, price);
    click(h, "button_back_to_maingarage");
    click(h, "button_back_to_game");
    h.step_seconds(1.0);
    const float after = speed_after_five_seconds(h);
    EXPECT_GT(after, before + 3.0f) << "before " << before << " km/h, after " << after << " km/h";
}

// A traffic car driving through a money coin leaves it standing and pays nothing.
TEST(CityMoney, TrafficDrivesThroughCoinsAndTakesNothing) {
    Harness h;
    h.load_scene(scene_numbers::city);
    h.step_seconds(3.0);  // traffic is out and under way
    auto* manager = h.scene().find_component<TrafficManager>();
    ASSERT_NE(manager, nullptr);
    TrafficCar* car = nullptr;
    for (TrafficCar* c : manager->cars())
        if (!c->knocked() && c->speed > 4.0f && (!car || c->speed > car->speed)) car = c;
    ASSERT_NE(car, nullptr) << "no traffic car under way";
    moneta* coin = nullptr;
    for (moneta* c : h.scene().find_components<moneta>())
        if (c->is_money()) coin = c;
    ASSERT_NE(coin, nullptr);

    // The coin stands in the lane a few metres ahead of the car, at bonnet height.
    const Transform& t = car->transform();
    const glm::vec3 start = t.position();
    const glm::vec3 ahead{t.forward().x, 0.0f, t.forward().z};
    const glm::vec3 spot = start + glm::normalize(ahead) * 6.0f + glm::vec3(0.0f, 0.8f, 0.0f);
    coin->transform().set_position(spot);
    Handle<GameObject> kept(&coin->game_object());
    const int money = Garage_controller::moneys;
    const int gold = Garage_controller::gold_parts;
    float nearest = 1e9f;
    for (int i = 0; i < 120; ++i) {
        h.step();
        const glm::vec3 p = car->transform().position();
        nearest = std::min(nearest, glm::distance(glm::vec2(p.x, p.z), glm::vec2(spot.x, spot.z)));
    }
    ASSERT_LT(nearest, 1.0f) << "the car never reached the coin";
    EXPECT_TRUE(kept) << "the coin is still there";
    EXPECT_EQ(Garage_controller::moneys, money);
    EXPECT_EQ(Garage_controller::gold_parts, gold);
    EXPECT_EQ(h.find("money_ring"), nullptr) << "no pickup sound";
}

}  // namespace
}  // namespace talmesa
