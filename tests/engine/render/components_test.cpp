// Render components without GL: materials, registration with the scene,
// instanced groups, particles, quality levels and scene lighting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl_api.hpp"
#include "engine/render/instanced_mesh_renderer.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/quality.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/render_world.hpp"
#include "engine/render/renderer.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// Each call builds a fresh mesh, so two renderers in a test share a mesh only if the test passes
// the same pointer. The box is centred on its origin with sides of 1, which puts its corners
// sqrt(0.75), about 0.866, from the centre; the group bounds test relies on that figure.
std::shared_ptr<Mesh> unit_box() {
    MeshData d;
    d.add_box(glm::vec3(-0.5f), glm::vec3(0.5f), glm::vec4(1.0f));
    return Mesh::make(std::move(d));
}

// Asking for material() is what splits a renderer from the shared material: the first call makes a
// private copy, later calls return that same copy, and set_shared_material drops it again. The
// test follows the colour through instance_data(), the values handed on for drawing.
TEST(RenderComponents, MaterialCopyTintsOneRendererOnly) {
    Harness h;
    auto shared = std::make_shared<Material>(Material{{1, 0, 0, 1}, 0});
    MeshRenderer* a = nullptr;
    MeshRenderer* b = nullptr;
    h.load_fixture([&](Scene& s) {
        a = &s.create_object("a").add_component<MeshRenderer>(unit_box(), shared);
        b = &s.create_object("b").add_component<MeshRenderer>(unit_box(), shared);
    });
    // Red turns to green in a's copy alone. The lines below check that the shared object, and b
    // which still points at it, stay red.
    a->material().color = {0, 1, 0, 1};
    EXPECT_EQ(shared->color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(b->shared_material(), shared);
    EXPECT_NE(a->shared_material(), shared);
    EXPECT_TRUE(a->has_own_material());
    EXPECT_EQ(&a->material(), a->shared_material().get());  // one copy, not one per call
    EXPECT_EQ(a->instance_data().color, glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(b->instance_data().color, glm::vec4(1, 0, 0, 1));
    // Changing the shared one still reaches everyone sharing it.
    shared->color = {0, 0, 1, 1};
    EXPECT_EQ(b->instance_data().color, glm::vec4(0, 0, 1, 1));
    // Assigning a shared material discards the private copy, so a shows the blue set on the shared
    // one just above and its own green is lost.
    a->set_shared_material(shared);
    EXPECT_FALSE(a->has_own_material());
    EXPECT_EQ(a->instance_data().color, glm::vec4(0, 0, 1, 1));
}

TEST(RenderComponents, NoMaterialIsPlainWhiteAndACopyStartsWhite) {
    Harness h;
    MeshRenderer* r = nullptr;
    h.load_fixture([&](Scene& s) { r = &s.create_object("r").add_component<MeshRenderer>(unit_box()); });
    EXPECT_EQ(r->instance_data().color, glm::vec4(1.0f));
    // With no shared material to copy, material() has to create one. It starts white, so setting
    // only the emission must leave the colour alone, and the emission comes out in params.x.
    r->material().emission = 1.0f;
    EXPECT_EQ(r->material().color, glm::vec4(1.0f));
    EXPECT_FLOAT_EQ(r->instance_data().params.x, 1.0f);
}

TEST(RenderComponents, WasVisibleIsFalseUntilDrawnAndSettableForTests) {
    Harness h;
    MeshRenderer* r = nullptr;
    h.load_fixture([&](Scene& s) { r = &s.create_object("r").add_component<MeshRenderer>(unit_box()); });
    // Stepping runs the engine but there is no camera in this scene, so nothing can have been seen
    // yet.
    h.step(3);
    EXPECT_FALSE(r->was_visible());
    r->set_was_visible_for_testing(true);
    EXPECT_TRUE(r->was_visible());
    // Hidden things are not seen.
    r->game_object().set_active(false);
    // Being inactive wins over the value forced two lines earlier, so a test that sets visibility
    // by hand still gets false for a hidden object.
    EXPECT_FALSE(r->was_visible());
}

// Seen means inside a camera's view and draw distance where the cameras stand
// now: worked out without drawing, so a headless run decides as a window does.
TEST(RenderComponents, WasVisibleFollowsTheCamerasWithoutDrawing) {
    Harness h;
    Camera* cam = nullptr;
    std::map<std::string, MeshRenderer*> box;
    InstancedMeshRenderer* row = nullptr;
    h.load_fixture([&](Scene& s) {
        GameObject& c = s.create_object("camera");
        cam = &c.add_component<Camera>();
        // The box at z = 201 reaches from 200.5 to 201.5, so even its near face lies past this
        // limit.
        cam->far_distance = 200.0f;
        auto place = [&](const char* name, glm::vec3 p, int layer) {
            GameObject& o = s.create_object(name);
            o.set_layer(layer);
            o.transform().set_position(p);
            box[name] = &o.add_component<MeshRenderer>(unit_box());
        };
        place("ahead", {0, 0, 6}, 0);
        place("behind", {0, 0, -6}, 0);
        place("aside", {30, 0, 2}, 0);
        place("past far", {0, 0, 201}, 0);
        // This box spans x 6.1 to 7.1 and z 5.5 to 6.5. Its centre lies at a sideways slope of 6.6
        // / 6 = 1.1, but its innermost far corner at 6.1 / 6.5, about 0.94. A check on the centre
        // point alone would miss it. The next box starts at 7.5 / 6.5, about 1.15, and is wholly
        // outside.
        place("at the edge", {6.6f, 0, 6}, 0);    // its centre outside a 16:9 view, a corner in it
        place("past the edge", {8.0f, 0, 6}, 0);
        place("far layer", {0, 0, 50}, 5);
        row = &s.create_object("row").add_component<InstancedMeshRenderer>(unit_box());
        row->add_instance(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -40)));
    });
    // The screen size gives the camera its aspect ratio, so it has to be set before the sideways
    // cases are checked.
    h.engine().input().set_screen_size({1280, 720});
    struct Case {
        const char* name;
        bool seen;
    };
    for (const Case& c : {Case{"ahead", true}, Case{"behind", false}, Case{"aside", false}, Case{"past far", false},
                          Case{"at the edge", true}, Case{"past the edge", false}, Case{"far layer", true}})
        EXPECT_EQ(box[c.name]->was_visible(), c.seen) << c.name;
    EXPECT_FALSE(row->was_visible());
    // A square screen is narrower: the edge box is out of it.
    h.engine().input().set_screen_size({720, 720});
    EXPECT_FALSE(box["at the edge"]->was_visible());
    h.engine().input().set_screen_size({1280, 720});
    // The layer's own distance, and the layers the camera draws.
    cam->layer_cull_distances[5] = 40.0f;
    // The box at z = 50 is well inside the camera's 200 but beyond the 40 now set for layer 5.
    EXPECT_FALSE(box["far layer"]->was_visible());
    // Taking the 40 away first means the next check depends on the culling mask and not on the
    // distance.
    cam->layer_cull_distances[5] = 0.0f;
    // The mask holds one bit per layer. Clearing bit 5 leaves layer 0 drawn, which the checks
    // after the turn need.
    cam->culling_mask &= ~(1u << 5);
    EXPECT_FALSE(box["far layer"]->was_visible());
    // Turn round: what is seen follows at once.
    cam->transform().set_euler_angles({0, 180, 0});
    EXPECT_FALSE(box["ahead"]->was_visible());
    EXPECT_TRUE(box["behind"]->was_visible());
    EXPECT_TRUE(row->was_visible());
    // A second camera in a corner of the screen counts too.
    GameObject& second = h.scene().create_object("second");
    // A yaw of 90 degrees faces +x. The box at (30, 0, 2) is then about 4 degrees off the axis,
    // while the first camera, now facing -z, cannot see it.
    second.transform().set_euler_angles({0, 90, 0});
    second.add_component<Camera>().viewport = {0, 0, 0.25f, 0.25f};
    EXPECT_TRUE(box["aside"]->was_visible());
    // A hidden camera sees nothing.
    second.set_active(false);
    EXPECT_FALSE(box["aside"]->was_visible());
}

TEST(RenderComponents, OnlyEnabledAndShownComponentsAreListed) {
    Harness h;
    std::vector<MeshRenderer*> rs;
    Camera* cam = nullptr;
    GameObject* parent = nullptr;
    h.load_fixture([&](Scene& s) {
        parent = &s.create_object("parent");
        for (int i = 0; i < 5; ++i)
            rs.push_back(&s.create_object("r" + std::to_string(i), parent).add_component<MeshRenderer>(unit_box()));
        cam = &s.create_object("cam").add_component<Camera>();
    });
    RenderWorld& w = h.scene().system<RenderWorld>();
    // Comparing as a set leaves the list free to change its order when something is removed. A set
    // also hides duplicates, which is why the size of the real list is checked separately after
    // enabling twice.
    auto listed = [&] {
        return std::set<MeshRenderer*>(w.mesh_renderers().begin(), w.mesh_renderers().end());
    };
    EXPECT_EQ(listed().size(), 5u);
    ASSERT_EQ(w.cameras().size(), 1u);

    rs[1]->set_enabled(false);                // the middle of the list goes
    rs[4]->game_object().set_active(false);  // the end too
    EXPECT_EQ(listed(), (std::set<MeshRenderer*>{rs[0], rs[2], rs[3]}));
    rs[1]->set_enabled(true);
    rs[1]->set_enabled(true);  // twice is once
    EXPECT_EQ(listed(), (std::set<MeshRenderer*>{rs[0], rs[1], rs[2], rs[3]}));
    EXPECT_EQ(w.mesh_renderers().size(), 4u);

    rs[0]->game_object().destroy();
    h.step();
    EXPECT_EQ(listed(), (std::set<MeshRenderer*>{rs[1], rs[2], rs[3]}));
    // Hiding the parent takes out the remaining children at once, without a step. The camera is
    // not under this parent, so it has to be disabled by itself.
    parent->set_active(false);
    EXPECT_TRUE(w.mesh_renderers().empty());
    cam->set_enabled(false);
    EXPECT_TRUE(w.cameras().empty());
}

// Instances are sorted into square cells of the group size, and each group carries a bounding
// sphere that must hold all of its boxes. Moving the object or changing its material must show up
// in the groups the next time they are asked for.
TEST(RenderComponents, InstancesAreGroupedByCellAndFollowTheObject) {
    Harness h;
    InstancedMeshRenderer* trees = nullptr;
    h.load_fixture([&](Scene& s) { trees = &s.create_object("trees").add_component<InstancedMeshRenderer>(unit_box()); });
    trees->set_group_size(10.0f);
    // With cells of 10 these fall into three groups: x 1 and 2 together, x 15 and 16 together, and
    // the negative one alone. Rounding -5 / 10 towards zero would put it in with the first pair
    // and give two groups.
    const glm::vec3 places[] = {{1, 0, 1}, {2, 0, 3}, {15, 0, 1}, {16, 0, 2}, {-5, 0, -5}};
    for (const glm::vec3& p : places) trees->add_instance(glm::translate(glm::mat4(1.0f), p), {1, 0.5f, 1, 1});
    EXPECT_EQ(trees->instance_count(), 5u);
    const auto& groups = trees->groups();
    ASSERT_EQ(groups.size(), 3u);
    std::size_t total = 0;
    for (const auto& g : groups) {
        total += g.instances.size();
        for (const InstanceData& d : g.instances) {
            // The rows are those of a 3x4 transform, so the w of each row is one coordinate of the
            // instance's position.
            const glm::vec3 pos(d.row0.w, d.row1.w, d.row2.w);
            // The distance to the instance's centre plus its half-diagonal of 0.866 must fit in
            // the radius. Bounds around the centres alone would let boxes at the rim be culled
            // while still in view.
            EXPECT_LE(glm::length(pos - g.bounds.center) + 0.866f, g.bounds.radius + 1e-3f);
            EXPECT_EQ(d.color, glm::vec4(1, 0.5f, 1, 1));  // the tint times white
        }
    }
    EXPECT_EQ(total, 5u);

    trees->transform().set_position({100, 0, 0});
    const InstanceData& moved = trees->groups()[0].instances[0];
    // The smallest x placed is -5, which becomes 95 after the move, so this holds whichever group
    // comes first.
    EXPECT_GT(moved.row0.w, 90.0f);
    trees->material().color = {0, 0, 1, 1};
    EXPECT_EQ(trees->groups()[0].instances[0].color, glm::vec4(0, 0, 1, 1));  // blue times the tint
}

TEST(RenderComponents, ParticlesFlyUnderGravityAndDieAtTheirLifetime) {
    Harness h;
    ParticleSystem* ps = nullptr;
    h.load_fixture([&](Scene& s) {
        GameObject& o = s.create_object("fountain");
        o.transform().set_position({0, 1, 0});
        ps = &o.add_component<ParticleSystem>();
        ps->emission_rate = 60.0f;
        ps->lifetime = 1.0f;
        ps->start_speed = 6.0f;
        // With no variation in speed or direction, a particle's age alone fixes its position,
        // which is what lets the loop below check against one formula.
        ps->speed_variation = 0.0f;
        ps->spread_degrees = 0.0f;
    });
    EXPECT_TRUE(ps->is_playing());
    h.step(30);  // half a second
    EXPECT_NEAR(static_cast<double>(ps->particle_count()), 30.0, 1.0);
    // Straight up at 6 m/s from y = 1: every particle is on the same ballistic curve.
    for (const auto& p : ps->particles()) {
        const float t = p.age;
        // The tolerance asks for the exact curve. Updating speed and then position once a step of
        // 1/60 s would be off by about 0.5 * 9.81 / 60 = 0.08 at an age of one second.
        EXPECT_NEAR(p.position.y, 1.0f + 6.0f * t - 0.5f * 9.81f * t * t, 1e-3f);
        EXPECT_NEAR(p.position.x, 0.0f, 1e-4f);
        EXPECT_LT(p.age, 1.0f);
    }
    h.step(60);
    EXPECT_NEAR(static_cast<double>(ps->particle_count()), 60.0, 1.0);  // a steady state: rate times lifetime

    // A plain stop ends emission but lets the particles in flight live out their time, so the
    // system is still alive while no longer playing.
    ps->stop();
    EXPECT_FALSE(ps->is_playing());
    EXPECT_TRUE(ps->is_alive());
    // A lifetime is 60 steps; one more makes sure the youngest particle has passed it.
    h.step(61);
    EXPECT_EQ(ps->particle_count(), 0u);
    EXPECT_FALSE(ps->is_alive());
}

TEST(RenderComponents, ParticlesFadeRespectTheCapAndWaitWhenNotPlayingOnAwake) {
    Harness h;
    ParticleSystem* quiet = nullptr;
    ParticleSystem* capped = nullptr;
    h.load_fixture([&](Scene& s) {
        quiet = &s.create_object("quiet").add_component<ParticleSystem>();
        // Set inside the fixture, before the object wakes, since waking is when the flag matters.
        quiet->play_on_awake = false;
        capped = &s.create_object("capped").add_component<ParticleSystem>();
        // Ten steps at this rate would make about 166 particles, far more than the cap of 25.
        capped->emission_rate = 1000.0f;
        capped->max_particles = 25;
    });
    h.step(10);
    EXPECT_EQ(quiet->particle_count(), 0u);
    // A burst by hand works on a system that is not playing.
    quiet->emit(3);
    EXPECT_EQ(quiet->particle_count(), 3u);
    EXPECT_EQ(capped->particle_count(), 25u);

    // Passing true also removes the live particles, so the fade check starts from an empty system.
    capped->stop(true);
    EXPECT_EQ(capped->particle_count(), 0u);
    capped->lifetime = 1.0f;
    capped->emit(1);
    capped->simulate(0.9f);
    ASSERT_EQ(capped->particle_count(), 1u);
    // Fading starts at 0.75 of the lifetime. At age 0.9 there is 0.1 left of the last 0.25, so
    // alpha is 0.1 / 0.25 = 0.4.
    EXPECT_NEAR(capped->particles()[0].color.a, 0.4f, 1e-3f);  // last quarter: fading
}

TEST(RenderComponents, QualityLevelsRunFromLowestToHigh) {
    ASSERT_EQ(quality_level_count(), 4);
    EXPECT_EQ(quality_name(1), "Low");
    EXPECT_EQ(quality_name(3), "High");
    EXPECT_FALSE(quality_preset(1).shadows);
    EXPECT_LT(quality_preset(1).draw_distance_scale, 1.0f);
    EXPECT_TRUE(quality_preset(3).shadows);
    EXPECT_GT(quality_preset(3).shadow_map_size, 0);
    EXPECT_FLOAT_EQ(quality_preset(3).draw_distance_scale, 1.0f);
    // Low draws the city to under half the distance: whole cells drop out.
    EXPECT_LE(quality_preset(1).draw_distance_scale, 0.5f);
    // Anti-aliasing on the high level alone.
    EXPECT_GE(quality_preset(3).msaa_samples, 4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(quality_preset(i).msaa_samples, 0) << i;
    // Draw distance must rise strictly from level to level, but shadow distance may stay equal, as
    // it can between levels without shadows.
    for (int i = 1; i < quality_level_count(); ++i) {
        EXPECT_GT(quality_preset(i).draw_distance_scale, quality_preset(i - 1).draw_distance_scale) << i;
        EXPECT_GE(quality_preset(i).shadow_distance, quality_preset(i - 1).shadow_distance) << i;
    }
    // Saved settings from another version: the nearest level, never a crash.
    EXPECT_EQ(clamp_quality(-2), 0);
    EXPECT_EQ(clamp_quality(17), 3);
    EXPECT_EQ(quality_name(99), "High");
    Renderer r;
    // Out-of-range levels are clamped here too, and this works on a renderer that has not been
    // initialised.
    r.set_quality(8);
    EXPECT_EQ(r.quality(), 3);
}

TEST(RenderComponents, SkyGradientAndFogFollowTheirSettings) {
    Harness h;
    h.load_fixture([](Scene&) {});
    RenderSettings& rs = h.scene().system<RenderSettings>();
    rs.sky_zenith_color = {0, 0, 1};
    rs.sky_horizon_color = {1, 1, 1};
    rs.sky_ground_color = {0, 1, 0};
    EXPECT_EQ(rs.sky_color({0, 1, 0}), glm::vec3(0, 0, 1));
    EXPECT_EQ(rs.sky_color({1, 0, 0}), glm::vec3(1, 1, 1));
    EXPECT_EQ(rs.sky_color({0, -1, 0}), glm::vec3(0, 1, 0));
    // The direction is 45 degrees up and not of unit length. Red goes from 1 at the horizon to 0
    // at the zenith, so a value strictly between shows a blend.
    const glm::vec3 mid = rs.sky_color({1, 1, 0});
    EXPECT_GT(mid.r, 0.0f);
    EXPECT_LT(mid.r, 1.0f);

    rs.fog_enabled = true;
    rs.fog_start = 100;
    rs.fog_end = 300;
    EXPECT_FLOAT_EQ(rs.fog_amount(50), 0.0f);
    // Fog grows linearly between start and end: (200 - 100) / (300 - 100) = 0.5. Nearer than the
    // start it is held at 0, and beyond the end at 1.
    EXPECT_FLOAT_EQ(rs.fog_amount(200), 0.5f);
    EXPECT_FLOAT_EQ(rs.fog_amount(400), 1.0f);
    rs.fog_enabled = false;
    EXPECT_FLOAT_EQ(rs.fog_amount(400), 0.0f);

    rs.set_sun_angles(90.0f, 0.0f);
    EXPECT_NEAR(rs.sun_direction.y, -1.0f, 1e-5f);
    // The first angle is the height above the horizon, so y is -sin 30 = -0.5 and x is -cos 30,
    // about -0.87.
    rs.set_sun_angles(30.0f, 90.0f);  // low in the +x sky: light travels towards -x, downwards
    EXPECT_LT(rs.sun_direction.x, -0.8f);
    EXPECT_NEAR(rs.sun_direction.y, -0.5f, 1e-5f);
    // The defaults: a warm sun, high.
    const RenderSettings fresh(h.scene());
    EXPECT_LT(fresh.sun_direction.y, -0.6f);
    EXPECT_GT(fresh.sun_color.r, fresh.sun_color.b);
    // With both colours equal, fully fogged geometry merges into the sky at the horizon.
    EXPECT_EQ(fresh.fog_color, fresh.sky_horizon_color);
}

TEST(RenderComponents, MissingGlFunctionIsNamed) {
    // The dummy is static so that its address outlives the call. It is not a function, so loading
    // may compare these pointers with null but must not call through them.
    auto loader = [](const char* name) -> void* {
        static int dummy = 0;  // any non-null address stands for a found function
        return std::string_view(name) == "glDrawElementsInstanced" ? nullptr : &dummy;
    };
    GlApi gl;
    std::string missing;
    EXPECT_FALSE(gl.load(loader, missing));
    EXPECT_EQ(missing, "glDrawElementsInstanced");
    EXPECT_FALSE(gl.loaded());

    Log log;
    log.set_echo(false);
    Renderer r;
    // The renderer meets the same gap through init: it returns false, stays not ready, and puts
    // the missing name in the log.
    EXPECT_FALSE(r.init(log, loader));
    EXPECT_FALSE(r.ready());
    EXPECT_TRUE(log.contains("glDrawElementsInstanced"));
}

}  // namespace
}  // namespace talmesa

namespace talmesa {
namespace {

// A street prop that falls leaves its row's drawing; the rest of the row,
// and the groups they make, stay as they were.
TEST(RenderComponents, InstancesLeaveAndRejoinTheDrawingByIndex) {
    Harness h;
    InstancedMeshRenderer* row = nullptr;
    h.load_fixture([&](Scene& s) {
        row = &s.create_object("row").add_component<InstancedMeshRenderer>(unit_box());
        row->set_group_size(10.0f);
        // With cells of 10, x = 1 and x = 3 share a group and x = 25 has its own, so hiding index
        // 2 empties a whole group.
        for (float x : {1.0f, 3.0f, 25.0f}) row->add_instance(glm::translate(glm::mat4(1.0f), glm::vec3(x, 0, 0)));
    });
    // Collects x in drawing order, group by group. The exact comparisons below therefore also fix
    // the order: an instance shown again returns to its old place, not to the end.
    auto drawn = [&] {
        std::vector<float> xs;
        for (const auto& g : row->groups())
            for (const InstanceData& i : g.instances) xs.push_back(i.row0.w);
        return xs;
    };
    ASSERT_EQ(drawn(), (std::vector<float>{1.0f, 3.0f, 25.0f}));
    row->set_instance_shown(0, false);
    EXPECT_EQ(drawn(), (std::vector<float>{3.0f, 25.0f}));
    EXPECT_FALSE(row->instance_shown(0));
    EXPECT_EQ(row->instance_count(), 3u) << "the others keep their numbers";
    row->set_instance_shown(2, false);
    EXPECT_EQ(drawn(), (std::vector<float>{3.0f}));
    EXPECT_EQ(row->groups().size(), 1u) << "a group with nothing shown is not drawn at all";
    row->set_instance_shown(0, true);
    EXPECT_EQ(drawn(), (std::vector<float>{1.0f, 3.0f}));
    row->set_instance_shown(7, false);  // no such instance: nothing happens
    EXPECT_EQ(drawn().size(), 2u);
}

}  // namespace
}  // namespace talmesa
