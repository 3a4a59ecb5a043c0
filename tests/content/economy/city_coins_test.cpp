// The city's coins as data and as models: reading coins.json (and refusing a
// bad one without a crash), where the spawn points of the city stand, and the
// coin template's looks and pickup rings.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "content/city/city_layout.hpp"
#include "content/economy/city_coins.hpp"
#include "content/economy/coin_spots.hpp"
#include "content/economy/coin_templates.hpp"
#include "content/scenes/scenes.hpp"
#include "content/sounds/game_sounds.hpp"
#include "content/sounds/sound_bank.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/sphere_collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/economy/MoneySpawnPoint.hpp"
#include "game/economy/PickupPopup.hpp"
#include "game/economy/moneta.hpp"
#include "game/garage/Garage_controller.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// Checks coins first as text given to parse_coin_spots, then as files given to add_city_coins,
// then as spawn points in the loaded city, measured against the layout. The template tests build a
// long row of coins with build_field, step the scene, and ask CoinField for one of the wanted
// kind. The pickup tests then move the walker onto that coin, step until its handle goes empty,
// and examine the sound or popup left behind. The coin's position has to be read before that
// stepping, because the raw pointer is no use once the coin is gone.
class TempDir {
public:
    TempDir() {
        // The process id keeps apart test programs running at the same time, and the counter keeps
        // apart directories made within one program.
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("talmesa_coins_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // With an error code, a failed removal is reported there and not thrown; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // The temporary stream closes at the end of its statement, so the text is in the file before
    // the path is returned. The path is good only while this TempDir lives, since the destructor
    // removes the directory.
    std::filesystem::path write(const std::string& name, const std::string& text) const {
        const auto p = path_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

private:
    std::filesystem::path path_;
};

TEST(CoinSpots, ReadsEveryPosition) {
    // The second entry has a further key, "ground", which must not stop its position being read.
    // The spots must come back in the order of the file.
    const auto r = parse_coin_spots(
        R"({"format": 1, "coins": [{"position": [1, 2.5, -3]}, {"position": [1000.25, 20.2, 990], "ground": "path"}]})",
        "coins.json");
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.spots.size(), 2u);
    EXPECT_EQ(r.spots[0], glm::vec3(1.0f, 2.5f, -3.0f));
    EXPECT_EQ(r.spots[1], glm::vec3(1000.25f, 20.2f, 990.0f));
}

TEST(CoinSpots, ABadFileGivesNoSpotsAndSaysWhy) {
    struct Case {
        const char* text;
        // A part of the expected message, not the whole of it.
        const char* says;
    };
    // Three large numbers fail at three stages: 1e999 already fails as JSON, 1e300 is read but
    // fits no float, and 1e8 fits a float but is out of range. In the syntax case the stray brace
    // is the 12th character of the second line, counting the leading space. The coins[1] cases put
    // a good entry first, so they also show that it is not kept.
    const Case cases[] = {
        {"", "not valid JSON"},
        {R"({"format": 1, "coins": [)", "not valid JSON"},
        {"[1, 2]", "object at the top"},
        {R"({"coins": []})", "\"format\""},
        {R"({"format": 2, "coins": []})", "\"format\""},
        {R"({"format": 1})", "\"coins\""},
        {R"({"format": 1, "coins": {"position": [1, 2, 3]}})", "\"coins\""},
        {R"({"format": 1, "coins": [{"position": [1, 2, 3]}, 7]})", "coins[1]"},
        {R"({"format": 1, "coins": [{"position": [1, 2, 3]}, {"position": [1e8, 2, 3]}]})", "coins[1].position: out of range"},
        {"{\"format\": 1,\n \"coins\": [}", "line 2, column 12"},  // a syntax error says where
        {R"({"format": 1, "coins": [{"position": [1, 2]}]})", "three numbers"},
        {R"({"format": 1, "coins": [{"position": [1, "2", 3]}]})", "three numbers"},
        {R"({"format": 1, "coins": [{"place": [1, 2, 3]}]})", "\"position\""},
        {R"({"format": 1, "coins": [{"position": [1, 2, 1e999]}]})", "not valid JSON"},
        {R"({"format": 1, "coins": [{"position": [1, 2, 1e300]}]})", "not finite"},  // no float holds it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto r = parse_coin_spots(c.text, "bad_coins.json");
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.spots.empty()) << "all or nothing";
        // The name comes from the second argument; the text is passed directly and no such file is
        // opened here.
        EXPECT_NE(r.error.find("bad_coins.json"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
    }
}

TEST(CityCoins, AMalformedOrMissingFileIsLoggedAndGivesNoCoins) {
    TempDir dir;
    // The text breaks off inside the second entry, after a complete first one, so a count of 0
    // shows that the good beginning is not used either.
    const auto broken = dir.write("coins.json", R"({"format": 1, "coins": [{"position": [1, 2, 3]}, {"posit)");
    // other.json is written only to get the directory's path from it; absent.json is never
    // created, which makes the second case a missing file.
    for (const auto& file : {broken, dir.write("other.json", "{}").parent_path() / "absent.json"}) {
        SCOPED_TRACE(file.string());
        Harness h;
        // Starts at a value that cannot pass, so the 0 expected below has to come from
        // add_city_coins.
        std::size_t added = 99;
        h.load_fixture([&](Scene& s) { added = add_city_coins(s, file); });
        h.step(10);  // the scene runs on without coins
        EXPECT_EQ(added, 0u);
        EXPECT_TRUE(h.scene().find_components<MoneySpawnPoint>(true).empty());
        EXPECT_TRUE(h.log().contains(file.filename().string())) << "the log names the file";
        EXPECT_TRUE(h.log().contains("no coins"));
    }
}

TEST(CityCoins, SpawnPointsStandOnWalkableGroundAllOverTheCity) {
    const CityLayoutResult city = load_city_layout(city_layout_path());
    ASSERT_TRUE(city.ok()) << city.error;
    const CityLayout& layout = *city.layout;

    Harness h;
    h.load_scene(scene_numbers::city);
    h.step();
    const auto points = h.scene().find_components<MoneySpawnPoint>(true);
    ASSERT_GE(points.size(), 40u);
    std::vector<glm::vec2> placed;
    for (const MoneySpawnPoint* p : points) {
        const glm::vec3 at = p->transform().position();
        // The ground plane is world x and z, so from here on the y of a 2D point holds world z.
        const glm::vec2 ground{at.x, at.z};
        SCOPED_TRACE(::testing::Message() << at.x << ", " << at.y << ", " << at.z);
        EXPECT_TRUE(layout.bounds.contains(ground, 5.0f));
        const SurfaceSample s = sample_surface(layout, ground);
        EXPECT_TRUE(s.kind == SurfaceKind::sidewalk || s.kind == SurfaceKind::paving || s.kind == SurfaceKind::path)
            << surface_kind_name(s.kind);
        EXPECT_NEAR(at.y, s.height, 0.05f) << "stands on the ground, not in it or above it";
        for (const Building& b : layout.buildings)
            for (const BuildingPart& part : b.parts)
                EXPECT_FALSE(part_bounds(part).contains(ground)) << "inside a building";
        placed.push_back(ground);
    }
    // Spread out: no two points share a corner, and they cover most of the map.
    glm::vec2 lo(1e9f), hi(-1e9f);
    // The corners start inside out, so the first point sets both. Starting j at i + 1 compares
    // each pair once and no point with itself.
    for (std::size_t i = 0; i < placed.size(); ++i) {
        lo = glm::min(lo, placed[i]);
        hi = glm::max(hi, placed[i]);
        for (std::size_t j = i + 1; j < placed.size(); ++j) EXPECT_GT(glm::distance(placed[i], placed[j]), 20.0f);
    }
    EXPECT_GT((hi - lo).x, 0.6f * layout.bounds.size().x);
    EXPECT_GT((hi - lo).y, 0.6f * layout.bounds.size().y);
    // Each point has put out its first coin (or that coin rolled nothing).
    int coins = 0;
    for (const MoneySpawnPoint* p : points) coins += p->current_coin() ? 1 : 0;
    // With 40 points, at least 21 must have a coin out; the rest may have rolled nothing.
    EXPECT_GT(coins, static_cast<int>(points.size()) / 2);
}

// Holds the coins as handles, so one that has been picked up reads as empty and is skipped.
// first() gives the earliest coin of the wanted kind, or null. It asks is_gold_part or is_money
// outright, because a coin that rolled nothing is neither.
struct CoinField {
    std::vector<Handle<GameObject>> coins;
    Handle<GameObject> walker;
    GameObject* first(bool gold) const {
        for (const auto& c : coins)
            if (c && (gold ? c->get_component<moneta>()->is_gold_part() : c->get_component<moneta>()->is_money()))
                return c.get();
        return nullptr;
    }
};

// Lays 300 coins along x, 6 apart, from 0 to 1794, so that both kinds can be expected among them.
// The walker starts 40 away from the row in z and touches no coin until a test moves it.
void build_field(Scene& s, CoinField& field) {
    const Template coin = make_coin_template(make_coin_models());
    for (int i = 0; i < 300; ++i) field.coins.emplace_back(&s.instantiate(coin, {6.0f * i, 0.0f, 0.0f}));
    GameObject& walker = s.create_object("walker");
    walker.set_tag("Player");
    walker.transform().set_position({0.0f, 0.0f, -40.0f});
    walker.add_component<Rigidbody>().set_kinematic(true);
    walker.add_component<BoxCollider>(glm::vec3(0.5f, 1.8f, 0.5f), glm::vec3(0.0f, 0.9f, 0.0f));
    field.walker = &walker;
}

// The average vertex colour of a shown look.
glm::vec4 look_colour(const GameObject& coin, const char* part) {
    const GameObject* look = coin.child(part);
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that returns one. A missing or hidden part gives all zeros, which fails the strict colour
    // comparisons of the caller.
    EXPECT_NE(look, nullptr) << part;
    if (!look || !look->active()) return glm::vec4(0.0f);
    const MeshRenderer* r = look->get_component<MeshRenderer>();
    glm::vec4 sum(0.0f);
    // Averages the colours stored in the mesh, each vertex counting the same, so lighting and
    // material play no part.
    for (const Vertex& v : r->mesh()->data().vertices) sum += v.color;
    return sum / static_cast<float>(r->mesh()->data().vertices.size());
}

TEST(CoinTemplate, MoneyLooksGreenAndAGoldPartAmberEachWithItsGlow) {
    CoinField field;
    Harness h;
    h.load_fixture([&](Scene& s) { build_field(s, field); });
    h.step();
    GameObject* money = field.first(false);
    GameObject* gold = field.first(true);
    ASSERT_TRUE(money && gold);
    const glm::vec4 green = look_colour(*money, "money_model");
    // Green must lead by a quarter: with red at 0.4 it has to be above 0.5.
    EXPECT_GT(green.g, green.r * 1.25f);
    EXPECT_GT(green.g, green.b * 1.25f);
    const glm::vec4 amber = look_colour(*gold, "goldpart_model");
    EXPECT_GT(amber.r, amber.g);
    EXPECT_GT(amber.g, amber.b * 2.0f);
    // A coin shows one look at a time, so the other kind's model must be switched off.
    EXPECT_FALSE(money->child("goldpart_model")->active());
    EXPECT_FALSE(gold->child("money_model")->active());
    for (auto [coin, glow] : {std::pair{money, "money_light"}, std::pair{gold, "goldpart_light"}}) {
        const GameObject* light = coin->child(glow);
        ASSERT_TRUE(light->active()) << glow;
        const MeshRenderer* r = light->get_component<MeshRenderer>();
        EXPECT_TRUE(r->mesh()->has_translucent_vertices()) << "a soft halo";
        EXPECT_EQ(r->shared_material()->emission, 1.0f) << "glows whatever the light";
    }
    const SphereCollider* trigger = money->get_component<SphereCollider>();
    ASSERT_NE(trigger, nullptr);
    // A trigger notices the walker without pushing it away.
    EXPECT_TRUE(trigger->is_trigger());
}

TEST(CoinTemplate, EachKindRingsWithItsOwnSound) {
    struct Case {
        bool gold;
        std::string_view clip;
    };
    for (const Case c : {Case{false, sound::coin}, Case{true, sound::gold_part}}) {
        SCOPED_TRACE(c.clip);
        CoinField field;
        Harness h;
        h.load_fixture([&](Scene& s) { build_field(s, field); });
        h.step();
        GameObject* coin = field.first(c.gold);
        ASSERT_NE(coin, nullptr);
        // The handle shows when the coin is gone. The loop below allows up to five frames and
        // stops at the first one that finds it empty.
        Handle<GameObject> taken(coin);
        field.walker->transform().set_position(coin->transform().position());
        for (int i = 0; i < 5 && taken; ++i) h.step();
        ASSERT_FALSE(taken);
        h.step();  // the ring starts playing on its first frame
        GameObject* ring = h.scene().find("money_ring");
        ASSERT_NE(ring, nullptr);
        const AudioSource* source = ring->get_component<AudioSource>();
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->clip(), game_sounds().get(c.clip));
        EXPECT_TRUE(source->is_playing());
        // The exact 1 also shows that the walker took a single gold part and none of its
        // neighbours.
        EXPECT_EQ(Garage_controller::gold_parts, c.gold ? 1 : 0);
    }
}

TEST(CoinTemplate, APickedCoinSaysWhatItPaidRisingFromItThenGoes) {
    struct Case {
        bool gold;
        glm::vec4 color;
    };
    for (const Case c : {Case{false, PickupPopup::kMoneyColor}, Case{true, PickupPopup::kGoldColor}}) {
        SCOPED_TRACE(c.gold ? "gold part" : "money");
        CoinField field;
        Harness h;
        // The popup's label is a screen element, so this scene gets a canvas and a camera, which
        // the ring test does without.
        h.load_fixture([&](Scene& s) {
            build_field(s, field);
            make_canvas(s, "UI_game", 0);
            GameObject& cam = s.create_object("camera");
            cam.add_component<Camera>();
        });
        h.step();
        GameObject* coin = field.first(c.gold);
        ASSERT_NE(coin, nullptr);
        // The camera a few metres off, looking at the coin.
        GameObject& cam = *h.scene().find("camera");
        // The camera is placed before the pickup, so the coin is already in view when the popup
        // appears.
        cam.transform().set_position(coin->transform().position() + glm::vec3(0.0f, 1.5f, -6.0f));
        cam.transform().look_at(coin->transform().position() + glm::vec3(0.0f, 1.0f, 0.0f));
        // What a money coin pays is worked out from the change: 120 before and 135 after must show
        // "+15". A gold part shows "+1".
        const int money_before = Garage_controller::moneys;
        Handle<GameObject> taken(coin);
        field.walker->transform().set_position(coin->transform().position());
        for (int i = 0; i < 5 && taken; ++i) h.step();
        ASSERT_FALSE(taken);
        h.step();
        const PickupPopup* popup = h.scene().find_component<PickupPopup>();
        ASSERT_NE(popup, nullptr);
        const std::string paid = c.gold ? "+1" : "+" + std::to_string(Garage_controller::moneys - money_before);
        EXPECT_EQ(popup->text(), paid);
        // If nothing were paid, a popup saying "+0" would match the text worked out above, so that
        // is ruled out here.
        EXPECT_NE(paid, "+0");
        const UiText* label = popup->label();
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->game_object().active()) << "in view";
        EXPECT_EQ(label->text, paid);
        // Only red, green and blue are compared, because alpha falls as the label fades.
        EXPECT_EQ(glm::vec3(label->color), glm::vec3(c.color));
        const ParticleSystem* burst = h.scene().find("pickup_sparkle")->get_component<ParticleSystem>();
        EXPECT_GT(burst->particle_count(), 5u) << "a small burst";
        // It rises on the screen and fades...
        const float y0 = label->game_object().get_component<RectTransform>()->offset_min().y;
        // The label is still read after this, so the popup must outlast 0.8 seconds; the next wait
        // brings it to about 1.4, by when it must be gone.
        h.step_seconds(0.8);
        EXPECT_GT(label->game_object().get_component<RectTransform>()->offset_min().y, y0 + 20.0f);
        EXPECT_LT(label->color.a, 0.9f);
        // ... and is gone, number and all.
        h.step_seconds(0.6);
        // Both the component and its object are looked for, so an empty object left behind would
        // fail too.
        EXPECT_EQ(h.scene().find_component<PickupPopup>(), nullptr);
        EXPECT_EQ(h.scene().find("pickup_popup"), nullptr);
    }
}

}  // namespace
}  // namespace talmesa
