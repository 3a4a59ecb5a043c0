// The player on foot as the city makes it: figure, motor, controls and camera together.
#include <gtest/gtest.h>

#include "content/people/figure.hpp"
#include "content/people/pedestrian.hpp"
#include "content/people/player_character.hpp"
#include "engine/core/game_object.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/touch_stick.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/control/ControlHubLink.hpp"
#include "game/control/GameControl.hpp"
#include "kits/character/character_motor.hpp"
#include "kits/character/player_walk_input.hpp"
#include "kits/character/walking_camera.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// Builds a small scene with a ground slab, the player, its walking camera and the touch controls,
// then drives it through simulated keys and pointers and checks where the player ends up. Each
// fixture test calls build() first, because player, cam and controls are empty until then and the
// accessors dereference them without a check. Time moves only through the harness's step calls, so
// input is set first and its effect read after stepping. The pedestrian test at the end makes its
// own harness and has no ground or controls.
struct CharacterPlayerTest : ::testing::Test {
    Harness h;
    GameObject* player = nullptr;
    WalkingCamera* cam = nullptr;
    WalkControls controls;

    void build(Gender g, float heading = 0.0f) {
        h.engine().input().set_screen_size({1920, 1080});
        h.load_fixture([&](Scene& s) {
            GameObject& ground = s.create_object("ground");
            // The slab is 1 m thick and centred at -0.5, so its top lies at y = 0, the height at
            // which the player is placed.
            ground.transform().set_position({0, -0.5f, 0});
            ground.add_component<BoxCollider>(glm::vec3(400, 1, 400));
            player = &make_player_character(s, g, {0, 0, 0}, heading);
            GameObject& camera = s.create_object("Main Camera");
            camera.set_tag("MainCamera");
            cam = &make_walking_camera(camera, *player);
            GameObject& canvas = make_canvas(s, "walk_ui");
            controls = make_walk_controls(s, canvas, *player->get_component<PlayerWalkInput>());
            // The control hub keeps the button's jump requests, as in the city.
            GameObject& hub = s.create_object("GameControl");
            send_jumps_to(controls, hub.add_component<GameControl>());
            hub.add_component<ControlHubLink>();
        });
        h.step(3);
    }
    CharacterMotor& motor() { return *player->get_component<CharacterMotor>(); }
    Animator& animator() { return *player->get_component_in_children<Figure>()->animator(); }
    glm::vec3 pos() { return player->transform().position(); }
};

TEST_F(CharacterPlayerTest, IsAFigureOnAMotorTaggedPlayer) {
    build(Gender::woman, 90.0f);
    EXPECT_EQ(player->name(), kPlayerWomanName);
    EXPECT_TRUE(player->compare_tag("Player"));
    EXPECT_NE(player->get_component<PlayerWalkInput>(), nullptr);
    Figure* figure = player->get_component_in_children<Figure>();
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->look().gender, Gender::woman);
    EXPECT_EQ(figure->game_object().parent(), player);
    // The motor has to feed the very animator the figure plays, or the body would slide along
    // without moving its legs.
    EXPECT_EQ(motor().animator.get(), figure->animator());
    EXPECT_NEAR(motor().height, figure->height(), 1e-4f);
    auto* capsule = player->get_component<CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_NEAR(capsule->height(), figure->height(), 1e-4f);
    EXPECT_TRUE(player->get_component<Rigidbody>()->is_kinematic());
    // A heading of 90 degrees gives a forward of (sin 90, 0, cos 90), which is +x.
    EXPECT_GT(player->transform().forward().x, 0.999f);
    EXPECT_TRUE(motor().grounded());
}

TEST_F(CharacterPlayerTest, KeysWalkAwayFromTheCameraAndTheFigureKeepsUp) {
    build(Gender::man);
    Input& in = h.engine().input();
    in.set_key(Key::w, true);
    // Two seconds at 5 m/s would cover 10 m, but speeding up at a loses v²/(2a). With a = 20 the
    // ramp takes 0.25 s and costs 0.625 m, leaving about 9.4 m.
    h.step_seconds(2.0);
    // Running, less the quarter second of speeding up.
    EXPECT_NEAR(pos().z, 10.0f - 0.5f * 5.0f * 5.0f / motor().acceleration, 0.2f);
    EXPECT_NEAR(pos().x, 0.0f, 0.01f);
    EXPECT_NEAR(animator().get_float("speed"), 5.0f, 0.05f);
    // W is still held here, so shift slows a player already running; 3.2 m in two seconds is about
    // 1.6 m/s.
    in.set_key(Key::left_shift, true);
    const float z = pos().z;
    h.step_seconds(2.0);
    EXPECT_NEAR(pos().z - z, 3.2f, 0.3f);  // walking
    in.set_key(Key::w, false);
    in.set_key(Key::left_shift, false);
    // The view turned a quarter round: the same key now goes along +x.
    cam->set_orbit(90.0f, 20.0f);
    // Time to come to rest with the keys released, so that the next stretch is measured from a
    // standstill.
    h.step(30);
    in.set_key(Key::w, true);
    const glm::vec3 before = pos();
    h.step_seconds(1.0);
    in.set_key(Key::w, false);
    // One second from rest covers about 4.4 m at that same acceleration, so 4 m leaves a little
    // slack.
    EXPECT_GT(pos().x - before.x, 4.0f);
    EXPECT_NEAR(pos().z, before.z, 0.3f);
    // The camera is still behind and at its distance.
    h.step_seconds(1.0);
    EXPECT_NEAR(glm::distance(cam->transform().position(), pos() + glm::vec3(0, cam->pivot_height, 0)), cam->distance,
                0.05f);
}

TEST_F(CharacterPlayerTest, TouchStickWalksAndTheButtonJumpsWithoutTurningTheView) {
    build(Gender::woman);
    Input& in = h.engine().input();
    UiSystem& ui = h.scene().system<UiSystem>();
    const auto stick_rect = ui.screen_rect(controls.stick->game_object());
    ASSERT_TRUE(stick_rect.has_value());
    const glm::vec2 c = stick_rect->center();
    const float r = stick_rect->width() * 0.5f;
    const float yaw = cam->yaw();
    // The pointer id ties press, move and release together as one finger. The step in between lets
    // the press register on the stick before the finger moves.
    in.pointer_down(7, c);
    h.step();
    // Screen y grows downward, so up is minus r; a full push must cover the same ground as the W
    // key.
    in.pointer_move(7, c + glm::vec2(0, -r));  // full up
    h.step_seconds(2.0);
    EXPECT_NEAR(pos().z, 10.0f - 0.5f * 5.0f * 5.0f / motor().acceleration, 0.2f);
    EXPECT_NEAR(cam->yaw(), yaw, 1e-3f);  // the finger on the stick is not a camera drag
    in.pointer_up(7, c + glm::vec2(0, -r));
    h.step(30);
    EXPECT_NEAR(motor().ground_speed(), 0.0f, 0.01f);

    const auto jump_rect = ui.screen_rect(controls.jump->game_object());
    ASSERT_TRUE(jump_rect.has_value());
    in.pointer_down(8, jump_rect->center());
    h.step(20);  // held: still one jump
    in.pointer_up(8, jump_rect->center());
    // Long enough for the jump to end, since the player must be back on the ground below.
    h.step_seconds(1.5);
    EXPECT_EQ(motor().jump_count(), 1);
    EXPECT_TRUE(motor().grounded());
    // Touch targets are big enough for a thumb.
    EXPECT_GE(jump_rect->height(), 110.0f);
}

TEST(CharacterPedestrian, AFigureTaggedHumanWithATriggerCapsule) {
    Harness h;
    GameObject* p = nullptr;
    h.load_fixture([&](Scene& s) { p = &make_pedestrian(s, pedestrian_looks(Gender::woman)[2], {5, 0, 2}, 180.0f); });
    h.step();
    EXPECT_TRUE(p->compare_tag("Human"));
    // Heading 180 turns forward to -z, as cos 180 is -1.
    EXPECT_NEAR(p->transform().forward().z, -1.0f, 1e-4f);
    Figure* f = p->get_component_in_children<Figure>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->look().hair_style, pedestrian_looks(Gender::woman)[2].hair_style);
    auto* capsule = p->get_component<CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_TRUE(capsule->is_trigger());
    // It walks in place when told to (the city moves it), and falls when hit.
    f->animator()->set_float("speed", 1.4f);
    h.step(30);
    EXPECT_GT(f->animation()->gait_phase(), 0.0f);
    f->animator()->set_bool("fall", true);
    h.step(90);
    // The root stands at y = 0, so a head below half a metre means the body is lying down.
    EXPECT_LT(f->part(FigurePart::head)->transform().position().y, 0.5f);
}

}  // namespace
}  // namespace talmesa
