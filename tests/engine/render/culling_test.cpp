// Visibility maths: frustums, bounding spheres, layer distances and the
// camera's left-handed projection.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/culling.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// A camera at the origin looking along +z, 60 degrees high, 4:3, 0.5..100 m.
Frustum test_frustum() {
    const glm::mat4 view = glm::lookAtLH(glm::vec3(0.0f), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
    const glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(60.0f), 4.0f / 3.0f, 0.5f, 100.0f);
    // Projection times view takes world points to clip space, so the spheres tested against this
    // frustum are given in world coordinates.
    return Frustum(proj * view);
}

TEST(RenderCulling, FrustumKeepsWhatTouchesTheViewAndDropsTheRest) {
    struct Case {
        const char* what;
        Sphere sphere;
        bool visible;
    };
    // At z = 10 the view reaches 5.77 m up and 7.70 m sideways. The sphere at x = 9 has its centre
    // outside, about 1.03 m from the slanted side plane, so its radius of 2 brings it in. The big
    // sphere behind the eye reaches z = 1, past the near plane at 0.5, while the last one ends at
    // 0.2 and stays out.
    const Case cases[] = {
        {"straight ahead", {{0, 0, 10}, 1}, true},
        {"behind the eye", {{0, 0, -10}, 1}, false},
        {"behind but big enough to reach in front", {{0, 0, -2}, 3}, true},
        {"beyond far", {{0, 0, 120}, 1}, false},
        {"straddling far", {{0, 0, 100.5f}, 1}, true},
        {"right, inside the side plane", {{6, 0, 10}, 0.5f}, true},
        {"far right, outside", {{20, 0, 10}, 1}, false},
        {"far right, touching with its radius", {{9, 0, 10}, 2}, true},
        {"far left, outside", {{-20, 0, 10}, 1}, false},
        {"above, outside", {{0, 12, 10}, 1}, false},
        {"closer than near", {{0, 0, 0.1f}, 0.1f}, false},
    };
    const Frustum f = test_frustum();
    for (const Case& c : cases) EXPECT_EQ(f.intersects(c.sphere), c.visible) << c.what;
}

TEST(RenderCulling, LayerDistanceZeroMeansFarAndNothingPassesFar) {
    struct Case {
        float layer, far, expected;
    };
    // Zero and negative layer distances both fall back to far, and 900 is cut to the far distance
    // of 500.
    const Case cases[] = {{0, 500, 500}, {-3, 500, 500}, {80, 500, 80}, {900, 500, 500}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(layer_draw_distance(c.layer, c.far), c.expected) << c.layer;
}

TEST(RenderCulling, DistanceIsToTheNearestPointOfTheSphere) {
    // The nearest point is at 50 - 5 = 45 m, so limits of 46 and 44 fall on either side of it.
    // Measuring to the centre would call both beyond.
    const Sphere s{{0, 0, 50}, 5};
    EXPECT_FALSE(beyond_distance(s, glm::vec3(0.0f), 46.0f));
    EXPECT_TRUE(beyond_distance(s, glm::vec3(0.0f), 44.0f));
    EXPECT_FALSE(beyond_distance(s, glm::vec3(0, 0, 50), 0.0f));  // the eye inside
}

TEST(RenderCulling, WorldSphereHoldsEveryCornerOfTheMovedBox) {
    // The box is not centred on its origin: its middle is (1, 0.5, 0). A sphere placed at the
    // object's position instead of the box's middle would miss corners.
    const glm::vec3 lo(-1, 0, -2), hi(3, 1, 2);
    glm::mat4 world = glm::translate(glm::mat4(1.0f), glm::vec3(10, -4, 7));
    world = glm::rotate(world, glm::radians(35.0f), glm::normalize(glm::vec3(1, 2, 0.5f)));
    world = glm::scale(world, glm::vec3(2.0f, 0.5f, 3.0f));
    const Sphere s = world_sphere(lo, hi, world);
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose the low or high side per axis, so 0 to 7 visits all eight
        // corners; 5 gives high x, low y, high z.
        const glm::vec3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        const glm::vec3 p(world * glm::vec4(corner, 1.0f));
        EXPECT_LE(glm::length(p - s.center), s.radius + 1e-4f) << i;
    }
    // Not wastefully big either: no more than the scaled half diagonal.
    EXPECT_LE(s.radius, glm::length(hi - lo) * 0.5f * 3.0f + 1e-4f);
}

TEST(RenderCulling, MergedSphereHoldsBoth) {
    const Sphere a{{0, 0, 0}, 1}, b{{10, 0, 0}, 2};
    const Sphere m = merge(a, b);
    // Along x the two spheres cover -1 to 12, a length of 13, so the smallest sphere holding both
    // has radius 6.5 and its centre at 5.5.
    EXPECT_NEAR(m.radius, 6.5f, 1e-5f);
    EXPECT_LE(glm::length(a.center - m.center) + a.radius, m.radius + 1e-4f);
    EXPECT_LE(glm::length(b.center - m.center) + b.radius, m.radius + 1e-4f);
    // One inside the other: the bigger one.
    const Sphere inner = merge({{0, 0, 0}, 10}, {{1, 0, 0}, 1});
    EXPECT_FLOAT_EQ(inner.radius, 10.0f);
}

// Gives each test a fresh scene with one camera at its default place. The camera belongs to the
// scene inside the harness, so the pointer is good only while that scene is loaded.
class RenderCameraMaths : public ::testing::Test {
protected:
    RenderCameraMaths() {
        h.load_fixture([&](Scene& s) { camera = &s.create_object("camera").add_component<Camera>(); });
    }
    Harness h;
    Camera* camera = nullptr;
};

TEST_F(RenderCameraMaths, LeftHandedViewPutsPlusXOnTheRightAndPlusYUp) {
    const float aspect = 4.0f / 3.0f;
    // Viewport points run from 0 to 1 with 0.5 in the middle and y upwards. Their z is the
    // distance ahead of the camera, negative behind it.
    const glm::vec3 right = camera->world_to_viewport_point({3, 0, 10}, aspect);
    const glm::vec3 up = camera->world_to_viewport_point({0, 2, 10}, aspect);
    const glm::vec3 ahead = camera->world_to_viewport_point({0, 0, 10}, aspect);
    EXPECT_GT(right.x, 0.5f);
    EXPECT_NEAR(right.y, 0.5f, 1e-5f);
    EXPECT_GT(up.y, 0.5f);
    EXPECT_NEAR(ahead.x, 0.5f, 1e-5f);
    EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);
    EXPECT_LT(camera->world_to_viewport_point({0, 0, -10}, aspect).z, 0.0f);

    // Turned to heading 90 (facing +x), the old +z side is on the left.
    camera->transform().set_euler_angles({0, 90, 0});
    EXPECT_LT(camera->world_to_viewport_point({10, 0, 3}, aspect).x, 0.5f);
    EXPECT_GT(camera->world_to_viewport_point({10, 0, -3}, aspect).x, 0.5f);
}

TEST_F(RenderCameraMaths, RayThroughAViewportPointHitsWhatProjectsThere) {
    const float aspect = 16.0f / 9.0f;
    camera->transform().set_position({2, 3, -4});
    // Pitch and heading are both set, together with an offset position, so a mistake in either
    // direction of the mapping cannot cancel out by symmetry.
    camera->transform().set_euler_angles({20, 30, 0});
    const glm::vec3 target(5, 1, 12);
    const glm::vec3 vp = camera->world_to_viewport_point(target, aspect);
    const Ray ray = camera->viewport_point_to_ray(glm::vec2(vp), aspect);
    const glm::vec3 to_target = glm::normalize(target - ray.origin);
    // Both vectors have length one, so a dot product of 1 means the same direction. The target is
    // measured from the ray's own origin, so the check holds wherever along the line the ray
    // starts.
    EXPECT_NEAR(glm::dot(ray.direction, to_target), 1.0f, 1e-4f);
    const Ray centre = camera->viewport_point_to_ray({0.5f, 0.5f}, aspect);
    EXPECT_NEAR(glm::dot(centre.direction, camera->transform().forward()), 1.0f, 1e-5f);
}

TEST_F(RenderCameraMaths, PixelRectFollowsTheNormalisedViewport) {
    camera->viewport = {0.5f, 0.0f, 0.5f, 0.25f};
    // Fractions times the framebuffer size: 0.5 * 320 = 160 for the left edge and the width, 0.25
    // * 240 = 60 for the height.
    EXPECT_EQ(camera->pixel_rect({320, 240}), glm::ivec4(160, 0, 160, 60));
    camera->viewport = {0.75f, 0.5f, 0.5f, 0.8f};  // past the edge: cut to the framebuffer
    // Starting at 300, a width of 200 would end at 500, so it is cut to the 100 pixels left of
    // 400. The height of 160 from 100 is likewise cut to 100.
    EXPECT_EQ(camera->pixel_rect({400, 200}), glm::ivec4(300, 100, 100, 100));
}

}  // namespace
}  // namespace talmesa
