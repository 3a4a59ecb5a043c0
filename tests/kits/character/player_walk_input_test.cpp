// Walking controls: keys, pad and touch into a camera-relative direction.
#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/sdl_events.hpp"
#include "kits/character/player_walk_input.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

TEST(CharacterWalkInput, KeysMakeAUnitVectorAndShiftWalks) {
    struct Case {
        std::vector<Key> keys;
        glm::vec2 expected;
    };
    const float d = 0.70710678f;
    const Case cases[] = {
        {{}, {0, 0}},
        {{Key::w}, {0, 1}},
        {{Key::up}, {0, 1}},
        {{Key::s}, {0, -1}},
        {{Key::a}, {-1, 0}},
        {{Key::right}, {1, 0}},
        {{Key::w, Key::d}, {d, d}},
        {{Key::w, Key::s}, {0, 0}},
        {{Key::w, Key::left_shift}, {0, 0.5f}},
        {{Key::down, Key::left, Key::right_shift}, {-0.5f * d, -0.5f * d}},
    };
    for (const auto& c : cases) {
        Input in;
        for (Key k : c.keys) in.set_key(k, true);
        const glm::vec2 v = PlayerWalkInput::keyboard_vector(in);
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f);
    }
}

TEST(CharacterWalkInput, PadStickHasADeadZoneAndYUpIsForward) {
    Input in;
    in.set_pad_axis(PadAxis::left_y, -1.0f);
    EXPECT_EQ(PlayerWalkInput::pad_vector(in, 0.15f), glm::vec2(0.0f));  // no pad connected
    in.set_gamepad_connected(true);
    EXPECT_NEAR(PlayerWalkInput::pad_vector(in, 0.15f).y, 1.0f, 1e-5f);
    in.set_pad_axis(PadAxis::left_y, -0.1f);
    EXPECT_EQ(PlayerWalkInput::pad_vector(in, 0.15f), glm::vec2(0.0f));
    in.set_pad_axis(PadAxis::left_y, 0.0f);
    in.set_pad_axis(PadAxis::left_x, 0.575f);  // half way past the dead zone
    EXPECT_NEAR(PlayerWalkInput::pad_vector(in, 0.15f).x, 0.5f, 1e-4f);
}

// From the pad's own event to the walk: a stick pushed 30 % walks at the
// curve's 0.18, the dead zone taken once, not once in the events and again here.
TEST(CharacterWalkInput, AStickAtThirtyPercentWalksAtTheCurvesSpeed) {
    Input in;
    in.set_gamepad_connected(true);
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    e.caxis.value = static_cast<Sint16>(0.3f * 32767.0f);
    apply_sdl_event(e, in, PixelScale{});
    const float expected = (0.3f - 0.15f) / (1.0f - 0.15f);
    EXPECT_NEAR(PlayerWalkInput::pad_vector(in, 0.15f).x, expected, 1e-3f);  // the walk's own dead zone
}

TEST(CharacterWalkInput, DirectionsFollowTheCameraFlatOnTheGround) {
    testing::Harness h;
    GameObject* cam = nullptr;
    h.load_fixture([&](Scene& s) { cam = &s.create_object("cam"); });
    struct Case {
        float yaw, pitch;
        glm::vec2 stick;
        glm::vec3 expected;
    };
    const Case cases[] = {
        {0, 20, {0, 1}, {0, 0, 1}},     // forward is away from a camera looking along +z
        {0, 20, {1, 0}, {1, 0, 0}},     // right is +x (left-handed)
        {90, 35, {0, 1}, {1, 0, 0}},    // a camera looking along +x
        {90, 35, {1, 0}, {0, 0, -1}},
        {180, 10, {0, 0.5f}, {0, 0, -0.5f}},  // length kept: walking stays walking
        {0, 90, {0, 1}, {0, 0, 1}},     // straight down: the top of the picture
    };
    for (const auto& c : cases) {
        cam->transform().set_euler_angles({c.pitch, c.yaw, 0});
        const glm::vec3 v = PlayerWalkInput::camera_relative(c.stick, &cam->transform());
        EXPECT_NEAR(glm::distance(v, c.expected), 0.0f, 1e-4f) << c.yaw << " " << c.pitch;
    }
    EXPECT_EQ(PlayerWalkInput::camera_relative({0.3f, 0.4f}, nullptr), glm::vec3(0.3f, 0, 0.4f));
}

}  // namespace
}  // namespace talmesa
