// The world controller: first start, restoring, saving on a rhythm and on
// quitting, repairs, and fetching the car.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/physics/box_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"

#include "game/control/GameControl.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/prompts/UIGame_promt.hpp"
#include "game/world/Game_controller.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

glm::vec3 pos(GameObject& o) { return o.transform().position(); }

// The city as the controller sees it: a car with its spawn point, both
// characters, a camera, a button and teleport points.
struct World {
    Harness h;
    Game_controller* gc = nullptr;

    // `before` fills the store before the scene is created.
    explicit World(const std::function<void(PrefStore&)>& before = {}, std::vector<glm::vec3> points = {}) {
        if (before) before(h.prefs());
        h.load_fixture([&](Scene& s) {
            GameObject& car = s.create_object("car");
            s.create_object("carpoint_player_spawn", &car).transform().set_local_position({-2, 0, 0});
            GameObject& man = s.create_object("man");
            GameObject& woman = s.create_object("woman");
            GameObject& camera = s.create_object("Main Camera");
            GameObject& button = s.create_object("find car");
            GameObject& icon = s.create_object("car icon");
            GameObject& flash = s.create_object("flash");
            std::vector<Handle<GameObject>> tps;
            for (glm::vec3 p : points) {
                GameObject& tp = s.create_object("teleport");
                tp.transform().set_position(p);
                tp.transform().set_euler_angles({0, 180, 0});
                tps.emplace_back(&tp);
            }
            GameObject& o = s.create_object("Game_controller");
            // References are set before the controller wakes, as the scene does.
            s.begin_build();
            gc = &o.add_component<Game_controller>();
            gc->main_camera = &camera;
            gc->main_game_car = &car;
            gc->main_game_player = &man;
            gc->main_character_man = &man;
            gc->main_character_woman = &woman;
            gc->button_find_teleport_car = &button;
            gc->minimap_car_icon = &icon;
            gc->minimap_car_backflash = &flash;
            gc->teleport_points = tps;
            s.end_build();
        });
    }
    GameObject& player() { return *gc->main_game_player; }
    GameObject& car() { return *gc->main_game_car; }
    PrefStore& store() { return h.prefs(); }
};

void expect_near(glm::vec3 a, glm::vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(GameControllerRestore, FirstStartPlacesCarAndPlayerAtTheirFirstPlaces) {
    World w;
    expect_near(pos(w.car()), {992.9f, 20.65f, 1130.6f});
    EXPECT_NEAR(w.car().transform().euler_angles().y, 90.0f, 1e-3f);
    expect_near(pos(w.player()), {986.7f, 20.8f, 1097.4f});
    EXPECT_NEAR(w.player().transform().euler_angles().y, 36.3f, 1e-3f);
    EXPECT_FALSE(w.gc->button_find_teleport_car->active_self());
}

TEST(GameControllerRestore, TheChosenCharacterStaysAndTheOtherGoes) {
    World w([](PrefStore& s) { s.set_int("sexual_character", 2); });
    EXPECT_EQ(w.player().name(), "woman");
    w.h.step();
    EXPECT_EQ(w.h.find("man"), nullptr);
    World none([](PrefStore& s) { s.set_int("sexual_character", 7); });
    none.h.step();
    EXPECT_NE(none.h.find("man"), nullptr);
    EXPECT_NE(none.h.find("woman"), nullptr);
}

TEST(GameControllerRestore, QuickRestartsCreepUpByTheLiftOfEachStart) {
    Harness h;
    float player_y = 0, car_y = 0;
    for (int run = 0; run < 3; ++run) {
        World w([&](PrefStore& s) {
            if (run > 0) {
                // Carry the last run's store over.
                s.set_float("player_posY", player_y);
                s.set_float("maincar_posY", car_y);
            }
        });
        w.h.step_seconds(1.0);  // quits before the first position save
        w.h.engine().quit();
        player_y = w.store().get_float("player_posY");
        car_y = w.store().get_float("maincar_posY");
    }
    // The quit saves where they stand, and nothing here falls: the player is put
    // down a metre above what was stored (0.5 on the stored place, 0.5 more on
    // the figure; the absent 20.3 without the first), so 20.8, 21.8, 22.8; the
    // car half a metre, from 20.65 (already +0.5 on a first start). In the city
    // both have landed long before anyone can quit.
    EXPECT_NEAR(player_y, 22.8f, 1e-3f);
    EXPECT_NEAR(car_y, 21.65f, 1e-3f);
}

TEST(GameControllerSaving, MoneyEveryTwoSecondsAndPositionsEveryTwoAndAHalf) {
    World w;
    Garage_controller::moneys = 77;
    Garage_controller::gold_parts = 3;
    w.h.step_seconds(1.9);
    EXPECT_FALSE(w.store().has_key("moneys_save"));
    w.h.step_seconds(0.2);
    EXPECT_EQ(w.store().get_int("moneys_save"), 77);
    EXPECT_EQ(w.store().get_int("goldparts_save"), 3);
    EXPECT_FALSE(w.store().has_key("maincar_posX"));
    w.player().transform().set_position({1000, 20.2f, 1000});  // far from the car
    w.h.step_seconds(0.5);
    EXPECT_FLOAT_EQ(w.store().get_float("player_posZ"), 1000.0f);
    EXPECT_EQ(w.store().get_int("player_incar"), 0);
    EXPECT_FLOAT_EQ(w.store().get_float("maincar_posX"), 992.9f);
    EXPECT_TRUE(w.h.log().contains("save_player_position"));
    EXPECT_TRUE(w.h.log().contains("save_car_position"));
}

TEST(GameControllerSaving, WhileDrivingTheLastOnFootPlaceStaysAndTheNextStartIsBesideTheCar) {
    World w;
    w.player().transform().set_position({1000, 20.2f, 1000});
    w.h.step_seconds(2.6);
    // Gets in and drives off: the player rides along inside the car.
    GameControl::driving = true;
    w.player().transform().set_position(pos(w.car()));
    w.car().transform().set_position({1200, 20.6f, 900});
    w.player().transform().set_position({1200, 20.6f, 900});
    w.h.step_seconds(2.5);
    EXPECT_EQ(w.store().get_int("player_incar"), 1);
    EXPECT_FLOAT_EQ(w.store().get_float("player_posX"), 1000.0f) << "the on-foot place is kept";
    EXPECT_FLOAT_EQ(w.store().get_float("maincar_posX"), 1200.0f);

    World next([&](PrefStore& s) {
        for (const char* k : {"player_posX", "player_posY", "player_posZ", "player_rotY", "maincar_posX", "maincar_posY",
                              "maincar_posZ", "maincar_rotY"})
            s.set_float(k, w.store().get_float(k));
        s.set_int("player_incar", 1);
    });
    // Beside the car, at its spawn point, facing as the car does.
    expect_near(pos(next.player()), next.h.get("carpoint_player_spawn").transform().position());
    EXPECT_NEAR(glm::distance(pos(next.player()), pos(next.car())), 2.0f, 0.01f);
}

TEST(GameControllerRepairs, ACarBelowFifteenIsLiftedAndOneAtFifteenIsNot) {
    struct Case {
        float y;
        float after;
    };
    for (const Case c : {Case{14.9f, 21.0f}, Case{15.0f, 15.0f}}) {
        SCOPED_TRACE(c.y);
        World w;
        w.car().transform().set_position({1000, c.y, 1000});
        w.h.step_seconds(2.6);
        EXPECT_FLOAT_EQ(pos(w.car()).y, c.after);
        EXPECT_FLOAT_EQ(w.store().get_float("maincar_posY"), c.y) << "what was found is saved";
    }
}

TEST(GameControllerRepairs, PlayerFallenOrOutsideIsPutBack) {
    World w;
    w.player().transform().set_position({1000, -11, 1000});
    w.h.step_seconds(2.6);
    expect_near(pos(w.player()), {1000, 21, 1000});
    w.player().transform().set_position({1501, 20, 1000});
    w.h.step_seconds(2.5);
    expect_near(pos(w.player()), {986.7f, 21.0f, 1097.4f});
    // Within 6 of the car nothing is recorded at all.
    const glm::vec3 recorded = w.gc->player_position;
    w.player().transform().set_position(pos(w.car()) + glm::vec3(5, 0, 0));
    w.h.step_seconds(2.5);
    expect_near(w.gc->player_position, recorded);
}

// A car brought back from off the edge of the city or from under the ground
// comes to rest at its new place, on its wheels: the speed it left with does
// not carry it on into the street corner it is put down at.
TEST(GameControllerRepairs, ACarPutBackStandsStillWhereItIsPut) {
    struct Case {
        const char* what;
        glm::vec3 from;
        glm::vec3 speed;
        glm::vec3 put_at;
        float heading;  // NaN: as the check found it
    };
    const Case cases[] = {
        {"driven off the east edge", {1510.0f, 20.5f, 1000.0f}, {30.0f, 0.0f, 5.0f}, {992.9f, 21.0f, 1130.6f}, 90.0f},
        {"fallen through the ground", {1000.0f, 10.0f, 1000.0f}, {8.0f, -40.0f, 0.0f}, {1000.0f, 21.0f, 1000.0f},
         std::numeric_limits<float>::quiet_NaN()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        w.h.scene().system<PhysicsWorld>();
        Rigidbody& body = w.car().add_component<Rigidbody>(1200.0f);
        w.car().add_component<BoxCollider>(glm::vec3(1.8f, 1.4f, 4.3f));
        // Tumbling as it goes, nose 30 degrees round.
        w.car().transform().set_position_and_rotation(
            c.from, glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)) *
                        glm::angleAxis(glm::radians(50.0f), glm::vec3(0, 0, 1)));
        w.h.step(1);
        // Kept at its speed until the check finds it.
        while (w.h.time() < 2.5) {
            body.set_velocity(c.speed);
            body.set_angular_velocity({0.0f, 0.0f, 3.0f});
            if (c.speed.y < 0.0f) w.car().transform().set_position(c.from);
            w.h.step(1);
        }
        w.h.step(1);
        expect_near(pos(w.car()), c.put_at, 0.2f);
        EXPECT_LT(glm::length(glm::vec2(body.velocity().x, body.velocity().z)), 0.01f) << "it stands still";
        EXPECT_GT(body.velocity().y, -1.0f) << "no fall carried over";
        EXPECT_LT(glm::length(body.angular_velocity()), 0.01f);
        EXPECT_GT(w.car().transform().up().y, 0.999f) << "on its wheels";
        // Off the edge: along the kerb at the safe place; fallen: the way it was found pointing.
        const float heading = std::isnan(c.heading) ? w.gc->maincar_rotation.y : c.heading;
        const glm::vec3 nose = w.car().transform().forward();
        EXPECT_NEAR(std::remainder(glm::degrees(std::atan2(nose.x, nose.z)) - heading, 360.0f), 0.0f, 0.5f);
    }
}

// A physics blow-up leaves a position that is no number; every comparison
// with it is false, so it is neither fallen nor outside the city. The check
// puts it back at its last good place instead, and saves that, not the NaN.
TEST(GameControllerRepairs, APlayerOrCarThatBlewUpGoesBackToItsLastGoodPlace) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        bool car;             // the car blows up (else the player)
        bool walked_first;    // it was seen at `good` by a check before
        glm::vec3 broken;     // where the blow-up leaves it
        glm::vec3 expected;
    };
    const glm::vec3 good{1010.0f, 20.2f, 1050.0f};
    const glm::vec3 player_start{986.7f, 20.3f, 1097.4f};  // as restored, before the start's own lift
    const glm::vec3 car_start{992.9f, 20.65f, 1130.6f};
    const Case cases[] = {
        {"player NaN after walking", false, true, {nan, nan, nan}, good},
        {"player with one infinite coordinate", false, true, {1000.0f, inf, 1000.0f}, good},
        {"player NaN before any check: where the game started it", false, false, {nan, 20.0f, nan}, player_start},
        {"car NaN after driving", true, true, {nan, nan, nan}, good},
        {"car NaN before any check", true, false, {nan, nan, nan}, car_start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        GameObject& it = c.car ? w.car() : w.player();
        if (c.walked_first) {
            it.transform().set_position(good);
            w.h.step_seconds(2.6);  // one check records it
        }
        it.transform().set_position(c.broken);
        w.h.step_seconds(2.6);
        expect_near(pos(it), c.expected);
        const char* saved = c.car ? "maincar_posX" : "player_posX";
        EXPECT_TRUE(std::isfinite(w.store().get_float(saved))) << "no NaN goes into the save";
        EXPECT_NEAR(w.store().get_float(saved), c.expected.x, 1e-3f);
    }
}

// The real thing: the car's body in Bullet takes a NaN speed, its position
// follows, and Bullet stops simulating it. Put back, it falls again.
TEST(GameControllerRepairs, ACarBodyThatBlewUpIsPutBackAndMovesAgain) {
    World w;
    w.h.scene().system<PhysicsWorld>();
    Rigidbody& body = w.car().add_component<Rigidbody>(1200.0f);
    w.car().add_component<BoxCollider>(glm::vec3(1.8f, 1.4f, 4.3f));
    w.car().transform().set_position({1020.0f, 40.0f, 1040.0f});
    w.h.step_seconds(2.6);  // recorded, in the air
    body.set_velocity(glm::vec3(std::numeric_limits<float>::quiet_NaN()));
    w.h.step(3);
    ASSERT_FALSE(std::isfinite(pos(w.car()).y)) << "the fault this repairs";
    w.h.step_seconds(2.5);
    const glm::vec3 back = pos(w.car());
    ASSERT_TRUE(std::isfinite(back.y));
    EXPECT_NEAR(back.x, 1020.0f, 1e-3f);
    EXPECT_NEAR(back.z, 1040.0f, 1e-3f);
    w.h.step(30);
    EXPECT_LT(pos(w.car()).y, back.y - 0.5f) << "simulated again: it falls";
    EXPECT_TRUE(std::isfinite(body.velocity().y));
}

// A save written after a blow-up by an older build holds NaN: it reads as absent.
TEST(GameControllerRestore, SavedPlacesThatAreNoNumberReadAsTheFirstStart) {
    World w([](PrefStore& s) {
        s.set_float("maincar_posX", std::numeric_limits<float>::quiet_NaN());
        s.set_float("maincar_posY", 30.0f);
        s.set_float("player_posZ", std::numeric_limits<float>::infinity());
        s.set_float("player_rotY", std::numeric_limits<float>::quiet_NaN());
    });
    expect_near(pos(w.car()), {992.9f, 30.5f, 1130.6f});
    expect_near(pos(w.player()), {986.7f, 20.8f, 1097.4f});
    EXPECT_NEAR(w.player().transform().euler_angles().y, 36.3f, 1e-3f);
}

TEST(GameControllerFindCar, ButtonAndPromptWhenFarAndOnlyOnePrompt) {
    World w;
    w.player().transform().set_position({992.9f, 20.2f, 1130.6f + 81});
    w.h.step_seconds(2.6);  // the position check records a height above 15
    w.h.step_seconds(1.5);
    EXPECT_TRUE(w.gc->button_find_teleport_car->active_self());
    EXPECT_TRUE(UIGame_promt::prompt_active);
    EXPECT_EQ(UIGame_promt::prompt_nomber, 6);
    EXPECT_TRUE(w.store().has_key("lostMyCarPrompt_save"));
    UIGame_promt::prompt_active = false;
    w.h.step_seconds(2.0);
    EXPECT_FALSE(UIGame_promt::prompt_active) << "once per game";
    w.player().transform().set_position({992.9f, 20.2f, 1130.6f + 10});
    w.h.step_seconds(2.0);
    EXPECT_FALSE(w.gc->button_find_teleport_car->active_self());
}

TEST(GameControllerFindCar, TeleportPointsAtExactlyTenAndFortyAreNeverChosen) {
    // The camera stands at the origin of these points.
    World w({}, {{10, 0, 0}, {40, 0, 0}, {0, 0, 25}});
    w.gc->main_camera->transform().set_position({0, 0, 0});
    for (int i = 0; i < 20; ++i) {
        w.car().transform().set_position({500, 0, 500});
        w.gc->ButtonTeleportMainCar();
        expect_near(pos(w.car()), {0, 0, 25});
        EXPECT_NEAR(w.car().transform().euler_angles().y, 180.0f, 1e-3f);
    }
    EXPECT_TRUE(w.gc->visible_animation_backflash_car);
    EXPECT_TRUE(w.gc->near_teleport_points.empty());
}

TEST(GameControllerFindCar, NoPointInRangeLeavesEverythingAsItWas) {
    World w({}, {{10, 0, 0}, {40, 0, 0}});
    w.gc->main_camera->transform().set_position({0, 0, 0});
    const glm::vec3 before = pos(w.car());
    w.gc->ButtonTeleportMainCar();
    expect_near(pos(w.car()), before);
    EXPECT_FALSE(w.gc->visible_animation_backflash_car);
    EXPECT_FALSE(w.gc->visible_button_teleport);
}

TEST(GameControllerFindCar, AfterATeleportTheButtonStaysAwayForTenSeconds) {
    World w({}, {{0, 0, 25}});
    w.gc->main_camera->transform().set_position({0, 0, 0});
    w.h.step();
    w.gc->ButtonTeleportMainCar();
    w.h.step_seconds(4.9);
    EXPECT_TRUE(w.gc->minimap_car_backflash->active_self());
    w.h.step_seconds(0.2);
    EXPECT_FALSE(w.gc->minimap_car_backflash->active_self()) << "the flash runs 5 seconds";
    EXPECT_TRUE(w.gc->visible_button_teleport);
    w.h.step_seconds(5.0);
    EXPECT_FALSE(w.gc->visible_button_teleport);
}

// A quit between two periodic saves keeps where the player and the car are
// at that moment, by the same rule as the periodic save.
TEST(GameControllerSaving, QuitSavesWhereThingsAreNowNotAtTheLastSave) {
    struct Case {
        const char* what;
        glm::vec3 player;
        glm::vec3 saved_player;
    };
    const Case cases[] = {
        {"walked off", {1010, 20.2f, 1010}, {1010, 20.2f, 1010}},
        // Beside the car the last place on foot stays, as in the periodic save.
        {"beside the car", {994.9f, 20.65f, 1120.0f}, {1000, 20.2f, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        w.player().transform().set_position({1000, 20.2f, 1000});
        w.h.step_seconds(2.6);  // the periodic save took this place
        ASSERT_FLOAT_EQ(w.store().get_float("player_posX"), 1000.0f);
        w.car().transform().set_position({992.9f, 20.65f, 1120.0f});
        w.player().transform().set_position(c.player);
        w.h.step_seconds(1.0);
        w.h.engine().quit();
        const glm::vec3 saved{w.store().get_float("player_posX"), w.store().get_float("player_posY"),
                              w.store().get_float("player_posZ")};
        expect_near(saved, c.saved_player);
        EXPECT_FLOAT_EQ(w.store().get_float("maincar_posZ"), 1120.0f) << "the car where it stands";
    }
}

TEST(GameControllerSaving, QuitSavesCountersAndPositionsButNotInCar) {
    World w;
    Garage_controller::moneys = 500;
    w.store().set_int("player_incar", 1);
    w.h.step();
    w.h.engine().quit();
    EXPECT_EQ(w.store().get_int("moneys_save"), 500);
    EXPECT_FLOAT_EQ(w.store().get_float("player_posY"), 20.8f) << "where the player stands, not the stored 20.3";
    EXPECT_EQ(w.store().get_int("player_incar"), 1) << "left as the last check wrote it";
}

}  // namespace
}  // namespace talmesa
