// What a new player meets in the first minutes of the city: the parked car,
// a car on its roof, bought upgrades, what is heard and seen.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "content/city/city_layers.hpp"
#include "content/people/pedestrian.hpp"
#include "content/scenes/city_navmesh.hpp"
#include "content/scenes/city_people.hpp"
#include "content/scenes/city_world.hpp"
#include "content/scenes/scenes.hpp"
#include "content/scenes/sea_boundary.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/input/input.hpp"
#include "engine/nav/nav_crowd.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/nav/nav_obstacle.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/button.hpp"
#include "game/control/GameControl.hpp"
#include "game/shared/save_keys.hpp"
#include "game/world/Game_controller.hpp"
#include "kits/character/character_motor.hpp"
#include "kits/character/walking_camera.hpp"
#include "kits/vehicle/car_controller.hpp"
#include "kits/vehicle/car_follow_camera.hpp"
#include "kits/vehicle/car_wheel.hpp"
#include "kits/vehicle/vehicle_entry.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// Drops the height, so a car bobbing on its springs does not count as moved. The result's y holds
// the world z.
glm::vec2 flat(glm::vec3 v) { return {v.x, v.z}; }

struct City {
    Harness h;
    GameObject* player = nullptr;
    GameObject* car = nullptr;

    City() {
        h.load_scene(scene_numbers::city);
        player = h.scene().find_with_tag("Player");
        car = h.scene().find_with_tag("Vehicle");
        if (!player || !car) throw std::runtime_error("no player or car in the city");
        h.step_seconds(1.0);  // the car settles on its springs
    }

    // At the driver's door handle, F, and a moment to sit down: true once seated.
    bool get_in_at_the_door() {
        const glm::vec3 handle = car->find_descendant("HandleTrigger")->transform().position();
        player->get_component<CharacterMotor>()->teleport({handle.x, 20.3f, handle.z}, 0.0f);
        h.step_seconds(0.5);
        h.engine().input().set_key(Key::f, true);
        h.step();
        h.engine().input().set_key(Key::f, false);
        h.step();
        h.step_seconds(1.5);
        return player->get_component<VehicleEntry>()->seated();
    }

    // Stands the player at a point in the car's frame, on the ground, facing the car's middle.
    void stand_facing_car(glm::vec3 local) {
        // In the car's frame +z is the nose and -x the driver's side.
        glm::vec3 at = car->transform().transform_point(local);
        const glm::vec3 to = car->transform().position() - at;
        // x goes first because heading 0 is +z and 90 is +x: a car 4 to the +x side gives atan2(4,
        // 0), which is 90 degrees.
        const float heading = glm::degrees(std::atan2(to.x, to.z));
        // Replaces the height from the car's frame, which means nothing once the car is rolled
        // over. The player starts a little above the street and drops onto it during the half
        // second below.
        at.y = 20.5f;
        player->get_component<CharacterMotor>()->teleport(at, heading);
        if (GameObject* cam = h.find("Main Camera"))
            if (auto* walk = cam->get_component<WalkingCamera>()) {
                // W walks away from the camera, so the view has to share the player's heading for
                // the key to lead to the car. snap() puts the camera there at once instead of
                // letting it ease over.
                walk->set_orbit(heading, 15.0f);
                walk->snap();
            }
        h.step_seconds(0.5);
    }
};

struct Approach {
    const char* side;
    glm::vec3 local;  // where the player starts, in the car's frame
};

class WalkingIntoTheParkedCar : public ::testing::TestWithParam<Approach> {};

TEST_P(WalkingIntoTheParkedCar, StopsThePlayerAndLeavesTheCarWhereItStood) {
    City c;
    c.stand_facing_car(GetParam().local);
    // Taken after the player has been placed and has settled, so only the walk itself can make a
    // difference.
    const glm::vec3 car_before = c.car->transform().position();
    const glm::vec3 nose_before = c.car->transform().forward();
    Input& in = c.h.engine().input();
    in.set_key(Key::w, true);
    // The start points are 4 to 5.5 away, about a second's run, so most of this time is spent
    // pushing against the car.
    c.h.step_seconds(5.0);
    in.set_key(Key::w, false);
    c.h.step_seconds(0.5);
    const glm::vec3 car_after = c.car->transform().position();
    EXPECT_LT(glm::distance(flat(car_after), flat(car_before)), 0.05f) << "shoved from the " << GetParam().side;
    // A dot product of 0.999 allows a turn of about 2.6 degrees.
    EXPECT_GT(glm::dot(c.car->transform().forward(), nose_before), 0.999f) << "turned from the " << GetParam().side;
    // An up.y of 0.99 allows a tilt of about 8 degrees.
    EXPECT_GT(c.car->transform().up().y, 0.99f) << "tipped from the " << GetParam().side;
    // The player stands at the car's side, not inside it.
    const glm::vec3 local = c.car->transform().inverse_transform_point(c.player->transform().position());
    // One axis outside the body is enough: a player at x = -1.2, z = 0.3 is beside the door
    // although z is well within the car's length. Only a point within both limits counts as
    // inside.
    EXPECT_TRUE(std::abs(local.x) > 0.85f || std::abs(local.z) > 2.1f) << GetParam().side;
}

INSTANTIATE_TEST_SUITE_P(FromEverySide, WalkingIntoTheParkedCar,
                         ::testing::Values(Approach{"driver's side", {-4.0f, 0.0f, 0.3f}},
                                           Approach{"passenger's side", {4.0f, 0.0f, -0.4f}},
                                           Approach{"front", {0.3f, 0.0f, 5.5f}},
                                           Approach{"back", {-0.2f, 0.0f, -5.5f}},
                                           Approach{"corner", {-3.0f, 0.0f, 4.0f}}),
                         [](const auto& info) { return testing::case_name(info.param.side); });

// Lays the car down where it stands: rolled `roll` degrees about its long axis.
void lay_car(City& c, float roll) {
    Transform& t = c.car->transform();
    // The heading is fixed at 90 degrees, whatever way the car faced before. In the product below
    // the roll acts first, about the car's own long axis, and the heading then turns the rolled
    // car to face +x.
    const glm::quat heading = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    // Lifted by 1.2 so the rolled body starts clear of the street and drops onto it. Callers must
    // step the scene before asking whether it is overturned.
    t.set_position_and_rotation(t.position() + glm::vec3(0.0f, 1.2f, 0.0f),
                                heading * glm::angleAxis(glm::radians(roll), glm::vec3(0, 0, 1)));
    auto* rb = c.car->get_component<Rigidbody>();
    // Without this the body would carry its earlier motion into the new pose.
    rb->set_velocity(glm::vec3(0.0f));
    rb->set_angular_velocity(glm::vec3(0.0f));
}

void press(Harness& h, Key k) {
    // Held for one frame and released for one, so that a second press() of the same key is seen as
    // a new press.
    h.engine().input().set_key(k, true);
    h.step();
    h.engine().input().set_key(k, false);
    h.step();
}

// how serves both as message text and as test name, hence the underscores.
struct Lying {
    const char* how;
    float roll;
};

class OverturnedCar : public ::testing::TestWithParam<Lying> {};

TEST_P(OverturnedCar, RightsItselfAfterLyingStillAndDrivesOn) {
    City c;
    lay_car(c, GetParam().roll);
    auto* car = c.car->get_component<CarController>();
    c.h.step_seconds(1.5);
    ASSERT_TRUE(car->overturned()) << "it landed " << GetParam().how;
    ASSERT_EQ(car->times_righted(), 0) << "not before it has lain still a while";
    // Lying still for the righting time, with a little left to settle on its springs.
    c.h.step_seconds(car->righting_seconds + 1.5);
    EXPECT_FALSE(car->overturned());
    EXPECT_GT(c.car->transform().up().y, 0.98f);
    EXPECT_EQ(car->times_righted(), 1);
    for (std::size_t i = 0; i < car->wheel_count(); ++i) EXPECT_TRUE(car->wheel(i)->grounded()) << "wheel " << i;

    // And it drives: in at the door, throttle, away.
    ASSERT_TRUE(c.get_in_at_the_door());
    const glm::vec3 start = c.car->transform().position();
    c.h.engine().input().set_key(Key::w, true);
    c.h.step_seconds(3.0);
    c.h.engine().input().set_key(Key::w, false);
    EXPECT_GT(glm::distance(flat(c.car->transform().position()), flat(start)), 8.0f);
    EXPECT_FALSE(car->overturned());
}

INSTANTIATE_TEST_SUITE_P(OnSideOrRoof, OverturnedCar,
                         ::testing::Values(Lying{"on_its_side", 90.0f}, Lying{"on_its_roof", 180.0f}),
                         [](const auto& info) { return std::string(info.param.how); });

// The parameterised tests run under the name OnSideOrRoof/OverturnedCar, so this plain test can
// share the suite name with them.
TEST(OverturnedCar, TheGetInButtonShowsBesideItAndRightsItAtOnce) {
    City c;
    lay_car(c, 180.0f);
    // Together with the half second in stand_facing_car the car lies for about two seconds. That
    // has to stay under its righting time, or it would be back on its wheels before the button is
    // tried.
    c.h.step_seconds(1.5);
    auto* car = c.car->get_component<CarController>();
    ASSERT_TRUE(car->overturned());
    // The door handle is up in the air now; the button offers itself anywhere close.
    EXPECT_EQ(c.h.find("button_get_in"), nullptr);
    // The roll is about the z axis, so a point on that axis stays put: -3.3 is still behind the
    // car when it lies on its roof.
    c.stand_facing_car({0.0f, 0.0f, -3.3f});
    ASSERT_NE(c.h.find("button_get_in"), nullptr) << "the get-in button shows behind the car on its roof";
    c.h.find("button_get_in")->get_component<Button>()->click();
    // A single frame, so that the righting can be put down to the click and not to the car's own
    // timer.
    c.h.step();
    EXPECT_FALSE(car->overturned()) << "righted the moment the player asks to get in";
    c.h.step_seconds(1.5);
    EXPECT_TRUE(c.player->get_component<VehicleEntry>()->seated());
    EXPECT_GT(c.car->transform().up().y, 0.98f);
}

TEST(OverturnedCar, WalkingAwayTakesTheButtonAway) {
    City c;
    lay_car(c, 90.0f);
    c.h.step_seconds(1.0);
    c.stand_facing_car({0.0f, 0.0f, 3.3f});
    // Shows that the button was up, so that its absence further off is a real change.
    ASSERT_NE(c.h.find("button_get_in"), nullptr);
    c.stand_facing_car({0.0f, 0.0f, 9.0f});
    EXPECT_EQ(c.h.find("button_get_in"), nullptr);
}

// The two levels as saved, then the engine power and top speed the car should have because of
// them.
struct StoredLevels {
    int power, speed;
    float engine_power, max_speed;
};

class BoughtUpgrades : public ::testing::TestWithParam<StoredLevels> {};

TEST_P(BoughtUpgrades, ReachTheCarOnTheFirstFrame) {
    const StoredLevels& l = GetParam();
    Harness h;
    // The levels must be stored before the scene loads, and just one frame is run afterwards, so
    // values arriving any later would fail.
    write(h.prefs(), keys::power_engine_lvl_save, l.power);
    write(h.prefs(), keys::maxspeed_lvl_save, l.speed);
    h.load_scene(scene_numbers::city);
    h.step();
    const auto* car = h.scene().find_with_tag("Vehicle")->get_component<CarController>();
    EXPECT_FLOAT_EQ(car->engine_power, l.engine_power);
    EXPECT_FLOAT_EQ(car->max_speed, l.max_speed);
}

INSTANTIATE_TEST_SUITE_P(Levels, BoughtUpgrades,
                         ::testing::Values(StoredLevels{0, 0, 60.0f, 80.0f}, StoredLevels{4, 3, 130.0f, 140.0f},
                                           StoredLevels{6, 6, 185.0f, 210.0f},
                                           // Outside the tables: the car keeps the values it was built with.
                                           StoredLevels{9, -1, DriveTuning::kMinPower, DriveTuning::kMinSpeedLimit}),
                         [](const auto& info) {
                             return "power_" + testing::case_number(info.param.power) + "_speed_" +
                                    testing::case_number(info.param.speed);
                         });

// --- what is heard ---

glm::vec3 ear(Harness& h) { return h.engine().service<AudioSystem>()->listener_position(); }

TEST(CitySound, TheEarIsAtWhicheverCameraIsShown) {
    City c;
    GameObject& walk_cam = c.h.get("Main Camera");
    EXPECT_LT(glm::distance(ear(c.h), walk_cam.transform().position()), 1e-3f) << "on foot";

    // Driving: the ear rides behind the car with the car's camera, all the way.
    ASSERT_TRUE(c.get_in_at_the_door());
    GameObject& car_cam = c.h.get("CarCamera");
    auto* engine = c.car->get_component<CarController>()->engine_sound.get();
    ASSERT_NE(engine, nullptr);
    const glm::vec3 start = c.car->transform().position();
    c.h.engine().input().set_key(Key::w, true);
    float quietest = 1.0f, loudest = 0.0f;
    for (int i = 0; i < 60 * 12 && glm::distance(flat(c.car->transform().position()), flat(start)) < 150.0f; ++i) {
        c.h.step();
        EXPECT_LT(glm::distance(ear(c.h), car_cam.transform().position()), 1e-3f) << "frame " << i;
        EXPECT_LT(glm::distance(ear(c.h), c.car->transform().position()), 14.0f) << "frame " << i;
        if (i % 30 == 0) {
            quietest = std::min(quietest, engine->audible_gain());
            loudest = std::max(loudest, engine->audible_gain());
        }
    }
    c.h.engine().input().set_key(Key::w, false);
    EXPECT_GE(glm::distance(flat(c.car->transform().position()), flat(start)), 150.0f);
    EXPECT_GT(quietest, 0.5f * loudest) << "the engine does not fade as the car drives away from where it started";
}

// --- driving ---

void get_in(City& c) {
    ASSERT_TRUE(c.get_in_at_the_door());
}

TEST(CityDriving, KeysSwitchTheCarViewsAndSoundTheHorn) {
    City c;
    get_in(c);
    auto* follow = c.h.get("CarCamera").get_component<CarFollowCamera>();
    // Views are counted from wherever the camera starts. V and C both step forward, so there must
    // be at least two more views after the first, or the index would wrap.
    const int first = follow->view_index();
    press(c.h, Key::v);
    EXPECT_EQ(follow->view_index(), first + 1);
    press(c.h, Key::c);
    EXPECT_EQ(follow->view_index(), first + 2);
    AudioSource* horn = c.h.get("Game_controller").get_component<Game_controller>()->horn_2.get();
    ASSERT_NE(horn, nullptr);
    // Silent beforehand, so the sound heard below comes from the key.
    EXPECT_FALSE(horn->is_playing());
    c.h.engine().input().set_key(Key::h, true);
    c.h.step(10);
    EXPECT_TRUE(horn->is_playing()) << "held H sounds the horn";
    c.h.engine().input().set_key(Key::h, false);
    c.h.step(2);
    EXPECT_FALSE(horn->is_playing()) << "and letting go stops it";
}

// --- passers-by and the parked car ---

// The nearest point to `around` where a square of `half` metres each way is
// all pavement on one level: room to park a car and walk round it.
std::optional<glm::vec3> open_pavement_near(const NavMesh& mesh, glm::vec3 around, float half) {
    auto on_pavement = [&](glm::vec3 q) {
        const auto n = mesh.nearest_point(q, 0.5f, kNavPedestrianMask);
        return n && glm::distance(flat(*n), flat(q)) < 0.05f && std::abs(n->y - q.y) < 0.05f;
    };
    for (float r = 0.0f; r < 200.0f; r += 2.0f)
        for (float a = 0.0f; a < 6.28f; a += 0.2f) {
            const auto n = mesh.nearest_point(around + glm::vec3(std::cos(a), 0.0f, std::sin(a)) * r, 1.0f,
                                              kNavPedestrianMask);
            if (!n) continue;
            bool open = true;
            for (float dx = -half; dx <= half && open; dx += 1.5f)
                for (float dz = -half; dz <= half && open; dz += 1.5f) open = on_pavement(*n + glm::vec3(dx, 0.0f, dz));
            if (open) return n;
        }
    return std::nullopt;
}

struct PasserBy {
    const char* from;
    glm::vec3 start, goal;  // in the car's frame
};
void PrintTo(const PasserBy& p, std::ostream* os) { *os << "from the " << p.from; }

class PasserByAndTheParkedCar : public ::testing::TestWithParam<PasserBy> {};

TEST_P(PasserByAndTheParkedCar, WalksRoundItAndNeverShovesIt) {
    City c;
    const NavMesh* mesh = c.h.scene().find_system<NavCrowd>()->nav_mesh();
    ASSERT_NE(mesh, nullptr);
    // The car parked on a wide pavement, where people walk.
    const auto spot = open_pavement_near(*mesh, c.car->transform().position(), 7.0f);
    ASSERT_TRUE(spot);
    Transform& car = c.car->transform();
    car.set_position_and_rotation(*spot + glm::vec3(0.0f, 0.6f, 0.0f), car.rotation());
    c.h.step_seconds(1.5);
    const glm::vec3 car_before = car.position();
    const glm::vec3 nose_before = car.forward();

    const PasserBy& p = GetParam();
    GameObject& walker = make_city_pedestrian(c.h.scene(), pedestrian_wardrobe().front(),
                                              car.transform_point(p.start) + glm::vec3(0.0f, -0.5f, 0.0f), 0.0f);
    c.h.step();
    auto* agent = walker.get_component<NavMeshAgent>();
    ASSERT_TRUE(agent->on_nav_mesh());
    ASSERT_TRUE(agent->set_destination(car.transform_point(p.goal)));
    float closest = 1e9f;
    for (int frame = 0; frame < 5 * 60; ++frame) {
        c.h.step();
        const glm::vec3 at = car.inverse_transform_point(walker.transform().position());
        // How far the feet are outside the car's footprint (1.8 m by 4.3 m), along the nearer side.
        closest = std::min(closest, std::max(std::abs(at.x) - 0.9f, std::abs(at.z) - 2.15f));
    }
    EXPECT_LT(glm::distance(car.position(), car_before), 0.05f) << "shoved walking in from the " << p.from;
    EXPECT_GT(glm::dot(car.forward(), nose_before), 0.999f) << "turned by someone from the " << p.from;
    EXPECT_GT(closest, 0.15f) << "walked into the car from the " << p.from;
}

INSTANTIATE_TEST_SUITE_P(FromEverySide, PasserByAndTheParkedCar,
                         ::testing::Values(PasserBy{"side", {-4.0f, 0.0f, 0.1f}, {4.0f, 0.0f, 0.1f}},
                                           PasserBy{"front", {0.2f, 0.0f, 6.0f}, {0.2f, 0.0f, -6.0f}},
                                           PasserBy{"back_corner", {-3.0f, 0.0f, -5.0f}, {3.0f, 0.0f, 5.0f}}),
                         [](const auto& info) { return std::string(info.param.from); });

TEST(PasserByAndTheParkedCar, ACarUnderWayIsOutOfTheCrowdsReckoning) {
    City c;
    auto* obstacle = c.car->get_component<NavObstacle>();
    ASSERT_NE(obstacle, nullptr);
    EXPECT_TRUE(obstacle->in_the_way()) << "parked";
    get_in(c);
    c.h.engine().input().set_key(Key::w, true);
    c.h.step_seconds(1.5);
    EXPECT_FALSE(obstacle->in_the_way()) << "driving off";
    c.h.engine().input().set_key(Key::w, false);
    c.h.engine().input().set_key(Key::s, true);
    for (int i = 0; i < 600 && c.car->get_component<CarController>()->speed() > 0.5f; ++i) c.h.step();
    c.h.engine().input().set_key(Key::s, false);
    c.h.step_seconds(0.5);
    EXPECT_TRUE(obstacle->in_the_way()) << "standing again";
}

// --- cameras ---

TEST(CityCameras, TheWalkingCameraStaysOutOfTreeCrowns) {
    City c;
    auto layout = shared_city_layout(c.h.log());
    int checked = 0;
    for (const PropPlacement& tree : layout->props) {
        // Only the first three round trees are tried, which keeps the test short.
        if (tree.kind != PropKind::tree_round || checked >= 3) continue;
        // The player 2.5 m from the trunk with the view swung round over the tree.
        const glm::vec3 at = tree.position + glm::vec3(0.0f, 0.1f, 2.5f);
        c.player->get_component<CharacterMotor>()->teleport(at, 0.0f);
        c.h.step_seconds(0.3);
        auto* cam = c.h.get("Main Camera").get_component<WalkingCamera>();
        // With heading 0 the camera hangs on the player's -z side, which is where the tree stands,
        // and the 30 degree pitch raises it toward the crown. There is no snap here, so the wait
        // below lets it find its place.
        cam->set_orbit(0.0f, 30.0f);
        c.h.step_seconds(0.6);
        // The crown is taken as an ellipsoid centred 3.7 above the foot of the tree, growing with
        // the tree's scale. Its radii are cut to 85 percent, so brushing the outermost leaves is
        // allowed.
        const glm::vec3 blob = tree.position + glm::vec3(0.0f, 3.7f, 0.0f) * tree.scale;
        const glm::vec3 radii = glm::vec3(2.3f, 2.0f, 2.3f) * tree.scale * 0.85f;
        // Dividing by the radii turns the ellipsoid into a unit sphere, so a length above 1 is
        // outside. At scale 1 the side radius is 1.955: a camera 2 to the side gives 1.02 and
        // passes, one at 1.5 gives 0.77 and fails.
        const glm::vec3 q = (c.h.get("Main Camera").transform().position() - blob) / radii;
        EXPECT_GT(glm::length(q), 1.0f) << "inside the crown of the tree at " << tree.position.x << ", "
                                        << tree.position.z;
        ++checked;
    }
    // Without this the test would pass on a layout with no round trees, having checked nothing.
    EXPECT_EQ(checked, 3);
}

// The chase camera beside each kind of tree, the tree behind the standing car
// at `behind` metres and `side` to the right of its middle. A fir's low
// boughs never come between the camera and the car; a round tree's crown over
// the car and a palm's high fronds leave it at its distance.
struct TreeSpot {
    const char* how;
    PropKind kind;
    float behind, side;
    bool pulls_in;
};

void PrintTo(const TreeSpot& spot, std::ostream* os) { *os << spot.how; }

class CarCameraByATree : public ::testing::TestWithParam<TreeSpot> {};

// Which of a fir's three tiers of boughs `p` is inside, short of their tips; -1 for none.
int fir_tier_at(const PropPlacement& tree, glm::vec3 p) {
    struct Tier {
        float base, radius, height;
    };
    constexpr Tier tiers[] = {{1.2f, 2.1f, 2.6f}, {2.6f, 1.7f, 2.4f}, {3.9f, 1.2f, 2.3f}};
    const float s = tree.scale, y = p.y - tree.position.y, off = glm::distance(flat(p), flat(tree.position));
    for (int i = 0; i < 3; ++i) {
        const Tier& t = tiers[i];
        const float up = (y - t.base * s) / (t.height * s);
        if (up >= 0.0f && up <= 1.0f && off < t.radius * s * (1.0f - up) * 0.9f) return i;
    }
    return -1;
}

TEST_P(CarCameraByATree, StandsWhereTheTreeDoesNotHideTheCar) {
    const TreeSpot& spot = GetParam();
    City c;
    get_in(c);
    auto layout = shared_city_layout(c.h.log());
    PhysicsWorld& physics = c.h.scene().system<PhysicsWorld>();
    const std::uint32_t solid = ~(1u << city_layers::camera_only);
    // A tree on open, level ground, with nothing else near the car or behind it.
    std::optional<PropPlacement> tree;
    glm::vec3 at{0.0f};
    float heading = 0.0f;
    for (const PropPlacement& t : layout->props) {
        if (t.kind != spot.kind || tree) continue;
        for (float h = 0.0f; h < 360.0f && !tree; h += 45.0f) {
            const glm::vec3 fwd{std::sin(glm::radians(h)), 0.0f, std::cos(glm::radians(h))}, right{fwd.z, 0.0f, -fwd.x};
            const glm::vec3 car = t.position + fwd * spot.behind - right * spot.side;
            const glm::vec3 eye = car - fwd * 6.0f;
            bool open = true;
            for (const PropPlacement& q : layout->props)
                if (&q != &t && (glm::distance(flat(q.position), flat(car)) < 7.0f ||
                                 glm::distance(flat(q.position), flat(eye)) < 7.0f))
                    open = false;
            for (glm::vec3 p : {car, eye}) {
                const auto ground = physics.raycast(p + glm::vec3(0.0f, 10.0f, 0.0f), {0, -1, 0}, 20.0f, solid);
                open = open && ground && std::abs(ground->point.y - t.position.y) < 0.1f;
            }
            const glm::vec3 pivot = car + glm::vec3(0.0f, 1.4f, 0.0f);
            open = open && !physics.sphere_cast(pivot, 0.4f, eye + glm::vec3(0.0f, 1.9f, 0.0f) - pivot, 6.5f, solid);
            if (!open) continue;
            tree = t;
            at = car + glm::vec3(0.0f, 0.6f, 0.0f);
            heading = h;
        }
    }
    ASSERT_TRUE(tree) << "no such tree in the open";
    c.car->transform().set_position_and_rotation(at, glm::angleAxis(glm::radians(heading), glm::vec3(0, 1, 0)));
    auto* rb = c.car->get_component<Rigidbody>();
    rb->set_velocity(glm::vec3(0.0f));
    rb->set_angular_velocity(glm::vec3(0.0f));
    GameObject& camera = c.h.get("CarCamera");
    camera.get_component<CarFollowCamera>()->snap();
    c.h.step_seconds(1.5);
    float nearest = 1e6f;
    int hidden = 0;
    for (int i = 0; i < 60; ++i) {
        c.h.step();
        const Transform& car = c.car->transform();
        const glm::vec3 eye = camera.transform().position();
        nearest = std::min(nearest, glm::distance(eye, car.position()));
        // The roof and the middle of the car, as seen from the camera; the
        // boughs of a tier the camera is in hide nothing (their faces look outward).
        const int among = fir_tier_at(*tree, eye);
        for (glm::vec3 part : {glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.0f, 0.4f, 0.0f)}) {
            const glm::vec3 to = car.transform_point(part);
            for (int k = 0; k <= 40; ++k)
                if (const int tier = fir_tier_at(*tree, glm::mix(eye, to, static_cast<float>(k) / 40.0f));
                    tier >= 0 && tier != among) {
                    ++hidden;
                    break;
                }
        }
    }
    if (spot.pulls_in) {
        EXPECT_EQ(hidden, 0) << "sight lines through the boughs to the car";
    } else {
        EXPECT_GT(nearest, 5.8f) << "the chase distance kept";
    }
}

INSTANTIATE_TEST_SUITE_P(Trees, CarCameraByATree,
                         ::testing::Values(TreeSpot{"fir", PropKind::tree_cone, 4.3f, 0.7f, true},
                                           TreeSpot{"round_tree_over_the_car", PropKind::tree_round, 0.5f, 1.8f, false},
                                           TreeSpot{"palm", PropKind::tree_palm, 4.3f, 1.2f, false}),
                         [](const auto& info) { return testing::case_name(info.param.how); });

// --- the sea ---

// Walks the player with the keys along `heading` for `seconds`, facing it.
void walk(City& c, float heading, double seconds) {
    GameObject& cam = c.h.get("Main Camera");
    // W follows the view and not the body, so turning the camera is what sets the direction of the
    // walk.
    cam.get_component<WalkingCamera>()->set_orbit(heading, 15.0f);
    c.h.engine().input().set_key(Key::w, true);
    c.h.step_seconds(seconds);
    c.h.engine().input().set_key(Key::w, false);
    // Lets the player come to a stop, so callers read a resting position.
    c.h.step_seconds(0.3);
}

TEST(CitySea, WalkingIntoTheSeaFromThePromenadeStopsAtTheRailing) {
    City c;
    auto layout = shared_city_layout(c.h.log());
    const SeaBoundaryPlan plan = plan_sea_boundary(*layout);
    // Fatal, because front() on an empty list is undefined.
    ASSERT_FALSE(plan.railings.empty());
    // Halfway along the first railing, on the promenade, toward the sea.
    const glm::vec3 rail = plan.railings.front().center;
    // The sea lies toward -z, so the player starts 8 inland of the railing and faces 180 degrees.
    // Six seconds of running is far more than that distance needs, so it ends with a long push
    // against the railing.
    c.player->get_component<CharacterMotor>()->teleport({rail.x, layout->heights.sidewalk + 0.1f, rail.z + 8.0f}, 180.0f);
    c.h.step_seconds(0.5);
    walk(c, 180.0f, 6.0);
    const glm::vec3 p = c.player->transform().position();
    EXPECT_GT(p.z, rail.z) << "still on the promenade";
    EXPECT_LT(p.z, rail.z + 1.0f) << "right at the railing";
    EXPECT_NEAR(p.y, layout->heights.sidewalk, 0.1f);
    // A jump at the railing does not clear it either.
    c.h.engine().input().set_key(Key::w, true);
    // Both keys are held throughout, so the player presses forward during the whole jump.
    c.h.engine().input().set_key(Key::space, true);
    c.h.step_seconds(1.5);
    c.h.engine().input().set_key(Key::space, false);
    c.h.engine().input().set_key(Key::w, false);
    c.h.step_seconds(0.5);
    EXPECT_GT(c.player->transform().position().z, rail.z);
}

TEST(CitySea, DownTheRampTheBeachEndsAtTheWaterAndTheWayBackIsOpen) {
    City c;
    auto layout = shared_city_layout(c.h.log());
    const SeaBoundaryPlan plan = plan_sea_boundary(*layout);
    ASSERT_FALSE(plan.ramps.empty());
    const glm::vec3 ramp = plan.ramps[plan.ramps.size() / 2].center;
    const float promenade = layout->heights.sidewalk;
    c.player->get_component<CharacterMotor>()->teleport({ramp.x, promenade + 0.1f, layout->shore.area.max.y + 6.0f}, 180.0f);
    c.h.step_seconds(0.5);
    // Fifteen seconds toward the sea: down the ramp, over the sand, into the water's edge.
    walk(c, 180.0f, 15.0);
    const glm::vec3 p = c.player->transform().position();
    EXPECT_LT(p.z, layout->shore.area.max.y - 5.0f) << "down on the beach";
    EXPECT_GT(p.z, plan.waterline - 1.2f) << "but not out into the sea";
    EXPECT_GT(p.y, layout->sea.level - 0.3f) << "feet at the water's edge, not on the seabed";
    EXPECT_TRUE(c.player->get_component<CharacterMotor>()->grounded());
    // And back up the ramp onto the promenade on foot, no jump needed: six
    // seconds at a walk end on it, short of the road beyond.
    walk(c, 0.0f, 6.0);
    const glm::vec3 back = c.player->transform().position();
    EXPECT_GT(back.z, layout->shore.area.max.y + 1.0f);
    EXPECT_NEAR(back.y, promenade, 0.1f);
}

// --- getting out ---

struct Blocked {
    const char* how;
    std::vector<glm::vec3> walls;  // centres in the car's frame, each a 1 m thick wall 3 m high along the car
    float side;                    // the side got out on: -1 the driver's (left), 1 the other, 0 an end
};

class GettingOut : public ::testing::TestWithParam<Blocked> {};

// Parked with the driver's door at a wall, the player gets out where there
// is room to stand, on the ground, not into the wall or up onto the roof.
TEST_P(GettingOut, IsWhereThereIsRoomToStand) {
    City c;
    const Blocked& b = GetParam();
    const Transform& car = c.car->transform();
    ASSERT_TRUE(c.get_in_at_the_door());
    // Seated, the car is boxed in: as if driven up to the walls.
    for (const glm::vec3& local : b.walls) {
        GameObject& wall = c.h.scene().create_object("wall");
        wall.transform().set_position_and_rotation(car.transform_point(local), car.rotation());
        wall.add_component<BoxCollider>(glm::vec3(1.0f, 3.0f, 7.0f));
    }
    c.h.step_seconds(3.0);  // past the moment after getting in when F does not take the player out again
    press(c.h, Key::f);
    c.h.step_seconds(1.0);
    ASSERT_FALSE(c.player->get_component<VehicleEntry>()->seated());
    const glm::vec3 at = c.player->transform().position();
    const glm::vec3 local = car.inverse_transform_point(at);
    EXPECT_TRUE(c.player->get_component<CharacterMotor>()->grounded());
    EXPECT_NEAR(at.y, 20.0f, 0.3f) << "on the road, not on the roof";
    if (b.side == 0.0f) {
        EXPECT_GT(std::abs(local.z), 2.3f) << "beyond an end: " << local.x << " " << local.z;
    } else {
        EXPECT_GT(local.x * b.side, 1.0f) << "beside the car on that side: " << local.x;
        EXPECT_LT(std::abs(local.z), 1.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    BesideAWall, GettingOut,
    ::testing::Values(Blocked{"nothing_in_the_way", {}, -1.0f},
                      Blocked{"a_wall_at_the_drivers_door", {{-1.6f, 1.0f, 0.0f}}, 1.0f},
                      Blocked{"walls_at_both_doors", {{-1.6f, 1.0f, 0.0f}, {1.6f, 1.0f, 0.0f}}, 0.0f}),
    [](const auto& info) { return std::string(info.param.how); });

// --- the city's edge ---

struct Edge {
    const char* side;
    glm::vec2 from;  // a few metres inside the bounds, on the verge
    float heading;   // straight out of the city
};

class TheCityEdge : public ::testing::TestWithParam<Edge> {};

// Full speed off the verge: the car stops at the edge, inside the city,
// instead of driving off over the grass beyond and being brought back.
TEST_P(TheCityEdge, StopsACarDrivenAtItAndAWalker) {
    City c;
    const Edge& e = GetParam();
    auto layout = shared_city_layout(c.h.log());
    const Rect2& bounds = layout->bounds;
    const glm::vec2 out{std::sin(glm::radians(e.heading)), std::cos(glm::radians(e.heading))};
    auto inside = [&](glm::vec3 p) {
        return p.x >= bounds.min.x && p.x <= bounds.max.x && p.y >= 15.0f && p.z >= bounds.min.y && p.z <= bounds.max.y;
    };

    Transform& t = c.car->transform();
    t.set_position_and_rotation({e.from.x, layout->heights.grass + 0.7f, e.from.y},
                                glm::angleAxis(glm::radians(e.heading), glm::vec3(0, 1, 0)));
    auto* body = c.car->get_component<Rigidbody>();
    body->set_velocity(glm::vec3(out.x, 0.0f, out.y) * 25.0f);
    body->set_angular_velocity(glm::vec3(0.0f));
    for (int frame = 0; frame < 240; ++frame) {
        c.h.step();
        ASSERT_TRUE(inside(t.position())) << "the car got out at frame " << frame;
    }
    EXPECT_LT(glm::distance(flat(t.position()), e.from), 12.0f) << "stopped at the edge, not put back elsewhere";

    // On foot, walking on at the edge for a while.
    const glm::vec2 start = e.from - out * 3.0f;
    c.player->get_component<CharacterMotor>()->teleport({start.x, layout->heights.grass + 0.1f, start.y}, e.heading);
    c.h.step_seconds(0.3);
    walk(c, e.heading, 4.0);
    const glm::vec3 p = c.player->transform().position();
    EXPECT_TRUE(inside(p)) << p.x << " " << p.z;
    EXPECT_LT(glm::distance(flat(p), e.from), 10.0f);
}

INSTANTIATE_TEST_SUITE_P(LandSides, TheCityEdge,
                         ::testing::Values(Edge{"west", {703.0f, 1000.0f}, 270.0f},
                                           Edge{"north", {1100.0f, 1354.0f}, 0.0f},
                                           Edge{"east", {1492.0f, 900.0f}, 90.0f},
                                           Edge{"west_end_of_the_beach", {703.0f, 615.0f}, 270.0f}),
                         [](const auto& info) { return std::string(info.param.side); });

}  // namespace
}  // namespace talmesa

