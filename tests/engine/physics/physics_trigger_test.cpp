// Triggers: enter, stay and exit to both sides, at the right places, and an
// exit for whatever is hidden or destroyed while inside.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/mesh_data.hpp"
#include "tests/engine/physics/physics_fixtures.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using namespace physics_test;
using testing::Harness;
using ::testing::ElementsAre;

struct PassCase {
    const char* name;
    std::function<void(Scene&, ContactLog&)> build;  // makes "mover" and "zone"
    int axis;
    float direction;   // +1 or -1 along the axis
    float enter_edge;  // where the mover's centre is when it first overlaps
    float exit_edge;   // ... and when it stops overlapping
    float max_step;    // how far it moves in one step there
};

TEST(PhysicsTrigger, BodyPassingThroughGetsEnterStaysExitOnBothSides) {
    const std::vector<PassCase> cases = {
        {"kinematic box moved through",
         [](Scene& s, ContactLog& log) {
             // 1 m box, 3 m/s along +x through a 2 m zone: edges at x = -1.5 and +1.5.
             GameObject& box = add_box(s, "mover", {-3.02f, 1.0f, 0.0f});
             box.add_component<Rigidbody>().set_kinematic(true);
             box.add_component<Mover>(glm::vec3(3.0f, 0.0f, 0.0f));
             box.add_component<ContactRecorder>(log);
             add_trigger(s, "zone", {0.0f, 1.0f, 0.0f}, glm::vec3(2.0f)).add_component<ContactRecorder>(log);
         },
         0, +1.0f, -1.5f, 1.5f, 0.051f},
        {"sphere falling through",
         [](Scene& s, ContactLog& log) {
             add_ground(s);
             add_ball(s, "mover", {0.0f, 12.0f, 0.0f}).add_component<ContactRecorder>(log);
             // The zone spans y 5..7: the ball's bottom reaches 7 at y = 7.5, its top leaves 5 at y = 4.5.
             add_trigger(s, "zone", {0.0f, 6.0f, 0.0f}, glm::vec3(2.0f)).add_component<ContactRecorder>(log);
         },
         1, -1.0f, 7.5f, 4.5f, 0.25f},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        ContactLog log;
        Harness h;
        h.load_fixture([&](Scene& s) { c.build(s, log); });
        h.step_seconds(2.5);

        EXPECT_THAT(log.of("zone"), ElementsAre("enter:mover", "stay:mover*", "exit:mover"));
        EXPECT_THAT(log.of("mover"), ElementsAre("enter:zone", "stay:zone*", "exit:zone"));
        EXPECT_GE(log.count("zone", "stay"), 5);
        EXPECT_EQ(log.count("zone", "stay"), log.count("mover", "stay"));

        // Enter on the first step that overlaps, exit on the first that does not.
        const TriggerNote* enter = log.first("mover", "enter");
        const TriggerNote* exit = log.first("mover", "exit");
        ASSERT_TRUE(enter && exit);
        const float entered_by = (enter->self_position[c.axis] - c.enter_edge) * c.direction;
        const float left_by = (exit->self_position[c.axis] - c.exit_edge) * c.direction;
        EXPECT_GT(entered_by, 0.0f);
        EXPECT_LE(entered_by, c.max_step);
        EXPECT_GT(left_by, 0.0f);
        EXPECT_LE(left_by, c.max_step);
    }
}

TEST(PhysicsTrigger, TriggerDoesNotPushWhatPassesThrough) {
    Harness h;
    h.load_fixture([](Scene& s) {
        add_ground(s);
        add_ball(s, "ball", {0.0f, 12.0f, 0.0f});
        add_trigger(s, "zone", {0.0f, 6.0f, 0.0f}, glm::vec3(2.0f));
    });
    // Free fall all the way through the zone: 12 - 0.5 * g * t^2 at t = 1.2 s is about 4.9.
    h.step_seconds(1.2);
    GameObject& ball = h.get("ball");
    EXPECT_NEAR(ball.transform().position().y, 12.0f - 0.5f * 9.81f * 1.2f * 1.2f, 0.25f);
    EXPECT_NEAR(ball.get_component<Rigidbody>()->velocity().y, -9.81f * 1.2f, 0.2f);
    h.step_seconds(3.0);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f) << "comes to rest on the ground below";
}

TEST(PhysicsTrigger, HiddenOrDestroyedInsideGivesAnExit) {
    enum class Act { hide, destroy };
    struct Case {
        const char* name;
        Act act;
        bool from_callback;  // done by the zone's own enter callback, mid-dispatch
    };
    // The zone hides or destroys what enters it (a coin pickup does this).
    class Taker : public Component {
    public:
        explicit Taker(Act act) : act_(act) {}
        void on_trigger_enter(GameObject& other) override {
            if (act_ == Act::hide)
                other.set_active(false);
            else
                other.destroy();
        }

    private:
        Act act_;
    };
    const std::vector<Case> cases = {
        {"hidden between frames", Act::hide, false},
        {"hidden by the enter callback", Act::hide, true},
        {"destroyed between frames", Act::destroy, false},
        {"destroyed by the enter callback", Act::destroy, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContactLog log;
        Harness h;
        h.load_fixture([&](Scene& s) {
            GameObject& box = add_box(s, "box", {0.0f, 1.0f, 0.0f});
            box.add_component<Rigidbody>().set_kinematic(true);
            box.add_component<ContactRecorder>(log);
            GameObject& zone = add_trigger(s, "zone", {0.0f, 1.0f, 0.0f}, glm::vec3(3.0f));
            zone.add_component<ContactRecorder>(log);
            if (c.from_callback) zone.add_component<Taker>(c.act);
        });
        h.step(3);
        Handle<GameObject> box = h.find("box");
        if (!c.from_callback) {
            ASSERT_TRUE(box);
            if (c.act == Act::hide)
                box->set_active(false);
            else
                box->destroy();
        }
        h.step(5);

        const std::vector<std::string> zone_heard = log.of("zone");
        ASSERT_FALSE(zone_heard.empty());
        EXPECT_EQ(zone_heard.front(), "enter:box");
        EXPECT_EQ(zone_heard.back(), "exit:box");
        EXPECT_EQ(log.count("zone", "exit"), 1);
        if (c.from_callback) {
            EXPECT_EQ(log.count("zone", "stay"), 0) << "taken on entry, never stays";
        }
        if (c.act == Act::hide) {
            // The hidden object hears it too, and nothing more after.
            EXPECT_EQ(log.of("box").back(), "exit:zone");
            EXPECT_EQ(log.count("box", "exit"), 1);
        } else {
            EXPECT_FALSE(box) << "gone after the frame";
        }
    }
}

TEST(PhysicsTrigger, ShownAgainInsideEntersAgain) {
    ContactLog log;
    Harness h;
    h.load_fixture([&](Scene& s) {
        GameObject& box = add_box(s, "box", {0.0f, 1.0f, 0.0f});
        box.add_component<Rigidbody>().set_kinematic(true);
        add_trigger(s, "zone", {0.0f, 1.0f, 0.0f}, glm::vec3(3.0f)).add_component<ContactRecorder>(log);
    });
    h.step(2);
    GameObject& box = h.get("box");
    box.set_active(false);
    h.step(2);
    box.set_active(true);
    h.step(2);
    EXPECT_THAT(log.of("zone"),
                ElementsAre("enter:box", "stay:box*", "exit:box", "enter:box", "stay:box*"));
}

TEST(PhysicsTrigger, CompoundBodyTellsTheTouchingColliderAndItsRigidbody) {
    ContactLog log;
    Harness h;
    h.load_fixture([&](Scene& s) {
        // A cart of two boxes; only the back one (its second collider) reaches into the zone.
        GameObject& cart = s.create_object("cart");
        cart.transform().set_position({0.0f, 1.0f, 0.0f});
        cart.add_component<Rigidbody>().set_kinematic(true);
        cart.add_component<ContactRecorder>(log);
        add_box(s, "front", {2.0f, 1.0f, 0.0f}, glm::vec3(1.0f), &cart).add_component<ContactRecorder>(log);
        add_box(s, "back", {-2.0f, 1.0f, 0.0f}, glm::vec3(1.0f), &cart).add_component<ContactRecorder>(log);
        add_trigger(s, "zone", {-3.0f, 1.0f, 0.0f}, glm::vec3(1.5f)).add_component<ContactRecorder>(log);
    });
    h.step(3);
    // The zone names the object with the body; the body side hears on the
    // touching collider's object and on the Rigidbody's.
    EXPECT_THAT(log.of("zone"), ElementsAre("enter:cart", "stay:cart*"));
    EXPECT_THAT(log.of("cart"), ElementsAre("enter:zone", "stay:zone*"));
    EXPECT_THAT(log.of("back"), ElementsAre("enter:zone", "stay:zone*"));
    EXPECT_TRUE(log.of("front").empty());
}

TEST(PhysicsTrigger, ACompoundWithTwoPartsInsideNamesTheDeeperOne) {
    ContactLog log;
    Harness h;
    h.load_fixture([&](Scene& s) {
        // The zone spans x -1.5..1.5; "deep" sits in its middle, "edge" reaches 0.15 m into it.
        GameObject& cart = s.create_object("cart");
        cart.transform().set_position({0.0f, 1.0f, 0.0f});
        cart.add_component<Rigidbody>().set_kinematic(true);
        add_box(s, "edge", {1.6f, 1.0f, 0.0f}, glm::vec3(0.5f), &cart).add_component<ContactRecorder>(log);
        add_box(s, "deep", {0.0f, 1.0f, 0.0f}, glm::vec3(1.0f), &cart).add_component<ContactRecorder>(log);
        add_trigger(s, "zone", {0.0f, 1.0f, 0.0f}, glm::vec3(3.0f)).add_component<ContactRecorder>(log);
    });
    h.step(3);
    EXPECT_THAT(log.of("zone"), ElementsAre("enter:cart", "stay:cart*"));
    EXPECT_THAT(log.of("deep"), ElementsAre("enter:zone", "stay:zone*"));
    EXPECT_TRUE(log.of("edge").empty());
}

TEST(PhysicsTrigger, StaticSceneryIsIgnoredUnlessTheTriggerRidesABody) {
    ContactLog log;
    Harness h;
    h.load_fixture([&](Scene& s) {
        add_box(s, "wall", {0.0f, 1.0f, 0.0f});
        add_trigger(s, "zone", {0.0f, 1.0f, 0.0f}, glm::vec3(3.0f)).add_component<ContactRecorder>(log);
        // A car's sensor: a trigger on a child of a kinematic body, over the same wall.
        GameObject& car = s.create_object("car");
        car.transform().set_position({0.0f, 1.0f, 5.0f});
        car.add_component<Rigidbody>().set_kinematic(true);
        add_box(s, "chassis", {0.0f, 1.0f, 5.0f}, glm::vec3(1.0f), &car);
        GameObject& sensor = s.create_object("sensor", &car);
        sensor.transform().set_position({0.0f, 1.0f, 0.0f});
        sensor.add_component<BoxCollider>(glm::vec3(2.0f)).set_trigger(true);
        sensor.add_component<ContactRecorder>(log);
    });
    h.step(2);
    EXPECT_TRUE(log.of("zone").empty()) << "a fixed zone does not report fixed walls";
    // The sensor sees the wall but never its own car.
    EXPECT_THAT(log.of("sensor"), ElementsAre("enter:wall", "stay:wall*"));
}

TEST(PhysicsTrigger, ASensorDrivenPastAWallEntersAndLeavesIt) {
    ContactLog log;
    Harness h;
    h.load_fixture([&](Scene& s) {
        for (int i = 0; i < 50; ++i) add_box(s, "post", {-20.0f + static_cast<float>(i), 1.0f, 10.0f}, glm::vec3(0.5f));
        add_box(s, "wall", {0.0f, 1.0f, 0.0f});
        GameObject& car = s.create_object("car");
        car.transform().set_position({-4.0f, 1.0f, 0.0f});
        car.add_component<Rigidbody>().set_kinematic(true);
        car.add_component<Mover>(glm::vec3(4.0f, 0.0f, 0.0f));
        GameObject& sensor = s.create_object("sensor", &car);
        sensor.transform().set_position({-4.0f, 1.0f, 0.0f});
        sensor.add_component<BoxCollider>(glm::vec3(1.0f)).set_trigger(true);
        sensor.add_component<ContactRecorder>(log);
    });
    h.step_seconds(2.5);
    // Overlapping while the sensor's centre is within a metre of the wall's.
    EXPECT_THAT(log.of("sensor"), ElementsAre("enter:wall", "stay:wall*", "exit:wall"));
    const TriggerNote* enter = log.first("sensor", "enter");
    const TriggerNote* exit = log.first("sensor", "exit");
    ASSERT_TRUE(enter && exit);
    EXPECT_GT(enter->self_position.x, -1.0f);
    EXPECT_LE(enter->self_position.x, -1.0f + 0.07f);
    EXPECT_GT(exit->self_position.x, 1.0f);
    EXPECT_LE(exit->self_position.x, 1.0f + 0.07f);
}

TEST(PhysicsTrigger, EventsComeInTriggerThenBodyCreationOrder) {
    ContactLog log;
    Harness h;
    h.load_fixture([&](Scene& s) {
        // Created in an order unlike their names, all four inside each other.
        for (const char* name : {"b1", "b2"}) {
            GameObject& box = add_box(s, name, {0.0f, 1.0f, 0.0f}, glm::vec3(0.5f));
            box.add_component<Rigidbody>().set_kinematic(true);
            box.add_component<ContactRecorder>(log);
        }
        for (const char* name : {"zone2", "zone1"})
            add_trigger(s, name, {0.0f, 1.0f, 0.0f}, glm::vec3(3.0f)).add_component<ContactRecorder>(log);
    });
    h.step();
    std::vector<std::string> heard;
    for (const TriggerNote& n : log.triggers) heard.push_back(n.self + ">" + n.event + ":" + n.other);
    EXPECT_THAT(heard, ElementsAre("zone2>enter:b1", "b1>enter:zone2", "zone2>enter:b2", "b2>enter:zone2",
                                   "zone1>enter:b1", "b1>enter:zone1", "zone1>enter:b2", "b2>enter:zone1"));
    // The next step tells the same in the same order, as stays.
    log.triggers.clear();
    h.step();
    heard.clear();
    for (const TriggerNote& n : log.triggers) heard.push_back(n.self + ">" + n.event + ":" + n.other);
    EXPECT_THAT(heard, ElementsAre("zone2>stay:b1", "b1>stay:zone2", "zone2>stay:b2", "b2>stay:zone2",
                                   "zone1>stay:b1", "b1>stay:zone1", "zone1>stay:b2", "b2>stay:zone1"));
}

TEST(PhysicsTrigger, ATriggerAddedOverABodyAndOneMovedAwayByHand) {
    ContactLog log;
    Harness h;
    h.load_fixture([&](Scene& s) {
        GameObject& box = add_box(s, "box", {0.0f, 1.0f, 0.0f});
        box.add_component<Rigidbody>().set_kinematic(true);
    });
    h.step(2);
    // Added at run time around a resting body: entered at the next step.
    add_trigger(h.scene(), "zone", {0.0f, 1.0f, 0.0f}, glm::vec3(3.0f)).add_component<ContactRecorder>(log);
    h.step();
    EXPECT_THAT(log.of("zone"), ElementsAre("enter:box"));
    // Put far off between two steps: left at the next step.
    h.get("zone").transform().set_position({50.0f, 1.0f, 0.0f});
    h.step();
    EXPECT_THAT(log.of("zone"), ElementsAre("enter:box", "exit:box"));
    // And back: entered again.
    h.get("zone").transform().set_position({0.5f, 1.0f, 0.0f});
    h.step();
    EXPECT_THAT(log.of("zone"), ElementsAre("enter:box", "exit:box", "enter:box"));
}

// Sensors riding a body down through a triangle-mesh floor (a car's door
// triggers on the city's ground): a box and a ball, through a static floor
// and through the same floor as part of a compound body (which takes the
// full contact test). Each enters on the first step its shape reaches the
// floor's top and leaves on the first its top has passed it.
TEST(PhysicsTrigger, SensorsSinkingThroughAMeshFloorEnterAndLeaveAtItsSurface) {
    auto floor = std::make_shared<MeshData>();
    for (int x = -5; x < 5; ++x)
        for (int z = -5; z < 5; ++z) {
            const float x0 = static_cast<float>(x), z0 = static_cast<float>(z);
            floor->add_quad({x0, 0, z0}, {x0, 0, z0 + 1}, {x0 + 1, 0, z0 + 1}, {x0 + 1, 0, z0}, glm::vec4(1.0f));
        }
    struct Sensor {
        std::string name;
        float x;
        bool ball;
    };
    std::vector<Sensor> sensors;
    ContactLog log;
    Harness h;
    h.load_fixture([&](Scene& s) {
        // The static floor at x = 0; the compound one at x = 20: the mesh on a
        // child of a kinematic body, with a post beside it.
        s.create_object("floor").add_component<MeshCollider>(floor);
        GameObject& rig = s.create_object("rig");
        rig.transform().set_position({20.0f, -3.0f, 0.0f});
        rig.add_component<Rigidbody>().set_kinematic(true);
        GameObject& deck = s.create_object("deck", &rig);
        deck.transform().set_position({20.0f, 0.0f, 0.0f});
        deck.add_component<MeshCollider>(floor);
        add_box(s, "post", {24.0f, -2.0f, 0.0f}, glm::vec3(0.5f), &rig);
        for (float base : {0.0f, 20.0f})
            for (bool ball : {false, true}) {
                const std::string name = std::string(ball ? "ball" : "box") + (base > 0.0f ? "-on-rig" : "");
                const float x = base + (ball ? 2.0f : -2.0f);
                sensors.push_back({name, x, ball});
                // Down at 1 m/s from 1.5 m up, a metre across.
                GameObject& body = s.create_object("body-" + name);
                body.transform().set_position({x, 1.5f, 0.0f});
                body.add_component<Rigidbody>().set_kinematic(true);
                body.add_component<Mover>(glm::vec3(0.0f, -1.0f, 0.0f));
                GameObject& sense = s.create_object(name, &body);
                sense.transform().set_position({x, 1.5f, 0.0f});
                if (ball)
                    sense.add_component<SphereCollider>(0.5f).set_trigger(true);
                else
                    sense.add_component<BoxCollider>(glm::vec3(1.0f)).set_trigger(true);
                sense.add_component<ContactRecorder>(log);
            }
    });
    h.step_seconds(2.5);
    for (const Sensor& sensor : sensors) {
        SCOPED_TRACE(sensor.name);
        const std::string floor_name = sensor.x > 10.0f ? "rig" : "floor";
        EXPECT_THAT(log.of(sensor.name), ElementsAre("enter:" + floor_name, "stay:" + floor_name + "*", "exit:" + floor_name));
        const TriggerNote* enter = log.first(sensor.name, "enter");
        const TriggerNote* exit = log.first(sensor.name, "exit");
        ASSERT_TRUE(enter && exit);
        // Touching once the bottom is at the surface; left once the top is below it.
        EXPECT_LE(enter->self_position.y, 0.5f + 1e-3f);
        EXPECT_GT(enter->self_position.y, 0.5f - 1.0f / 60.0f - 1e-3f);
        EXPECT_LT(exit->self_position.y, -0.5f + 1e-3f);
        EXPECT_GE(exit->self_position.y, -0.5f - 1.0f / 60.0f - 1e-3f);
    }
}

}  // namespace
}  // namespace talmesa
