// The car-follow camera: where it sits, how smoothly it follows, its views.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.hpp"
#include "kits/vehicle/car_follow_camera.hpp"
#include "tests/kits/vehicle/vehicle_rig.hpp"

namespace talmesa {
namespace {

using vehicle_testing::CarRig;

struct CameraRig {
    GameObject* camera_object = nullptr;
    CarRig rig;
    CarFollowCamera* follow = nullptr;

    explicit CameraRig(const std::function<void(Scene&)>& extra = {})
        : rig({0.0f, 0.0f, -1900.0f}, 0.0f, extra) {
        camera_object = &make_car_follow_camera(rig.h.scene(), *rig.car);
        follow = camera_object->get_component<CarFollowCamera>();
        camera_object->set_active(true);
        rig.h.step(30);
    }
    glm::vec3 eye() const { return camera_object->transform().position(); }
};

TEST(VehicleCamera, StartsHiddenAndTheShownFlagIsItsEnabledFlag) {
    CarRig rig;
    GameObject& cam = make_car_follow_camera(rig.h.scene(), *rig.car);
    CarFollowCamera* follow = cam.get_component<CarFollowCamera>();
    ASSERT_NE(follow, nullptr);
    ASSERT_NE(cam.get_component<Camera>(), nullptr);
    EXPECT_FALSE(follow->enabled_flag());
    EXPECT_FALSE(cam.get_component<Camera>()->active_and_enabled());
    cam.set_active(true);
    EXPECT_TRUE(follow->enabled_flag());
    EXPECT_TRUE(cam.get_component<Camera>()->active_and_enabled());
}

TEST(VehicleCamera, ViewsCycleThroughTheExtrasAndWrap) {
    CameraRig r;
    CarFollowCamera& f = *r.follow;
    ASSERT_GE(f.extra_view_count(), 2);
    EXPECT_EQ(f.view_index(), 0);
    std::vector<int> seen;
    for (int i = 0; i < f.extra_view_count() + 2; ++i) {
        f.next_view();
        seen.push_back(f.view_index());
    }
    std::vector<int> want;
    for (int i = 1; i <= f.extra_view_count(); ++i) want.push_back(i);
    want.push_back(0);
    want.push_back(1);
    EXPECT_EQ(seen, want);
    f.set_view_index(-1);
    EXPECT_EQ(f.view_index(), f.extra_view_count());
    f.set_view_index(f.extra_view_count() + 1);
    EXPECT_EQ(f.view_index(), 0);
    f.set_view_index(2);
    EXPECT_EQ(&f.current_view(), &f.extra_views[1]);
}

TEST(VehicleCamera, SitsBehindAndAboveLookingAtTheCar) {
    CameraRig r;
    r.rig.drive({1.0f, 0.0f, false, false});
    r.rig.run(4.0);
    const Transform& car = r.rig.car->transform();
    const glm::vec3 to_cam = r.eye() - car.position();
    EXPECT_LT(glm::dot(to_cam, car.forward()), -3.0f);
    EXPECT_GT(to_cam.y, 1.0f);
    const glm::vec3 look = r.camera_object->transform().forward();
    EXPECT_GT(glm::dot(look, glm::normalize(car.position() - r.eye())), 0.95f);
}

TEST(VehicleCamera, KeepsItsDistanceSteadyAtSpeed) {
    CameraRig r;
    r.rig.controller->max_speed = 120.0f;
    r.rig.controller->engine_power = 185.0f;
    r.rig.drive({1.0f, 0.0f, false, false});
    r.rig.run(6.0);
    float last = glm::distance(r.eye(), r.rig.position());
    float worst = 0.0f;
    glm::quat last_rot = r.camera_object->transform().rotation();
    float worst_turn = 0.0f;
    for (int i = 0; i < 120; ++i) {
        r.rig.h.step(1);
        const float d = glm::distance(r.eye(), r.rig.position());
        worst = std::max(worst, std::abs(d - last));
        last = d;
        const glm::quat rot = r.camera_object->transform().rotation();
        worst_turn = std::max(worst_turn, glm::degrees(glm::angle(glm::inverse(last_rot) * rot)));
        last_rot = rot;
    }
    EXPECT_LT(worst, 0.01f);
    EXPECT_LT(worst_turn, 0.2f);
}

TEST(VehicleCamera, StandsStillWithAStandingCar) {
    CameraRig r;
    r.rig.h.step(60);
    const glm::vec3 eye = r.eye();
    const glm::quat rot = r.camera_object->transform().rotation();
    r.rig.h.step(120);
    EXPECT_LT(glm::distance(r.eye(), eye), 0.002f);
    EXPECT_LT(glm::degrees(glm::angle(glm::inverse(rot) * r.camera_object->transform().rotation())), 0.05f);
}

TEST(VehicleCamera, SwingsRoundSmoothlyWhenTheCarTurns) {
    CameraRig r;
    r.rig.drive({0.6f, 0.0f, false, false});
    r.rig.run(3.0);
    r.rig.drive({0.6f, 1.0f, false, false});
    float worst_step = 0.0f;
    glm::vec3 last = r.eye() - r.rig.position();
    for (int i = 0; i < 180; ++i) {
        r.rig.h.step(1);
        const glm::vec3 off = r.eye() - r.rig.position();
        worst_step = std::max(worst_step, glm::distance(off, last));
        last = off;
    }
    // The offset never jumps, and the camera still ends up behind the car.
    EXPECT_LT(worst_step, 0.15f);
    EXPECT_LT(glm::dot(r.eye() - r.rig.position(), r.rig.car->transform().forward()), -2.0f);
}

TEST(VehicleCamera, PullsInFrontOfAWallBehindTheCar) {
    CameraRig r([](Scene& s) {
        vehicle_testing::add_static_box(s, "wall", {0.0f, 2.0f, -1900.0f - 4.0f}, {20.0f, 4.0f, 0.5f});
    });
    r.rig.h.step(30);
    EXPECT_GT(r.eye().z, -1900.0f - 4.0f + 0.2f);
    r.follow->avoid_walls = false;
    r.rig.h.step(2);
    EXPECT_LT(r.eye().z, -1900.0f - 4.0f);
}

TEST(VehicleCamera, BonnetViewRidesOnTheCar) {
    CameraRig r;
    int bonnet = -1;
    for (int i = 0; i < r.follow->extra_view_count(); ++i)
        if (r.follow->extra_views[static_cast<std::size_t>(i)].mounted) bonnet = i + 1;
    ASSERT_GT(bonnet, 0);
    r.follow->set_view_index(bonnet);
    r.rig.drive({1.0f, 0.5f, false, false});
    for (int i = 0; i < 60; ++i) {
        r.rig.h.step(1);
        const glm::vec3 local = r.rig.car->transform().inverse_transform_point(r.eye());
        ASSERT_LT(std::abs(local.x), 1e-3f);
        ASSERT_GT(local.y, 0.5f);
        ASSERT_GT(local.z, 0.0f);
        EXPECT_GT(glm::dot(r.camera_object->transform().forward(), r.rig.car->transform().forward()), 0.95f);
    }
}

}  // namespace
}  // namespace talmesa
