// The traffic manager's people: placed around the player out of every
// camera's view at any distance, kept at their count, recounted when they go;
// and cars stopping for a person on foot.
#include <gtest/gtest.h>

#include <string>

#include <optional>

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "kits/vehicle/traffic_manager.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// One entry for each call of the person factory. Entries stay after the person is destroyed, so
// the vector's order tells the first fill from later arrivals.
struct Placed {
    glm::vec3 at;
    // Taken inside the factory, at the moment of placing, because a later check would see the view
    // as it is by then.
    bool seen;
};

class TrafficPeople : public ::testing::Test {
protected:
    Harness h{11};
    TrafficManager* manager = nullptr;
    Camera* camera = nullptr;
    GameObject* player = nullptr;
    std::vector<Placed> placed;

    void SetUp() override {
        h.load_fixture([&](Scene& s) {
            player = &s.create_object("player");
            player->transform().set_position({0, 0, 0});
            GameObject& cam = s.create_object("camera");
            cam.transform().set_position({0, 2, 0});
            camera = &cam.add_component<Camera>();  // looks along +z
            manager = &s.create_object("TrafficManager").add_component<TrafficManager>();
            manager->settings.target_pedestrians = 20;
            manager->set_player_reference(player);
            // The lambda reads manager through this when it runs, so the pointer has to be set
            // before a pass can call it.
            manager->set_pedestrian_factory(
                [this](Scene& sc, glm::vec3 feet, float) -> GameObject* {
                    GameObject& p = sc.create_object("person");
                    p.transform().set_position(feet);
                    // Tests a point 0.9 m above the feet with a 0.5 m margin. The huge last value
                    // keeps distance from making a person count as unseen.
                    placed.push_back({feet, manager->in_view(feet + glm::vec3(0, 0.9f, 0), 0.5f, 1e9f)});
                    return &p;
                },
                // Open ground everywhere but a "building" west of x = -50.
                [](glm::vec3 near, float) -> std::optional<glm::vec3> {
                    // An empty result refuses the spot. x = -50 itself is still accepted, which is
                    // why the tests compare with EXPECT_GE.
                    if (near.x < -50.0f) return std::nullopt;
                    return near;
                });
        });
    }
};

TEST_F(TrafficPeople, FillsAtOnceThenComesInOutOfViewInTheRingAndNeverWhereThereIsNoPlace) {
    // The first pass after the cameras have settled fills the count.
    h.step_seconds(manager->settings.check_interval + 0.05);
    EXPECT_EQ(manager->live_pedestrians(), 20) << "the first pass fills the count";
    // Has to stop the test on failure, as the second half takes entries from 20 on to be the later
    // arrivals.
    ASSERT_EQ(placed.size(), 20u);
    // That pass is made while the scene fades in: in view as well.
    int seen_at_start = 0;
    for (const Placed& p : placed) {
        seen_at_start += p.seen ? 1 : 0;
        // The player stands at the origin, so the length of (x, z) is the level distance to the
        // player.
        const float d = glm::length(glm::vec2(p.at.x, p.at.z));
        EXPECT_GE(d, manager->settings.pedestrian_fill_min_distance * 0.9f);
        EXPECT_LE(d, manager->settings.pedestrian_spawn_max_distance);
        EXPECT_GE(p.at.x, -50.0f);
    }
    // At least one of the twenty must have been in view, or the out-of-view check further down
    // could pass merely because nobody is ever placed in front of the camera.
    EXPECT_GT(seen_at_start, 0);
    // From then on, people come in only out of sight, and in the ring.
    for (const auto& obj : h.scene().objects())
        if (obj->name() == "person") obj->destroy();
    h.step_seconds(3.0);
    // 20 from the first fill plus 20 replacements: everyone destroyed is replaced and nobody is
    // added beyond the count.
    ASSERT_EQ(placed.size(), 40u);
    for (std::size_t i = 20; i < placed.size(); ++i) {
        const Placed& p = placed[i];
        EXPECT_FALSE(p.seen) << p.at.x << "," << p.at.z;
        const float d = glm::length(glm::vec2(p.at.x, p.at.z));
        EXPECT_GE(d, manager->settings.pedestrian_spawn_min_distance * 0.9f);
        EXPECT_LE(d, manager->settings.pedestrian_spawn_max_distance);
        EXPECT_GE(p.at.x, -50.0f);
    }
}

TEST_F(TrafficPeople, CountFollowsWhoIsThereAndRefillsAFewAPass) {
    h.step_seconds(manager->settings.check_interval + 0.05);
    ASSERT_EQ(manager->live_pedestrians(), 20);
    // Takes away 8 of the 20. The equality below needs pedestrian_spawns_per_check to be no more
    // than the number missing, or the pass would run out of people to add.
    int gone = 0;
    for (const auto& obj : h.scene().objects())
        if (obj->name() == "person" && gone < 8) {
            obj->destroy();
            ++gone;
        }
    manager->lower_live_pedestrians();  // a remover tells of one of them; the recount takes care of the rest
    h.step();
    // Read after the step that follows the removals, so the difference covers just the one check
    // interval run next.
    const std::size_t before = placed.size();
    h.step_seconds(manager->settings.check_interval);
    EXPECT_EQ(placed.size() - before, static_cast<std::size_t>(manager->settings.pedestrian_spawns_per_check));
    h.step_seconds(2.0);
    EXPECT_EQ(manager->live_pedestrians(), 20);
    // Counts the people in the scene itself, so that a manager whose own figure has drifted from
    // the truth can't pass. Objects already marked for destruction are left out.
    int there = 0;
    for (const auto& obj : h.scene().objects()) there += obj->name() == "person" && !obj->destroy_pending() ? 1 : 0;
    EXPECT_EQ(there, 20);
}

TEST(TrafficDrivingPeople, StopsForAPersonOnFootButNotForAnyOtherTrigger) {
    struct Case {
        const char* tag;
        bool stops;
        float across;  // how far from the lane's middle the person stands
    };
    // The front corners see a person at the car's edge that the middle ray
    // misses; someone on the pavement beside the lane stops nobody.
    for (const Case c : {Case{"Human", true, 0.0f}, Case{"", false, 0.0f}, Case{"Human", true, 0.8f},
                         Case{"Human", false, 2.6f}}) {
        SCOPED_TRACE(std::string(c.tag) + " at " + std::to_string(c.across));
        Harness h;
        TrafficCar* car = nullptr;
        h.load_fixture([&](Scene& s) {
            GameObject& player = s.create_object("player");
            TrafficManager& m = s.create_object("TrafficManager").add_component<TrafficManager>();
            m.settings.target_cars = 0;
            m.settings.remove_distance = 1e6f;
            std::vector<TrafficLane> lanes(1);
            lanes[0] = {{{0.0f, 0.0f}, {0.0f, 200.0f}}, {}, 11.0f, 0.0f};
            m.set_network(std::make_shared<const TrafficNetwork>(std::move(lanes)));
            m.set_car_factory([](Scene& sc, glm::vec3 position, float heading) -> GameObject* {
                GameObject& o = sc.create_object("car");
                o.transform().set_position(position);
                o.transform().set_euler_angles({0.0f, heading, 0.0f});
                o.add_component<MeshRenderer>();
                o.add_component<BoxCollider>(glm::vec3(1.8f, 1.4f, 4.5f), glm::vec3(0.0f, 0.7f, 0.0f));
                o.add_component<Rigidbody>(1200.0f).set_kinematic(true);
                return &o;
            });
            m.set_player_reference(&player);
            car = m.spawn_car(0, 2.5f, 11.0f);
            GameObject& person = s.create_object("person");
            person.set_tag(c.tag);
            person.transform().set_position({c.across, 0.0f, 45.0f});
            person.add_component<CapsuleCollider>(0.28f, 1.8f, 1, glm::vec3(0.0f, 0.9f, 0.0f)).set_trigger(true);
        });
        h.step(60 * 10);
        const float front = car->transform().position().z + car->half_length;
        if (c.stops) {
            EXPECT_NEAR(car->speed, 0.0f, 1e-3f);
            EXPECT_LT(front, 45.0f - 0.28f);
        } else {
            EXPECT_GT(front, 60.0f) << "stopped for a trigger that is nobody";
        }
    }
}

}  // namespace
}  // namespace talmesa
