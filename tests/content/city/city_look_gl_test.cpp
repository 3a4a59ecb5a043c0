// The city as the game draws it: the real scene through the real renderer,
// checked at known places on screen, and the cost of the first view.
// Needs a display: run under `xvfb-run -a`.
//
// The disabled case writes pictures of a few viewpoints for looking by eye:
//   xvfb-run -a talmesa_tests --gtest_also_run_disabled_tests --gtest_filter='CityLookGL.DISABLED_*'
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "content/people/figure.hpp"
#include "content/people/pedestrian.hpp"
#include "content/scenes/city_world.hpp"
#include "content/scenes/scenes.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/frame_drawer.hpp"
#include "engine/platform/screenshot.hpp"
#include "engine/platform/window.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/random.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/composite_renderer.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_settings.hpp"
#include "tests/content/city/city_test_support.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

constexpr glm::ivec2 kSize{960, 540};

glm::vec3 pixel(const Image& im, glm::ivec2 p) {
    const std::size_t i = (static_cast<std::size_t>(p.y) * static_cast<std::size_t>(im.width) + static_cast<std::size_t>(p.x)) * 4;
    return glm::vec3(im.rgba[i], im.rgba[i + 1], im.rgba[i + 2]);
}

float luma(glm::vec3 c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }
float chroma(glm::vec3 c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }

std::string show(glm::vec3 c) {
    return "(" + std::to_string(int(c.r)) + ", " + std::to_string(int(c.g)) + ", " + std::to_string(int(c.b)) + ")";
}

bool on_screen(glm::ivec2 p) { return p.x >= 0 && p.x < kSize.x && p.y >= 0 && p.y < kSize.y; }

struct Viewpoint {
    const char* name;
    glm::vec3 eye;
    glm::vec3 target;
};

// Behind and above the player at the first start, looking where they face,
// as the walking camera first shows it.
Viewpoint start_view(const CityLayout& c) {
    const glm::vec2 f = heading_direction(c.player_start.heading_deg);
    const glm::vec3 feet{c.player_start.position.x, c.heights.sidewalk, c.player_start.position.z};
    return {"start", feet + glm::vec3(-f.x, 0.0f, -f.y) * 4.5f + glm::vec3(0, 2.4f, 0),
            feet + glm::vec3(f.x, 0.0f, f.y) * 12.0f + glm::vec3(0, 1.2f, 0)};
}

// Each test opens the game's own window, as the platform tests do, and draws
// into it: the same context the game gets, closed again after the test.
class CityLookGL : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string problem =
            display_problem(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("SDL_VIDEODRIVER"));
        if (!problem.empty()) GTEST_SKIP() << problem;
        WindowSettings settings;
        settings.size = kSize;
        settings.title = "talmesa city look test";
        settings.vsync = false;
        Window::Opened opened = Window::open(settings, h.log());
        if (!opened.window) GTEST_SKIP() << opened.error;
        window = std::move(opened.window);
        ASSERT_EQ(window->drawable_size(), kSize);
        ASSERT_TRUE(drawer.init(h.log()));
        h.load_scene(scene_numbers::city);
        // Past the fade in from black.
        h.step_seconds(2.0);
        GameObject* cam = h.scene().find_with_tag("MainCamera");
        ASSERT_NE(cam, nullptr);
        camera = cam->get_component<Camera>();
        ASSERT_NE(camera, nullptr);
    }
    void TearDown() override {
        if (IsSkipped()) return;
        EXPECT_FALSE(h.log().contains("renderer: GL error"));
    }

    // Puts the main camera at a viewpoint (between frames, so nothing moves it back) and draws.
    Image draw_from(const Viewpoint& v) {
        camera->transform().set_position(v.eye);
        camera->transform().look_at(v.target);
        drawer.draw(h.scene(), kSize);
        return drawer.read_pixels();
    }
    // Where a world point lands on the last drawn picture (top row first).
    glm::ivec2 screen_of(glm::vec3 world) const {
        const glm::vec3 v = camera->world_to_viewport_point(world, float(kSize.x) / float(kSize.y));
        return {int(v.x * float(kSize.x)), int((1.0f - v.y) * float(kSize.y))};
    }

    testing::Harness h;
    std::unique_ptr<Window> window;  // before the drawer, whose GL objects go first
    FrameDrawer drawer;
    Camera* camera = nullptr;
};

TEST_F(CityLookGL, FirstViewStaysWithinItsDrawCallBudget) {
    const CityLayout& c = city_test::shipped_city();
    draw_from(start_view(c));
    const FrameStats s = drawer.stats();
    RecordProperty("draw_calls", s.draw_calls);
    RecordProperty("shadow_draw_calls", s.shadow_draw_calls);
    RecordProperty("triangles", static_cast<int>(s.triangles));
    // Every call counts: the view, its shadows, the minimap and the screen layer;
    // the rating terminal and its host may stand in this view (4 calls). The
    // passers-by in view add a call per body-part mesh they show (builds, hair
    // styles, sleeves, legs), in the view and again in the shadows. The city
    // is drawn in cells, a call each, so that far ones are left out: a few
    // more calls than a handful of big chunks took, and far fewer triangles.
    // The street props that fall over are drawn instanced, a call a kind in
    // each pass; the garage's inside is never drawn from the street. The
    // budget is the game's at 1280x720 (the same 16:9 view as here).
    EXPECT_LE(s.draw_calls, 150) << s.shadow_draw_calls << " into shadows, " << s.ui_draw_calls << " for the UI";
    EXPECT_LE(s.triangles, 320'000) << "shadow pass and minimap included";
    EXPECT_GT(s.shadow_draw_calls, 0) << "the top quality level has sun shadows";
}

// A crowd ahead of the start view: `count` people in rows from 4 m to 90 m
// out, so some are near, some in the middle band and some far (stand-ins),
// each in one of the wardrobe's looks. Returns their figures.
std::vector<Figure*> place_crowd(testing::Harness& h, const CityLayout& c, int count) {
    const Viewpoint v = start_view(c);
    glm::vec3 f = v.target - v.eye;
    f.y = 0.0f;
    f = glm::normalize(f);
    const glm::vec3 side(f.z, 0.0f, -f.x);
    Random random(5);
    std::vector<Figure*> figures;
    for (int i = 0; i < count; ++i) {
        const float along = 4.0f + 86.0f * float(i) / float(count);
        const float across = (random.value() - 0.5f) * along * 0.7f;
        const glm::vec3 at = v.eye + f * along + side * across;
        const float ground = sample_surface(c, {at.x, at.z}).height;
        GameObject& person =
            make_pedestrian(h.scene(), random_wardrobe_look(random), {at.x, ground, at.z}, random.range(0.0f, 360.0f));
        figures.push_back(person.find_descendant("model")->get_component<Figure>());
    }
    return figures;
}

// Everyone in the city (its own passers-by too) shown or hidden.
void show_people(testing::Harness& h, bool shown) {
    for (Figure* f : h.scene().find_components<Figure>(true)) f->game_object().set_active(shown);
}

// People are drawn through shared composite meshes: however many looks a
// crowd wears and however many of them are near, in the middle or far, its
// parts take a few instanced calls in the view and in the shadows.
TEST_F(CityLookGL, TwoHundredPeopleInViewAddFewDrawCalls) {
    const CityLayout& c = city_test::shipped_city();
    const std::vector<Figure*> crowd = place_crowd(h, c, 200);
    // Into their detail bands, the camera where the view puts it.
    for (int i = 0; i < 10; ++i) {
        draw_from(start_view(c));
        h.step(1);
    }
    std::array<int, 3> bands{};
    for (Figure* f : crowd) ++bands[static_cast<std::size_t>(f->animator()->detail_band())];
    EXPECT_GT(bands[0], 10) << "near";
    EXPECT_GT(bands[1], 10) << "middle";
    EXPECT_GT(bands[2], 10) << "far";

    draw_from(start_view(c));
    const FrameStats with = drawer.stats();
    show_people(h, false);
    draw_from(start_view(c));
    const FrameStats without = drawer.stats();
    RecordProperty("people_draw_calls", with.draw_calls - without.draw_calls);
    EXPECT_GT(with.instances, without.instances + 150) << "the crowd is in view";
    EXPECT_LE(with.draw_calls - without.draw_calls, 15)
        << with.shadow_draw_calls - without.shadow_draw_calls << " of them into shadows";
}

// Drawn together, people look exactly as their parts drawn one by one:
// every part at its own place in its own colour, near and far.
TEST_F(CityLookGL, PeopleDrawnTogetherLookAsTheirPartsDrawnOneByOne) {
    const CityLayout& c = city_test::shipped_city();
    const std::vector<Figure*> crowd = place_crowd(h, c, 60);
    for (int i = 0; i < 10; ++i) {
        draw_from(start_view(c));
        h.step(1);
    }
    // One waves a phone about: a part shown by a pose.
    crowd[2]->animator()->set_bool("phone", true);
    h.step(40);
    const Image together = draw_from(start_view(c));
    const int together_calls = drawer.stats().draw_calls;
    for (Figure* f : h.scene().find_components<Figure>(true))
        f->game_object().get_component<CompositeRenderer>()->set_enabled(false);
    const Image apart = draw_from(start_view(c));
    EXPECT_GT(drawer.stats().draw_calls, together_calls + 20) << "drawn part by part this time";
    ASSERT_EQ(together.rgba.size(), apart.rgba.size());
    int differ = 0, people = 0;
    const Image bare = [&] {
        show_people(h, false);
        return draw_from(start_view(c));
    }();
    for (std::size_t i = 0; i + 3 < together.rgba.size(); i += 4) {
        bool person = false, off = false;
        for (std::size_t k = 0; k < 3; ++k) {
            person = person || together.rgba[i + k] != bare.rgba[i + k];
            off = off || std::abs(int(together.rgba[i + k]) - int(apart.rgba[i + k])) > 2;
        }
        people += person;
        differ += off;
    }
    EXPECT_GT(people, 2000) << "the crowd covers pixels";
    EXPECT_LE(differ, people / 200) << "of " << people << " pixels the crowd covers";
}

// The city is drawn in cells: a shorter draw distance leaves whole far cells
// (and whatever stands on them) out, while what is near is drawn the same.
TEST_F(CityLookGL, LowerLevelsDrawLessOfTheFarCityAndTheSameNearIt) {
    const CityLayout& c = city_test::shipped_city();
    int cells = 0;
    for (GameObject* o : h.scene().find("City")->children())
        if (o->name() == "CityChunk" && !o->get_component<MeshRenderer>()->mesh()->empty()) ++cells;
    EXPECT_GE(cells, 40) << "the city is cut finer than a few big chunks";

    // Down the whole length of Bay Avenue from its west end.
    const glm::vec3 eye{720.0f, c.heights.road + 6.0f, 838.0f};
    const Viewpoint v{"down_the_avenue", eye, eye + glm::vec3(100.0f, -6.0f, 2.0f)};
    const glm::vec3 near_road{eye.x + 40.0f, c.heights.road, eye.z + 2.0f};
    ASSERT_EQ(sample_surface(c, {near_road.x, near_road.z}).kind, SurfaceKind::road);
    struct Seen {
        long long triangles;
        int instances;
        glm::vec3 road;
    };
    std::map<int, Seen> seen;
    for (int level : {3, 1, 0}) {
        SCOPED_TRACE(level);
        drawer.set_quality(level);
        const Image im = draw_from(v);
        const glm::ivec2 at = screen_of(near_road);
        ASSERT_TRUE(on_screen(at));
        seen[level] = {drawer.stats().triangles, drawer.stats().instances, pixel(im, at)};
    }
    EXPECT_LT(seen[1].instances, seen[3].instances);
    EXPECT_LT(seen[0].instances, seen[1].instances);
    EXPECT_LT(seen[1].triangles * 10, seen[3].triangles * 7) << "low draws well under the high level's triangles";
    // Forty metres ahead the street is the street on every level (the two
    // without shadows alike), not a hole onto the sky.
    for (int level : {3, 1, 0}) {
        EXPECT_LT(luma(seen[level].road), 130.0f) << level << " " << show(seen[level].road);
        EXPECT_LT(chroma(seen[level].road), 24.0f) << level << " " << show(seen[level].road);
    }
    EXPECT_LT(glm::length(seen[1].road - seen[0].road), 6.0f) << show(seen[1].road) << " vs " << show(seen[0].road);
}

TEST_F(CityLookGL, StreetSidewalkAndSkyShowTheirColours) {
    const CityLayout& c = city_test::shipped_city();
    const Image im = draw_from(start_view(c));
    const RenderSettings& rs = h.scene().system<RenderSettings>();

    // Station Road beside the start: the middle of its north-bound lane.
    const glm::ivec2 road_at = screen_of({983.4f, c.heights.road, 1125.0f});
    ASSERT_TRUE(on_screen(road_at));
    const glm::vec3 asphalt = pixel(im, road_at);
    EXPECT_GT(luma(asphalt), 60.0f) << "asphalt is grey, not black: " << show(asphalt);
    EXPECT_LT(luma(asphalt), 130.0f) << show(asphalt);
    EXPECT_LT(chroma(asphalt), 24.0f) << show(asphalt);

    // The sidewalk the player stands on, ahead and off to the side of them: light grey, lighter than the road.
    const glm::ivec2 walk_at = screen_of({987.2f, c.heights.sidewalk, 1107.0f});
    ASSERT_TRUE(on_screen(walk_at));
    const glm::vec3 walk = pixel(im, walk_at);
    EXPECT_GT(luma(walk), luma(asphalt) + 40.0f) << show(walk) << " vs " << show(asphalt);
    EXPECT_LT(chroma(walk), 30.0f) << show(walk);

    // The top of the screen is sky, bluer and darker than the horizon.
    const glm::vec3 sky = pixel(im, {kSize.x / 2, 2});
    EXPECT_GT(sky.b, sky.r + 40.0f) << show(sky);
    EXPECT_LT(luma(sky), luma(rs.sky_horizon_color * 255.0f)) << show(sky);
}

TEST_F(CityLookGL, FarCityMeltsIntoTheHorizon) {
    const CityLayout& c = city_test::shipped_city();
    RenderSettings& rs = h.scene().system<RenderSettings>();
    ASSERT_TRUE(rs.fog_enabled);
    // Down the whole length of Bay Avenue from its west end: its far part,
    // past the end of the fog, has the horizon's colour.
    const float z = 838.0f;
    const glm::vec3 eye{720.0f, c.heights.road + 6.0f, z};
    const glm::vec3 far_road{eye.x + rs.fog_end + 40.0f, c.heights.road, z + 2.0f};
    ASSERT_LT(glm::distance(far_road, eye), camera->far_distance);
    ASSERT_EQ(sample_surface(c, {far_road.x, far_road.z}).kind, SurfaceKind::road);
    const Viewpoint v{"down_the_avenue", eye, far_road};
    const Image with_fog = draw_from(v);
    const glm::ivec2 at = screen_of(far_road);
    ASSERT_TRUE(on_screen(at));
    const glm::vec3 fogged = pixel(with_fog, at);
    EXPECT_LT(glm::length(fogged - rs.fog_color * 255.0f), 6.0f) << show(fogged) << " vs fog " << show(rs.fog_color * 255.0f);
    // Without fog the same place is the street's own colour.
    rs.fog_enabled = false;
    const glm::vec3 clear = pixel(draw_from(v), at);
    EXPECT_GT(glm::length(clear - rs.fog_color * 255.0f), 30.0f) << show(clear);
}

TEST_F(CityLookGL, DISABLED_WritesPicturesOfViewpoints) {
    const CityLayout& c = city_test::shipped_city();
    const Landmark* tower = c.find_landmark("tower");
    const Landmark* fountain = c.find_landmark("fountain");
    ASSERT_TRUE(tower && fountain);
    const glm::vec3 start = c.player_start.position;
    const Viewpoint views[] = {
        start_view(c),
        {"start_back", start + glm::vec3(4.0f, 2.2f, 4.0f), start + glm::vec3(-20.0f, 3.0f, -30.0f)},
        {"tower", {1158.0f, 22.0f, 1026.0f}, {tower->center.x, 55.0f, tower->center.y}},
        {"downtown_street", {1162.0f, 21.8f, 1110.0f}, {1160.0f, 24.0f, 900.0f}},
        {"park", {fountain->center.x - 30.0f, 22.0f, fountain->center.y - 30.0f}, {fountain->center.x, 21.0f, fountain->center.y}},
        {"promenade", {1000.0f, 22.0f, 632.0f}, {1150.0f, 20.0f, 610.0f}},
        {"residential", {805.0f, 22.0f, 1000.0f}, {800.0f, 22.0f, 1200.0f}},
        {"down_the_avenue", {720.0f, 26.0f, 838.0f}, {1400.0f, 20.0f, 840.0f}},
        {"shops", {1246.0f, 21.8f, 1145.0f}, {1262.0f, 22.0f, 1185.0f}},
        {"seaside_shops", {1120.0f, 21.8f, 655.0f}, {1150.0f, 23.0f, 672.0f}},
        {"above_start", start + glm::vec3(-90.0f, 120.0f, -90.0f), start + glm::vec3(60.0f, 0.0f, 60.0f)},
        {"above_downtown", {1050.0f, 180.0f, 1200.0f}, {1200.0f, 20.0f, 900.0f}},
        {"above_sea", {1100.0f, 90.0f, 760.0f}, {1100.0f, 20.0f, 620.0f}},
    };
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("talmesa-city-views-" + std::to_string(stamp));
    for (const Viewpoint& v : views) {
        const Image im = draw_from(v);
        const FrameStats s = drawer.stats();
        EXPECT_TRUE(write_png(dir / (std::string(v.name) + ".png"), im, h.log()));
        std::printf("%-16s %3d draw calls (%d shadow, %d ui), %lld triangles\n", v.name, s.draw_calls, s.shadow_draw_calls,
                    s.ui_draw_calls, s.triangles);
    }
    std::printf("pictures in %s\n", dir.string().c_str());
}

}  // namespace
}  // namespace talmesa
