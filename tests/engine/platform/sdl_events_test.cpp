// SDL events into Input, by synthetic events: keys, the mouse as a finger,
// touches, text, controller sticks with their dead zone, window events; and
// the pump's quit path with events pushed into SDL's own queue.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/platform/driver_allocations.hpp"
#include "engine/platform/sdl_events.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

// Starts from a zeroed event, so whatever a test leaves unset reads as 0. Only the scancode is
// filled in, not the keycode, so these tests depend on the physical key and not on a keyboard
// layout.
SDL_Event key_event(Uint32 type, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// x and y are window coordinates, before any scaling. The which field stays 0, so the event counts
// as a real mouse and not as SDL's copy of a touch.
SDL_Event mouse_button(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The position and the step are separate fields in SDL, and nothing here checks that they agree,
// so a test has to pass a step that fits its last position.
SDL_Event mouse_motion(int x, int y, int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}

// SDL gives touch positions as fractions of the window from 0 to 1, unlike the mouse's window
// coordinates, so 0.5 is the middle at whatever size.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// For a size change, a and b are the new width and height in window units; the focus, minimise and
// close events leave them at 0.
SDL_Event window_event(Uint8 what, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
}

TEST(PlatformEvents, ScancodesMapToKeys) {
    // Two scancodes may share a key, as Return and keypad Enter do, and a code without a
    // counterpart has to give Key::unknown. SDL numbers the digit row 1 to 9 and then 0, so
    // checking 1, 9 and 0 catches a mapping that assumes 0 comes first.
    const std::vector<std::pair<SDL_Scancode, Key>> table = {
        {SDL_SCANCODE_A, Key::a},         {SDL_SCANCODE_W, Key::w},          {SDL_SCANCODE_Z, Key::z},
        {SDL_SCANCODE_1, Key::num1},      {SDL_SCANCODE_9, Key::num9},       {SDL_SCANCODE_0, Key::num0},
        {SDL_SCANCODE_F1, Key::f1},       {SDL_SCANCODE_F11, Key::f11},      {SDL_SCANCODE_F12, Key::f12},
        {SDL_SCANCODE_UP, Key::up},       {SDL_SCANCODE_LEFT, Key::left},    {SDL_SCANCODE_SPACE, Key::space},
        {SDL_SCANCODE_RETURN, Key::enter}, {SDL_SCANCODE_KP_ENTER, Key::enter}, {SDL_SCANCODE_ESCAPE, Key::escape},
        {SDL_SCANCODE_BACKSPACE, Key::backspace}, {SDL_SCANCODE_DELETE, Key::delete_key},
        {SDL_SCANCODE_LSHIFT, Key::left_shift}, {SDL_SCANCODE_RCTRL, Key::right_ctrl}, {SDL_SCANCODE_RALT, Key::right_alt},
        {SDL_SCANCODE_CAPSLOCK, Key::unknown}, {SDL_SCANCODE_F13, Key::unknown},
    };
    for (const auto& [code, key] : table) EXPECT_EQ(key_from_scancode(code), key) << SDL_GetScancodeName(code);
}

TEST(PlatformEvents, KeyDownAndUpAndF11AsksForFullscreenOnce) {
    Input in;
    const PixelScale scale;
    EXPECT_EQ(apply_sdl_event(key_event(SDL_KEYDOWN, SDL_SCANCODE_W), in, scale), EventEffect::none);
    EXPECT_TRUE(in.key(Key::w));
    EXPECT_TRUE(in.key_down(Key::w));
    // A new frame begins here, so the release is tested apart from the press and not as both
    // within one frame.
    in.next_frame();
    apply_sdl_event(key_event(SDL_KEYUP, SDL_SCANCODE_W), in, scale);
    EXPECT_FALSE(in.key(Key::w));
    EXPECT_TRUE(in.key_up(Key::w));

    // apply_sdl_event is given no window to act on, so it can only report the wish for fullscreen
    // through its return value.
    EXPECT_EQ(apply_sdl_event(key_event(SDL_KEYDOWN, SDL_SCANCODE_F11), in, scale), EventEffect::toggle_fullscreen);
    // Held F11 repeats; it must not flip the window back and forth.
    EXPECT_EQ(apply_sdl_event(key_event(SDL_KEYDOWN, SDL_SCANCODE_F11, true), in, scale), EventEffect::none);
}

TEST(PlatformEvents, LeftMouseButtonIsAFingerInDrawablePixels) {
    Input in;
    PixelScale scale;
    scale.window_to_drawable = {2.0f, 2.0f};  // a high-DPI screen
    apply_sdl_event(mouse_motion(10, 20, 10, 20), in, scale);
    // Both the position and the step are scaled: (10, 20) in the window times 2 is (20, 40) in the
    // drawable.
    EXPECT_EQ(in.mouse_position(), glm::vec2(20.0f, 40.0f));
    EXPECT_EQ(in.mouse_delta(), glm::vec2(20.0f, 40.0f));
    EXPECT_TRUE(in.pointers().empty()) << "no finger before the button";

    // Pressed somewhere the last motion never reported.
    apply_sdl_event(mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 60), in, scale);
    ASSERT_EQ(in.pointers().size(), 1u);
    EXPECT_EQ(in.pointers()[0].id, Pointer::kMouse);
    // The press brings its own position, (50, 60) times 2, and the finger has to start there.
    // Starting from the last motion would give (20, 40), and a drag would begin with a jump.
    EXPECT_EQ(in.pointers()[0].start, glm::vec2(100.0f, 120.0f));
    EXPECT_TRUE(in.mouse_button(0));
    in.next_frame();
    apply_sdl_event(mouse_motion(55, 60, 5, 0), in, scale);
    // The window x goes from 50 to 55, so the finger goes from 100 to 110 and its delta for this
    // frame is 10.
    EXPECT_EQ(in.pointers()[0].position, glm::vec2(110.0f, 120.0f));
    EXPECT_EQ(in.pointers()[0].delta, glm::vec2(10.0f, 0.0f));
    apply_sdl_event(mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 55, 60), in, scale);
    // A lifted finger stays in the list, marked as ended, so readers can still see the lift in
    // this frame. The next next_frame() drops it, which the last check of this test relies on.
    EXPECT_TRUE(in.pointers()[0].ended);

    // Right and middle buttons are buttons, not fingers.
    in.next_frame();
    apply_sdl_event(mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1), in, scale);
    apply_sdl_event(mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 1), in, scale);
    EXPECT_TRUE(in.mouse_button(1));
    EXPECT_TRUE(in.mouse_button(2));
    EXPECT_TRUE(in.pointers().empty());
}

TEST(PlatformEvents, MouseCopiesOfTouchesAreIgnored) {
    Input in;
    SDL_Event e = mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5);
    // SDL can make up mouse events from touches and marks them with this id. If they got through,
    // one finger would count twice, as a touch and as the mouse.
    e.button.which = SDL_TOUCH_MOUSEID;
    apply_sdl_event(e, in, PixelScale{});
    EXPECT_TRUE(in.pointers().empty());
    EXPECT_FALSE(in.mouse_button(0));
}

TEST(PlatformEvents, TouchFingersBecomePointersInPixelsWithTheirOwnIds) {
    Input in;
    PixelScale scale;
    // Fingers scale by drawable_size and not by window_to_drawable: (0.5, 0.5) of 1000 by 500 is
    // (500, 250).
    scale.drawable_size = {1000.0f, 500.0f};
    apply_sdl_event(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), in, scale);
    apply_sdl_event(finger(SDL_FINGERDOWN, 7, 0.1f, 0.2f), in, scale);
    ASSERT_EQ(in.pointers().size(), 2u);
    const Pointer* a = in.pointer(pointer_id_for_finger(3));
    const Pointer* b = in.pointer(pointer_id_for_finger(7));
    // This has to stop the test on failure, because both pointers are dereferenced below.
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->id, b->id);
    EXPECT_NE(a->id, Pointer::kMouse);
    EXPECT_EQ(a->position, glm::vec2(500.0f, 250.0f));
    EXPECT_EQ(b->position, glm::vec2(100.0f, 100.0f));
    in.next_frame();
    // The event's own dx and dy stay 0 here, so the delta has to come from the positions: x goes
    // from 0.1 to 0.2 of 1000 pixels, a step of 100.
    apply_sdl_event(finger(SDL_FINGERMOTION, 7, 0.2f, 0.2f), in, scale);
    apply_sdl_event(finger(SDL_FINGERUP, 3, 0.5f, 0.6f), in, scale);
    EXPECT_EQ(in.pointer(pointer_id_for_finger(7))->delta, glm::vec2(100.0f, 0.0f));
    EXPECT_FALSE(in.pointer(pointer_id_for_finger(7))->ended);
    EXPECT_TRUE(in.pointer(pointer_id_for_finger(3))->ended);
    // The lift carries a last position of its own, 0.6 of 500 pixels, which has to be taken over
    // although no motion event announced it.
    EXPECT_EQ(in.pointer(pointer_id_for_finger(3))->position, glm::vec2(500.0f, 300.0f));
    // Odd ids from some drivers still come out as fingers, never as the mouse.
    EXPECT_GE(pointer_id_for_finger(-1), 0);
}

TEST(PlatformEvents, TextInputIsAddedAsUtf8) {
    Input in;
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, "ж");
    apply_sdl_event(e, in, PixelScale{});
    // The same event is filled again, and no next_frame() comes between the two, so text() has to
    // append the second piece and not replace the first.
    std::strcpy(e.text.text, "a");
    apply_sdl_event(e, in, PixelScale{});
    EXPECT_EQ(in.text(), "жa");
}

TEST(PlatformEvents, StickDeadZoneAndRescale) {
    struct Case {
        Sint16 raw;
        float value;
    };
    // Past the dead zone the remaining travel is stretched over 0 to 1, so there is no jump at its
    // edge: 0.575 gives (0.575 - 0.15) / 0.85 = 0.5. The value -4900 is about -0.1495, just
    // inside.
    const std::vector<Case> sticks = {
        {0, 0.0f}, {3000, 0.0f}, {-4900, 0.0f},            // inside 0.15
        {32767, 1.0f}, {-32768, -1.0f},                     // the edges still reach 1
        {static_cast<Sint16>(32767 * 0.575f), 0.5f},        // halfway past the dead zone
        {static_cast<Sint16>(-32767 * 0.575f), -0.5f},
    };
    // The tolerance allows for the cast to Sint16, which cuts 32767 * 0.575 = 18841.025 down to
    // 18841.
    for (const Case& c : sticks) EXPECT_NEAR(stick_value(c.raw), c.value, 1e-3f) << c.raw;
    EXPECT_FLOAT_EQ(trigger_value(0), 0.0f);
    // About 3 per cent of the travel still reads as a released trigger, while the full travel has
    // to reach 1.
    EXPECT_FLOAT_EQ(trigger_value(1000), 0.0f);
    EXPECT_FLOAT_EQ(trigger_value(32767), 1.0f);

    Input in;
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    // Sticks pass through untouched: the dead zone is their reader's.
    e.caxis.value = 2000;
    apply_sdl_event(e, in, PixelScale{});
    // 2000 is about 0.061, which stick_value would turn into 0, so a non-zero result shows that
    // the dead zone was not applied on the way in.
    EXPECT_NEAR(in.pad_axis(PadAxis::left_x), 2000.0f / 32767.0f, 1e-6f);
    // Dividing -32768 by 32767 gives slightly less than -1, so this end of the range has to be
    // limited to -1.
    e.caxis.value = -32768;
    apply_sdl_event(e, in, PixelScale{});
    EXPECT_FLOAT_EQ(in.pad_axis(PadAxis::left_x), -1.0f);
    e.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    e.caxis.value = 32767;
    apply_sdl_event(e, in, PixelScale{});
    EXPECT_FLOAT_EQ(in.pad_axis(PadAxis::right_trigger), 1.0f);
    // An event names one axis only, so moving the trigger has to leave the stick at its last
    // value.
    EXPECT_FLOAT_EQ(in.pad_axis(PadAxis::left_x), -1.0f);

    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    b.cbutton.button = SDL_CONTROLLER_BUTTON_START;
    apply_sdl_event(b, in, PixelScale{});
    EXPECT_TRUE(in.pad_button(PadButton::start));
    EXPECT_TRUE(in.pad_button_down(PadButton::start));
    b.type = SDL_CONTROLLERBUTTONUP;
    apply_sdl_event(b, in, PixelScale{});
    EXPECT_FALSE(in.pad_button(PadButton::start));
}

TEST(PlatformEvents, WindowEvents) {
    Input in;
    PixelScale scale;
    scale.window_to_drawable = {2.0f, 2.0f};
    // The event's size is in window units and is doubled on the way: 800 by 600 becomes 1600 by
    // 1200.
    EXPECT_EQ(apply_sdl_event(window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600), in, scale), EventEffect::resized);
    EXPECT_EQ(in.screen_size(), glm::ivec2(1600, 1200)) << "the screen size is in drawable pixels";

    // A key and a finger are held first, so that losing the focus has something to let go.
    apply_sdl_event(key_event(SDL_KEYDOWN, SDL_SCANCODE_W), in, scale);
    apply_sdl_event(mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1), in, scale);
    EXPECT_EQ(apply_sdl_event(window_event(SDL_WINDOWEVENT_FOCUS_LOST), in, scale), EventEffect::focus_lost);
    EXPECT_FALSE(in.key(Key::w)) << "a key let go in another window must not stay held";
    // The release shows up as an ordinary key_up(), so code waiting for the end of a press still
    // gets it; the finger likewise ends instead of vanishing.
    EXPECT_TRUE(in.key_up(Key::w));
    ASSERT_EQ(in.pointers().size(), 1u);
    EXPECT_TRUE(in.pointers()[0].ended);

    // Closing the window and SDL_QUIT give the same effect, so a caller has a single case to
    // handle.
    EXPECT_EQ(apply_sdl_event(window_event(SDL_WINDOWEVENT_CLOSE), in, scale), EventEffect::quit);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(apply_sdl_event(quit, in, scale), EventEffect::quit);
}

TEST(PlatformEvents, AScriptedRunKeepsItsKeysWhenTheWindowLosesFocus) {
    for (const bool scripted : {false, true}) {
        testing::Harness h;
        SdlEventPump pump(h.log());
        pump.set_scripted(scripted);
        // The key is set on Input directly, because a scripted pump drops key events.
        h.engine().input().set_key(Key::w, true);
        pump.handle(window_event(SDL_WINDOWEVENT_FOCUS_LOST), h.engine());
        // Both results equal the flag itself: unscripted, the event releases W and clears
        // app_focused(); scripted, it does neither.
        EXPECT_EQ(h.engine().input().key(Key::w), scripted)
            << (scripted ? "another window opening let the script's key go" : "a key let go elsewhere stays held");
        EXPECT_EQ(h.engine().app_focused(), scripted)
            << (scripted ? "another window on the shared display would pause a scripted run"
                         : "the game must hear that the window lost the player");
    }
}

// Losing the focus or being minimised tells the engine the player is gone; coming back, that they are back.
TEST(PlatformEvents, FocusAndMinimisingReachTheEngine) {
    struct Case {
        const char* what;
        Uint8 away;
        Uint8 back;
    };
    // SDL reports a lost focus and a minimised window as different events, each with its own way
    // back, so each pair is tried on a fresh harness.
    const Case cases[] = {{"another window took the focus", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
                          {"minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}};
    for (const Case& c : cases) {
        testing::Harness h;
        SdlEventPump pump(h.log());
        pump.handle(window_event(c.away), h.engine());
        EXPECT_FALSE(h.engine().app_focused()) << c.what;
        pump.handle(window_event(c.back), h.engine());
        EXPECT_TRUE(h.engine().app_focused()) << c.what;
    }
}

// A scripted run hears the script alone: the display's own keys, pointer and
// pads never reach it; quitting and resizing the window still do.
TEST(PlatformEvents, AScriptedRunTakesWindowEventsButNoInput) {
    struct Case {
        const char* what;
        SDL_Event event;
        bool reaches;
    };
    // Only the type is set, so the decision has to rest on the type and, for window events, on
    // window.event. The type alone is not enough: closing passes while losing the focus does not.
    auto of_type = [](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        return e;
    };
    const Case cases[] = {
        {"key down", of_type(SDL_KEYDOWN), false},
        {"typed text", of_type(SDL_TEXTINPUT), false},
        {"pointer moved", of_type(SDL_MOUSEMOTION), false},
        {"mouse button", of_type(SDL_MOUSEBUTTONDOWN), false},
        {"finger", of_type(SDL_FINGERDOWN), false},
        {"stick", of_type(SDL_CONTROLLERAXISMOTION), false},
        {"pad plugged in", of_type(SDL_CONTROLLERDEVICEADDED), false},
        {"focus lost", window_event(SDL_WINDOWEVENT_FOCUS_LOST), false},
        {"minimised", window_event(SDL_WINDOWEVENT_MINIMIZED), false},
        {"restored", window_event(SDL_WINDOWEVENT_RESTORED), false},
        {"pointer entered", window_event(SDL_WINDOWEVENT_ENTER), false},
        {"window closed", window_event(SDL_WINDOWEVENT_CLOSE), true},
        {"window resized", window_event(SDL_WINDOWEVENT_SIZE_CHANGED), true},
        {"quit", of_type(SDL_QUIT), true},
    };
    for (const Case& c : cases) EXPECT_EQ(reaches_a_scripted_run(c.event), c.reaches) << c.what;

    // The table tested the predicate alone; from here on the same rule is checked through the
    // pump, which has to apply it once set_scripted(true) is called.
    testing::Harness h;
    SdlEventPump pump(h.log());
    pump.set_scripted(true);
    SDL_Event key = of_type(SDL_KEYDOWN);
    // Without a real scancode, the check on Key::s would pass even if the event got through.
    key.key.keysym.scancode = SDL_SCANCODE_S;
    pump.handle(key, h.engine());
    EXPECT_FALSE(h.engine().input().key(Key::s)) << "a key on the display pressed nothing in the script's game";
    pump.handle(window_event(SDL_WINDOWEVENT_CLOSE), h.engine());
    EXPECT_TRUE(h.engine().quit_requested());
}

TEST(PlatformEvents, PumpTurnsAQueuedQuitIntoAQuitRequest) {
    // The event queue alone needs no display.
    {
        // This lasts for the init call only, and a second one covers the shutdown at the end, so
        // the harness does its work outside both.
        const DriverAllocations driver_allocations;
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    {
        // The harness and the pump live in a block of their own, so they are gone before the event
        // subsystem is shut down.
        testing::Harness h;
        SdlEventPump pump(h.log());
        SDL_Event key = key_event(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
        // SDL copies the event into its queue and returns 1. A return of 0 means a filter dropped
        // it, which would leave the pump nothing to find.
        ASSERT_EQ(SDL_PushEvent(&key), 1) << SDL_GetError();
        pump.pump(h.engine());
        EXPECT_TRUE(h.engine().input().key(Key::space));
        // A key alone must not ask to quit, so the request seen after the second pump comes from
        // the SDL_QUIT event.
        EXPECT_FALSE(h.engine().quit_requested());

        SDL_Event quit{};
        quit.type = SDL_QUIT;
        ASSERT_EQ(SDL_PushEvent(&quit), 1) << SDL_GetError();
        pump.pump(h.engine());
        EXPECT_TRUE(h.engine().quit_requested());
        EXPECT_TRUE(h.log().contains("quitting"));

        // A controller that no subsystem opened is ignored, not a crash.
        SDL_Event added{};
        added.type = SDL_CONTROLLERDEVICEADDED;
        // For an added device this field is a device index, not an instance id, so 0 means the
        // first device.
        added.cdevice.which = 0;
        pump.handle(added, h.engine());
        EXPECT_EQ(pump.open_controllers(), 0);
    }
    const DriverAllocations driver_allocations;
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
}  // namespace talmesa
