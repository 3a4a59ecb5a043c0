// The car-follow camera: where it sits, how smoothly it follows, its views.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/box_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "kits/vehicle/car_follow_camera.hpp"
#include "tests/kits/vehicle/vehicle_rig.hpp"
#include "tests/support/case_name.hpp"

namespace talmesa {
namespace {

using vehicle_testing::CarRig;

// Puts a car and its follow camera in a test scene, drives or disturbs the car, and checks after
// each burst of frames where the camera stands and looks. Most tests start from this rig, which
// builds the car scene first, attaches and shows the camera, then lets it settle, so measurements
// begin from a resting view. Smoothness is judged by comparing one frame with the one before, and
// obstacles by placing boxes behind, beside or above the car. The free helpers do the geometry:
// whether a sight line meets a box, and how far the near plane's points are from the car or a
// wall.
struct CameraRig {
    GameObject* camera_object = nullptr;
    CarRig rig;
    CarFollowCamera* follow = nullptr;

    // The extra callback goes to the car rig's constructor, ahead of the camera's creation, so a
    // test can add walls or crowns to the scene. The 30 frames at the end let the view come to
    // rest; without them the first distances a test takes would include the camera's way to its
    // place.
    explicit CameraRig(const std::function<void(Scene&)>& extra = {})
        : rig({0.0f, 0.0f, -1900.0f}, 0.0f, extra) {
        camera_object = &make_car_follow_camera(rig.h.scene(), *rig.car);
        follow = camera_object->get_component<CarFollowCamera>();
        camera_object->set_active(true);
        rig.h.step(30);
    }
    glm::vec3 eye() const { return camera_object->transform().position(); }
};

// Switching the camera object on must switch both the follow component and the Camera beside it,
// so a hidden follow camera neither moves nor draws.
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

// View 0 is the basic view and view n is extra_views[n - 1], so there is one more view than there
// are extras. With 2 extras the loop takes 4 steps and sees 1, 2, 0, 1, which covers the wrap and
// the step after it.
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
    // Setting an index wraps by one at both ends: with 2 extras, -1 gives 2 and 3 gives 0.
    f.set_view_index(-1);
    EXPECT_EQ(f.view_index(), f.extra_view_count());
    f.set_view_index(f.extra_view_count() + 1);
    EXPECT_EQ(f.view_index(), 0);
    f.set_view_index(2);
    EXPECT_EQ(&f.current_view(), &f.extra_views[1]);
}

// The first check measures along the car's own forward axis, so it holds whichever way the car has
// drifted. The last allows the view to be about 18 degrees off the car's origin, since the cosine
// of 18 degrees is about 0.95.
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

// The limits are raised before driving so that the distance is tested at high speed, where an eye
// and a car moved out of step would show as jitter.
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
        // Each frame is compared with the one before, not with the start, so a slow drift passes
        // while a jerk does not. At under 0.01 m a frame, the distance can change by less than 1.2
        // m over the 120 frames.
        worst = std::max(worst, std::abs(d - last));
        last = d;
        const glm::quat rot = r.camera_object->transform().rotation();
        // The inverse of the last rotation times the new one is the turn made in this frame alone;
        // its angle is the size of that turn about whatever axis.
        worst_turn = std::max(worst_turn, glm::degrees(glm::angle(glm::inverse(last_rot) * rot)));
        last_rot = rot;
    }
    EXPECT_LT(worst, 0.01f);
    EXPECT_LT(worst_turn, 0.2f);
}

// The extra 60 frames come before the reference is taken, so what is left of the settling isn't
// counted as movement.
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
    // The offset from the car is followed, not the eye's place in the world, because the car's own
    // travel would otherwise swamp the camera's swing.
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

// The wall's middle is at z = -1904, closer than the camera likes to sit. With wall avoidance on
// the eye must stay ahead of that plane; with it off, two frames are enough for the eye to go
// beyond it, which proves that the wall was what held it in.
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

// Whether the segment a-b crosses the box [lo, hi].
bool crosses_box(glm::vec3 a, glm::vec3 b, glm::vec3 lo, glm::vec3 hi) {
    // t0 and t1 bound the stretch of the segment that lies within the box on the axes done so far,
    // as fractions of the way from a to b. The segment meets the box when something is left after
    // all three axes; a mere touch counts.
    float t0 = 0.0f, t1 = 1.0f;
    const glm::vec3 d = b - a;
    for (int k = 0; k < 3; ++k) {
        // Along this axis the segment doesn't move, so dividing would blow up; it's either between
        // the two faces all the way or never. When a equals b all three axes come here, and the
        // function becomes a test of whether the point is in the box.
        if (std::abs(d[k]) < 1e-6f) {
            if (a[k] < lo[k] || a[k] > hi[k]) return false;
            continue;
        }
        // The fractions at which the segment reaches the two faces. From -2 to 2 through faces at
        // -1 and 1 they are 0.25 and 0.75. A segment running the other way meets the far face
        // first, hence the swap.
        float u = (lo[k] - a[k]) / d[k], v = (hi[k] - a[k]) / d[k];
        if (u > v) std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        if (t0 > t1) return false;
    }
    return true;
}

// A tree's crown behind the car, on a layer only the camera meets. A street
// tree's crown, its underside above the roof, is driven under at speed at the
// chase distance; one taken for a wall, or hanging below the roof line, pulls
// the view in. A fir's skirt beside the car, coming down below the roof,
// never stands between the camera and the car, however it touches the probe:
// the camera stands in front of it or, backed in under it, among the leaves.
TEST(VehicleCamera, ATreeCrownBehindTheCar) {
    constexpr int kCrownLayer = 12;
    // What a case must show: the distance hardly changes, the camera comes clearly closer, or the
    // crown never covers the car.
    enum class Expect { keeps_distance, pulls_in, never_hidden };
    struct Case {
        const char* how;
        bool overhead;
        glm::vec3 at;    // the middle of the crown's underside, from the car's starting point
        glm::vec3 size;  // of its box
        float throttle;  // to drive past it (ahead), or reverse into it (behind)
        Expect expect;
    };
    const Case cases[] = {
        {"street crown above the roof, driven under", true, {0.0f, 1.7f, 45.0f}, {4.0f, 4.0f, 4.0f}, 1.0f,
         Expect::keeps_distance},
        {"street crown taken for a wall", false, {0.0f, 1.7f, 45.0f}, {4.0f, 4.0f, 4.0f}, 1.0f, Expect::pulls_in},
        {"crown hanging below the roof line", true, {0.0f, 0.7f, 45.0f}, {4.0f, 4.0f, 4.0f}, 1.0f,
         Expect::pulls_in},
        {"fir beside the car, reversing slowly", true, {1.2f, 1.25f, -4.3f}, {2.6f, 3.65f, 2.6f}, -0.25f,
         Expect::never_hidden},
        {"fir right behind, standing", true, {0.3f, 1.25f, -4.8f}, {2.6f, 3.65f, 2.6f}, 0.0f, Expect::never_hidden},
        {"backed in under a fir", true, {0.6f, 1.25f, -2.6f}, {2.6f, 3.65f, 2.6f}, 0.0f, Expect::never_hidden},
    };
    const glm::vec3 start{0.0f, 0.0f, -1900.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The given point is the middle of the underside, so only x and z are moved by half the
        // size. The first case runs from (-2, 1.7, -1857) to (2, 5.7, -1853).
        const glm::vec3 lo = start + c.at - glm::vec3(c.size.x, 0.0f, c.size.z) * 0.5f, hi = lo + c.size;
        CameraRig r([&](Scene& s) {
            GameObject& crown = vehicle_testing::add_static_box(s, "crown", (lo + hi) * 0.5f, c.size);
            crown.set_layer(kCrownLayer);
            // Leaves: the car drives through them, only the camera meets them.
            for (int layer = 0; layer < 32; ++layer) s.system<PhysicsWorld>().set_layers_collide(kCrownLayer, layer, false);
        });
        // The mask has one bit for each layer. Leaving it unset makes the same crown count as a
        // wall, which is the only difference between the first two cases.
        if (c.overhead) r.follow->overhead_layers = 1u << kCrownLayer;
        // The rig has already run 30 frames without the overhead mask, so the camera is snapped
        // and stepped again before the starting distance is taken.
        r.follow->snap();
        r.rig.h.step(1);
        r.rig.controller->max_speed = 120.0f;
        r.rig.controller->engine_power = 185.0f;
        r.rig.drive({c.throttle, 0.0f, false, false});
        const float chase = glm::distance(r.eye(), r.rig.position());
        float nearest = chase, worst_step = 0.0f, last = chase;
        int hidden = 0, frames = 0;
        bool passed = false;
        // Driving ahead gets up to 480 frames but ends as soon as the camera is past the crown.
        // Reversing and standing never set passed, so they run all 120 frames.
        const int length = c.throttle > 0.0f ? 60 * 8 : 60 * 2;
        for (int i = 0; i < length && !passed; ++i, ++frames) {
            r.rig.h.step(1);
            const float d = glm::distance(r.eye(), r.rig.position());
            nearest = std::min(nearest, d);
            worst_step = std::max(worst_step, std::abs(d - last));
            last = d;
            const Transform& car = r.rig.car->transform();
            // Its roof and its middle, as seen from the camera; from among
            // the leaves they hide nothing (their faces look outward).
            const bool among = crosses_box(r.eye(), r.eye(), lo, hi);
            // Two points stand for the car, in its own frame: one at roof height and one lower
            // down. Each blocked line adds to the count, so one frame can add two.
            for (glm::vec3 part : {glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.0f, 0.4f, 0.0f)})
                if (!among && crosses_box(r.eye(), car.transform_point(part), lo, hi)) ++hidden;
            if (c.throttle > 0.0f) passed = r.eye().z > hi.z;  // the camera is out from under it too
        }
        switch (c.expect) {
            case Expect::keeps_distance:
                // Without this a car that never reached the tree would keep its distance and pass
                // for the wrong reason.
                ASSERT_TRUE(passed) << "the car got past the tree";
                EXPECT_GT(nearest, chase - 0.3f) << "no pull-in under the crown";
                EXPECT_LT(worst_step, 0.05f);
                break;
            case Expect::pulls_in:
                ASSERT_TRUE(passed) << "the car got past the tree";
                EXPECT_LT(nearest, chase - 1.0f) << "pulls in for what is in the way";
                break;
            case Expect::never_hidden:
                EXPECT_EQ(hidden, 0) << "sight lines of " << frames << " frames through the crown to the car";
                EXPECT_GT(nearest, 2.4f) << "not down on the roof";
                // Only the reversing case has to move; a car that stayed put would not have tested
                // backing toward the fir.
                if (c.throttle < 0.0f) {
                    EXPECT_LT(r.rig.position().z, start.z - 0.5f) << "the car reversed";
                }
                break;
        }
    }
}

// The four corners and the middle of the camera's near plane.
std::vector<glm::vec3> near_plane(const GameObject& camera_object) {
    const Camera& cam = *camera_object.get_component<Camera>();
    const Transform& t = camera_object.transform();
    // Half the height of the near plane, from the vertical field of view; half the width follows
    // for a 16:9 picture. At 60 degrees and a near distance of 0.1 they would be about 0.058 and
    // 0.103.
    const float h = cam.near_distance * std::tan(glm::radians(cam.fov_degrees) * 0.5f);
    const float w = h * 16.0f / 9.0f;
    const glm::vec3 c = t.position() + t.forward() * cam.near_distance;
    return {c, c + t.right() * w + t.up() * h, c - t.right() * w + t.up() * h, c + t.right() * w - t.up() * h,
            c - t.right() * w - t.up() * h};
}

// How far a world point is outside the drawn car (its shell's and glass's box; negative inside).
float outside_car(const GameObject& car, glm::vec3 world) {
    // The box starts inside out so that the first part sets both corners. Mesh bounds are used
    // directly in the car's frame, which holds as long as these parts have no offset or turn of
    // their own.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const char* part : {"body", "glass"}) {
        const Mesh& mesh = *car.find_descendant(part)->get_component<MeshRenderer>()->mesh();
        lo = glm::min(lo, mesh.bounds_min());
        hi = glm::max(hi, mesh.bounds_max());
    }
    const glm::vec3 local = car.transform().inverse_transform_point(world);
    // On each axis this is positive beyond either face and negative between them. The largest of
    // the three is above zero as soon as one axis is outside, so the sign is exact, while off a
    // corner the value is less than the true distance.
    const glm::vec3 d = glm::max(lo - local, local - hi);
    return std::max({d.x, d.y, d.z});
}

// Works in the box's own frame, so a turned wall needs no special care. With a half size of 0.5, a
// point 0.7 from the centre on one axis gives 0.2 there.
float outside(const BoxCollider& box, glm::vec3 world) {
    const glm::vec3 local = box.game_object().transform().inverse_transform_point(world) - box.center();
    const glm::vec3 d = glm::abs(local) - box.size() * 0.5f;
    return std::max({d.x, d.y, d.z});
}

// The defaults describe a wide wall square to the car, so most cases need only a gap and a height.
struct WallBehind {
    float gap;     // metres from the back bumper
    float height;  // of the wall
    float turn = 0.0f;    // degrees the wall is turned from square to the car
    float width = 20.0f;  // a post when narrow
    bool along_left = false;  // the wall runs along the car's left side instead, and the car is spun
                              // round to the right, so the camera swings round through it
};

class VehicleCameraWallBehind : public ::testing::TestWithParam<WallBehind> {};

// Whatever lies nearer than the near plane isn't drawn, so a corner of it inside the shell or the
// wall would show the inside of things. That is why five points are tested in every frame and not
// just the eye.
TEST_P(VehicleCameraWallBehind, KeepsTheNearPlaneOutOfTheCarAndTheWall) {
    const WallBehind w = GetParam();
    // With a gap of 0.3 the wall's face is at z = -1902.44.
    const float face = -1900.0f - 2.14f - w.gap;  // the car's tail is 2.14 m behind its origin
    CameraRig r([&](Scene& s) {
        // The box is 1 m thick and its centre is half of that further out, so its near face is the
        // gap away from x = -0.9. A gap of 0.4 puts the centre at -1.8 and the face at -1.3.
        if (w.along_left) {
            vehicle_testing::add_static_box(s, "wall", {-0.9f - w.gap - 0.5f, w.height * 0.5f, -1900.0f},
                                            {1.0f, w.height, 30.0f});
            return;
        }
        GameObject& o = vehicle_testing::add_static_box(s, "wall", {0.0f, w.height * 0.5f, face - 0.5f},
                                                        {w.width, w.height, 1.0f});
        // The turn is about the box's centre, so one front corner comes nearer than the gap says.
        // For the 4 m wall at 40 degrees it comes about 1.17 m closer, leaving some 0.33 m of the
        // 1.5 m.
        o.transform().set_euler_angles({0.0f, w.turn, 0.0f});
    });
    const GameObject& wall = *r.rig.h.scene().find("wall");
    const BoxCollider& wall_box = *wall.get_component<BoxCollider>();
    glm::vec3 last = r.eye();
    float worst_step = 0.0f;
    // Standing, then backing slowly toward the wall and stopping.
    for (int i = 0; i < 150; ++i) {
        if (i == 30 && w.along_left) {
            Transform& t = r.rig.car->transform();
            // The car is turned in one go, with no driving, so the camera has to swing a quarter
            // round from a standstill with the wall in its way.
            t.set_rotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)) * t.rotation());
        }
        if (i == 30 && !w.along_left) r.rig.drive({-0.25f, 0.0f, false, false});
        if (i == 60) r.rig.drive({0.0f, 0.0f, false, false});
        r.rig.h.step();
        for (const glm::vec3& p : near_plane(*r.camera_object)) {
            ASSERT_GT(outside_car(*r.rig.car, p), 0.0f) << "frame " << i;
            ASSERT_GT(outside(wall_box, p), 0.0f) << "frame " << i;
        }
        if (i > 0) worst_step = std::max(worst_step, glm::distance(r.eye(), last));
        last = r.eye();
    }
    // The sudden spin makes the eye travel fast by design, so the limit on a step applies only to
    // the backing cases.
    if (!w.along_left) {
        EXPECT_LT(worst_step, 0.3f) << "no jumps";
    }
    // Still looking at the car.
    const glm::vec3 to_car = glm::normalize(r.rig.position() - r.eye());
    // Looser than in the open, about 45 degrees, since a camera squeezed against a wall looks at
    // the car from close by.
    EXPECT_GT(glm::dot(r.camera_object->transform().forward(), to_car), 0.7f);
}

INSTANTIATE_TEST_SUITE_P(Gaps, VehicleCameraWallBehind,
                         ::testing::Values(WallBehind{0.3f, 4.0f}, WallBehind{0.8f, 4.0f}, WallBehind{1.6f, 4.0f},
                                           WallBehind{3.0f, 4.0f}, WallBehind{0.5f, 12.0f},
                                           WallBehind{0.5f, 1.0f}, WallBehind{0.0f, 4.0f},
                                           WallBehind{1.5f, 4.0f, 40.0f, 4.0f}, WallBehind{0.5f, 4.0f, 0.0f, 0.6f},
                                           WallBehind{0.4f, 4.0f, 0.0f, 0.0f, true}),
                         [](const auto& info) {
                             const WallBehind& w = info.param;
                             // GoogleTest needs names that are unique and made of letters, digits
                             // and underscores. Gap and height alone repeat, as with 0.5 and 4, so
                             // each value that isn't the default adds its own ending.
                             std::string n = "gap_" + testing::case_number(w.gap) + "_high_" + testing::case_number(w.height);
                             if (w.turn != 0.0f) n += "_turned_" + testing::case_number(w.turn);
                             if (w.width != 20.0f) n += "_wide_" + testing::case_number(w.width);
                             if (w.along_left) n += "_along_the_left";
                             return n;
                         });

TEST(VehicleCamera, ShakesAfterAKnockAndSettlesBack) {
    CameraRig r;
    const glm::vec3 steady = r.eye();
    r.follow->shake(0.3f, 0.4f);
    float most = 0.0f;
    // The largest offset over 20 frames is kept because a shaking eye can be near its resting
    // place in any single frame. The car stands still, so the whole offset comes from the shake.
    for (int i = 0; i < 20; ++i) {
        r.rig.h.step();
        most = std::max(most, glm::distance(r.eye(), steady));
    }
    EXPECT_GT(most, 0.05f);
    r.rig.h.step(30);
    EXPECT_LT(glm::distance(r.eye(), steady), 1e-3f);
}

TEST(VehicleCamera, BonnetViewRidesOnTheCar) {
    CameraRig r;
    // The view is found by its mounted flag, not by a fixed number, so reordering the extras
    // doesn't break the test. The 1 is added because view 0 is the basic one; -1 left over means
    // none was found.
    int bonnet = -1;
    for (int i = 0; i < r.follow->extra_view_count(); ++i)
        if (r.follow->extra_views[static_cast<std::size_t>(i)].mounted) bonnet = i + 1;
    ASSERT_GT(bonnet, 0);
    r.follow->set_view_index(bonnet);
    r.rig.drive({1.0f, 0.5f, false, false});
    for (int i = 0; i < 60; ++i) {
        r.rig.h.step(1);
        // In the car's frame a camera fixed to the car stays on the middle line even while
        // steering, whereas one that trails would slide sideways. It's checked from the first
        // frame, so the change of view gets no time to settle.
        const glm::vec3 local = r.rig.car->transform().inverse_transform_point(r.eye());
        ASSERT_LT(std::abs(local.x), 1e-3f);
        ASSERT_GT(local.y, 0.5f);
        ASSERT_GT(local.z, 0.0f);
        EXPECT_GT(glm::dot(r.camera_object->transform().forward(), r.rig.car->transform().forward()), 0.95f);
    }
}

}  // namespace
}  // namespace talmesa
