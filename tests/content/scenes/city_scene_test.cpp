// The city scene as the game loads it: where the player and the car start,
// walking along the street, jumping, and walls that stop the player.
#include <gtest/gtest.h>

#include "content/scenes/city_world.hpp"
#include "content/scenes/location_caption.hpp"
#include "content/scenes/scenes.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/render/renderer.hpp"
#include "game/control/GameControl.hpp"
#include "game/shared/save_keys.hpp"
#include "kits/character/character_motor.hpp"
#include "kits/vehicle/car_controller.hpp"
#include "kits/vehicle/vehicle_entry.hpp"
#include "kits/vehicle/traffic_manager.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// Drops the height, so distances are measured over the ground; the world's z becomes y.
glm::vec2 flat(glm::vec3 v) { return {v.x, v.z}; }

// Throws when there is no player, because the ASSERT macros work only in functions that return
// void. The test framework reports the exception as a failure of the running test.
GameObject& player_of(Harness& h) {
    GameObject* p = h.scene().find_with_tag("Player");
    if (!p) throw std::runtime_error("no player in the city");
    return *p;
}

TEST(CityScene, FirstStartStandsThePlayerOnTheSidewalkAndTheCarAtTheKerb) {
    Harness h;
    h.load_scene(scene_numbers::city);
    GameObject& player = player_of(h);
    // Checked before any step runs, while the player is still at the exact spawn height.
    EXPECT_NEAR(glm::distance(player.transform().position(), glm::vec3(986.7f, 20.8f, 1097.4f)), 0.0f, 1e-3f);
    EXPECT_EQ(h.scene().find_all_with_tag("Player").size(), 1u) << "one character walks the city";
    h.step_seconds(2.0);
    // Dropped the half metre onto the sidewalk and stands there.
    const glm::vec3 p = player.transform().position();
    EXPECT_NEAR(p.y, 20.2f, 0.05f);
    EXPECT_LT(glm::distance(flat(p), glm::vec2(986.7f, 1097.4f)), 0.05f);
    EXPECT_TRUE(player.get_component<CharacterMotor>()->grounded());

    GameObject* car = h.scene().find_with_tag("Vehicle");
    ASSERT_NE(car, nullptr);
    EXPECT_LT(glm::distance(flat(car->transform().position()), glm::vec2(992.9f, 1130.6f)), 0.1f);
    EXPECT_NEAR(car->transform().euler_angles().y, 90.0f, 0.5f);
}

TEST(CityScene, WalkingFiftyMetresAlongTheStreetAndJumpingOnce) {
    Harness h;
    h.load_scene(scene_numbers::city);
    GameObject& player = player_of(h);
    // Lets the player land first, so the fall is not part of the measured walk.
    h.step_seconds(1.0);
    const glm::vec3 start = player.transform().position();
    Input& in = h.engine().input();
    in.set_key(Key::w, true);
    h.step_seconds(11.0);
    in.set_key(Key::w, false);
    h.step_seconds(0.5);
    const glm::vec3 walked = player.transform().position();
    // Straight-line distance: 50 m in 11 seconds asks for an average of about 4.5 m/s without long
    // detours.
    EXPECT_GE(glm::distance(flat(walked), flat(start)), 50.0f);
    // Ahead the way the player faced at the start, not off sideways.
    const glm::vec2 ahead = glm::normalize(flat(walked) - flat(start));
    // A heading of 0 looks along +z, so the direction is (sin, cos), here about (0.59, 0.81). A
    // dot product above 0.95 allows a drift of about 18 degrees.
    EXPECT_GT(glm::dot(ahead, glm::vec2(std::sin(glm::radians(36.3f)), std::cos(glm::radians(36.3f)))), 0.95f);

    auto& motor = *player.get_component<CharacterMotor>();
    ASSERT_TRUE(motor.grounded());
    const float ground = player.transform().position().y;
    // The key is down for a single step, so the motor has one press to act on and the player
    // should be back on the ground when the loop ends.
    in.set_key(Key::space, true);
    h.step();
    in.set_key(Key::space, false);
    float highest = ground;
    bool left_ground = false;
    for (int i = 0; i < 120; ++i) {
        h.step();
        highest = std::max(highest, player.transform().position().y);
        // Remembers that the motor was off the ground at some point, as it is grounded again by
        // the end.
        left_ground = left_ground || !motor.grounded();
    }
    EXPECT_TRUE(left_ground);
    EXPECT_GT(highest - ground, 0.4f);
    EXPECT_TRUE(motor.grounded()) << "landed";
    EXPECT_NEAR(player.transform().position().y, ground, 0.1f);
}

// Walking back the way one came (S, the stick pulled down) goes back in a
// straight line toward the screen: once the view drifted round behind a
// player walking toward it, S turned with it and the walk ran in circles.
TEST(CityScene, WalkingBackTowardTheCameraGoesStraightBack) {
    Harness h;
    h.load_scene(scene_numbers::city);
    h.step_seconds(1.0);
    GameObject& player = player_of(h);
    Input& in = h.engine().input();
    in.set_key(Key::w, true);
    h.step_seconds(2.0);
    in.set_key(Key::w, false);
    h.step_seconds(0.5);
    const glm::vec2 turned_at = flat(player.transform().position());
    in.set_key(Key::s, true);
    h.step_seconds(4.5);  // well past the camera's wait before it drifts behind a walker
    in.set_key(Key::s, false);
    const glm::vec2 back = flat(player.transform().position());
    EXPECT_GT(glm::distance(back, turned_at), 12.0f) << "walked away, not round in a ring";
}

TEST(CityScene, WalkingIntoABuildingStopsAtItsWall) {
    Harness h;
    h.load_scene(scene_numbers::city);
    // A big building box to walk at.
    const BoxCollider* wall = nullptr;
    // Takes the first box that is large in all three directions, so the player cannot easily slip
    // past its side or get over it.
    for (BoxCollider* b : h.scene().find_components<BoxCollider>())
        if (b->game_object().name() == "BuildingCollider" && b->size().x > 12 && b->size().z > 12 && b->size().y > 8) {
            wall = b;
            break;
        }
    ASSERT_NE(wall, nullptr);
    const Transform& box = wall->game_object().transform();
    // Four metres out from the middle of its -z face (in the box's own frame), facing it.
    const glm::vec3 out = box.transform_point({0.0f, 0.0f, -wall->size().z * 0.5f - 4.0f});
    GameObject& player = player_of(h);
    // Starts 0.3 m above the bottom of the box, near street level, and lets him drop. Sharing the
    // box's rotation, he faces along its +z, straight into the chosen face. For a box 16 deep that
    // face is at -8 and he starts at -12.
    player.transform().set_position({out.x, box.position().y - wall->size().y * 0.5f + 0.3f, out.z});
    player.transform().set_rotation(box.rotation());
    h.step_seconds(1.0);
    Input& in = h.engine().input();
    in.set_key(Key::w, true);
    // Long enough to cover the four metres and keep pushing against the wall.
    h.step_seconds(4.0);
    in.set_key(Key::w, false);
    // Back in the box's own frame, the check holds however the building is turned. For a depth of
    // 16 the player must end between -9 and -8.
    const glm::vec3 local = box.inverse_transform_point(player.transform().position());
    EXPECT_LT(local.z, -wall->size().z * 0.5f) << "still outside the wall";
    EXPECT_GT(local.z, -wall->size().z * 0.5f - 1.0f) << "and right up against it";
}

TEST(CityScene, TheCaptionNamesTheStreetAndDistrictInEitherLanguage) {
    Harness h;
    // The caption needs only the layout and the texts, so no scene is loaded.
    auto layout = shared_city_layout(h.log());
    ASSERT_TRUE(layout);
    const glm::vec3 start{986.7f, 20.2f, 1097.4f};
    const TextCatalogue& texts = h.texts();
    const std::string en = LocationCaption::caption_at(*layout, start, texts, "en");
    const std::string ru = LocationCaption::caption_at(*layout, start, texts, "ru");
    // rfind from position 0 can match only at the very start, so this asks whether the caption
    // begins with the street's name.
    EXPECT_EQ(en.rfind("Station Road", 0), 0u) << en;
    EXPECT_EQ(ru.rfind("Вокзальная улица", 0), 0u) << ru;
    EXPECT_NE(en, ru);
    EXPECT_NE(en.find(" · "), std::string::npos) << "street and district: " << en;
    // Every street and district of the data has its name in both languages.
    for (const std::string_view language : {"en", "ru"}) {
        for (const RoadEdge& e : layout->edges)
            EXPECT_TRUE(texts.find_in(language, street_text_id(e.name))) << language << " " << e.name;
        for (const District& d : layout->districts)
            EXPECT_TRUE(texts.find_in(language, district_text_id(d.name))) << language << " " << d.name;
    }
    // Pins how a name becomes a text id: lower case, with underscores for spaces. A change here
    // would break the lookup of every such name in the catalogue.
    EXPECT_EQ(street_text_id("Linden Boulevard"), "places.street.linden_boulevard");
    EXPECT_EQ(district_text_id("green belt"), "places.district.green_belt");
}

// The green belt wraps round the whole city and the residential quarter round
// the park and uptown: each is named where it is, not the one that wraps it.
// On a street or the beach, the district is that of the nearest block.
TEST(CityScene, TheCaptionNamesTheDistrictThePlayerIsIn) {
    Harness h;
    auto layout = shared_city_layout(h.log());
    ASSERT_TRUE(layout);
    struct Case {
        const char* where;
        glm::vec2 at;
        std::string_view district;
    };
    const Case cases[] = {
        {"by the fountain", {1069.1f, 1191.2f}, "park"},
        {"among the western houses", {750.0f, 900.0f}, "residential"},
        {"at the apartment blocks by the start", {970.0f, 1090.0f}, "residential"},
        {"in the northern row of houses", {1200.0f, 1300.0f}, "residential"},
        {"uptown", {1250.0f, 1190.0f}, "uptown"},
        {"in a seaside block", {1100.0f, 700.0f}, "seaside"},
        {"downtown", {1200.0f, 900.0f}, "downtown"},
        {"in the east", {1420.0f, 1000.0f}, "east"},
        {"on the western verge", {700.0f, 1000.0f}, "green belt"},
        {"on the northern verge", {1000.0f, 1355.0f}, "green belt"},
        {"on Park Street, on the park's side", {1100.0f, 1133.5f}, "park"},
        {"on Park Street, on the downtown side", {1100.0f, 1131.0f}, "downtown"},
        {"on Station Road, on the downtown side", {983.0f, 1050.0f}, "downtown"},
        {"on Station Road, on the apartments' side", {980.0f, 1050.0f}, "residential"},
        {"on the beach", {1100.0f, 605.0f}, "seaside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(LocationCaption::place_at(*layout, {c.at.x, 20.2f, c.at.y}).district, c.district);
    }
}

}  // namespace
}  // namespace talmesa

namespace talmesa {
namespace {

// Saved while driving with the driver's door against a house: the next start
// stands the player on the pavement on the other side, not on the roof.
TEST(CitySceneDriving, SavedInACarAgainstAWallTheNextStartIsOnTheSideWithRoom) {
    Harness h;
    write(h.prefs(), keys::sexual_character, 1);
    write(h.prefs(), keys::player_incar, 1);
    h.prefs().set_float("maincar_posX", 975.1f);  // along Station Road, its left side at a house front
    h.prefs().set_float("maincar_posY", 20.2f);
    h.prefs().set_float("maincar_posZ", 1213.0f);
    h.prefs().set_float("maincar_rotY", 0.0f);
    h.load_scene(scene_numbers::city);
    GameObject& car = *h.scene().find_with_tag("Vehicle");
    GameObject& player = player_of(h);
    const glm::vec3 driver_side = car.find_descendant("carpoint_player_spawn")->transform().position();
    ASSERT_FALSE(player.get_component<VehicleEntry>()->room_to_stand(car, driver_side))
        << "the house no longer stands there: the test needs another wall";
    h.step_seconds(1.0);
    const glm::vec3 at = player.transform().position();
    const glm::vec3 local = car.transform().inverse_transform_point(at);
    EXPECT_GT(local.x, 1.0f) << "on the passenger's side";
    EXPECT_NEAR(at.y, 20.2f, 0.2f) << "on the pavement, not on the roof";
    EXPECT_TRUE(player.get_component<CharacterMotor>()->grounded());
}

// From the driver's door handle: get in, drive along the street, get out.
struct Drive {
    // Owns the scene that the two pointers below point into, so they are valid only as long as
    // this harness lives and keeps the scene loaded.
    Harness h;
    GameObject* player = nullptr;
    GameObject* car = nullptr;

    Drive() {
        h.load_scene(scene_numbers::city);
        player = &player_of(h);
        car = h.scene().find_with_tag("Vehicle");
        h.step_seconds(1.0);
    }
    // Steps once more after the release, so the game sees the key up before a later press of the
    // same key.
    void press(Key k, double hold = 0.1) {
        h.engine().input().set_key(k, true);
        h.step_seconds(hold);
        h.engine().input().set_key(k, false);
        h.step();
    }
    // Moves the player straight to the door handle, at sidewalk height and not at the height of
    // the handle. A failed assert returns only from this helper, so the test itself still has to
    // check for the button.
    void walk_to_handle() {
        GameObject* handle = car->find_descendant("HandleTrigger");
        ASSERT_NE(handle, nullptr);
        const glm::vec3 at = handle->transform().position();
        player->transform().set_position({at.x, 20.2f, at.z});
        h.step_seconds(0.5);
    }
};

TEST(CitySceneDriving, GetInDriveTwoHundredMetresAndGetOut) {
    Drive d;
    d.walk_to_handle();
    ASSERT_TRUE(d.h.find("button_get_in")) << "the get-in button shows at the handle";
    d.press(Key::f);
    d.h.step_seconds(2.0);
    auto* entry = d.player->get_component<VehicleEntry>();
    ASSERT_TRUE(entry->seated());
    EXPECT_TRUE(GameControl::driving);
    // The street ahead is cleared: where traffic happens to be is luck, not what is tested.
    if (auto* traffic = d.h.scene().find_component<TrafficManager>()) {
        // The target goes to zero before the cars are destroyed; otherwise the manager would have
        // reason to replace them.
        traffic->settings.target_cars = 0;
        for (TrafficCar* c : traffic->cars()) c->game_object().destroy();
    }
    const glm::vec3 start = d.car->transform().position();
    d.h.engine().input().set_key(Key::w, true);
    double driven = 0;
    // Stops at 200 m or after 1500 steps, so a blocked car ends the loop instead of hanging the
    // test. The distance is a straight line from the start, so driving in circles does not add up.
    for (int i = 0; i < 60 * 25 && driven < 200.0; ++i) {
        d.h.step();
        driven = glm::distance(flat(d.car->transform().position()), flat(start));
    }
    d.h.engine().input().set_key(Key::w, false);
    EXPECT_GE(driven, 200.0);
    // Brake to a stop, then out.
    d.h.engine().input().set_key(Key::s, true);
    d.h.step_seconds(4.0);
    d.h.engine().input().set_key(Key::s, false);
    d.h.engine().input().set_key(Key::space, true);
    d.h.step_seconds(1.0);
    d.h.engine().input().set_key(Key::space, false);
    d.press(Key::f);
    d.h.step_seconds(2.0);
    EXPECT_FALSE(entry->seated());
    EXPECT_FALSE(GameControl::driving);
    // The player must come out beside the car where it stopped; left behind at the start, he would
    // be about 200 m away.
    EXPECT_LT(glm::distance(d.player->transform().position(), d.car->transform().position()), 4.0f);
}

// F (or Y) gets out only where the get-out button shows: at speed the player
// stays at the wheel, and once the car has slowed, out.
TEST(CitySceneDriving, FAtSpeedKeepsThePlayerInTheCarAsTheGetOutButtonDoes) {
    Drive d;
    d.walk_to_handle();
    d.press(Key::f);
    d.h.step_seconds(3.5);  // past the moment after getting in when F is not taken
    auto* entry = d.player->get_component<VehicleEntry>();
    ASSERT_TRUE(entry->seated());
    if (auto* traffic = d.h.scene().find_component<TrafficManager>()) {
        traffic->settings.target_cars = 0;
        for (TrafficCar* c : traffic->cars()) c->game_object().destroy();
    }
    auto* controller = d.car->get_component<CarController>();
    d.h.engine().input().set_key(Key::w, true);
    for (int i = 0; i < 600 && controller->speed() < 40.0f; ++i) d.h.step();
    ASSERT_GE(controller->speed(), 40.0f);
    d.press(Key::f);
    d.h.step_seconds(0.5);
    EXPECT_TRUE(entry->seated()) << "not thrown out at " << controller->speed() << " km/h";
    EXPECT_TRUE(GameControl::driving);
    EXPECT_FALSE(d.h.find("button_get_out")) << "nor is the button offered";
    d.h.engine().input().set_key(Key::w, false);
    d.h.engine().input().set_key(Key::space, true);
    for (int i = 0; i < 600 && controller->speed() > 1.0f; ++i) d.h.step();
    d.h.engine().input().set_key(Key::space, false);
    d.press(Key::f);
    d.h.step_seconds(1.0);
    EXPECT_FALSE(entry->seated()) << "stopped, out";
}

// The on-screen jump button asks the control hub; the character takes the
// request, and a request made in the car waits for the walk after getting out.
TEST(CitySceneDriving, TheJumpButtonGoesThroughTheHubAndARequestWaitsThroughTheDrive) {
    Drive d;
    auto& motor = *d.player->get_component<CharacterMotor>();
    Input& in = d.h.engine().input();
    in.set_screen_size({1280, 720});
    d.h.step();
    UiSystem& ui = d.h.scene().system<UiSystem>();
    const auto button = ui.screen_rect(d.h.get("jump_button"));
    ASSERT_TRUE(button.has_value());
    const int before = motor.jump_count();
    in.pointer_down(Pointer::kMouse, button->center());  // a mouse click leaves the keys driving
    d.h.step();
    EXPECT_FALSE(GameControl::jump) << "taken on the frame of the press";
    d.h.step(20);  // held: one press, one jump
    in.pointer_up(Pointer::kMouse, button->center());
    d.h.step_seconds(1.5);
    EXPECT_EQ(motor.jump_count(), before + 1);

    d.walk_to_handle();
    d.press(Key::f);
    d.h.step_seconds(3.0);
    auto* entry = d.player->get_component<VehicleEntry>();
    ASSERT_TRUE(entry->seated());
    GameControl::manager->Jumping();
    d.h.step_seconds(2.0);
    EXPECT_TRUE(GameControl::jump) << "nobody walks to take it";
    EXPECT_EQ(motor.jump_count(), before + 1);

    d.press(Key::f);
    d.h.step_seconds(2.0);
    ASSERT_FALSE(entry->seated());
    EXPECT_FALSE(GameControl::jump);
    EXPECT_EQ(motor.jump_count(), before + 2) << "the waiting request is the first jump on foot";
}

}  // namespace
}  // namespace talmesa
