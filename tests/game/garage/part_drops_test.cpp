// Part drops: each identifier unlocks its own part, who may pick a drop up,
// the part-found panel's five seconds, a found drop gone for good, and the
// drops' places in the city.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "content/cars/player_car.hpp"
#include "content/city/city_layout.hpp"
#include "content/economy/coin_spots.hpp"
#include "content/garage/city_drops.hpp"
#include "content/garage/garage_screens.hpp"
#include "content/hud/city_hud.hpp"
#include "content/scenes/scenes.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/garage/Drop_controller.hpp"
#include "game/garage/Drop_object.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/garage/Upgrade_tuning.hpp"
#include "game/shared/save_keys.hpp"
#include "kits/vehicle/traffic_manager.hpp"
#include "tests/kits/vehicle/vehicle_rig.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// The garage around the player's car, the city's five drops, and a body
// parked away from them that a test moves into one.
struct DropCity {
    Harness h;
    CityHud hud;
    GarageScreens garage;
    GameObject* drops = nullptr;
    GameObject* body = nullptr;

    // The body's tag is a parameter because the tag helps decide who may collect a drop. The HUD
    // is built before the garage, which takes it as an argument, and the one step at the end gives
    // every component its first frame before a test looks at anything.
    explicit DropCity(std::string_view body_tag = "Player") {
        h.load_fixture([&](Scene& s) {
            hud = make_city_hud(s, nullptr);
            GameObject& car = make_player_car(s, {0.0f, 0.0f, -300.0f}, 0.0f);
            GameObject& camera = s.create_object("Main Camera");
            camera.add_component<Camera>();
            garage = add_city_garage(s, hud, car, camera, nullptr);
            drops = add_city_drops(s);
            body = &s.create_object("body");
            body->set_tag(std::string(body_tag));
            body->transform().set_position({0.0f, 0.0f, 300.0f});
            // Kinematic, so the body stays where a test puts it instead of falling or being pushed
            // away between steps.
            body->add_component<Rigidbody>(1.0f).set_kinematic(true);
            body->add_component<BoxCollider>(glm::vec3(0.6f, 1.8f, 0.6f));
        });
        h.step();
    }
    Garage_controller& g() { return *garage.controller; }
    Upgrade_tuning& t() { return *garage.controller_object->get_component<Upgrade_tuning>(); }
    // Walks the body into the drop, and back out.
    void walk_into(GameObject& drop) {
        // The 0.9 is half the 1.8 given as the box's height, which sets the body on the drop's
        // position rather than sinking it halfway through.
        body->transform().set_position(drop.transform().position() + glm::vec3(0.0f, 0.9f, 0.0f));
        // Three frames are spent inside, so the physics has time to notice the overlap. The body
        // is then taken back to its parking place and one more frame runs, so the checks see the
        // state after it has left.
        h.step(3);
        body->transform().set_position({0.0f, 0.0f, 300.0f});
        h.step();
    }
};

// One row ties an identifier to all that it must change: the flag in the store, the field on the
// tuning component and the picture on the panel. The last two are member pointers, so one loop can
// check every part on whichever garage is at hand.
struct Unlock {
    int id;
    FlagKey key;
    // Despite its name the field is true while the part is still locked, and false once the drop
    // has been found. The flag in the store runs the other way: set means found.
    bool Upgrade_tuning::*lock;
    Picture Garage_controller::*picture;
};
// Identifiers 1 to 3 are wheel sets 3 to 5, and identifiers 4 and 5 are spoilers 2 and 3. Wheel
// set 2 and spoiler 1 have no row because no drop unlocks them.
const Unlock kUnlocks[] = {
    {1, keys::unlock_wheel3_save, &Upgrade_tuning::unlock_wheel3, &Garage_controller::wheel03sprite},
    {2, keys::unlock_wheel4_save, &Upgrade_tuning::unlock_wheel4, &Garage_controller::wheel04sprite},
    {3, keys::unlock_wheel5_save, &Upgrade_tuning::unlock_wheel5, &Garage_controller::wheel05sprite},
    {4, keys::unlock_spoiler2_save, &Upgrade_tuning::unlock_spoiler2, &Garage_controller::spoiler02sprite},
    {5, keys::unlock_spoiler3_save, &Upgrade_tuning::unlock_spoiler3, &Garage_controller::spoiler03sprite},
};

TEST(PartDrops, EachIdentifierUnlocksItsOwnPartAndNoOther) {
    for (const Unlock& u : kUnlocks) {
        SCOPED_TRACE(u.id);
        // Built afresh for each identifier. With a shared city, the parts unlocked by earlier
        // rounds would fail the check that the others stay locked.
        DropCity c;
        c.g().GiveDropToMe(u.id);
        EXPECT_TRUE(c.g().panelDropActive);
        EXPECT_EQ(c.g().image_drop_panel->sprite(), (c.g().*u.picture).get());
        // All five rows are checked each time, so an identifier that opened a neighbour's part as
        // well as its own would be caught.
        for (const Unlock& other : kUnlocks) {
            EXPECT_EQ(is_set(c.h.prefs(), other.key), other.id == u.id) << other.key.name;
            EXPECT_EQ(c.t().*other.lock, other.id != u.id) << other.key.name;
        }
        // The tuning screen shows it at its next refresh: the lock is gone, the part on offer.
        c.hud.garage_button->click();
        c.h.step();
        GameObject* tuning = c.garage.layer->find_descendant("button_tuning");
        tuning->get_component<Button>()->click();
        c.h.step();
        const bool wheel = u.id <= 3;
        // Turns the identifier into an index of the tuning arrays. Wheel arrays begin with set 1
        // at index 0, so identifier 1 (set 3) gives 2. Spoiler arrays begin with "no spoiler" at
        // index 0, so identifier 4 (spoiler 2) gives 2 and identifier 5 gives 3.
        const std::size_t i = static_cast<std::size_t>(wheel ? u.id + 1 : u.id - 2);
        EXPECT_FALSE(wheel ? c.t().Image_block_corner_wheel[i]->active_self()
                           : c.t().Image_block_corner_spoiler[i]->active_self());
        EXPECT_TRUE(wheel ? c.t().Button_select_wheel[i]->active_self() : c.t().Button_select_spoiler[i]->active_self());
    }
}

TEST(PartDrops, AnUnknownIdentifierDoesNothing) {
    // 0 and 6 lie just outside the valid range of 1 to 5; -1 and 100 lie further out.
    for (int id : {0, 6, -1, 100}) {
        SCOPED_TRACE(id);
        DropCity c;
        // The picture is remembered because an unknown identifier must leave the panel's contents
        // alone, not only keep the panel hidden.
        const auto* before = c.g().image_drop_panel->sprite();
        c.g().GiveDropToMe(id);
        c.h.step();
        EXPECT_FALSE(c.g().panelDropActive);
        EXPECT_FALSE(c.g().ui_panel_find_drop->active_self());
        EXPECT_EQ(c.g().image_drop_panel->sprite(), before);
        for (const Unlock& u : kUnlocks) {
            EXPECT_FALSE(is_set(c.h.prefs(), u.key));
            EXPECT_TRUE(c.t().*u.lock);
        }
    }
}

TEST(PartDrops, OnFootOrInACarItIsPickedUpAnyOtherBodyPassesThrough) {
    struct Case {
        const char* tag;
        bool traffic;
        bool collects;
    };
    // The tag alone does not decide. "Vehicle" appears twice, and only the body that also carries
    // a TrafficCar is turned away, so cars driven by the city cannot use up the player's drops.
    for (const Case& k : {Case{"Player", false, true}, Case{"Vehicle", false, true}, Case{"Vehicle", true, false},
                          Case{"Human", false, false}, Case{"Untagged", false, false}}) {
        SCOPED_TRACE(std::string(k.tag) + (k.traffic ? " traffic" : ""));
        DropCity c(k.tag);
        if (k.traffic) c.body->add_component<TrafficCar>();
        // A handle rather than a plain pointer, because a collected drop is destroyed during the
        // walk. The handle then tests false, which is how the check below tells a taken drop from
        // one that is still there.
        Handle<GameObject> drop(c.drops->get_component<Drop_controller>()->drop_spoiler03.get());
        ASSERT_TRUE(drop);
        c.walk_into(*drop);
        EXPECT_EQ(!drop, k.collects);
        EXPECT_EQ(is_set(c.h.prefs(), keys::unlock_spoiler3_save), k.collects);
        EXPECT_EQ(c.t().unlock_spoiler3, !k.collects);
        EXPECT_EQ(c.g().panelDropActive, k.collects);
        EXPECT_EQ(c.h.find("money_ring") != nullptr, k.collects) << "the pickup sound where it stood";
        // The other drops stay where they are.
        EXPECT_TRUE(c.drops->get_component<Drop_controller>()->drop_wheel03);
    }
}

// The second drop changes the picture but does not restart the time. If it did, the panel would
// stay until about frame 421 (121 + 300) and the check at frame 300 would fail.
TEST(PartDrops, ThePanelShowsOverTheCityForFiveSecondsFromTheFirstDrop) {
    DropCity c;
    GameObject& panel = *c.g().ui_panel_find_drop;
    c.g().GiveDropToMe(1);
    c.h.step();
    EXPECT_TRUE(panel.active()) << "seen in the city, not only in the garage";
    EXPECT_EQ(c.g().text_drop_unlock->text, "Unlocked!") << "captioned before the garage was ever opened";
    c.h.step_seconds(2.0);
    c.g().GiveDropToMe(5);
    EXPECT_EQ(c.g().image_drop_panel->sprite(), c.g().spoiler03sprite.get()) << "the second picture";
    // 300 frames of 1/60 s reach five seconds from the first drop's frame: gone on that frame, not the next.
    const int shown_frames = 1 + static_cast<int>(std::lround(2.0 * 60.0));
    // One frame after the first drop and 120 for the two seconds make 121 already run. Stepping
    // 300 - 121 - 1 = 178 more reaches frame 299, the last on which the panel shows, and the
    // single step after it is frame 300.
    c.h.step(300 - shown_frames - 1);
    EXPECT_TRUE(panel.active_self());
    c.h.step();
    EXPECT_FALSE(panel.active_self());
    EXPECT_FALSE(c.g().panelDropActive);
    // The timer has to return to zero along with the flag, or the next drop's panel would start
    // with part of its time already used.
    EXPECT_EQ(c.g().panelDropActive_timer, 0.0f);
}

TEST(PartDrops, AFoundDropIsGoneFromTheCityAfterARestartAndItsPartStaysUnlocked) {
    Harness h;
    // Here the real city scene is loaded, not the small fixture, so the drops and the player are
    // the ones the game itself places.
    h.load_scene(scene_numbers::city);
    h.step();
    GameObject& player = *h.scene().find_with_tag("Player");
    GameObject* drop = h.find("Drop_wheel04");
    ASSERT_NE(drop, nullptr);
    player.transform().set_position(drop->transform().position() + glm::vec3(0.0f, 0.1f, 0.0f));
    h.step_seconds(0.3);
    ASSERT_TRUE(is_set(h.prefs(), keys::unlock_wheel4_save));
    // The same harness loads the scene again, so the store lives on while every object is new. The
    // pointers taken earlier belong to the old scene, which is why the drops are looked up by name
    // again.
    h.load_scene(scene_numbers::city);
    h.step();
    EXPECT_EQ(h.find("Drop_wheel04"), nullptr);
    for (const char* other : {"Drop_wheel03", "Drop_wheel05", "Drop_spoiler02", "Drop_spoiler03"}) {
        EXPECT_NE(h.find(other), nullptr) << other;
    }
    EXPECT_FALSE(h.get("Garage_controller").get_component<Upgrade_tuning>()->unlock_wheel4);
    // Wheel set 3 must still be locked, which shows that the restart reads each part's own flag.
    EXPECT_TRUE(h.get("Garage_controller").get_component<Upgrade_tuning>()->unlock_wheel3);
}

// --- where they stand ---

TEST(DropPlaces, EachStandsInTheOpenOnWalkableGroundInItsOwnDistrict) {
    // Each load is asserted before its result is used: the layout is dereferenced further down,
    // and an empty list of places would let the loop pass without checking anything.
    const DropPlacesResult places = load_drop_places(drop_places_path());
    ASSERT_TRUE(places.ok()) << places.error;
    const CityLayoutResult city = load_city_layout(city_layout_path());
    ASSERT_TRUE(city.ok()) << city.error;
    const CoinSpotsResult coins = load_coin_spots(coin_spots_path());
    ASSERT_TRUE(coins.ok()) << coins.error;
    std::set<std::string> districts;
    for (const DropPlace& p : places.places) {
        SCOPED_TRACE(p.name);
        // Distances are measured on the ground plane, so x and z become a 2D point and height is
        // compared separately.
        const glm::vec2 at{p.position.x, p.position.z};
        const SurfaceSample ground = sample_surface(*city.layout, at);
        EXPECT_TRUE(ground.kind == SurfaceKind::sidewalk || ground.kind == SurfaceKind::paving ||
                    ground.kind == SurfaceKind::path)
            << surface_kind_name(ground.kind);
        EXPECT_NEAR(p.position.y, ground.height, 0.05f) << "on the ground, not in it or above it";
        for (const Building& b : city.layout->buildings)
            for (const BuildingPart& part : b.parts)
                EXPECT_GT(part_bounds(part).distance(at), 1.5f) << "clear of the walls";
        // A prop nearer than the trigger's radius would stand inside the pickup area.
        for (const PropPlacement& prop : city.layout->props)
            EXPECT_GT(glm::distance(glm::vec2(prop.position.x, prop.position.z), at), kDropTriggerRadius) << "clear of props";
        for (const Lane& lane : city.layout->lanes)
            EXPECT_GT(polyline_distance(lane.points, at), 4.0f) << "out of the traffic's way";
        for (const glm::vec3& coin : coins.spots)
            EXPECT_GT(glm::distance(glm::vec2(coin.x, coin.z), at), 3.0f) << "apart from the coins";
        bool in_district = false;
        // Both the name and the area must match the same district, so a drop that lies in one
        // district but is labelled with another fails.
        for (const District& d : city.layout->districts) in_district |= d.name == p.district && d.area.contains(at);
        EXPECT_TRUE(in_district) << p.district;
        districts.insert(p.district);
    }
    // A set keeps each name once, so two drops in one district would make it smaller than the list
    // of places.
    EXPECT_EQ(districts.size(), places.places.size()) << "one in each district";
}

TEST(DropPlaces, AFileThatDoesNotNameTheFivePartsIsRefusedSayingWhy) {
    // Holds valid entries 2 to 5 and the closing brackets, so each case only has to supply the
    // first entry and differs from a good file in one point.
    const std::string good_tail =
        R"({"idetificator": 2, "name": "Drop_wheel04", "position": [0, 0, 0]},
           {"idetificator": 3, "name": "Drop_wheel05", "position": [0, 0, 0]},
           {"idetificator": 4, "name": "Drop_spoiler02", "position": [0, 0, 0]},
           {"idetificator": 5, "name": "Drop_spoiler03", "position": [0, 0, 0]}]})";
    auto file = [&](const std::string& first) { return R"({"format": 1, "drops": [)" + first + "," + good_tail; };
    struct Case {
        std::string text;
        // A piece of the expected error, or null when the file must be accepted.
        const char* says;
    };
    // The first row is the good file, which shows that the others are refused for their own fault.
    // Then come an identifier out of range, a repeated one, a name that belongs to another
    // identifier, a position with two numbers, a list without identifier 1, and text that is not
    // JSON.
    const Case cases[] = {
        {file(R"({"idetificator": 1, "name": "Drop_wheel03", "position": [0, 0, 0]})"), nullptr},
        {file(R"({"idetificator": 6, "name": "Drop_wheel03", "position": [0, 0, 0]})"), "1 to 5"},
        {file(R"({"idetificator": 2, "name": "Drop_wheel04", "position": [0, 0, 0]})"), "twice"},
        {file(R"({"idetificator": 1, "name": "Drop_wheel04", "position": [0, 0, 0]})"), "Drop_wheel03"},
        {file(R"({"idetificator": 1, "name": "Drop_wheel03", "position": [0, 0]})"), "three numbers"},
        {R"({"format": 1, "drops": [)" + good_tail, "one drop for each"},
        {"{not json", "not valid JSON"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        const DropPlacesResult r = parse_drop_places(k.text, "drops.json");
        if (!k.says) {
            EXPECT_TRUE(r.ok()) << r.error;
            continue;
        }
        EXPECT_FALSE(r.ok());
        // A refused file must yield no places at all, even though four of its entries may be good.
        EXPECT_TRUE(r.places.empty());
        EXPECT_NE(r.error.find("drops.json"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(k.says), std::string::npos) << r.error;
    }
}

}  // namespace
}  // namespace talmesa
