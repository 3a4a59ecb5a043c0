// The driving display: speedometer, get-out button and the no-exit volume,
// all keyed to the car-follow camera being on.
#include <gtest/gtest.h>

#include "content/cars/driving_hud.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "kits/vehicle/driving_display.hpp"
#include "tests/kits/vehicle/vehicle_rig.hpp"

namespace talmesa {
namespace {

using vehicle_testing::CarRig;
using vehicle_testing::FakeHub;

// The display with everything it watches: the hub, the follow camera, the get-out button and the
// car's no-exit volume. As in the control rig, hub stands before rig because building rig fills it
// in.
struct DisplayRig {
    FakeHub* hub = nullptr;
    GameObject* camera = nullptr;
    GameObject* get_out = nullptr;
    DrivingDisplay* display = nullptr;
    CarRig rig{{0.0f, 0.0f, -1900.0f}, 0.0f, [this](Scene& s) {
                   hub = &s.create_object("GameControl").add_component<FakeHub>();
               }};
    GameObject* volume = nullptr;

    DisplayRig() {
        Scene& s = rig.h.scene();
        // The camera is switched off as it comes from here, so each test starts outside the car
        // and turns it on when it needs to.
        camera = &make_car_follow_camera(s, *rig.car);
        GameObject& canvas = make_canvas(s, "HUD");
        get_out = &make_button(s, "get_out", canvas, "Get out").game_object();
        display = &make_driving_display(s, canvas, *rig.car, *camera, get_out);
        // The volume is part of the car model and starts switched off, so it has to be looked up
        // through the car.
        volume = rig.car->find_descendant("door_no_ext_collision");
        rig.h.step(2);
    }
    bool speedometer_shown() const { return display->speedometer->active_self(); }
};

TEST(VehicleDisplay, EverythingHiddenWhileTheCarCameraIsOff) {
    DisplayRig r;
    EXPECT_FALSE(r.speedometer_shown());
    EXPECT_FALSE(r.get_out->active_self());
    EXPECT_FALSE(r.volume->active_self());
    // Shown by someone else: hidden again at once.
    r.get_out->set_active(true);
    // Showing both objects by hand proves that the display sets their state while the camera is
    // off too, not just at the moment it is switched.
    r.volume->set_active(true);
    r.rig.h.step(1);
    EXPECT_FALSE(r.get_out->active_self());
    EXPECT_FALSE(r.volume->active_self());
}

// Three conditions must hold together: camera on, outcat true and a speed below about 20. Each is
// broken in turn while the others hold.
TEST(VehicleDisplay, GetOutShowsExactlyWhenSlowWhereLeavingIsAllowed) {
    DisplayRig r;
    r.camera->set_active(true);
    r.rig.h.step(1);
    EXPECT_TRUE(r.speedometer_shown());
    EXPECT_TRUE(r.volume->active_self());
    EXPECT_TRUE(r.get_out->active_self());

    r.hub->outcat = false;
    r.rig.h.step(1);
    EXPECT_FALSE(r.get_out->active_self());
    r.hub->outcat = true;

    // Full throttle for eight seconds of frames takes the car through the limit. Speeds from 19 to
    // 21 are not checked, since the button may be a frame late there.
    r.rig.drive({1.0f, 0.0f, false, false});
    bool hid_at_speed = false;
    for (int i = 0; i < 8 * 60; ++i) {
        r.rig.h.step(1);
        const float v = r.rig.controller->speed();
        // One frame behind at most: the display reads the speed of its frame.
        if (v < 19.0f) {
            ASSERT_TRUE(r.get_out->active_self()) << v;
        }
        if (v > 21.0f) {
            ASSERT_FALSE(r.get_out->active_self()) << v;
            hid_at_speed = true;
        }
    }
    // Without this the test would also pass with a car that never got past 21, because the hidden
    // state would not have been checked.
    EXPECT_TRUE(hid_at_speed);
    r.rig.drive({-1.0f, 0.0f, false, false});
    r.rig.run(4.0);
    EXPECT_TRUE(r.get_out->active_self());

    r.camera->set_active(false);
    r.rig.h.step(1);
    EXPECT_FALSE(r.get_out->active_self());
    EXPECT_FALSE(r.volume->active_self());
    EXPECT_FALSE(r.speedometer_shown());
}

TEST(VehicleDisplay, NoExitVolumeIsShownEveryFrameWhileDriving) {
    DisplayRig r;
    r.camera->set_active(true);
    for (int i = 0; i < 3; ++i) {
        // The volume is switched off before each frame and must be back after it, so showing it
        // once when the camera comes on would not be enough.
        r.volume->set_active(false);
        r.rig.h.step(1);
        EXPECT_TRUE(r.volume->active_self());
    }
}

TEST(VehicleDisplay, SpeedometerShowsTheSpeed) {
    DisplayRig r;
    r.camera->set_active(true);
    // More power and a higher top speed than usual get the car past 105 within the run, which puts
    // three digits on the display and lights much of the dial.
    r.rig.controller->engine_power = 185.0f;
    r.rig.controller->max_speed = 110.0f;
    r.rig.drive({1.0f, 0.0f, false, false});
    r.rig.run(8.0);
    const float v = r.rig.controller->speed();
    ASSERT_GT(v, 105.0f);
    // The text is the nearest whole number, not the speed cut off: 107.6 shows as 108.
    EXPECT_EQ(r.display->speed_text->text, std::to_string(static_cast<int>(std::lround(v))));
    int lit = 0;
    for (const Handle<UiImage>& seg : r.display->dial_segments)
        if (seg->color == r.display->segment_lit) ++lit;
    const int total = static_cast<int>(r.display->dial_segments.size());
    // The lit share of the dial may differ from the speed's share by one segment, plus a little
    // for float error. A dial of 20 segments, for example, would be allowed 1/20 + 0.001 = 0.051.
    EXPECT_NEAR(static_cast<float>(lit) / static_cast<float>(total), v / r.display->dial_full_kmh, 1.0f / total + 1e-3f);
}

}  // namespace
}  // namespace talmesa
