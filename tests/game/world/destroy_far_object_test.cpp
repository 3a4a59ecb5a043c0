// Far traffic and passers-by are taken away on a 1.5 s timer, only once
// nobody sees them, and the traffic manager's counts go down with them.
#include <gtest/gtest.h>

#include <memory>

#include "content/cars/traffic_cars.hpp"
#include "content/scenes/city_traffic.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/world/DestroyFarObject.hpp"
#include "kits/vehicle/traffic_manager.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// A road along +x from the player at the origin; traffic cars stand still on it.
std::shared_ptr<const TrafficNetwork> east_road() {
    // The lane starts at the player and runs straight along x, so a position along it is also the
    // distance from the player. Its 400 m leave room for the farthest car used here, at 300.
    std::vector<TrafficLane> lanes(1);
    lanes[0] = {{{0.0f, 0.0f}, {400.0f, 0.0f}}, {}, 11.0f, 0.0f};
    return std::make_shared<const TrafficNetwork>(std::move(lanes));
}

// A player, a road and a traffic manager that adds no cars of its own. The car factory keeps
// `this`, so a Street must stay where it was built.
struct Street {
    Harness h;
    TrafficManager* manager = nullptr;
    GameObject* player = nullptr;

    Street() {
        h.load_fixture([&](Scene& s) {
            player = &s.create_object("player");
            manager = &s.create_object("TrafficManager").add_component<TrafficManager>();
            // With a target of zero, the live count holds just the cars a test spawns.
            manager->settings.target_cars = 0;
            manager->settings.remove_distance = 1e6f;  // only DestroyFarObject removes here
            manager->set_network(east_road());
            manager->set_player_reference(player);
            auto model = std::make_shared<TrafficCarModel>(make_traffic_car_model(TrafficBody::sedan));
            // The shared model is captured by value, which keeps it alive for as long as the
            // factory exists.
            manager->set_car_factory([this, model](Scene& sc, glm::vec3 p, float heading) {
                return make_city_traffic_car(sc, *manager, *model, p, heading);
            });
        });
    }
    // A traffic car parked `x` metres from the player.
    TrafficCar& car_at(float x, bool visible) {
        TrafficCar* car = manager->spawn_car(0, x);
        if (!car) throw std::runtime_error("no car");
        // Switches off the driving component only. The object stays active, so its remover goes on
        // checking while the car stands still.
        car->set_enabled(false);
        // The seen state is set by hand, so it does not depend on where a camera looks.
        car->game_object().get_component<MeshRenderer>()->set_was_visible_for_testing(visible);
        return *car;
    }
};

TEST(DestroyFarObject, TrafficCarsGoOnlyWhenFarAndUnseen) {
    struct Case {
        float distance;
        bool visible;
        bool removed;
    };
    // 151 and 149 lie on either side of the 150 m limit. The seen car at 300 shows that distance
    // alone does not remove it.
    const Case cases[] = {{151.0f, true, false}, {151.0f, false, true}, {149.0f, false, false}, {300.0f, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.distance << (c.visible ? " seen" : " unseen"));
        Street street;
        // A handle turns empty when its object is destroyed, so it can still be asked after the
        // step, when a plain reference could not.
        const Handle<GameObject> car(street.car_at(c.distance, c.visible).game_object());
        // A near car that stays, so a removal has to take the count from 2 to exactly 1.
        street.car_at(20.0f, false);
        street.h.step_seconds(1.6);
        EXPECT_EQ(!car, c.removed);
        EXPECT_EQ(street.manager->live_cars(), c.removed ? 1 : 2);
    }
}

TEST(DestroyFarObject, ASeenCarIsRemovedAtTheFirstCheckAfterItLeavesTheView) {
    Street street;
    TrafficCar& car = street.car_at(151.0f, true);
    const Handle<GameObject> handle(car.game_object());
    MeshRenderer* body = car.game_object().get_component<MeshRenderer>();
    street.car_at(20.0f, false);
    street.h.step_seconds(3.2);  // checks at 1.5 and 3.0 s found it in view
    ASSERT_TRUE(handle);
    ASSERT_EQ(street.manager->live_cars(), 2);
    body->set_was_visible_for_testing(false);
    // Steps to a point in time, not by a fixed length, so rounding in the earlier steps does not
    // add up. 4.45 and 4.55 s lie on either side of the third check, at 4.5 s.
    street.h.step_seconds(4.45 - street.h.time());
    EXPECT_TRUE(handle) << "removed before the next check";
    street.h.step_seconds(4.55 - street.h.time());
    EXPECT_FALSE(handle);
    EXPECT_EQ(street.manager->live_cars(), 1);
}

TEST(DestroyFarObject, MeasuresFromTheManagersPlayerReference) {
    Street street;
    const Handle<GameObject> car(street.car_at(100.0f, false).game_object());
    street.h.step_seconds(1.6);
    ASSERT_TRUE(car);
    // Once the player drives away the other way, the car is far.
    street.player->transform().set_position({-60.0f, 0.0f, 0.0f});
    // The player now stands at -60 and the car at 100, which makes 160 m, over the limit. The
    // second check, at 3.0 s, falls within this step.
    street.h.step_seconds(1.5);
    EXPECT_FALSE(car);
}

TEST(DestroyFarObject, APasserByLowersThePedestrianCount) {
    Street street;
    Scene& scene = street.h.scene();
    GameObject& person = scene.create_object("pedestrian");
    person.transform().set_position({0.0f, 0.0f, 160.0f});
    GameObject& figure = scene.create_object("figure", &person);
    MeshRenderer& body = figure.add_component<MeshRenderer>();
    DestroyFarObject& remover = figure.add_component<DestroyFarObject>();
    // The remover sits on the child figure but takes away the object named here, so the handle
    // below watches the person, not the figure.
    remover.myRoot = &person;
    remover.myBody = &body;
    // Selects which count goes down: pedestrians here, while the car count checked at the end
    // stays at 1.
    remover.human = true;
    // The test made this person itself, so it reports it to the manager by hand; two reports let
    // the count fall from 2 to 1.
    street.manager->add_live_pedestrian();
    street.manager->add_live_pedestrian();
    street.car_at(20.0f, false);
    const Handle<GameObject> handle(person);
    street.h.step_seconds(1.6);
    EXPECT_FALSE(handle);
    EXPECT_EQ(street.manager->live_pedestrians(), 1);
    EXPECT_EQ(street.manager->live_cars(), 1);
}

}  // namespace
}  // namespace talmesa
