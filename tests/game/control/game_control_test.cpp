// The control hub: the driving lock, camera views, and the car's doors,
// bonnet and boot.
#include <gtest/gtest.h>

#include "engine/ui/ui_text.hpp"
#include "game/control/Car_noexit_collider_controll.hpp"
#include "game/control/ControlHubLink.hpp"
#include "game/control/GameControl.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/prompts/UIGame_promt.hpp"
#include "kits/vehicle/car_follow_camera.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// A hub with a car that has its five parts and volumes, a camera and the labels.
struct HubFixture {
    Harness h;
    GameControl* hub = nullptr;

    // The tests share this setup. The camera differs from the car only along x, so camera_distance
    // is exactly the distance between them: 15 puts the camera at x = 1015. Language 0 gives the
    // English labels and 1 the Russian ones; it is stored before the scene is loaded, so anything
    // that reads it while loading already finds it.
    explicit HubFixture(float camera_distance = 5.0f, float language = 0.0f) {
        h.prefs().set_float("language", language);
        h.load_fixture([&](Scene& s) {
            GameObject& garage = s.create_object("Garage_controller");
            garage.add_component<Garage_controller>();
            GameObject& car = s.create_object("car");
            car.transform().set_position({1000, 20, 1000});
            GameObject& camera = s.create_object("Main Camera");
            camera.transform().set_position({1000 + camera_distance, 20, 1000});
            // The fixture leaves carFollowCamera on the hub unset, yet the camera test
            // dereferences it, so it has to be filled in by the time the constructor returns.
            GameObject& follow = s.create_object("car camera");
            follow.add_component<CarFollowCamera>();
            follow.set_active(false);

            GameObject& o = s.create_object("GameControl");
            hub = &o.add_component<GameControl>();
            o.add_component<ControlHubLink>();
            hub->garage_controller = &garage;
            hub->main_game_car = &car;
            hub->main_game_camera = &camera;
            hub->getInVehicle = &s.create_object("get in");
            GameObject& button = s.create_object("open button");
            hub->button_open_carElements = &button;
            hub->openbut_text = &s.create_object("label", &button).add_component<UiText>();
            hub->button_incar_text = &s.create_object("drive label").add_component<UiText>();
            // The three arrays run in parallel: index i names a part, its field and its volume's
            // field, so a change of order must be made in all of them. The volume numbers used in
            // the tests are one higher than the index: 1 is the boot, 2 the bonnet and 5 door BL.
            const char* parts[] = {"boot", "bonnet", "door FR", "door BR", "door BL"};
            Handle<GameObject>* part_fields[] = {&hub->car_baggage, &hub->car_bonnet, &hub->car_FR_door,
                                                 &hub->car_BR_door, &hub->car_BL_door};
            Handle<GameObject>* trigger_fields[] = {&hub->open_baggage_trigger, &hub->open_bonnet_trigger,
                                                    &hub->open_FR_door_trigger, &hub->open_BR_door_trigger,
                                                    &hub->open_BL_door_trigger};
            for (int i = 0; i < 5; ++i) {
                GameObject& part = s.create_object(parts[i], &car);
                // Doors start turned by -90 degrees about x, while the boot and bonnet start
                // unturned. That is why the tests below can compare the bonnet with the identity
                // rotation and the boot with a plain 70 degrees.
                if (i >= 2) part.transform().set_local_euler_angles({-90, 0, 0});
                *part_fields[i] = &part;
                *trigger_fields[i] = &s.create_object(std::string(parts[i]) + " volume", &car);
            }
        });
        // This first frame counts towards the hub's timers, so every test starts one frame into
        // game time.
        h.step();
    }
    GameObject& part(const char* name) { return *h.scene().objects()[0]->scene().find(name); }
    std::string label() { return hub->openbut_text->text; }
    bool button_shown() { return hub->button_open_carElements->active_self(); }
};

TEST(GameControlDriving, GetInAndOutHonourTheThreeSecondLock) {
    HubFixture f;
    GameControl& c = *f.hub;
    // Both flags are static and outlive a fixture. They are set to the opposite of what is
    // expected, so the checks pass only if GetInVehicle itself writes them.
    UIGame_promt::prompt_stopactive = false;
    Car_noexit_collider_controll::outcat_possible = false;
    c.GetInVehicle();
    EXPECT_TRUE(GameControl::driving);
    EXPECT_TRUE(Car_noexit_collider_controll::outcat_possible);
    EXPECT_TRUE(UIGame_promt::prompt_stopactive) << "hints give way";
    EXPECT_TRUE(c.close_all_elements);
    EXPECT_FLOAT_EQ(c.close_all_elements_timer, 3.0f);

    f.h.step(60);  // one second
    c.GetOutVehicle();
    EXPECT_TRUE(GameControl::driving) << "within the lock: ignored, not queued";
    // With the 60 frames above this makes 181, one more than three seconds at 60 a second. The
    // exact comparison with zero then shows that the timer is clamped and does not keep the
    // overshoot of that last frame.
    f.h.step(121);  // past three seconds
    EXPECT_EQ(c.drivingTimer, 0.0f) << "never below zero";
    c.GetOutVehicle();
    EXPECT_FALSE(GameControl::driving);
    c.GetInVehicle();
    EXPECT_FALSE(GameControl::driving) << "a new lock after getting out";
}

// The lock is free on the frame in which game time reaches three seconds
// after the change, at any frame rate, not a frame later by float rounding.
TEST(GameControlDriving, TheLockOpensOnTheFrameThatReachesThreeSeconds) {
    // The length of a frame and the number of the frame on which the lock must open. At 1/50 s,
    // 150 frames make exactly three seconds; 1/60 s rounded to the nearest nanosecond is 16 666
    // 667 ns, so 180 of them come to 60 ns over.
    struct Case {
        double frame;
        int frames;
    };
    // A frame of 1/30 s is 33 333 333 ns: 90 of them fall 30 ns short of three seconds.
    for (const Case c : {Case{1.0 / 50.0, 150}, Case{1.0 / 60.0, 180}, Case{1.0 / 30.0, 91}}) {
        SCOPED_TRACE(c.frames);
        HubFixture f;
        GameControl& hub = *f.hub;
        hub.GetInVehicle();
        ASSERT_TRUE(GameControl::driving);
        // GetInVehicle runs from a button before the hub's update, as a tap does.
        for (int i = 1; i < c.frames; ++i) f.h.engine().step(c.frame);
        // The loop has run one frame fewer than the case gives, so some time must still be left.
        // One more frame of the same length has to bring the timer to exactly zero.
        EXPECT_GT(hub.drivingTimer, 0.0f);
        hub.GetOutVehicle();
        EXPECT_TRUE(GameControl::driving) << "still locked a frame before";
        f.h.engine().step(c.frame);
        EXPECT_EQ(hub.drivingTimer, 0.0f);
        hub.GetOutVehicle();
        EXPECT_FALSE(GameControl::driving) << "free on the frame itself";
    }
}

TEST(GameControlDriving, TheKitSeesTheHubThroughItsInterface) {
    HubFixture f;
    HubRef link = HubRef::find(f.h.scene());
    ASSERT_TRUE(link);
    // The inputs are written to the hub's static members and read back through the link, which
    // shows that the link passes on live values.
    GameControl::accelFwd = 0.4f;
    GameControl::steerAmount = -0.5f;
    f.hub->VehicleHandBrake(true);
    EXPECT_FLOAT_EQ(link->accel_forward(), 0.4f);
    EXPECT_FLOAT_EQ(link->steer_amount(), -0.5f);
    EXPECT_TRUE(link->hand_brake());
    // Going through the link starts the same three-second lock as GetInVehicle. No frame runs
    // before the next call, so the request to stop driving is refused and driving stays true.
    link->set_driving(true);
    EXPECT_TRUE(link->driving());
    link->set_driving(false);
    EXPECT_TRUE(link->driving()) << "asking through the kit obeys the lock too";
    link->set_trigger_number(3);
    EXPECT_EQ(f.hub->opencar_trigger_control, 3);
    EXPECT_EQ(link->get_in_button(), f.hub->getInVehicle.get());
}

TEST(GameControlDriving, CameraSwitchCyclesThroughTheViews) {
    HubFixture f;
    CarFollowCamera& cam = *f.hub->carFollowCamera;
    // Emptied first so that the result does not depend on any views the camera has by default.
    // View 0 exists without extras, so n extra views give n + 1 positions to cycle through.
    cam.extra_views.clear();
    f.hub->CameraSwitch();
    EXPECT_EQ(cam.view_index(), 0) << "no extra views: stays at 0";
    cam.extra_views = {CarCameraView{}, CarCameraView{}};
    std::vector<int> seen;
    // Four presses with two extra views: 1, 2, back to 0, then 1 again. The fourth shows that the
    // cycle goes on after wrapping.
    for (int i = 0; i < 4; ++i) {
        f.hub->CameraSwitch();
        seen.push_back(cam.view_index());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
}

TEST(GameControlParts, TheButtonNeedsTheCameraWithinFifteen) {
    struct Case {
        float distance;
        bool shown;
    };
    // The limit is inclusive: at exactly 15 the button is offered, at 16 it is not.
    for (const Case c : {Case{16.0f, false}, Case{15.0f, true}, Case{3.0f, true}}) {
        SCOPED_TRACE(c.distance);
        HubFixture f(c.distance);
        f.hub->opencar_trigger_control = 1;  // standing at the boot
        // The first distance check falls between 2.4 and 2.6 seconds. Until then the button stays
        // hidden even with the camera close by, which is why the other part tests run 2.6 seconds
        // before they press it.
        f.h.step_seconds(2.4);
        EXPECT_FALSE(f.button_shown()) << "nothing before the first distance check";
        f.h.step_seconds(0.2);
        EXPECT_EQ(f.button_shown(), c.shown);
        if (c.shown) {
            EXPECT_EQ(f.label(), "Open boot");
        }
    }
}

TEST(GameControlParts, OpeningTheBootSwingsItAndRelabelsInRussian) {
    HubFixture f(5.0f, 1.0f);
    GameControl& c = *f.hub;
    c.opencar_trigger_control = 1;
    f.h.step_seconds(2.6);
    EXPECT_EQ(f.label(), "Открыть багажник");
    EXPECT_EQ(f.hub->button_incar_text->text, "За руль");
    // Only the boot's own volume stays.
    EXPECT_TRUE(c.open_baggage_trigger->active_self());
    EXPECT_FALSE(c.open_bonnet_trigger->active_self());
    c.Open_Car_Elements();
    f.h.step();
    EXPECT_FALSE(f.button_shown()) << "hidden during the swing";
    f.h.step_seconds(2.0);
    EXPECT_TRUE(c.baggageOpen);
    // The boot swings from 0 to 70 degrees about x, and angle_between is in degrees, so the
    // tolerance is a hundredth of a degree.
    EXPECT_NEAR(angle_between(c.car_baggage->transform().local_rotation(), quat_from_euler_degrees({70, 0, 0})), 0.0f,
                0.01f);
    f.h.step();
    EXPECT_EQ(f.label(), "Закрыть багажник");
}

TEST(GameControlParts, LeavingTheVolumeStopsTheTurnButTheFlagStillToggles) {
    HubFixture f;
    GameControl& c = *f.hub;
    c.opencar_trigger_control = 2;
    f.h.step_seconds(2.6);
    c.Open_Car_Elements();
    f.h.step_seconds(0.2);
    c.opencar_trigger_control = 0;  // walked off
    // Taken before another frame runs, so it holds the angle at the moment of walking off. The
    // flag still turns true later, although the bonnet has stopped part way.
    const glm::quat stopped = c.car_bonnet->transform().local_rotation();
    f.h.step_seconds(2.0);
    EXPECT_TRUE(c.bonnetOpen);
    EXPECT_NEAR(angle_between(c.car_bonnet->transform().local_rotation(), stopped), 0.0f, 0.1f);
    // Without this, a bonnet that never moved would pass the check above. More than 15 degrees in
    // 0.2 seconds needs a swing of over 75 degrees a second.
    EXPECT_GT(angle_between(stopped, quat_from_euler_degrees({0, 0, 0})), 15.0f);
}

TEST(GameControlParts, GettingInClosesAnOpenBonnetWithinThreeSeconds) {
    HubFixture f;
    GameControl& c = *f.hub;
    c.opencar_trigger_control = 2;
    f.h.step_seconds(2.6);
    c.Open_Car_Elements();
    f.h.step_seconds(2.1);
    ASSERT_TRUE(c.bonnetOpen);
    c.GetInVehicle();
    // The turn itself needs 50 / 80 = 0.625 seconds, so the bonnet is shut well before the three
    // seconds of closing are over. The flag is therefore still true here.
    f.h.step_seconds(1.0);  // 50 degrees at 80 a second
    EXPECT_NEAR(angle_between(c.car_bonnet->transform().local_rotation(), glm::quat(1, 0, 0, 0)), 0.0f, 0.1f);
    EXPECT_TRUE(c.bonnetOpen) << "the flags clear when closing all ends";
    f.h.step_seconds(2.0 + Harness::kFrame);
    EXPECT_FALSE(c.bonnetOpen);
}

// Closing all, after getting in or once the camera is far, never brings the
// part button up where it is not offered: it once flashed up empty for a
// frame in the car as the parts finished closing. At a part, on foot, it
// comes back once the closing is over.
TEST(GameControlParts, TheButtonStaysDownWhileClosingAllEndsInTheCarOrFarAway) {
    struct Case {
        const char* name;
        bool in_car;
        float camera_distance;
        bool shown_after;
    };
    const Case cases[] = {
        {"in the car", true, 5.0f, false},
        {"walked far away", false, 100.0f, false},
        {"on foot at the bonnet", false, 5.0f, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        HubFixture f;
        GameControl& c = *f.hub;
        c.opencar_trigger_control = 2;
        f.h.step_seconds(2.6);
        ASSERT_TRUE(f.button_shown());
        if (k.in_car) c.GetInVehicle();
        // A distance of 5 leaves the camera where the fixture put it; only the second case really
        // moves it.
        c.main_game_camera->transform().set_position({1000 + k.camera_distance, 20, 1000});
        // GetInVehicle has already started the closing in the first case. Setting it by hand gives
        // all the cases the same full three seconds.
        c.close_all_elements = true;
        c.close_all_elements_timer = 3.0f;
        // Through the end of the closing and the next distance check, frame by frame.
        for (int frame = 0; frame < 4 * 60; ++frame) {
            f.h.step();
            // The check starts once the closing has ended and looks at every frame, because a
            // flash of one frame would be gone by the final check.
            if (!c.close_all_elements && !k.shown_after) {
                ASSERT_FALSE(f.button_shown()) << "frame " << frame;
            }
        }
        // If the closing never ended, the check inside the loop would never run, so this guards
        // against passing for nothing.
        EXPECT_FALSE(c.close_all_elements);
        EXPECT_EQ(f.button_shown(), k.shown_after);
    }
}

TEST(GameControlParts, PartsLeftOpenCloseOnceTheCameraIsFarAway) {
    HubFixture f;
    GameControl& c = *f.hub;
    // The number stays 5 throughout, so it is the distance of the camera, not leaving the volume,
    // that closes the door.
    c.opencar_trigger_control = 5;
    f.h.step_seconds(2.6);
    c.Open_Car_Elements();
    f.h.step_seconds(2.1);
    ASSERT_TRUE(c.BLDoorOpen);
    c.main_game_camera->transform().set_position({1100, 20, 1000});  // 100 away
    // 2.6 + 2.1 = 4.7 seconds have already run, so this carries on to about 10.1, just past 8 plus
    // the 2 seconds of closing.
    f.h.step_seconds(8.0 - 4.7 + 2.1);                                   // past the 8-second check and its 2 s close
    EXPECT_FALSE(c.BLDoorOpen);
}

TEST(GameControlParts, AtTheDoorHandleNoPartVolumeIsActive) {
    HubFixture f;
    GameControl& c = *f.hub;
    f.h.step_seconds(2.6);
    // Number 6 switches off all five volumes within a frame; going back to 0, in no volume, brings
    // them back just as fast.
    c.opencar_trigger_control = 6;
    f.h.step();
    for (auto* t : {&c.open_baggage_trigger, &c.open_bonnet_trigger, &c.open_FR_door_trigger, &c.open_BR_door_trigger,
                    &c.open_BL_door_trigger})
        EXPECT_FALSE((*t)->active_self());
    EXPECT_FALSE(f.button_shown());
    c.opencar_trigger_control = 0;
    f.h.step();
    EXPECT_TRUE(c.open_BL_door_trigger->active_self());
}

}  // namespace
}  // namespace talmesa
