// CarControl: the player's controls reaching the car, from the hub's touch
// controls or from keys and a gamepad.
#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "kits/vehicle/car_control.hpp"
#include "tests/kits/vehicle/vehicle_rig.hpp"

namespace talmesa {
namespace {

using vehicle_testing::CarRig;
using vehicle_testing::FakeHub;

// Puts a hub and a car on the road for the control tests. The order of the members matters:
// building rig runs the callback that fills hub, so hub must already be initialised by then. If
// hub were declared after rig, its nullptr initialiser would wipe the pointer again.
struct ControlRig {
    FakeHub* hub = nullptr;
    CarControl* control = nullptr;
    CarRig rig{{0.0f, 0.0f, -1900.0f}, 0.0f, [this](Scene& s) {
                   hub = &s.create_object("GameControl").add_component<FakeHub>();
               }};
    ControlRig() {
        control = rig.car->get_component<CarControl>();
        // Ten frames let the components start, so the tests see the state a waiting car is in, not
        // a half-started one.
        rig.h.step(10);
    }
    Input& input() { return rig.h.engine().input(); }
};

// No frame is stepped between the switches and the checks, so set_enabled itself has to tell the
// controller at once whether there is a driver. The first checks come after the rig's ten frames
// and show that starting up does not turn the control on.
TEST(VehicleControl, IsOffUntilThePlayerGetsIn) {
    ControlRig r;
    ASSERT_NE(r.control, nullptr);
    EXPECT_FALSE(r.control->enabled());
    EXPECT_FALSE(r.rig.controller->driver_present());
    r.control->set_enabled(true);
    EXPECT_TRUE(r.rig.controller->driver_present());
    r.control->set_enabled(false);
    EXPECT_FALSE(r.rig.controller->driver_present());
}

// One state of the touch controls and the throttle it should give. Steering, hand brake and boost
// are expected to pass through unchanged, so they need no wanted value of their own.
struct TouchCase {
    float forward, back, steer;
    bool hand, shift;
    float want_throttle;
};

TEST(VehicleControl, TouchModeReadsTheHub) {
    const TouchCase cases[] = {{0.7f, 0.0f, 0.0f, false, false, 0.7f},
                               {0.0f, 0.5f, 0.0f, false, false, -0.5f},
                               {0.3f, 1.0f, 0.0f, false, false, 0.3f},  // forward wins when it is pressed
                               {0.0f, 0.0f, -0.8f, true, false, 0.0f},
                               {1.0f, 0.0f, 0.4f, false, true, 1.0f}};
    ControlRig r;
    r.hub->mode = VehicleControlHub::kTouch;
    r.control->set_enabled(true);
    // Keys are ignored in touch mode.
    r.input().set_key(Key::s, true);
    for (const TouchCase& c : cases) {
        r.hub->forward = c.forward;
        r.hub->back = c.back;
        r.hub->steer = c.steer;
        r.hub->hand = c.hand;
        r.hub->boost = c.shift;
        r.rig.h.step(1);
        // This is the raw request, which takes the hub's steering in a single frame. The angle the
        // wheels have reached is controller->steer(), which lags behind it.
        const CarInput& in = r.rig.controller->input();
        EXPECT_FLOAT_EQ(in.throttle, c.want_throttle);
        EXPECT_FLOAT_EQ(in.steer, c.steer);
        EXPECT_EQ(in.hand_brake, c.hand);
        EXPECT_EQ(in.boost, c.shift);
    }
}

// The steering moves by at most 0.07 a frame: 0.07 after one frame and 4 x 0.07 = 0.28 after four.
// Going back to 0.25 needs only 0.03, less than a full step, so it must land on the target and not
// overshoot to 0.21.
TEST(VehicleControl, TouchSteeringFollowsTheHubAtTheLimitedRate) {
    ControlRig r;
    r.hub->mode = VehicleControlHub::kTouch;
    r.hub->steer = 1.0f;
    r.control->set_enabled(true);
    r.rig.h.step(1);
    EXPECT_NEAR(r.rig.controller->steer(), 0.07f, 1e-5f);
    r.rig.h.step(3);
    EXPECT_NEAR(r.rig.controller->steer(), 0.28f, 1e-5f);
    r.hub->steer = 0.25f;
    r.rig.h.step(1);
    EXPECT_NEAR(r.rig.controller->steer(), 0.25f, 1e-5f);
}

// Keys held together and the input they should add up to. The list must not be empty, because the
// failure messages name its first key.
struct KeyCase {
    std::vector<Key> keys;
    float throttle, steer;
    bool hand, boost;
};

// Opposite keys cancel, so w with s gives 0, unlike the touch pedals, where forward wins. Keys
// give full values of 1 or -1 with nothing in between.
TEST(VehicleControl, KeyboardModeReadsTheKeys) {
    const KeyCase cases[] = {{{Key::w}, 1.0f, 0.0f, false, false},
                             {{Key::up}, 1.0f, 0.0f, false, false},
                             {{Key::s}, -1.0f, 0.0f, false, false},
                             {{Key::down}, -1.0f, 0.0f, false, false},
                             {{Key::a}, 0.0f, -1.0f, false, false},
                             {{Key::left}, 0.0f, -1.0f, false, false},
                             {{Key::d}, 0.0f, 1.0f, false, false},
                             {{Key::right}, 0.0f, 1.0f, false, false},
                             {{Key::space}, 0.0f, 0.0f, true, false},
                             {{Key::left_shift, Key::w}, 1.0f, 0.0f, false, true},
                             {{Key::w, Key::s}, 0.0f, 0.0f, false, false},
                             {{Key::w, Key::d, Key::space}, 1.0f, 1.0f, true, false}};
    ControlRig r;
    r.hub->mode = VehicleControlHub::kKeyboard;
    r.hub->forward = 1.0f;  // the touch pedals do not count here
    r.control->set_enabled(true);
    for (const KeyCase& c : cases) {
        // Without this the keys of earlier cases would stay down, and s after w would read as 0
        // instead of -1.
        r.input().release_all();
        for (Key k : c.keys) r.input().set_key(k, true);
        r.rig.h.step(1);
        const CarInput& in = r.rig.controller->input();
        EXPECT_FLOAT_EQ(in.throttle, c.throttle) << key_name(c.keys.front());
        EXPECT_FLOAT_EQ(in.steer, c.steer) << key_name(c.keys.front());
        EXPECT_EQ(in.hand_brake, c.hand) << key_name(c.keys.front());
        EXPECT_EQ(in.boost, c.boost) << key_name(c.keys.front());
    }
}

// The mode is not set here, so the test relies on the hub starting in keyboard mode, where the pad
// is read as well.
TEST(VehicleControl, GamepadDrivesInKeyboardMode) {
    ControlRig r;
    r.control->set_enabled(true);
    Input& in = r.input();
    in.set_gamepad_connected(true);
    in.set_pad_axis(PadAxis::right_trigger, 0.6f);
    in.set_pad_axis(PadAxis::left_x, 0.1f);  // inside the dead zone
    r.rig.h.step(1);
    EXPECT_FLOAT_EQ(r.rig.controller->input().throttle, 0.6f);
    EXPECT_FLOAT_EQ(r.rig.controller->input().steer, 0.0f);
    // The right trigger is let go first, so that the -0.8 below comes from the left trigger alone.
    in.set_pad_axis(PadAxis::right_trigger, 0.0f);
    in.set_pad_axis(PadAxis::left_trigger, 0.8f);
    in.set_pad_axis(PadAxis::left_x, -1.0f);
    in.set_pad_button(PadButton::a, true);
    r.rig.h.step(1);
    EXPECT_FLOAT_EQ(r.rig.controller->input().throttle, -0.8f);
    EXPECT_FLOAT_EQ(r.rig.controller->input().steer, -1.0f);
    EXPECT_TRUE(r.rig.controller->input().hand_brake);
}

// Follows a key press through the control to the car's real motion. The last input read before the
// control goes off is full throttle, as no frame runs between letting go of w and switching off,
// so a car without a driver must not keep driving on it.
TEST(VehicleControl, DrivesTheCarWithTheKeys) {
    ControlRig r;
    r.control->set_enabled(true);
    r.input().set_key(Key::w, true);
    r.rig.run(3.0);
    EXPECT_GT(r.rig.controller->speed(), 20.0f);
    r.input().set_key(Key::w, false);
    r.control->set_enabled(false);
    r.rig.run(3.0);
    EXPECT_LT(r.rig.controller->speed(), 1.0f);
}

}  // namespace
}  // namespace talmesa
