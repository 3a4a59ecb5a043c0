// The walking camera: framing, smooth following, orbiting by drag and stick,
// keeping out of walls, drifting back behind a walking target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/countdown.hpp"
#include "engine/core/game_object.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_builders.hpp"
#include "kits/character/walking_camera.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// Moves its object along +z at a steady speed (or not at all).
class Walker : public Component {
public:
    float speed = 0.0f;
    void update() override {
        transform().set_position(transform().position() + glm::vec3(0, 0, speed * clock().delta_time()));
    }
};

struct CharacterWalkingCameraTest : ::testing::Test {
    Harness h;
    WalkingCamera* cam = nullptr;
    Walker* walker = nullptr;
    GameObject* wall = nullptr;

    void build(bool with_wall = false, bool with_button = false) {
        h.load_fixture([&](Scene& s) {
            s.system<PhysicsWorld>();
            GameObject& target = s.create_object("target");
            walker = &target.add_component<Walker>();
            if (with_wall) {
                wall = &s.create_object("wall");
                wall->transform().set_position({0, 1.5f, -2.5f});
                wall->add_component<BoxCollider>(glm::vec3(10, 3, 0.4f));
            }
            if (with_button) {
                GameObject& canvas = make_canvas(s, "canvas");
                Button& b = make_button(s, "jump", canvas, "");
                b.game_object().get_component<RectTransform>()->place(anchors::bottom_right, {-100, 100}, {200, 200});
            }
            GameObject& c = s.create_object("camera");
            c.add_component<Camera>();
            cam = &c.add_component<WalkingCamera>();
            cam->target = target;
        });
    }
    glm::vec3 cam_pos() const { return cam->transform().position(); }
    glm::vec3 pivot() const { return cam->target->transform().position() + glm::vec3(0, cam->pivot_height, 0); }
};

TEST_F(CharacterWalkingCameraTest, StartsBehindAndAboveLookingAtThePivot) {
    build();
    h.step();
    const glm::vec3 to_cam = cam_pos() - pivot();
    EXPECT_NEAR(glm::length(to_cam), cam->distance, 1e-3f);
    EXPECT_LT(to_cam.z, -3.0f);  // behind a target facing +z
    EXPECT_GT(to_cam.y, 0.5f);   // above
    EXPECT_GT(glm::dot(cam->transform().forward(), glm::normalize(-to_cam)), 0.9999f);
}

TEST_F(CharacterWalkingCameraTest, FollowsSmoothlyWithoutJitter) {
    build();
    h.step(5);
    walker->speed = 5.0f;
    std::vector<glm::vec3> path;
    for (int i = 0; i < 120; ++i) {
        h.step();
        path.push_back(cam_pos());
    }
    // Once caught up it moves as the target does, frame after frame, with
    // no frame-to-frame wobble.
    const float per_frame = 5.0f / 60.0f;
    for (std::size_t i = 60; i + 1 < path.size(); ++i) {
        const glm::vec3 step = path[i + 1] - path[i];
        EXPECT_NEAR(step.z, per_frame, 1e-3f);
        EXPECT_NEAR(step.x, 0.0f, 1e-5f);
        EXPECT_NEAR(step.y, 0.0f, 1e-5f);
    }
    // Early on, it lags but speeds up monotonically (damped, no overshoot).
    for (std::size_t i = 1; i < 30; ++i) EXPECT_GE(path[i].z - path[i - 1].z, path[i - 1].z - (i >= 2 ? path[i - 2].z : path[0].z) - 1e-5f);
    // It trails a little behind a moving target, and settles on it when it stops.
    auto looked_at = [&] { return cam_pos() + cam->transform().forward() * cam->current_distance(); };
    EXPECT_LT(glm::distance(pivot(), looked_at()), 0.5f);
    walker->speed = 0.0f;
    h.step_seconds(1.0);
    EXPECT_LT(glm::distance(pivot(), looked_at()), 1e-3f);
    EXPECT_NEAR(glm::distance(cam_pos(), pivot()), cam->distance, 1e-3f);
}

TEST_F(CharacterWalkingCameraTest, DragOnFreeScreenOrbitsButNotOnAWidget) {
    build(false, true);
    Input& in = h.engine().input();
    in.set_screen_size({1920, 1080});
    h.step(2);
    const float yaw0 = cam->yaw();
    // A finger on open screen, dragged 100 px right.
    in.pointer_down(3, {900, 500});
    h.step();
    in.pointer_move(3, {1000, 500});
    h.step(20);
    EXPECT_NEAR(cam->yaw() - yaw0, 100 * cam->drag_degrees_per_pixel, 0.5f);
    in.pointer_up(3, {1000, 500});
    h.step();
    EXPECT_FALSE(cam->drag_pointer().has_value());
    // Dragging down raises the view, within its limits.
    const float pitch0 = cam->pitch();
    in.pointer_down(4, {900, 300});
    h.step();
    in.pointer_move(4, {900, 1000});
    h.step(30);
    EXPECT_NEAR(cam->pitch(), cam->max_pitch, 0.5f);
    EXPECT_GT(cam->pitch(), pitch0);
    in.pointer_up(4, {900, 1000});
    h.step();
    // A finger that lands on the button is the button's.
    const float yaw1 = cam->yaw();
    in.pointer_down(5, {1920 - 200, 1080 - 200});
    h.step();
    in.pointer_move(5, {1000, 600});
    h.step(10);
    EXPECT_NEAR(cam->yaw(), yaw1, 1e-3f);
    in.pointer_up(5, {1000, 600});
    h.step();
}

TEST_F(CharacterWalkingCameraTest, RightStickOrbits) {
    build();
    Input& in = h.engine().input();
    h.step(2);
    const float yaw0 = cam->yaw();
    in.set_gamepad_connected(true);
    in.set_pad_axis(PadAxis::right_x, 1.0f);
    h.step_seconds(0.5);
    in.set_pad_axis(PadAxis::right_x, 0.0f);
    h.step(30);
    EXPECT_NEAR(cam->yaw() - yaw0, cam->stick_degrees_per_second * 0.5f, 3.0f);
    // A resting stick's drift does nothing.
    const float yaw1 = cam->yaw();
    in.set_pad_axis(PadAxis::right_x, 0.1f);
    h.step(60);
    EXPECT_NEAR(cam->yaw(), yaw1, 1e-3f);
}

TEST_F(CharacterWalkingCameraTest, KeepsOutOfWallsAndEasesBackOut) {
    build(true);
    // The wall stands 2.5 m behind the target, between it and the camera.
    for (int i = 0; i < 60; ++i) {
        h.step();
        EXPECT_GT(cam_pos().z, -2.5f + 0.2f) << "frame " << i;  // in front of the wall's face
    }
    EXPECT_LT(cam->current_distance(), cam->distance - 1.0f);
    EXPECT_GE(cam->current_distance(), cam->min_distance);
    wall->destroy();
    h.step();
    const float right_after = cam->current_distance();
    h.step_seconds(2.0);
    EXPECT_GT(cam->current_distance(), right_after + 0.5f);  // eases, doesn't pop...
    EXPECT_NEAR(cam->current_distance(), cam->distance, 0.05f);  // ...back to its place
}

// A van-sized box driving across right behind the target.
class Crossing : public Component {
public:
    float speed = 8.0f;
    void update() override {
        transform().set_position(transform().position() + glm::vec3(speed * clock().delta_time(), 0, 0));
    }
};

struct VanCase {
    const char* name;
    float speed;  // m/s across behind the target; 0 stands right behind it
};

class CharacterWalkingCameraVan : public CharacterWalkingCameraTest, public ::testing::WithParamInterface<VanCase> {};

TEST_P(CharacterWalkingCameraVan, NeitherJamsTheViewNorGetsInsideIt) {
    const VanCase v = GetParam();
    GameObject* car = nullptr;
    h.load_fixture([&](Scene& s) {
        s.system<PhysicsWorld>();
        GameObject& target = s.create_object("target");
        walker = &target.add_component<Walker>();
        car = &s.create_object("car");
        car->transform().set_position({v.speed > 0.0f ? -15.0f : 0.0f, 1.2f, -1.9f});
        car->add_component<Rigidbody>(1200.0f).set_kinematic(true);
        car->add_component<BoxCollider>(glm::vec3(4.3f, 2.4f, 1.8f));
        car->add_component<Crossing>().speed = v.speed;
        GameObject& c = s.create_object("camera");
        c.add_component<Camera>();
        cam = &c.add_component<WalkingCamera>();
        cam->target = target;
    });
    h.step();
    glm::vec3 last = cam_pos();
    float worst_step = 0.0f, closest = 1e9f, nearest_outside = 1e9f;
    for (int i = 0; i < 240; ++i) {
        h.step();
        worst_step = std::max(worst_step, glm::distance(cam_pos(), last));
        last = cam_pos();
        closest = std::min(closest, glm::distance(cam_pos(), pivot()));
        const glm::vec3 local = glm::abs(cam_pos() - car->transform().position()) - glm::vec3(2.15f, 1.2f, 0.9f);
        nearest_outside = std::min(nearest_outside, std::max({local.x, local.y, local.z}));
    }
    EXPECT_GT(nearest_outside, 0.05f) << "the camera's point never went inside the car";
    EXPECT_GT(closest, 1.5f) << "it rose over the car instead of pressing against the head";
    EXPECT_LT(worst_step, 0.35f) << "no jumps";
    if (v.speed > 0.0f) {
        EXPECT_LT(cam->lift(), 1.0f) << "it settled back once the van had gone";
        EXPECT_NEAR(cam->current_distance(), cam->distance, 0.05f);
    } else {
        EXPECT_GT(cam->lift(), 10.0f) << "it looks down over the van";
    }
}

INSTANTIATE_TEST_SUITE_P(Vans, CharacterWalkingCameraVan,
                         ::testing::Values(VanCase{"going_by", 8.0f}, VanCase{"standing", 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });


TEST_F(CharacterWalkingCameraTest, DriftsBackBehindAWalkingTargetAfterADrag) {
    build();
    Input& in = h.engine().input();
    h.step(2);
    in.pointer_down(1, {900, 500});
    h.step();
    in.pointer_move(1, {1300, 500});  // about 90 degrees round
    h.step(10);
    in.pointer_up(1, {1300, 500});
    h.step(20);
    const float turned = cam->yaw();
    EXPECT_GT(std::abs(turned), 60.0f);
    // Standing still: the view stays where it was put.
    h.step_seconds(3.0);
    EXPECT_NEAR(cam->yaw(), turned, 0.5f);
    // Walking (facing +z): it comes back round behind.
    walker->speed = 3.0f;
    h.step_seconds(6.0);
    EXPECT_LT(std::abs(cam->yaw()), 5.0f);
}

// Walking toward the camera the view stays: by the way the target goes as
// well as the way it faces, so one still turning round to face the camera,
// side on but already coming back, does not swing the view round with it.
TEST_F(CharacterWalkingCameraTest, DoesNotDriftRoundATargetComingBackTowardIt) {
    struct Case {
        const char* what;
        float facing;  // degrees, the camera looking along 0
    };
    for (const Case c : {Case{"facing the camera", 180.0f}, Case{"side on, turning round", 90.0f}}) {
        SCOPED_TRACE(c.what);
        build();
        h.step(2);
        ASSERT_NEAR(cam->yaw(), 0.0f, 0.5f);
        cam->target->transform().set_euler_angles({0.0f, c.facing, 0.0f});
        walker->speed = -3.0f;  // along -z: toward the camera
        h.step_seconds(cam->recenter_delay + 4.0);
        EXPECT_NEAR(cam->yaw(), 0.0f, 1.0f);
    }
}

// The drift back behind starts on the frame in which whole-nanosecond game
// time reaches the delay after the view was last turned, whatever the frame's
// length. Adding float frame times, 1/60 s frames started it a frame late.
TEST_F(CharacterWalkingCameraTest, DriftBackStartsOnTheFrameThatReachesTheDelay) {
    for (const Nanos frame : {Nanos{16'666'667}, Nanos{7'000'000}, Nanos{33'333'333}}) {
        SCOPED_TRACE("frames of " + std::to_string(frame) + " ns");
        build();
        walker->speed = 3.0f;
        h.step(2);
        cam->set_orbit(90.0f, 15.0f);
        const Nanos starts = (Countdown::exact_nanos(cam->recenter_delay) + frame - 1) / frame;
        Nanos moved_on = 0;
        for (Nanos f = 1; f <= starts + 3 && moved_on == 0; ++f) {
            h.engine().step_ns(frame);
            if (cam->yaw() != 90.0f) moved_on = f;
        }
        EXPECT_EQ(moved_on, starts);
    }
}

TEST_F(CharacterWalkingCameraTest, ATeleportIsNotFollowedAcrossTheCity) {
    build();
    h.step(5);
    cam->target->transform().set_position({400, 0, 300});
    h.step();
    EXPECT_LT(glm::distance(cam_pos(), pivot()), cam->distance + 0.01f);
}

}  // namespace
}  // namespace talmesa
