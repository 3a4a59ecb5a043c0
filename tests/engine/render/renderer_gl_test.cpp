// The renderer drawing scenes into an offscreen framebuffer, checked at known
// pixels. Needs a display: run under `xvfb-run -a`.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <string_view>

#include <SDL.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/composite_renderer.hpp"
#include "engine/render/instanced_mesh_renderer.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/point_light.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/shaders.hpp"
#include "engine/platform/driver_allocations.hpp"
#include "tests/support/gl_context.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// Renders small scenes with a real GL context and compares single pixels, frame statistics and log
// lines with values worked out by hand. The fixture binds an offscreen target of this size and
// starts a renderer on it; a test then builds a scene in a harness, calls `draw()` and looks at
// the returned image. `renderer.stats()` tells about the latest frame, so it has to be read before
// the next draw. Expected colours come from the plain lighting of `lit_stage`, and `screen_of`
// turns world points into pixels. After each test the log must hold no GL error.
constexpr glm::ivec2 kSize{320, 240};

// Four bytes a pixel, rows from the top: (160, 120) in a 320 wide image starts at byte (120 * 320
// + 160) * 4 = 154240. The place must lie inside the image, as nothing here checks it.
glm::vec3 pixel(const Image& im, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(im.width) + static_cast<std::size_t>(x)) * 4;
    return glm::vec3(im.rgba[i], im.rgba[i + 1], im.rgba[i + 2]) / 255.0f;
}

std::string show(glm::vec3 c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Colours match within about three steps of 8 bits.
::testing::AssertionResult near_colour(glm::vec3 got, glm::vec3 want, float tolerance = 3.5f / 255.0f) {
    // Each channel is judged by itself, so one that is off fails the match even when the others
    // are exact. The extra half step in 3.5 / 255 lets a difference of three whole steps pass in
    // spite of float rounding.
    const glm::vec3 d = glm::abs(got - want);
    if (d.r <= tolerance && d.g <= tolerance && d.b <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << show(got) << ", want " << show(want);
}

std::shared_ptr<Mesh> box_mesh(glm::vec3 lo, glm::vec3 hi, glm::vec4 color) {
    MeshData d;
    d.add_box(lo, hi, color);
    return Mesh::make(std::move(d));
}

// A camera at the origin looking along +z under a grey ambient of 0.25 and a
// sun of 0.5 shining straight along +z (onto faces that look at the camera);
// no fog, a sky that is blue-ish everywhere.
void lit_stage(Scene& s, Camera** camera_out = nullptr) {
    // With these lights a face that looks at the camera gets 0.25 + 0.5 = 0.75 of its own colour,
    // the factor that many tests below expect.
    RenderSettings& rs = s.system<RenderSettings>();
    rs.set_flat_ambient(glm::vec3(0.25f));
    rs.sun_direction = {0, 0, 1};
    rs.sun_color = glm::vec3(0.5f);
    rs.fog_enabled = false;
    // All three sky colours have a blue of 0.8 or more. Tests that look for sky by `b > 0.7` rest
    // on that, so keep the blue high when changing them.
    rs.sky_zenith_color = {0.2f, 0.4f, 0.8f};
    rs.sky_horizon_color = {0.9f, 0.9f, 0.9f};
    rs.sky_ground_color = {0.5f, 0.5f, 0.9f};
    Camera& cam = s.create_object("camera").add_component<Camera>();
    cam.fov_degrees = 60.0f;
    cam.near_distance = 0.1f;
    cam.far_distance = 100.0f;
    if (camera_out) *camera_out = &cam;
}

class RenderGLScene : public testing::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // A skip in the base class only returns from its own `SetUp`, so without this check the
        // code below would go on with no context to use.
        if (IsSkipped()) return;
        log.set_echo(false);
        ASSERT_TRUE(context().bind_target(kSize));
        const DriverAllocations driver;
        // `back()` on an empty list is undefined, so the message looks first whether anything was
        // logged.
        ASSERT_TRUE(renderer.init(log)) << (log.lines().empty() ? "" : log.lines().back());
    }
    // Every test's frames must leave the driver without complaints.
    void TearDown() override {
        if (IsSkipped()) return;
        // The message is only put together when the check fails, and then the log holds at least
        // the line that was found, so `back()` has something to return.
        EXPECT_FALSE(log.contains("renderer: GL error")) << log.lines().back();
        const DriverAllocations driver;
        renderer.shutdown();
    }
    // Draws one frame and reads it back at once, so the image and `renderer.stats()` belong to the
    // same frame until the next call.
    Image draw(Scene& scene) {
        const DriverAllocations driver;
        renderer.render(scene, kSize);
        return renderer.read_pixels();
    }
    // Where a world point lands, in read_pixels coordinates (top row first).
    static glm::ivec2 screen_of(const Camera& cam, glm::vec3 world) {
        // Viewport y grows upwards and image rows grow downwards, hence 1 - y: the viewport point
        // (0.5, 0.75) becomes pixel (160, 60). A point outside the view gives a place outside the
        // image, which `pixel` must not be given.
        const glm::vec3 v = cam.world_to_viewport_point(world, float(kSize.x) / float(kSize.y));
        return {int(v.x * float(kSize.x)), int((1.0f - v.y) * float(kSize.y))};
    }

    // Declared before the renderer, so it is destroyed after it.
    Log log;
    Renderer renderer;
};

TEST_F(RenderGLScene, InitReportsTheContext) {
    EXPECT_TRUE(renderer.ready());
    // `rfind` with start 0 can only match at the very beginning, so this asks whether the version
    // string starts with the prefix.
    EXPECT_EQ(renderer.gl_version().rfind("OpenGL ES 3", 0), 0u) << renderer.gl_version();
    EXPECT_TRUE(log.contains("renderer: OpenGL ES"));
}

TEST_F(RenderGLScene, BrokenShaderIsReportedWithItsProgramAndStage) {
    const DriverAllocations driver;
    // The vertex stage is one of the engine's own shaders, so the undefined name in the fragment
    // stage is the error that has to be reported.
    const GLuint p = build_program(context().gl(), log, "broken", shaders::ui_vertex,
                                   "#version 300 es\nprecision highp float;\nout vec4 o;\nvoid main() { o = undefined_name; }\n");
    EXPECT_EQ(p, 0u);
    // An assert and not an expect, because the next line takes `back()` of the list.
    ASSERT_FALSE(log.lines().empty());
    const std::string& line = log.lines().back();
    EXPECT_NE(line.find("'broken'"), std::string::npos) << line;
    EXPECT_NE(line.find("fragment"), std::string::npos) << line;
    EXPECT_NE(line.find("undefined_name"), std::string::npos) << line;
}

TEST_F(RenderGLScene, LitBoxFaceAndSkyHaveTheExpectedColours) {
    const glm::vec4 orange(0.8f, 0.4f, 0.2f, 1.0f);
    struct Case {
        const char* what;
        // Runs after `lit_stage`, so a case states only what differs from the standard light.
        std::function<void(RenderSettings&)> change;
        glm::vec3 want;  // the face looking at the camera
    };
    const Case cases[] = {
        {"sun full on the face", [](RenderSettings&) {}, glm::vec3(orange) * 0.75f},
        {"sun behind the box: ambient only", [](RenderSettings& rs) { rs.sun_direction = {0, 0, -1}; },
         glm::vec3(orange) * 0.25f},
        {"sun at 60 degrees to the face", [](RenderSettings& rs) { rs.sun_direction = {0, -std::sqrt(0.75f), 0.5f}; },
         glm::vec3(orange) * (0.25f + 0.5f * 0.5f)},
        {"sideways face gets the mean of sky and ground ambient",
         [](RenderSettings& rs) {
             // The face's normal is level, halfway between up and down, so it gets (0.4 + 0.0) / 2
             // = 0.2 of ambient. The sun is put out so that nothing else adds to it.
             rs.ambient_color = glm::vec3(0.4f);
             rs.ambient_ground_color = glm::vec3(0.0f);
             rs.sun_color = glm::vec3(0.0f);
         },
         glm::vec3(orange) * 0.2f},
        {"thick fog hides it in the fog colour",
         [](RenderSettings& rs) {
             // The face is 4 m away and the fog is full from 2 m on, so nothing of the box's own
             // colour is left.
             rs.fog_enabled = true;
             rs.fog_start = 0.0f;
             rs.fog_end = 2.0f;
             rs.fog_color = {0.1f, 0.7f, 0.3f};
         },
         glm::vec3(0.1f, 0.7f, 0.3f)},
        {"half fog", [](RenderSettings& rs) {
             // Fog grows linearly from start to end: (4 - 0) / (8 - 0) = 0.5. The sunlit face of
             // (0.6, 0.3, 0.15) mixed half and half with blue gives (0.3, 0.15, 0.575).
             rs.fog_enabled = true;
             rs.fog_start = 0.0f;
             rs.fog_end = 8.0f;  // the face is 4 m away, at the middle of the image
             rs.fog_color = {0.0f, 0.0f, 1.0f};
         },
         glm::mix(glm::vec3(orange) * 0.75f, glm::vec3(0, 0, 1), 0.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        Camera* cam = nullptr;
        h.load_fixture([&](Scene& s) {
            lit_stage(s, &cam);
            GameObject& box = s.create_object("box");
            box.add_component<MeshRenderer>(box_mesh(glm::vec3(-1), glm::vec3(1), orange));
            // The box reaches 1 m to each side of its centre, so the face towards the camera is at
            // z = 4.
            box.transform().set_position({0, 0, 5});
            c.change(s.system<RenderSettings>());
        });
        const Image im = draw(h.scene());
        // The size is asserted before any pixel is read, since `pixel` works out its index from
        // the width and does not check it.
        ASSERT_EQ(im.width, kSize.x);
        ASSERT_EQ(im.height, kSize.y);
        EXPECT_TRUE(near_colour(pixel(im, 160, 120), c.want));
        // The top row is sky, in the gradient's colour for that direction.
        const Ray up = cam->viewport_point_to_ray({0.5f, 1.0f - 0.5f / float(kSize.y)}, float(kSize.x) / float(kSize.y));
        // The ray goes through the middle of the top row, half a pixel below the edge: 1 - 0.5 /
        // 240. This holds in the fog cases too, so fog must leave the sky as it is.
        EXPECT_TRUE(near_colour(pixel(im, 160, 0), h.scene().system<RenderSettings>().sky_color(up.direction)));
    }
}

// A lamp a metre in front of the face: (1 - d / range)^2 of its colour,
// full on a face that looks at it.
TEST_F(RenderGLScene, ALampLightsWhatIsInItsReach) {
    const glm::vec4 orange(0.8f, 0.4f, 0.2f, 1.0f);
    struct Case {
        const char* what;
        float range;
        bool shown;
        // The lamp at z = 3 is 1 m from the face at z = 4. With range 4 it gives (1 - 1 / 4)^2 =
        // 0.5625 of its 0.5, so the total is 0.25 + 0.28125 = 0.53125. With range 0.9 the face is
        // out of reach and only the ambient is left.
        float light;  // ambient 0.25 and the lamp's share
    };
    const Case cases[] = {
        {"in reach", 4.0f, true, 0.25f + 0.5f * 0.5625f},
        {"out of reach", 0.9f, true, 0.25f},
        {"switched off", 4.0f, false, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.load_fixture([&](Scene& s) {
            lit_stage(s);
            // Light travelling along -z never meets the face that looks at the camera, so ambient
            // and lamp are all that can show there.
            s.system<RenderSettings>().sun_direction = {0, 0, -1};  // the sun behind the box
            GameObject& box = s.create_object("box");
            box.add_component<MeshRenderer>(box_mesh(glm::vec3(-1), glm::vec3(1), orange));
            box.transform().set_position({0, 0, 5});
            GameObject& lamp = s.create_object("lamp");
            lamp.transform().set_position({0, 0, 3});
            lamp.add_component<PointLight>(glm::vec3(0.5f), c.range);
            lamp.set_active(c.shown);
        });
        h.step();
        EXPECT_TRUE(near_colour(pixel(draw(h.scene()), 160, 120), glm::vec3(orange) * c.light));
    }
}

TEST_F(RenderGLScene, PlusXIsOnTheRightOfTheImage) {
    Harness h;
    Camera* cam = nullptr;
    h.load_fixture([&](Scene& s) {
        lit_stage(s, &cam);
        GameObject& box = s.create_object("right box");
        box.add_component<MeshRenderer>(box_mesh(glm::vec3(-1), glm::vec3(1), {0.2f, 0.8f, 0.2f, 1}));
        box.transform().set_position({3, 1.5f, 8});
    });
    const Image im = draw(h.scene());
    // Aims at the middle of the near face, at z = 7, not at the box's centre. It lands at about
    // (249, 75).
    const glm::ivec2 at = screen_of(*cam, {3, 1.5f, 7});
    ASSERT_GT(at.x, 200);  // right half ...
    ASSERT_LT(at.y, 100);  // ... upper half
    EXPECT_TRUE(near_colour(pixel(im, at.x, at.y), glm::vec3(0.2f, 0.8f, 0.2f) * 0.75f));
    // The mirror places are sky.
    EXPECT_GT(pixel(im, kSize.x - at.x, at.y).b, 0.7f);
    // The box's own blue is only 0.2 * 0.75 = 0.15, so a blue above 0.7 can't be the box. An image
    // flipped in x or in y would put the box at one of these two places.
    EXPECT_GT(pixel(im, at.x, kSize.y - at.y).b, 0.7f);
}

TEST_F(RenderGLScene, PrivateMaterialCopyTintsOneRendererOnly) {
    Harness h;
    // Both renderers start with this one material, which lets the test tell a private copy from a
    // change to the shared object.
    auto red = std::make_shared<Material>(Material{{1, 0, 0, 1}, 0});
    auto mesh = box_mesh(glm::vec3(-0.5f), glm::vec3(0.5f), glm::vec4(1.0f));
    MeshRenderer* left = nullptr;
    Camera* cam = nullptr;
    h.load_fixture([&](Scene& s) {
        lit_stage(s, &cam);
        GameObject& a = s.create_object("left");
        a.transform().set_position({-1, 0, 4});
        left = &a.add_component<MeshRenderer>(mesh, red);
        GameObject& b = s.create_object("right");
        b.transform().set_position({1, 0, 4});
        b.add_component<MeshRenderer>(mesh, red);
    });
    // Asking for `material()` gives this renderer a copy of its own, so the new colour must reach
    // neither the right box nor `red`.
    left->material().color = {0, 1, 0, 1};
    const Image im = draw(h.scene());
    // The boxes are 0.5 deep on each side of z = 4, so their near faces are at z = 3.5.
    const glm::ivec2 l = screen_of(*cam, {-1, 0, 3.5f});
    const glm::ivec2 r = screen_of(*cam, {1, 0, 3.5f});
    EXPECT_TRUE(near_colour(pixel(im, l.x, l.y), glm::vec3(0, 0.75f, 0)));
    EXPECT_TRUE(near_colour(pixel(im, r.x, r.y), glm::vec3(0.75f, 0, 0)));
    EXPECT_EQ(red->color, glm::vec4(1, 0, 0, 1));
}

TEST_F(RenderGLScene, LayerCullDistanceHidesWhatIsBeyondIt) {
    struct Case {
        // Zero means that the layer has no limit of its own, not that everything on it is hidden.
        float layer_distance;
        bool seen;
    };
    // The box's bounding sphere comes within 18.27 m of the camera.
    const Case cases[] = {{10.0f, false}, {0.0f, true}, {25.0f, true}, {18.0f, false}, {18.5f, true}};
    // The box's corners are sqrt(3) = 1.73 m from its centre, so its sphere starts at 20 - 1.73 =
    // 18.27 m. The limits of 18 and 18.5 lie close on either side of it: a test against the centre
    // at 20 m would wrongly hide the box at 18.5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer_distance);
        Harness h;
        Camera* cam = nullptr;
        MeshRenderer* far_box = nullptr;
        MeshRenderer* other_layer = nullptr;
        h.load_fixture([&](Scene& s) {
            lit_stage(s, &cam);
            GameObject& a = s.create_object("far box");
            a.set_layer(5);
            a.transform().set_position({0, 0, 20});
            far_box = &a.add_component<MeshRenderer>(box_mesh(glm::vec3(-1), glm::vec3(1), {1, 1, 0, 1}));
            // As deep in the scene as the first box but on another layer, so it shows that the
            // limit touches layer 5 alone.
            GameObject& b = s.create_object("layer 0 box");
            b.transform().set_position({5, 0, 20});
            other_layer = &b.add_component<MeshRenderer>(box_mesh(glm::vec3(-1), glm::vec3(1), {1, 1, 0, 1}));
        });
        // A behaviour sets these each frame; here once is enough.
        cam->layer_cull_distances[5] = c.layer_distance;
        const Image im = draw(h.scene());
        EXPECT_EQ(far_box->was_visible(), c.seen);
        EXPECT_TRUE(other_layer->was_visible());
        // The box is yellow with no blue at all, so blue here tells sky from box.
        const glm::vec3 centre = pixel(im, 160, 120);
        if (c.seen) {
            EXPECT_TRUE(near_colour(centre, glm::vec3(0.75f, 0.75f, 0)));
        } else {
            EXPECT_GT(centre.b, 0.7f) << "sky where the box would be";
        }
    }
}

TEST_F(RenderGLScene, FiveHundredBoxesSharingAMeshTakeOneInstancedCall) {
    struct Case {
        const char* what;
        bool tint_each;
        int quality;
    };
    const Case cases[] = {{"one shared material", false, 1},
                          {"each with its own tinted copy", true, 1},
                          {"with shadows", false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        std::vector<MeshRenderer*> boxes;
        h.load_fixture([&](Scene& s) {
            lit_stage(s);
            auto mesh = box_mesh(glm::vec3(-0.3f), glm::vec3(0.3f), glm::vec4(1));
            auto mat = std::make_shared<Material>(Material{{0.9f, 0.8f, 0.7f, 1}, 0});
            for (int i = 0; i < 500; ++i) {
                GameObject& o = s.create_object("box");
                // A grid of 25 columns and 20 rows, x from -12 to 12 and y from -8 to 7.2, which
                // at 30 m is wholly inside the view. The counts below need that, as a culled box
                // would be missing from them.
                o.transform().set_position({float(i % 25) - 12.0f, float(i / 25) * 0.8f - 8.0f, 30.0f});
                boxes.push_back(&o.add_component<MeshRenderer>(mesh, mat));
                // `material()` gives each box its own copy, yet the expected count stays at one
                // batch: the colour must travel with the instance and not split the batch.
                if (c.tint_each) boxes.back()->material().color.g = float(i) / 500.0f;
            }
        });
        renderer.set_quality(c.quality);
        draw(h.scene());
        const FrameStats st = renderer.stats();
        const bool shadows = c.quality == 3;
        // Stays 500 with shadows on as well, so drawing a box into the shadow map does not count
        // it a second time.
        EXPECT_EQ(st.instances, 500);
        EXPECT_EQ(st.draw_calls, shadows ? 3 : 2) << "sky, one batch and its shadow";
        EXPECT_EQ(st.shadow_draw_calls, shadows ? 1 : 0);
        // A box has 6 faces of 2 triangles, 12 in all, and the sky is a single triangle: 500 * 12
        // + 1 = 6001, or 12001 when the shadow pass draws the boxes again.
        EXPECT_EQ(st.triangles, 500 * 12 * (shadows ? 2 : 1) + 1);
        EXPECT_EQ(st.cameras, 1);
    }
}

TEST_F(RenderGLScene, InstancedRendererCullsByGroupAndBatchesWithMeshRenderers) {
    Harness h;
    auto mesh = box_mesh(glm::vec3(-0.5f), glm::vec3(0.5f), {0.3f, 0.7f, 0.3f, 1});
    InstancedMeshRenderer* trees = nullptr;
    h.load_fixture([&](Scene& s) {
        lit_stage(s);
        trees = &s.create_object("trees").add_component<InstancedMeshRenderer>(mesh);
        // Instances are culled by group. With 10 m groups the boxes at z = 20 and those at z = -40
        // can't share one, so the ones behind the camera can be dropped as a whole.
        trees->set_group_size(10.0f);
        for (int i = 0; i < 40; ++i) {
            trees->add_instance(glm::translate(glm::mat4(1.0f), glm::vec3(float(i % 10) - 5.0f, -2, 20)));   // ahead
            trees->add_instance(glm::translate(glm::mat4(1.0f), glm::vec3(float(i % 10) - 5.0f, -2, -40)));  // behind
        }
        // Shares the mesh with the instanced boxes, so it has to join their batch and not cost a
        // call of its own.
        GameObject& single = s.create_object("one more");
        single.transform().set_position({0, 2, 10});
        single.add_component<MeshRenderer>(mesh);
    });
    const Image im = draw(h.scene());
    const FrameStats st = renderer.stats();
    // The 40 instances ahead and the single box; the 40 behind the camera are culled.
    EXPECT_EQ(st.instances, 41);
    // This test sets no quality level, so the shadow calls are taken off before counting and
    // bounded apart.
    EXPECT_EQ(st.draw_calls - st.shadow_draw_calls, 2);  // sky and one batch
    EXPECT_LE(st.shadow_draw_calls, 1);
    EXPECT_TRUE(trees->was_visible());
    EXPECT_GT(im.width, 0);
}

// Three jointed things of a body and two arms (one mesh shown twice) drawn
// through one composite: one call for all of them, every member at its own
// place in its own colour, a hidden member not drawn, and a member whose mesh
// is no piece drawn on its own; the same picture as their members drawn one
// by one once the composites are disabled.
TEST_F(RenderGLScene, CompositeDrawsEveryMemberInOneCallAsTheyWouldBeDrawnAlone) {
    Harness h;
    Camera* cam = nullptr;
    auto body = box_mesh(glm::vec3(-0.5f, 0, -0.5f), glm::vec3(0.5f, 2, 0.5f), glm::vec4(1));
    auto arm = box_mesh(glm::vec3(-0.15f, -1, -0.15f), glm::vec3(0.15f, 0, 0.15f), glm::vec4(1));
    auto odd = box_mesh(glm::vec3(-0.2f), glm::vec3(0.2f), glm::vec4(1));
    // The arm is listed twice because a thing shows it twice: its left and right arm take pieces 1
    // and 2.
    auto composite = std::make_shared<CompositeMesh>(std::vector<std::shared_ptr<Mesh>>{body, arm, arm});
    std::vector<CompositeRenderer*> things;
    std::vector<GameObject*> right_arms;
    h.load_fixture([&](Scene& s) {
        lit_stage(s, &cam);
        for (int i = 0; i < 3; ++i) {
            GameObject& root = s.create_object("thing");
            root.transform().set_position({float(i) * 3.0f - 3.0f, -1.0f, 12.0f});
            root.transform().set_euler_angles({0, float(i) * 20.0f, 0});
            CompositeRenderer& drawn = root.add_component<CompositeRenderer>();
            drawn.add_composite(composite);
            auto member = [&](const char* name, std::shared_ptr<Mesh> mesh, glm::vec3 at, glm::vec3 color) {
                GameObject& o = s.create_object(name, &root);
                o.transform().set_local_position(at);
                // The tilt and the root's turn differ from thing to thing (0, 25 and 50 degrees;
                // 0, 20 and 40), so a piece drawn with another thing's or another member's
                // transform would change the picture.
                o.transform().set_local_euler_angles({float(i) * 25.0f, 0, 0});
                MeshRenderer& r = o.add_component<MeshRenderer>(std::move(mesh));
                r.material().color = glm::vec4(color, 1.0f);
                drawn.add_member(r);
                return &o;
            };
            member("body", body, {0, 0, 0}, {0.8f, 0.2f, 0.2f});
            member("arm_l", arm, {-0.7f, 1.9f, 0}, {0.2f, 0.8f, 0.2f});
            // The blue differs a little from thing to thing (0.8, 0.85, 0.9), so a colour taken
            // from the wrong thing shows up in the comparison of the two images.
            right_arms.push_back(member("arm_r", arm, {0.7f, 1.9f, 0}, {0.2f, 0.2f, 0.8f + 0.05f * float(i)}));
            member("odd", odd, {0, 2.4f, 0}, {0.9f, 0.9f, 0.2f});
            things.push_back(&drawn);
        }
        // Hidden before the first frame; its thing must still be drawn through the composite,
        // without this arm.
        right_arms[0]->set_active(false);
    });
    // The low level draws no shadows, so the call counts hold only what is seen.
    renderer.set_quality(1);
    const Image together = draw(h.scene());
    const FrameStats st = renderer.stats();
    EXPECT_EQ(st.draw_calls, 3) << "sky, the composite and the odd boxes";
    // Each thing is one instance of the composite however many members it shows, so 3 things and 3
    // odd boxes make 6.
    EXPECT_EQ(st.instances, 6);
    // The arms of thing 1 are both there, each in its colour; thing 0's right arm is not.
    const glm::ivec2 right1 = screen_of(*cam, right_arms[1]->transform().position() + glm::vec3(0, -0.5f, 0));
    const glm::ivec2 right0 = screen_of(*cam, right_arms[0]->transform().position() + glm::vec3(0, -0.5f, 0));
    EXPECT_GT(pixel(together, right1.x, right1.y).b, 0.3f);
    // An arm's red is at most 0.2 * 0.75 = 0.15, while the sky colours have 0.2 or more, so this
    // rules out seeing sky in place of the arm.
    EXPECT_LT(pixel(together, right1.x, right1.y).r, 0.2f);
    const glm::vec3 sky_or_not = pixel(together, right0.x, right0.y);
    EXPECT_FALSE(near_colour(sky_or_not, pixel(together, right1.x, right1.y), 0.1f)) << "a hidden member is not drawn";

    // Disabling a composite hands its members back to be drawn one by one, which gives the picture
    // to compare with. Nothing else in the scene may change between the two frames.
    for (CompositeRenderer* t : things) t->set_enabled(false);
    const Image apart = draw(h.scene());
    // Without composites the batches go by mesh. The five arms still shown share one call, so
    // there is one call more than before.
    EXPECT_EQ(renderer.stats().draw_calls, 4) << "sky, bodies, arms, odd boxes";
    ASSERT_EQ(together.rgba.size(), apart.rgba.size());
    int differ = 0;
    // Goes through bytes, not pixels, and lets each be two steps off, since the two ways of
    // drawing may round differently.
    for (std::size_t i = 0; i < together.rgba.size(); ++i)
        differ += std::abs(int(together.rgba[i]) - int(apart.rgba[i])) > 2;
    EXPECT_EQ(differ, 0);
}

TEST_F(RenderGLScene, CamerasDrawInDepthOrderIntoTheirViewports) {
    struct Case {
        float small_depth;
        bool small_on_top;
    };
    for (const Case& c : {Case{2.0f, true}, Case{-1.0f, false}}) {
        SCOPED_TRACE(c.small_depth);
        Harness h;
        h.load_fixture([&](Scene& s) {
            Camera& full = s.create_object("full").add_component<Camera>();
            // Clearing to a flat colour makes each camera's area show by itself, with no objects
            // needed in the scene.
            full.clear = CameraClear::color;
            full.clear_color = {1, 0, 0, 1};
            full.depth = 0.0f;
            Camera& small = s.create_object("minimap").add_component<Camera>();
            small.clear = CameraClear::color;
            small.clear_color = {0, 0, 1, 1};
            // Viewport y counts from the bottom, so a y of 0.5 is the upper half of the image:
            // columns 160 to 319 and rows 0 to 119.
            small.viewport = {0.5f, 0.5f, 0.5f, 0.5f};  // top right
            small.depth = c.small_depth;
        });
        const Image im = draw(h.scene());
        EXPECT_TRUE(near_colour(pixel(im, 80, 180), {1, 0, 0}));  // bottom left: only the full view
        // (240, 60) is the middle of the small view. A camera of higher depth draws later; at
        // depth -1 the small one goes first and the full view's clear covers it.
        EXPECT_TRUE(near_colour(pixel(im, 240, 60), c.small_on_top ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0)));
        // The covered camera still draws and is counted, so depth decides the order and not who
        // takes part.
        EXPECT_EQ(renderer.stats().cameras, 2);
    }
}

TEST_F(RenderGLScene, NoCameraGivesBlackAndDisabledCamerasDoNotDraw) {
    Harness h;
    Camera* cam = nullptr;
    h.load_fixture([&](Scene& s) {
        cam = &s.create_object("cam").add_component<Camera>();
        cam->clear = CameraClear::color;
        cam->clear_color = {0, 1, 0, 1};
    });
    EXPECT_TRUE(near_colour(pixel(draw(h.scene()), 10, 10), {0, 1, 0}));
    cam->set_enabled(false);
    // Black and not the green of the frame before: with no camera left, the target must still be
    // cleared.
    EXPECT_TRUE(near_colour(pixel(draw(h.scene()), 10, 10), {0, 0, 0}));
    EXPECT_EQ(renderer.stats().cameras, 0);
}

TEST_F(RenderGLScene, SunShadowDarkensTheGroundOnHighQualityOnly) {
    // Ground at y = 0, a box floating above; the sun slants towards +x, so the
    // shadow falls 1.5 m to the right of the box's foot. Seen from straight above.
    struct Case {
        int quality;
        bool shadow;
    };
    for (const Case& c : {Case{3, true}, Case{1, false}, Case{0, false}}) {
        SCOPED_TRACE(c.quality);
        Harness h;
        Camera* cam = nullptr;
        h.load_fixture([&](Scene& s) {
            RenderSettings& rs = s.system<RenderSettings>();
            rs.set_flat_ambient(glm::vec3(0.3f));
            rs.sun_direction = glm::normalize(glm::vec3(1, -2, 0));
            rs.sun_color = glm::vec3(0.6f);
            rs.fog_enabled = false;
            rs.shadow_strength = 1.0f;
            cam = &s.create_object("camera").add_component<Camera>();
            cam->transform().set_position({0, 15, 0});
            // The view goes straight down, parallel to the usual up axis, so +z has to serve as
            // up. It also puts +x on the right.
            cam->transform().look_at({0, 0, 0}, {0, 0, 1});
            GameObject& ground = s.create_object("ground");
            ground.add_component<MeshRenderer>(box_mesh({-20, -0.5f, -20}, {20, 0, 20}, glm::vec4(1)));
            GameObject& box = s.create_object("box");
            box.transform().set_position({0, 3, 0});
            box.add_component<MeshRenderer>(box_mesh(glm::vec3(-0.5f), glm::vec3(0.5f), {0.5f, 0.5f, 0.9f, 1}));
        });
        renderer.set_quality(c.quality);
        const Image im = draw(h.scene());
        // The box spans heights 2.5 to 3.5 and the light moves 0.5 m in x for each metre it falls,
        // so the shadow covers x from 0.75 to 2.25 and this is its middle. The box does not hide
        // it: the camera's ray to it passes height 3.5 at x = 1.15, beyond the box's edge at 0.5.
        const glm::ivec2 shade = screen_of(*cam, {1.5f, 0, 0});
        const glm::ivec2 sunny = screen_of(*cam, {-3.0f, 0, 0});
        ASSERT_GT(shade.x, sunny.x);  // +x on the right, seen from above too
        // The ground faces straight up, so the sun counts by the upright part of its normalized
        // direction, 2 / sqrt(5) = 0.894. That gives 0.3 + 0.6 * 0.894 = 0.837.
        const float lit = 0.3f + 0.6f * (2.0f / std::sqrt(5.0f));
        EXPECT_TRUE(near_colour(pixel(im, sunny.x, sunny.y), glm::vec3(lit)));
        if (c.shadow) {
            // At full shadow strength no sun is left and only the ambient 0.3 remains. The
            // tolerance is wider here than for the lit ground.
            EXPECT_TRUE(near_colour(pixel(im, shade.x, shade.y), glm::vec3(0.3f), 8.0f / 255.0f));
            EXPECT_GT(renderer.stats().shadow_draw_calls, 0);
        } else {
            EXPECT_TRUE(near_colour(pixel(im, shade.x, shade.y), glm::vec3(lit)));
            EXPECT_EQ(renderer.stats().shadow_draw_calls, 0);
        }
    }
}

TEST_F(RenderGLScene, ShorterDrawDistanceOnLowQualityDropsFarThings) {
    Harness h;
    MeshRenderer* far_box = nullptr;
    h.load_fixture([&](Scene& s) {
        lit_stage(s);
        GameObject& o = s.create_object("far");
        // Inside the camera's own far distance of 100 m, so only the quality level's shorter reach
        // can drop it.
        o.transform().set_position({0, 0, 90});
        far_box = &o.add_component<MeshRenderer>(box_mesh(glm::vec3(-2), glm::vec3(2), glm::vec4(1)));
    });
    renderer.set_quality(3);
    draw(h.scene());
    EXPECT_EQ(renderer.stats().instances, 1);
    renderer.set_quality(1);
    draw(h.scene());
    EXPECT_EQ(renderer.stats().instances, 0);
    // What the game counts as seen does not hang on the quality level.
    EXPECT_TRUE(far_box->was_visible());
}

// The high level smooths edges with several samples per pixel; the others
// draw them hard. Counted on the slanted edges of a white box on black.
TEST_F(RenderGLScene, HighQualityAntiAliasesEdgesAndTheOthersDoNot) {
    Harness h;
    h.load_fixture([&](Scene& s) {
        Camera& cam = s.create_object("camera").add_component<Camera>();
        cam.clear = CameraClear::color;
        cam.clear_color = {0, 0, 0, 1};
        cam.far_distance = 100.0f;
        RenderSettings& rs = s.system<RenderSettings>();
        // Full ambient and no sun make every face of the box pure white. On a black background a
        // grey pixel can then only come from an edge that covers part of it.
        rs.set_flat_ambient(glm::vec3(1.0f));
        rs.sun_color = glm::vec3(0.0f);
        rs.fog_enabled = false;
        GameObject& o = s.create_object("box");
        o.transform().set_position({0, 0, 6});
        o.transform().set_euler_angles({0, 0, 27});  // slanted edges on screen
        o.add_component<MeshRenderer>(box_mesh(glm::vec3(-1), glm::vec3(1), glm::vec4(1)));
    });
    // Red alone is enough, as the picture has only greys. The margins of 20 at both ends keep
    // nearly black and nearly white pixels out of the count.
    auto partly_covered = [](const Image& im) {
        int n = 0;
        for (std::size_t i = 0; i < im.rgba.size(); i += 4)
            if (im.rgba[i] > 20 && im.rgba[i] < 235) ++n;
        return n;
    };
    struct Case {
        int level;
        bool smooth;
    };
    // Level 3 comes again at the end, to see that smoothing returns after levels without it on the
    // same renderer.
    for (const Case& c : {Case{3, true}, Case{1, false}, Case{0, false}, Case{3, true}}) {
        SCOPED_TRACE(c.level);
        renderer.set_quality(c.level);
        const Image im = draw(h.scene());
        EXPECT_TRUE(near_colour(pixel(im, 160, 120), glm::vec3(1.0f)));  // the box is there either way
        EXPECT_TRUE(near_colour(pixel(im, 5, 5), glm::vec3(0.0f)));
        if (c.smooth) {
            EXPECT_GE(renderer.stats().msaa_samples, 4);
            EXPECT_GT(partly_covered(im), 150);  // the edges' pixels, half in and half out
        } else {
            EXPECT_EQ(renderer.stats().msaa_samples, 0);
            EXPECT_EQ(partly_covered(im), 0);
        }
    }
}

// A driver that lists multisampling but refuses it: storage for more than
// `refuse_above` samples a pixel is never made, so the framebuffer is
// incomplete, as a driver short of memory or of a format's support leaves it.
int refuse_above = 0;
// GL calls a plain function with no room for state of its own, so the driver's real entry point
// and the limit are kept in globals.
PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC real_storage = nullptr;
void GL_APIENTRY refusing_storage(GLenum target, GLsizei samples, GLenum format, GLsizei w, GLsizei h) {
    // Returns without raising a GL error, so the renderer can only find out from the incomplete
    // framebuffer. With a limit of 2, a request for 4 samples is dropped and one for 2 goes
    // through.
    if (samples > refuse_above) return;
    real_storage(target, samples, format, w, h);
}

TEST_F(RenderGLScene, ADriverThatRefusesMultisamplingGetsFewerSamplesThenNoneAndSaysSo) {
    Harness h;
    h.load_fixture([&](Scene& s) {
        Camera& cam = s.create_object("camera").add_component<Camera>();
        cam.clear = CameraClear::color;
        cam.clear_color = {0, 0, 0, 1};
        cam.far_distance = 100.0f;
        RenderSettings& rs = s.system<RenderSettings>();
        rs.set_flat_ambient(glm::vec3(1.0f));
        rs.sun_color = glm::vec3(0.0f);
        rs.fog_enabled = false;
        GameObject& o = s.create_object("box");
        o.transform().set_position({0, 0, 6});
        o.transform().set_euler_angles({0, 0, 27});
        o.add_component<MeshRenderer>(box_mesh(glm::vec3(-1), glm::vec3(1), glm::vec4(1)));
    });
    struct Case {
        const char* driver;
        int refuse_above;
        // With a limit of 2 the renderer tries 4, is refused and settles for 2. With a limit of 0
        // every multisampled request fails and it draws with none.
        int samples;  // what the frame gets
        const char* said;
    };
    for (const Case& c : {Case{"gives two at most", 2, 2, "anti-aliasing with 2 samples instead of"},
                          Case{"gives none", 0, 0, "drawing without anti-aliasing"}}) {
        SCOPED_TRACE(c.driver);
        const DriverAllocations driver;
        // The renderer gets its GL functions in `init`, so it has to be shut down and started
        // again to pick up the refusing one.
        renderer.shutdown();
        // A log for each case, so that the refusals counted below are this case's alone.
        Log quiet;
        quiet.set_echo(false);
        refuse_above = c.refuse_above;
        const GlLoader loader = [](const char* name) -> void* {
            void* f = SDL_GL_GetProcAddress(name);
            // Only this one function is replaced; the rest go straight to the driver. The real
            // address is kept so that allowed requests can be passed on.
            if (std::string_view(name) != "glRenderbufferStorageMultisample") return f;
            real_storage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC>(f);
            return reinterpret_cast<void*>(&refusing_storage);
        };
        ASSERT_TRUE(renderer.init(quiet, loader));
        renderer.set_quality(3);
        // Several frames, because a renderer that tried again each time would log the refusal
        // three times.
        for (int frame = 0; frame < 3; ++frame) {
            const Image im = draw(h.scene());
            EXPECT_TRUE(near_colour(pixel(im, 160, 120), glm::vec3(1.0f))) << "the picture is drawn all the same";
            EXPECT_EQ(renderer.stats().msaa_samples, c.samples);
        }
        EXPECT_TRUE(quiet.contains("refused a 4x multisampled framebuffer")) << quiet.lines().back();
        EXPECT_TRUE(quiet.contains(c.said)) << quiet.lines().back();
        // `TearDown` looks only at the fixture's log, so GL errors in this one have to be checked
        // here.
        EXPECT_FALSE(quiet.contains("renderer: GL error"));
        // Asked once, not again every frame.
        int refusals = 0;
        for (const std::string& line : quiet.lines()) refusals += line.find("refused a 4x") != std::string::npos;
        EXPECT_EQ(refusals, 1);
    }
    // Starts the renderer again with the usual loader and the fixture's log, so that `TearDown`
    // finds it as `SetUp` left it.
    renderer.shutdown();
    ASSERT_TRUE(renderer.init(log));
}

TEST_F(RenderGLScene, TransparentMaterialBlendsOverWhatIsBehind) {
    Harness h;
    h.load_fixture([&](Scene& s) {
        lit_stage(s);
        // Overrides the light of `lit_stage`, so surfaces show their own colours unshaded and the
        // result is the blend alone.
        s.system<RenderSettings>().set_flat_ambient(glm::vec3(1.0f));
        s.system<RenderSettings>().sun_color = glm::vec3(0.0f);
        GameObject& back = s.create_object("back");
        back.transform().set_position({0, 0, 10});
        back.add_component<MeshRenderer>(box_mesh(glm::vec3(-3), glm::vec3(3), {1, 0, 0, 1}));
        GameObject& glass = s.create_object("glass");
        glass.transform().set_position({0, 0, 4});
        // The mesh is white and the tint comes from this renderer's material. Its alpha of 0.5
        // makes it blend: 0.5 * blue + 0.5 * red = (0.5, 0, 0.5).
        glass.add_component<MeshRenderer>(box_mesh(glm::vec3(-1), glm::vec3(1), glm::vec4(1)))
            .material()
            .color = {0, 0, 1, 0.5f};
    });
    const Image im = draw(h.scene());
    // Blue at half over red: the glass's two faces (front and, seen through it, none: back faces are culled).
    EXPECT_TRUE(near_colour(pixel(im, 160, 120), {0.5f, 0, 0.5f}));
}

TEST_F(RenderGLScene, ParticlesAreDrawnInOneInstancedCall) {
    Harness h;
    ParticleSystem* fountain = nullptr;
    h.load_fixture([&](Scene& s) {
        lit_stage(s);
        GameObject& o = s.create_object("fountain");
        o.transform().set_position({0, -1, 6});
        fountain = &o.add_component<ParticleSystem>();
        fountain->start_speed = 3.0f;
        fountain->start_size = 0.4f;
        fountain->start_color = {1, 1, 1, 1};
        fountain->emission_rate = 100.0f;
        // A second system, there to show that particles of different systems still go into one
        // call.
        GameObject& p2 = s.create_object("second");
        p2.transform().set_position({1, -1, 6});
        p2.add_component<ParticleSystem>();
    });
    // Taken before any step, so nothing has been emitted yet and the image can serve as the empty
    // background.
    const Image before = draw(h.scene());
    EXPECT_EQ(renderer.stats().particles, 0);
    h.step(20);
    const Image after = draw(h.scene());
    const FrameStats st = renderer.stats();
    EXPECT_GT(fountain->particle_count(), 20u);
    EXPECT_GT(st.particles, 20);
    EXPECT_EQ(st.draw_calls, 2);  // sky and every particle at once
    int changed = 0;
    // Steps by whole pixels and compares red only: white particles change it wherever the sky
    // behind them has less.
    for (std::size_t i = 0; i < after.rgba.size(); i += 4)
        if (after.rgba[i] != before.rgba[i]) ++changed;
    EXPECT_GT(changed, 100);
}

TEST_F(RenderGLScene, ChangedMeshIsUploadedAgain) {
    Harness h;
    auto mesh = box_mesh(glm::vec3(-1), glm::vec3(1), {1, 0, 0, 1});
    h.load_fixture([&](Scene& s) {
        lit_stage(s);
        GameObject& o = s.create_object("box");
        o.transform().set_position({0, 0, 5});
        o.add_component<MeshRenderer>(mesh);
    });
    // The first draw puts the red mesh on the GPU. Without it the second check would pass even if
    // changed data were never uploaded.
    EXPECT_TRUE(near_colour(pixel(draw(h.scene()), 160, 120), {0.75f, 0, 0}));
    MeshData d;
    d.add_box(glm::vec3(-1), glm::vec3(1), {0, 0, 1, 1});
    // The renderer component keeps the same mesh object and only its data changes, so the renderer
    // has to notice the change by itself.
    mesh->set_data(std::move(d));
    EXPECT_TRUE(near_colour(pixel(draw(h.scene()), 160, 120), {0, 0, 0.75f}));
}

// A deferred mesh is made when first drawn, not before; once on the GPU its
// CPU copy goes, and a second renderer gets it made again.
TEST_F(RenderGLScene, ADeferredMeshIsMadeWhenFirstDrawnAndKeptOnlyOnTheGpu) {
    Harness h;
    int made = 0;
    // The function counts its calls, so the test can tell when the data is made and how often.
    auto mesh = Mesh::deferred([&] {
        ++made;
        MeshData d;
        d.add_box(glm::vec3(-1), glm::vec3(1), {1, 0, 0, 1});
        return d;
    });
    h.load_fixture([&](Scene& s) {
        lit_stage(s);
        GameObject& o = s.create_object("box");
        o.transform().set_position({0, 0, 5});
        o.add_component<MeshRenderer>(mesh);
    });
    // Loading the scene and adding the renderer component must not make the mesh; only drawing
    // may.
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(near_colour(pixel(draw(h.scene()), 160, 120), {0.75f, 0, 0}));
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(mesh->data_resident());
    EXPECT_EQ(mesh->triangle_count(), 12u);  // what it is stays known
    const std::uint64_t version = mesh->version();
    EXPECT_TRUE(near_colour(pixel(draw(h.scene()), 160, 120), {0.75f, 0, 0}));
    // The second frame draws from the GPU copy, so the missing CPU data is not made again.
    EXPECT_EQ(made, 1);

    // What the first renderer uploaded does not serve this one, and the CPU copy is gone, so the
    // function has to run a second time.
    Renderer second;
    ASSERT_TRUE(second.init(log));
    second.render(h.scene(), kSize);
    EXPECT_TRUE(near_colour(pixel(second.read_pixels(), 160, 120), {0.75f, 0, 0}));
    EXPECT_EQ(made, 2);
    EXPECT_EQ(mesh->version(), version);  // the same geometry, not a change to upload again
    second.shutdown();

    // A plain mesh keeps its CPU copy: callers read it.
    auto plain = box_mesh(glm::vec3(-1), glm::vec3(1), {0, 1, 0, 1});
    // Puts the plain mesh on the same object, so the draw below uploads it by the same path as the
    // deferred one.
    h.scene().find("box")->get_component<MeshRenderer>()->set_mesh(plain);
    draw(h.scene());
    EXPECT_TRUE(plain->data_resident());
    EXPECT_EQ(plain->data().triangle_count(), 12u);
}

}  // namespace
}  // namespace talmesa
