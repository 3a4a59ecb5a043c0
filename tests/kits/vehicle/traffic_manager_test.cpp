// City traffic: cars keep to their lanes through the junctions, never run
// into the car ahead, stop for bodies in front, and the manager keeps its
// number of cars around the player, out of sight and away from the player.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "content/scenes/city_traffic.hpp"
#include "content/scenes/city_world.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "kits/vehicle/car_wheel.hpp"
#include "kits/vehicle/traffic_manager.hpp"
#include "tests/kits/vehicle/vehicle_rig.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// Drops the height and keeps (x, z), the layout lane points use, so distances to lanes and between
// cars are measured on the ground plane.
glm::vec2 flat(glm::vec3 v) { return {v.x, v.z}; }

// A plain car: a kinematic box with a body renderer.
GameObject* test_car(Scene& s, glm::vec3 position, float heading) {
    // The manager calls this as its car factory, and the tests lean on its parts: the renderer
    // carries the visibility flag, and the body starts kinematic so that a knock can be seen as
    // the switch to dynamic.
    GameObject& car = s.create_object("car");
    car.transform().set_position(position);
    car.transform().set_euler_angles({0.0f, heading, 0.0f});
    car.add_component<MeshRenderer>();
    // The box is 1.4 m high and its centre is raised by half of that, 0.7 m, so its underside lies
    // at the object's own height, which is the road's.
    car.add_component<BoxCollider>(glm::vec3(1.8f, 1.4f, 4.5f), glm::vec3(0.0f, 0.7f, 0.0f));
    car.add_component<Rigidbody>(1200.0f).set_kinematic(true);
    return &car;
}

// Lane 0 runs 60 m north, a junction connector of 10 m (lane 1, slower)
// leads on to lane 2, 240 m more. Nothing follows lane 2.
std::shared_ptr<const TrafficNetwork> straight_road() {
    // Points are (x, z) pairs, and each lane starts where the one before it ends: 60 + 10 + 240 m,
    // so z runs from 0 to 310. A distance s along lane 1 is therefore z = 60 + s, and along lane 2
    // it is z = 70 + s.
    std::vector<TrafficLane> lanes(3);
    lanes[0] = {{{0.0f, 0.0f}, {0.0f, 60.0f}}, {1}, 11.0f, 0.0f};
    lanes[1] = {{{0.0f, 60.0f}, {0.0f, 70.0f}}, {2}, 6.0f, 0.0f};
    lanes[2] = {{{0.0f, 70.0f}, {0.0f, 310.0f}}, {}, 11.0f, 0.0f};
    return std::make_shared<const TrafficNetwork>(std::move(lanes));
}

// A manager that spawns nothing by itself and removes nothing, for cars put down by hand.
TrafficManager& quiet_manager(Scene& s, std::shared_ptr<const TrafficNetwork> network, GameObject& player) {
    TrafficManager& m = s.create_object("TrafficManager").add_component<TrafficManager>();
    // A target of zero stops the manager from adding cars, while spawn_car still works when called
    // directly. The huge remove_distance keeps cars however far they drive; a test about removal
    // has to lower it afterwards.
    m.settings.target_cars = 0;
    m.settings.remove_distance = 1e6f;
    m.set_network(std::move(network));
    m.set_car_factory(test_car);
    m.set_player_reference(&player);
    return m;
}

// Bumper to bumper along a straight road running north from z = 0.
float gap_between(const TrafficCar& back, const TrafficCar& front) {
    // Positions are car centres, so both half lengths come off. With half lengths of 2.25 m and
    // centres at z = 2.5 and z = 20, the gap is 17.5 - 4.5 = 13 m. A negative result means the
    // cars overlap. It holds only for cars in line along z with `front` further north.
    return front.transform().position().z - back.transform().position().z - back.half_length - front.half_length;
}

// One car drives the real city lanes for 3600 frames. Each frame checks the lane change, the
// height and the heading; the offset, distance and turns are gathered on the way and judged at the
// end.
TEST(TrafficDriving, KeepsToCityLanesAndTheirSuccessorsForAMinute) {
    Harness h;
    auto layout = shared_city_layout(h.log());
    ASSERT_TRUE(layout);
    auto network = make_city_traffic_network(*layout);
    TrafficManager* manager = nullptr;
    TrafficCar* car = nullptr;
    h.load_fixture([&](Scene& s) {
        GameObject& player = s.create_object("player");
        manager = &quiet_manager(s, network, player);
        car = manager->spawn_car(0, 0.0f, 0.0f);
    });
    ASSERT_NE(car, nullptr);
    // `car` is a raw pointer and would dangle if the manager removed the car. The handle turns
    // false in that case, so it is asserted after every step before `car` is read.
    const Handle<TrafficCar> handle(car);
    int lane = car->lane;
    int lanes_driven = 0;
    int turns = 0;
    float worst_offset = 0.0f;
    glm::vec3 last = car->transform().position();
    float travelled = 0.0f;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        h.step();
        ASSERT_TRUE(handle);
        if (car->lane != lane) {
            // `lane` still holds the lane of the frame before, so these are the successors the car
            // was allowed to take. A car that crossed two lanes within one frame would fail here,
            // as the second is not a direct successor of the first.
            const auto& next = network->lane(lane).next;
            EXPECT_NE(std::find(next.begin(), next.end(), car->lane), next.end()) << "jumped from " << lane;
            lane = car->lane;
            ++lanes_driven;
            // The lane number from the network is used as an index into the layout, so this count
            // depends on both listing their lanes in the same order.
            if (layout->lanes[static_cast<std::size_t>(lane)].turn != TurnKind::straight) ++turns;
        }
        const glm::vec3 p = car->transform().position();
        // Measured against the lane the car says it is on now, so a car that switched its lane
        // number too early or too late shows up as an offset as well.
        worst_offset = std::max(worst_offset, polyline_distance(network->lane(car->lane).points, flat(p)));
        EXPECT_NEAR(p.y, layout->heights.road, 1e-4f);
        // Facing the way it drives.
        if (glm::distance(p, last) > 0.05f) {
            // Frames that move 5 cm or less are left out, because the direction of a tiny step is
            // mostly rounding and a zero step cannot be normalized. At 60 frames a second that
            // skips speeds up to 3 m/s. The limit of 0.8 allows about 37 degrees between path and
            // body.
            const glm::vec3 fwd = car->transform().forward();
            // (The body turns a little ahead of its path through tight corners.)
            EXPECT_GT(glm::dot(glm::normalize(p - last), fwd), 0.8f) << "frame " << frame;
        }
        travelled += glm::distance(p, last);
        last = p;
    }
    EXPECT_LT(worst_offset, 0.05f);
    EXPECT_GE(lanes_driven, 6);
    // A minute at town speed, slowing for junctions, is most of a kilometre.
    EXPECT_GT(travelled, 350.0f);
    // The sum of straight steps cannot be longer than the path driven, so going over this bound
    // would mean the car went faster than the street speed or jumped. The extra metre is slack.
    EXPECT_LT(travelled, 60.0f * kStreetSpeed + 1.0f);
    EXPECT_GE(turns, 1);
}

// `s` is the distance in metres from the start of `lane`. On the straight road the three cases
// below put the stopped car at z = 50, 65 and 82, so the car behind must look ahead across zero,
// one and two lane ends.
struct StoppedAhead {
    const char* name;
    int lane;
    float s;
};

TEST(TrafficDriving, StopsBehindAStoppedCarAtAGapWhereverItStands) {
    const StoppedAhead cases[] = {
        {"same lane", 0, 50.0f}, {"in the junction", 1, 5.0f}, {"past the junction", 2, 12.0f}};
    for (const StoppedAhead& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        TrafficCar* back = nullptr;
        TrafficCar* front = nullptr;
        h.load_fixture([&](Scene& s) {
            GameObject& player = s.create_object("player");
            TrafficManager& m = quiet_manager(s, straight_road(), player);
            // Starts at the lane's full 11 m/s, so the car has to brake from speed and not merely
            // stay put.
            back = m.spawn_car(0, 2.5f, 11.0f);
            front = m.spawn_car(c.lane, c.s);
            front->set_enabled(false);  // broken down: it stays where it is
        });
        // The smallest gap is kept over all 30 seconds, since the final gap alone would hide a car
        // that touched the one ahead or drove through it.
        float smallest = 1e9f;
        for (int frame = 0; frame < 60 * 30; ++frame) {
            h.step();
            smallest = std::min(smallest, gap_between(*back, *front));
        }
        EXPECT_NEAR(back->speed, 0.0f, 1e-3f);
        EXPECT_GT(smallest, 1.0f);
        // The resting gap has tighter bounds than the smallest one: at least 1.5 m, and under 4 m
        // so that a car giving up far too early fails too.
        EXPECT_GT(gap_between(*back, *front), 1.5f);
        EXPECT_LT(gap_between(*back, *front), 4.0f);
    }
}

TEST(TrafficDriving, FollowsAMovingCarWithoutClosingIn) {
    Harness h;
    TrafficCar* back = nullptr;
    TrafficCar* front = nullptr;
    h.load_fixture([&](Scene& s) {
        GameObject& player = s.create_object("player");
        TrafficManager& m = quiet_manager(s, straight_road(), player);
        back = m.spawn_car(0, 2.5f, 11.0f);
        // The centres start 17.5 m apart with the back car at 11 m/s and this one at rest, so the
        // back car must first slow down and then follow.
        front = m.spawn_car(0, 20.0f, 0.0f);  // pulls away slowly from a standstill
    });
    float smallest = 1e9f;
    // At 11 m/s, 20 seconds is 220 m, which takes the front car from z = 20 to 240 at most. The
    // end of the road at 310 therefore plays no part in the result.
    for (int frame = 0; frame < 60 * 20; ++frame) {
        h.step();
        smallest = std::min(smallest, gap_between(*back, *front));
    }
    EXPECT_GT(smallest, 1.5f);
    // Without this, a back car that had stopped for good would pass the gap check.
    EXPECT_GT(back->speed, 0.0f);
}

TEST(TrafficDriving, StopsForABodyInFrontAndGoesOnOnceItIsGone) {
    Harness h;
    TrafficCar* car = nullptr;
    GameObject* person = nullptr;
    h.load_fixture([&](Scene& s) {
        GameObject& player = s.create_object("player");
        TrafficManager& m = quiet_manager(s, straight_road(), player);
        car = m.spawn_car(0, 2.5f, 11.0f);
        person = &s.create_object("person");
        // The box is 0.6 m deep, so the face toward the car is at z = 44.7. The checks below want
        // the car's front between 38.7 and 43.7, that is 1 to 6 m short of that face.
        person->transform().set_position({0.0f, 0.0f, 45.0f});
        person->add_component<BoxCollider>(glm::vec3(0.6f, 1.8f, 0.6f), glm::vec3(0.0f, 0.9f, 0.0f));
        // Kinematic, so the person neither falls in this scene without ground nor gets pushed
        // along by the car.
        person->add_component<Rigidbody>(70.0f).set_kinematic(true);
    });
    h.step(60 * 15);
    EXPECT_NEAR(car->speed, 0.0f, 1e-3f);
    // Shows that the car stands because of a body in front and not for some other reason, such as
    // the lanes.
    EXPECT_TRUE(car->obstacle);
    const float front = car->transform().position().z + car->half_length;
    EXPECT_LT(front, 45.0f - 0.3f - 1.0f);
    EXPECT_GT(front, 45.0f - 0.3f - 6.0f);
    person->destroy();
    h.step(60 * 3);
    EXPECT_GT(car->speed, 3.0f);
    // The person's far face was at z = 45.3, so a front beyond 46 has driven through the place
    // where they stood.
    EXPECT_GT(car->transform().position().z + car->half_length, 46.0f);
}

struct Knock {
    const char* name;
    float ram_speed;
    bool knocked;
};

TEST(TrafficDriving, AHardHitKnocksACarLooseAndAGentleBumpDoesNot) {
    const Knock cases[] = {{"rammed", 16.0f, true}, {"nudged", 2.0f, false}};
    for (const Knock& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        TrafficCar* car = nullptr;
        Rigidbody* ram = nullptr;
        h.load_fixture([&](Scene& s) {
            // A knocked car becomes a dynamic body and gravity acts on it from then on, so it
            // needs ground to land on.
            vehicle_testing::add_ground(s, -20.0f, 320.0f);
            GameObject& player = s.create_object("player");
            // A lane where traffic stands: it waits at z = 30.
            std::vector<TrafficLane> lanes{{{{0.0f, 0.0f}, {0.0f, 100.0f}}, {}, 0.0f, 0.0f}};
            TrafficManager& m = quiet_manager(s, std::make_shared<const TrafficNetwork>(std::move(lanes)), player);
            car = m.spawn_car(0, 30.0f);
            // A heavy box coming in from the side.
            GameObject& box = s.create_object("ram");
            // The box's leading face starts at x = -5.1 and the car's side is at -0.9, which
            // leaves 4.2 m to cover. At 16 m/s that takes about 0.26 s, at 2 m/s about 2.1 s, both
            // well inside the three seconds run below.
            box.transform().set_position({-6.0f, 0.8f, 30.0f});
            box.add_component<BoxCollider>(glm::vec3(1.8f, 1.4f, 4.0f));
            ram = &box.add_component<Rigidbody>(1500.0f);
            // Without gravity the box does not drop onto the ground and lose speed to friction, so
            // it arrives at the speed the case names.
            ram->set_use_gravity(false);
            ram->set_velocity({c.ram_speed, 0.0f, 0.0f});
        });
        const glm::vec3 before = car->transform().position();
        h.step(60 * 3);  // the slow one reaches the car after about two seconds
        // The two touch when the box's centre is at x = -1.8, half a width of 0.9 m from each. The
        // limit of -2.5 leaves room for a small bounce back. Without this check the gentle case
        // would pass even if nothing had touched the car.
        EXPECT_GT(ram->transform().position().x, -2.5f) << "the box never reached the car";
        EXPECT_EQ(car->knocked(), c.knocked);
        // The body's state has to agree with knocked(): a loose car is left to the physics, while
        // one still in traffic stays kinematic. That is also why the nudged car's position can be
        // compared exactly, as contacts do not move a kinematic body.
        EXPECT_EQ(car->game_object().get_component<Rigidbody>()->is_kinematic(), !c.knocked);
        if (c.knocked)
            EXPECT_GT(car->transform().position().x - before.x, 0.5f) << "shoved the way it was hit";
        else
            EXPECT_EQ(car->transform().position(), before);
    }
}

// The city with its real lanes, the player standing at the start and a
// camera looking down the street from behind the player.
struct CityTraffic {
    Harness h;
    TrafficManager* manager = nullptr;
    GameObject* player = nullptr;
    Camera* camera = nullptr;
    // Taken at the moment of each spawn, because the player and the camera may be moved later and
    // the rules about distance and view apply to where they were then.
    struct Spawn {
        glm::vec3 position;
        glm::vec3 player;
        bool seen;
    };
    std::vector<Spawn> spawns;

    CityTraffic() {
        auto layout = shared_city_layout(h.log());
        // ASSERT_ macros return from the function and cannot be used in a constructor. An
        // exception ends the test as a failure instead.
        if (!layout) throw std::runtime_error("no city layout");
        h.load_fixture([&](Scene& s) {
            player = &s.create_object("player");
            player->transform().set_position(layout->player_start.position);
            GameObject& cam = s.create_object("camera");
            cam.transform().set_position(layout->player_start.position + glm::vec3(0.0f, 3.0f, 0.0f));
            cam.transform().set_euler_angles({10.0f, layout->player_start.heading_deg, 0.0f});
            camera = &cam.add_component<Camera>();
            manager = &s.create_object("TrafficManager").add_component<TrafficManager>();
            manager->set_network(make_city_traffic_network(*layout));
            manager->set_player_reference(player);
            // The factory doubles as the recorder of spawns. It captures `this` and reads the
            // camera and player when a car is made, so the fixture must not be copied or moved
            // once built.
            manager->set_car_factory([this](Scene& sc, glm::vec3 p, float heading) {
                // Viewport x and y run from 0 to 1 across the picture and z is positive in front
                // of the camera. A point counts as seen if it is inside those bounds and less than
                // 120 m away, so one in the middle of the picture at 150 m is not. The aspect is
                // the manager's own setting, so both use the same picture width.
                const glm::vec3 v = camera->world_to_viewport_point(p, manager->settings.view_aspect);
                const float eye = glm::distance(camera->transform().position(), p);
                const bool seen = v.z > 0.0f && eye < 120.0f && v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < 1.0f;
                spawns.push_back({p, player->transform().position(), seen});
                return test_car(sc, p, heading);
            });
        });
    }
};

TEST(TrafficManager, FillsToItsTargetOutOfViewAndAwayFromThePlayer) {
    CityTraffic city;
    city.h.step(60 * 10);
    EXPECT_EQ(city.manager->live_cars(), city.manager->settings.target_cars);
    EXPECT_EQ(static_cast<int>(city.manager->cars().size()), city.manager->live_cars());
    // Counts every factory call, including cars removed since, so it may be higher than the number
    // of live cars.
    ASSERT_GE(city.spawns.size(), 24u);
    for (const auto& s : city.spawns) {
        EXPECT_FALSE(s.seen) << "spawned in view at " << s.position.x << ", " << s.position.z;
        EXPECT_GE(glm::distance(flat(s.position), flat(s.player)), 60.0f);
    }
    // Cars never stack: every pair keeps more than a car length apart in 2D.
    const auto cars = city.manager->cars();
    for (std::size_t i = 0; i < cars.size(); ++i)
        for (std::size_t j = i + 1; j < cars.size(); ++j)
            EXPECT_GT(glm::distance(flat(cars[i]->transform().position()), flat(cars[j]->transform().position())), 2.0f);
}

TEST(TrafficManager, RemovesFarCarsAndRefillsAroundThePlayerWhereverTheyGo) {
    CityTraffic city;
    city.h.step(60 * 5);
    ASSERT_EQ(city.manager->live_cars(), 24);
    const auto before = city.manager->cars();
    // Old cars may be destroyed later on, so these pointers serve as plain addresses to compare
    // and must not be dereferenced.
    std::set<const TrafficCar*> old(before.begin(), before.end());
    // The player crosses the city at once (the car brought back to them).
    const glm::vec3 far = city.player->transform().position() + glm::vec3(450.0f, 0.0f, 0.0f);
    city.player->transform().set_position(far);
    // The camera has to move along with the player. Left behind, it would still be looking at the
    // old street, and far cars that are in view are not removed.
    city.camera->game_object().transform().set_position(far + glm::vec3(0.0f, 3.0f, 0.0f));
    city.h.step(60);
    // The 20 m on top allow for cars that keep driving and may be a little past the limit when
    // this loop looks.
    for (const TrafficCar* c : city.manager->cars())
        EXPECT_LE(glm::distance(flat(c->transform().position()), flat(far)),
                  city.manager->settings.remove_distance + 20.0f);
    city.h.step(60 * 10);
    EXPECT_GE(city.manager->live_cars(), 22);
    int still_old = 0;
    // A new car may be given the address of a freed one and count as old, so this number can be
    // too high but not too low. The check after it needs just one car to be new.
    for (const TrafficCar* c : city.manager->cars()) still_old += old.count(c) ? 1 : 0;
    EXPECT_LT(still_old, 24);
    // Covers the spawns from before and after the move, each against the player position stored
    // with it.
    for (const auto& s : city.spawns) {
        EXPECT_FALSE(s.seen);
        EXPECT_GE(glm::distance(flat(s.position), flat(s.player)), 60.0f);
    }
}

TEST(TrafficManager, AFarCarInViewIsKeptUntilNobodySeesIt) {
    Harness h;
    TrafficManager* manager = nullptr;
    TrafficCar* car = nullptr;
    h.load_fixture([&](Scene& s) {
        GameObject& player = s.create_object("player");
        manager = &quiet_manager(s, straight_road(), player);
        // The car at 200 m along lane 2 is at z = 270, and the player is at the origin, so 270 m
        // is past this limit and only being visible keeps the car.
        manager->settings.remove_distance = 220.0f;
        car = manager->spawn_car(2, 200.0f);
        // Disabled so that it stays at that distance for the whole test.
        car->set_enabled(false);
        car->game_object().get_component<MeshRenderer>()->set_was_visible_for_testing(true);
    });
    const Handle<TrafficCar> handle(car);
    h.step(60 * 2);
    ASSERT_TRUE(handle);
    car->game_object().get_component<MeshRenderer>()->set_was_visible_for_testing(false);
    h.step(60);
    // The handle going false proves the object itself is gone, beyond the manager's count
    // dropping.
    EXPECT_FALSE(handle);
    EXPECT_EQ(manager->live_cars(), 0);
}

TEST(TrafficManager, PlayerPositionFollowsTheReferenceAndKeepsTheLastOneWhenItGoes) {
    Harness h;
    TrafficManager* manager = nullptr;
    GameObject* walker = nullptr;
    GameObject* car = nullptr;
    h.load_fixture([&](Scene& s) {
        walker = &s.create_object("walker");
        walker->transform().set_position({1.0f, 0.0f, 2.0f});
        car = &s.create_object("car");
        car->transform().set_position({30.0f, 0.0f, 40.0f});
        manager = &quiet_manager(s, straight_road(), *walker);
    });
    EXPECT_EQ(manager->player_position(), glm::vec3(1.0f, 0.0f, 2.0f));
    manager->set_player_reference(car);
    // Moved after it became the reference, so the next check shows that the position is read from
    // the object and not copied when the reference was set.
    car->transform().set_position({31.0f, 0.0f, 40.0f});
    EXPECT_EQ(manager->player_position(), glm::vec3(31.0f, 0.0f, 40.0f));
    car->destroy();
    h.step();
    // The walker still exists, so this also shows that the manager does not fall back to an
    // earlier reference.
    EXPECT_EQ(manager->player_position(), glm::vec3(31.0f, 0.0f, 40.0f));
}

TEST(TrafficCity, MeasuresFromTheCarWhileThePlayerDrivesAndPutsVehiclesOnTheRoad) {
    Harness h;
    auto layout = shared_city_layout(h.log());
    ASSERT_TRUE(layout);
    vehicle_testing::FakeHub* hub = nullptr;
    GameObject* player = nullptr;
    GameObject* car = nullptr;
    TrafficManager* manager = nullptr;
    h.load_fixture([&](Scene& s) {
        hub = &s.create_object("hub").add_component<vehicle_testing::FakeHub>();
        player = &s.create_object("player");
        player->transform().set_position(layout->player_start.position);
        car = &s.create_object("car");
        car->transform().set_position(layout->car_start.position);
        manager = &add_city_traffic(s, *layout, *player, *car);
    });
    h.step(60 * 3);
    EXPECT_EQ(manager->player_reference(), player);
    ASSERT_GT(manager->live_cars(), 0);
    for (TrafficCar* c : manager->cars()) {
        EXPECT_EQ(c->game_object().tag(), "Vehicle");
        EXPECT_NE(c->game_object().get_component<Rigidbody>(), nullptr);
        EXPECT_NEAR(c->transform().position().y, layout->heights.road, 1e-4f);
    }
    // The wheels roll in place as a car drives.
    TrafficCar* moving = nullptr;
    // Cars may be waiting at this moment, and a standing car's wheels prove nothing, so one
    // driving faster than 2 m/s is picked. The loop keeps the last that fits, and the assertion
    // after it covers the case of none.
    for (TrafficCar* c : manager->cars())
        if (c->speed > 2.0f) moving = c;
    ASSERT_NE(moving, nullptr);
    ASSERT_EQ(moving->wheels.size(), 4u);
    GameObject& wheel = *moving->wheels[0];
    const glm::quat turned = wheel.transform().local_rotation();
    const glm::vec3 hub_at = wheel.transform().local_position();
    h.step(3);
    // For unit quaternions the absolute dot product is 1 when the rotations are equal; abs is
    // needed because q and -q are the same rotation. Below 0.99999 means a turn of more than about
    // half a degree.
    EXPECT_LT(std::abs(glm::dot(turned, wheel.transform().local_rotation())), 0.99999f);
    EXPECT_EQ(wheel.transform().local_position(), hub_at);

    hub->is_driving = true;
    // The reference follows the hub during a frame, so a step is needed between changing the flag
    // and reading the result.
    h.step();
    EXPECT_EQ(manager->player_reference(), car);
    hub->is_driving = false;
    h.step();
    EXPECT_EQ(manager->player_reference(), player);
}

}  // namespace
}  // namespace talmesa

namespace talmesa {
namespace {

// Far from the view, wheels are not turned: a traffic car's keep their turn
// until it comes back, the player's car leaves its meshes where they are.
TEST(TrafficDriving, WheelsFarFromTheViewAreNotTurned) {
    Harness h;
    TrafficCar* near_car = nullptr;
    TrafficCar* far_car = nullptr;
    h.load_fixture([&](Scene& s) {
        GameObject& player = s.create_object("player");
        s.create_object("eye").add_component<Camera>();
        TrafficManager& m = quiet_manager(s, straight_road(), player);
        // The camera is at the origin, so this car starts 5 m from it and the other at z = 70 +
        // 180 = 250.
        near_car = m.spawn_car(0, 5.0f, 8.0f);
        far_car = m.spawn_car(2, 180.0f, 8.0f);
        // test_car makes no wheels, so four plain child objects stand in for them on each car.
        for (TrafficCar* c : {near_car, far_car})
            for (int i = 0; i < 4; ++i) c->wheels.emplace_back(&s.create_object("wheel", &c->game_object()));
    });
    ASSERT_TRUE(near_car && far_car);
    h.step(2);
    auto turn_of = [](TrafficCar* c) { return c->wheels[0]->transform().local_rotation(); };
    const glm::quat near_before = turn_of(near_car), far_before = turn_of(far_car);
    h.step(10);
    EXPECT_GT(near_car->speed, 1.0f);
    // Both cars must be moving, otherwise the far car's unchanged wheel could simply be one that
    // stands still.
    EXPECT_GT(far_car->speed, 1.0f);
    EXPECT_LT(std::abs(glm::dot(turn_of(near_car), near_before)), 0.9999f);
    EXPECT_EQ(turn_of(far_car), far_before);
}

TEST(VehicleWheels, ThePlayersCarFarFromTheViewLeavesItsWheelMeshesAlone) {
    for (bool far : {false, true}) {
        SCOPED_TRACE(far ? "far" : "near");
        vehicle_testing::CarRig rig({0.0f, 0.0f, -1900.0f}, 0.0f, [far](Scene& s) {
            GameObject& eye = s.create_object("eye");
            // The car is at z = -1900, so the eye is either 8 m behind it or 400 m ahead of it.
            eye.transform().set_position({0.0f, 3.0f, far ? -1500.0f : -1908.0f});
            eye.add_component<Camera>();
        });
        rig.h.step(30);
        const CarWheel* wheel = rig.car->find_descendant("wheel_FLWheelCollider")->get_component<CarWheel>();
        ASSERT_FALSE(wheel->visuals.empty());
        GameObject& mesh = *wheel->visuals[0];
        const glm::quat before = mesh.transform().local_rotation();
        const float spin_before = wheel->spin_angle();
        rig.drive({1.0f, 0.0f, false, false});
        rig.run(1.0);
        // The spin angle belongs to the wheel and not to its mesh. It has to change in both cases,
        // so that in the far case a still mesh means the mesh was skipped and not that the car
        // failed to drive.
        EXPECT_GT(std::abs(wheel->spin_angle() - spin_before), 0.5f) << "the wheel turns either way";
        if (far)
            EXPECT_EQ(mesh.transform().local_rotation(), before);
        else
            EXPECT_LT(std::abs(glm::dot(mesh.transform().local_rotation(), before)), 0.9999f);
    }
}

}  // namespace
}  // namespace talmesa
