// Doorways into interiors, no-exit zones: who goes through, the light, the
// lamps, and when the player may leave the car.
#include <gtest/gtest.h>

#include "engine/physics/box_collider.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/render_settings.hpp"
#include "game/control/Car_noexit_collider_controll.hpp"
#include "game/control/GameControl.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/world/Game_controller.hpp"
#include "game/world/Int_teleport_point.hpp"
#include "kits/vehicle/car_names.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// The first-start place of the player, where the world controller puts them.
constexpr glm::vec3 kStart{986.7f, 20.8f, 1097.4f};

// The body is kinematic, so it stays where a test puts it and does not fall. The capsule's centre
// is raised by half its height of 1.8, which places the object's origin at the feet. The tag tells
// the player, passers-by and vehicles apart.
GameObject& body(Scene& s, const char* name, const char* tag) {
    GameObject& o = s.create_object(name);
    o.set_tag(tag);
    o.add_component<Rigidbody>().set_kinematic(true);
    o.add_component<CapsuleCollider>(0.3f, 1.8f, 1, glm::vec3(0, 0.9f, 0));
    return o;
}

// A doorway 5 m east of the start leading to a point far off, its lamps at
// `lamps`, and a world controller that picks the player.
struct Doorway {
    Harness h;
    // These pointers are filled in while the scene is being built, and they refer to objects that
    // belong to it, so they are good only as long as the harness above.
    Int_teleport_point* door = nullptr;
    GameObject* player = nullptr;
    GameObject* lamps = nullptr;
    Garage_controller* garage = nullptr;

    // The two flags go straight to the door. By default the lamps stand 5 m from the arrival point
    // and more than 200 m from the start, so they are off when a test begins.
    Doorway(bool to_int, bool to_city, glm::vec3 lamps_at = {1200, 2, 900}) {
        h.load_fixture([&](Scene& s) {
            s.system<PhysicsWorld>();
            RenderSettings& light = s.system<RenderSettings>();
            // The three city colours all differ from each other and from the interior's 0.2 grey,
            // so a mix-up shows in the checks.
            light.ambient_color = {0.6f, 0.62f, 0.7f};
            light.ambient_ground_color = {0.45f, 0.43f, 0.41f};
            light.sun_color = {0.7f, 0.6f, 0.5f};
            GameObject& g = s.create_object("Garage_controller");
            garage = &g.add_component<Garage_controller>();
            player = &body(s, "man", "Player");
            GameObject& car = s.create_object("car");
            car.transform().set_position({900, 20, 900});
            GameObject& w = s.create_object("Game_controller");
            s.begin_build();
            Game_controller& world = w.add_component<Game_controller>();
            world.main_game_car = &car;
            // Player and man are the same object here, so whichever reference the world controller
            // moves, the tests follow the right body.
            world.main_game_player = player;
            world.main_character_man = player;
            s.end_build();
            lamps = &s.create_object("int_lights");
            lamps->transform().set_position(lamps_at);
            GameObject& point = s.create_object("inside");
            point.transform().set_position({1200, 2, 905});
            GameObject& d = s.create_object("doorway");
            d.transform().set_position(kStart + glm::vec3(5, 0, 0));
            // The box is 1.8 wide and its centre is 5 m from the start. It reaches 0.9 towards the
            // player and the capsule 0.3 back, so nobody touches the doorway until a test moves
            // them there.
            d.add_component<BoxCollider>(glm::vec3(1.8f, 2.2f, 1.0f), glm::vec3(0, 1.1f, 0)).set_trigger(true);
            door = &d.add_component<Int_teleport_point>();
            door->teleport_to_int = to_int;
            door->teleport_to_city = to_city;
            door->game_controller_object = &w;
            door->garage_controller_object = &g;
            door->int_lights = lamps;
            door->teleport_point = &point;
            // The door is handed the city's colours to put back. Taking them from the scene's own
            // light keeps the two in agreement.
            door->city_ambient_sky = light.ambient_color;
            door->city_ambient_ground = light.ambient_ground_color;
            door->city_sun = light.sun_color;
        });
        h.step(2);
    }
    RenderSettings& light() { return h.scene().system<RenderSettings>(); }
    glm::vec3 player_at() { return player->transform().position(); }
    // Puts the player straight into the doorway instead of walking there. The two steps leave time
    // for the overlap to be noticed and for the door to act on it.
    void walk_in() {
        player->transform().set_position(door->transform().position());
        h.step(2);
    }
};

TEST(InteriorDoorway, TheFlagsDecideTheLightAndTheLamps) {
    struct Case {
        const char* what;
        bool to_int, to_city;
        bool dim;         // the interior's ambient and no sun afterwards
        bool lamps_on;    // (lamps start on, as after an earlier visit)
    };
    const Case cases[] = {
        {"into the interior", true, false, true, true},
        {"back to the city", false, true, false, false},
        {"both flags: ends with the city", true, true, false, false},
        {"neither: only the move and the fade", false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Doorway d(c.to_int, c.to_city);
        // The lamps start off, so they are lit by hand here. This makes the neither case
        // meaningful: lamps that stay on show that the door left them alone.
        d.lamps->set_active(true);
        d.walk_in();
        EXPECT_LT(glm::distance(d.player_at(), glm::vec3(1200, 2, 905)), 1e-3f) << "moved";
        EXPECT_TRUE(d.garage->BlackOutDisplay_action) << "the screen comes up out of black";
        EXPECT_EQ(d.lamps->active_self(), c.lamps_on);
        if (c.dim) {
            EXPECT_EQ(d.light().ambient_color, glm::vec3(0.2f));
            EXPECT_EQ(d.light().ambient_ground_color, glm::vec3(0.2f));
            EXPECT_EQ(d.light().sun_color, glm::vec3(0.0f));
        } else {
            // This branch covers two situations: a door to the city sets these colours, and a door
            // with neither flag never changes them.
            EXPECT_EQ(d.light().ambient_color, glm::vec3(0.6f, 0.62f, 0.7f)) << "the city's own light";
            EXPECT_EQ(d.light().sun_color, glm::vec3(0.7f, 0.6f, 0.5f));
        }
    }
}

TEST(InteriorDoorway, AWalkerGoesThroughADriverAndOthersDoNot) {
    struct Case {
        const char* what;
        const char* tag;
        bool driving;
        bool moved;
    };
    for (const Case c : {Case{"walking player", "Player", false, true}, Case{"driving player", "Player", true, false},
                         Case{"a passer-by", "Human", false, false}}) {
        SCOPED_TRACE(c.what);
        Doorway d(true, false);
        GameObject* who = d.player;
        // The passer-by is created after the scene has loaded and gets a step of its own before
        // being moved. The player stays at the start, so only the passer-by can set off the door.
        if (std::string_view(c.tag) != "Player") {
            who = &body(d.h.scene(), "passer-by", c.tag);
            d.h.step();
        }
        // Driving is static, so it is set for each case just before the move and cleared at the
        // end; otherwise it would carry over into the next case or test.
        GameControl::driving = c.driving;
        who->transform().set_position(d.door->transform().position());
        d.h.step(2);
        EXPECT_EQ(glm::distance(who->transform().position(), glm::vec3(1200, 2, 905)) < 1e-3f, c.moved);
        // Here the lamps start off, so finding them on proves that the door lit them, which the
        // flags test above cannot show for the way in.
        EXPECT_EQ(d.lamps->active_self(), c.moved);
        GameControl::driving = false;
    }
}

TEST(InteriorDoorway, ARestoredGameWithin18OfTheLampsStartsWithThemOn) {
    struct Case {
        float distance;
        bool on;
    };
    // The limit is exclusive: 17.99 still counts as inside and 18 does not.
    for (const Case c : {Case{17.0f, true}, Case{17.99f, true}, Case{18.0f, false}}) {
        SCOPED_TRACE(c.distance);
        // The player starts at the first-start place; the lamps stand that far off.
        Doorway d(false, true, kStart + glm::vec3(0, 0, c.distance));
        EXPECT_EQ(d.lamps->active_self(), c.on);
        // The door only leads to the city and nobody walks through it, so a black sun can come
        // only from the way the game starts.
        EXPECT_EQ(d.light().sun_color == glm::vec3(0.0f), c.on) << "inside, it looks as it did walking in";
    }
}

// The zone, the player's car (it carries door_no_ext_collision), a traffic
// car (it does not) and a passer-by, moved in and out.
struct Zones {
    Harness h;
    GameObject* car = nullptr;
    GameObject* traffic = nullptr;
    GameObject* walker = nullptr;

    Zones() {
        h.load_fixture([&](Scene& s) {
            s.system<PhysicsWorld>();
            // Each box is 30.2 wide, so the first spans -15.1 to 15.1 and the second 14.9 to 45.1.
            // They overlap by 0.2, and a car at x = 15 is in both at once.
            for (float x : {0.0f, 30.0f}) {  // two zones that meet at x = 15
                GameObject& z = s.create_object("no exit");
                z.transform().set_position({x, 1, 0});
                z.add_component<BoxCollider>(glm::vec3(30.2f, 4, 10)).set_trigger(true);
                z.add_component<Car_noexit_collider_controll>();
            }
            car = &body(s, "car", "Vehicle");
            GameObject& volume = s.create_object(std::string(car_names::door_no_ext_collision), car);
            // The volume is inactive and has no collider, so it is its presence under the car that
            // matters. The taxi carries the same Vehicle tag, which means the tag alone cannot
            // tell the two cars apart.
            volume.set_active(false);
            traffic = &body(s, "taxi", "Vehicle");
            walker = &body(s, "walker", "Human");
            // The zones reach only 5 m either way along z, so at z = 100 everyone starts outside
            // them.
            for (GameObject* o : {car, traffic, walker}) o->transform().set_position({0, 0, 100});
        });
        h.step();
    }
    void put(GameObject* o, float x) {
        // An x above 1000 also moves the object to z = 100, clear of the zones; any other x keeps
        // it on their centre line.
        o->transform().set_position({x, 0, x > 1000 ? 100.0f : 0.0f});
        h.step(2);
    }
};

TEST(NoExitZone, OnlyThePlayersDrivenCarClosesTheWayOut) {
    struct Step {
        const char* what;
        // A pointer to a member, so the table can name an object before any Zones exists; z.*s.who
        // then picks it from the fixture.
        GameObject* Zones::*who;
        float x;  // 5000: out of every zone
        bool driving;
        bool allowed;
    };
    // Unlike the case tables above, these steps share one fixture and build on each other, so
    // their order matters. At x = 15 the car is in both zones; moving on to 30 leaves the first,
    // and that must not open the way out while the second still holds it.
    const Step steps[] = {
        {"a taxi drives in", &Zones::traffic, 0, true, true},
        {"a passer-by walks in", &Zones::walker, 0, true, true},
        {"the player drives in", &Zones::car, 0, true, false},
        {"the taxi leaves while the player is still in", &Zones::traffic, 5000, true, false},
        {"the passer-by leaves", &Zones::walker, 5000, true, false},
        {"on into the second zone, over the seam", &Zones::car, 15, true, false},
        {"in the second zone only", &Zones::car, 30, true, false},
        {"out of both", &Zones::car, 5000, true, true},
    };
    Zones z;
    EXPECT_TRUE(Car_noexit_collider_controll::outcat_possible) << "allowed from the start";
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        GameControl::driving = s.driving;
        z.put(z.*s.who, s.x);
        EXPECT_EQ(Car_noexit_collider_controll::outcat_possible, s.allowed);
    }
    GameControl::driving = false;
}

TEST(NoExitZone, GettingInInsideAZoneClosesItAgainAndAParkedCarDoesNot) {
    Zones z;
    GameControl::driving = false;
    z.put(z.car, 0);
    EXPECT_TRUE(Car_noexit_collider_controll::outcat_possible) << "parked in the zone, on foot";
    // Getting in: the hub says "allowed", the zone says otherwise by the next step.
    GameControl::driving = true;
    // Stands in for GetInVehicle, which sets this flag to true. The car has not moved, so the zone
    // must keep checking a car that is already inside, not only one that enters.
    Car_noexit_collider_controll::outcat_possible = true;
    z.h.step(2);
    EXPECT_FALSE(Car_noexit_collider_controll::outcat_possible);
    EXPECT_EQ(Car_noexit_collider_controll::cars_inside(), 1);
    GameControl::driving = false;
    z.h.step(2);
    EXPECT_TRUE(Car_noexit_collider_controll::outcat_possible);
    // The count falls to 0 although the car is still standing in the zone: it counts cars being
    // driven, not cars present.
    EXPECT_EQ(Car_noexit_collider_controll::cars_inside(), 0);
}

}  // namespace
}  // namespace talmesa
