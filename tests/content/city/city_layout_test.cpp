/*
 * Tests loading and parsing of the city layout, and the lookup of what kind of ground lies at a
 * point. The shipped city is checked for size and variety by minimum counts, so it can be edited
 * without touching the tests. The error tests start from a valid fixture document, break one thing
 * in it, and expect a message that names the file and the faulty field. The surface tests parse
 * the same fixture and compare sampled points with known kinds and heights. One test class
 * redirects the data directory through an environment variable and puts it back afterwards.
 */
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "content/city/city_layout.hpp"
#include "tests/content/city/city_fixture.hpp"
#include "tests/content/city/city_test_support.hpp"

namespace talmesa {
namespace {

using city_test::fixture_json;
using city_test::shipped_city;
using nlohmann::json;
using ::testing::HasSubstr;

TEST(CityLayoutData, ShippedCityLoadsWithEveryDistrictAndPlace) {
    // Loads the file from disk here instead of taking the shared city, so a load error shows up as
    // this test's own message.
    const CityLayoutResult r = load_city_layout(city_layout_path());
    ASSERT_TRUE(r.ok()) << r.error;
    const CityLayout& c = *r.layout;
    EXPECT_GE(c.nodes.size(), 40u);
    EXPECT_GE(c.buildings.size(), 300u);
    EXPECT_GE(c.lots.size(), 10u);
    for (const char* id : {"country_house", "apartment", "dorm", "realtor", "rating_terminal_1"}) {
        EXPECT_NE(c.find_lot(id), nullptr) << id;
    }
    for (const char* name : {"tower", "fountain", "park", "sea"}) EXPECT_NE(c.find_landmark(name), nullptr) << name;
    // A set keeps each kind once, so its size is the number of different kinds in use, however
    // many blocks there are.
    std::set<BlockKind> kinds;
    for (const CityBlock& b : c.blocks) kinds.insert(b.kind);
    EXPECT_EQ(kinds.size(), 5u) << "buildings, plaza, park, promenade and verge blocks";
    // The tower is the tallest thing in the city, by a margin.
    float tower = 0.0f, others = 0.0f;
    // A building's height is the highest top among its parts, as parts can be stacked by their
    // base. It then raises one of two running maxima, chosen by the building's name. Without a
    // tower that maximum stays 0 and the comparison below fails; if the others reach 50 m, the
    // tower must pass 90 m.
    for (const Building& b : c.buildings) {
        float top = 0.0f;
        for (const BuildingPart& p : b.parts) top = std::max(top, p.base + part_height(p, c.storey_height));
        (b.name == "tower" ? tower : others) = std::max(b.name == "tower" ? tower : others, top);
    }
    EXPECT_GT(tower, others * 1.8f);
}

// From above the blocks differ: car parks, courts, small squares and flower
// beds among them, every kind of facade, roofs in many colours.
TEST(CityLayoutData, ShippedBlocksAndBuildingsVary) {
    const CityLayout& c = shipped_city();
    // A kind that never occurs reads as zero from the map, so it fails its minimum below without
    // any special handling.
    std::map<PathKind, int> areas;
    for (const ParkPath& p : c.paths) areas[p.kind]++;
    EXPECT_GE(areas[PathKind::parking], 4);
    EXPECT_GE(areas[PathKind::court], 3);
    EXPECT_GE(areas[PathKind::plaza], 3);
    EXPECT_GE(areas[PathKind::bed], 4);
    std::set<FacadeStyle> styles;
    std::set<std::tuple<int, int, int>> roofs;
    for (const Building& b : c.buildings) {
        styles.insert(b.facade);
        // Colours become whole numbers from 0 to 255 so they can be ordered in a set, and roofs
        // that differ by less than one such step may count as the same colour.
        roofs.insert({static_cast<int>(b.roof_color.r * 255), static_cast<int>(b.roof_color.g * 255), static_cast<int>(b.roof_color.b * 255)});
        // Roofs are darker than the walls under them.
        EXPECT_LT(glm::dot(glm::vec3(b.roof_color), glm::vec3(1.0f)), glm::dot(glm::vec3(b.wall_color), glm::vec3(1.0f))) << b.district;
    }
    EXPECT_EQ(styles.size(), 4u);
    EXPECT_GE(roofs.size(), 12u);
}

TEST(CityLayoutData, GarageStandsAwayFromTheStreets) {
    const CityLayout& c = shipped_city();
    // The garage is stored as centre and size, and the corners are worked out here to compare it
    // with the block and the roads.
    const Rect2 site{c.garage.center - c.garage.size * 0.5f, c.garage.center + c.garage.size * 0.5f};
    const CityBlock& block = c.blocks.at(static_cast<std::size_t>(c.garage.block));
    EXPECT_TRUE(block.interior.contains(site.min) && block.interior.contains(site.max));
    for (const Rect2& road : city_test::road_areas(c)) {
        // The negative inset grows the site by 15 m on every side. If no road overlaps the grown
        // rectangle, none comes within 15 m of the real one along x or z.
        EXPECT_FALSE(road.overlaps(site.inset(-15.0f))) << "the showroom keeps 15 m from every road";
    }
    EXPECT_TRUE(site.contains({c.garage.car_spot.x, c.garage.car_spot.z}));
    // The block's interior begins where its sidewalk ends, so a drive starting at the interior's
    // low z edge leaves no gap between the two.
    EXPECT_NEAR(c.garage.drive.min.y, block.interior.min.y, 1e-3f) << "its drive reaches the sidewalk";
}

// Gives each test an empty directory of its own and lets it change TALMESA_DATA freely. The
// variable belongs to the whole process, so a value left behind would send later tests to a
// directory that no longer exists.
class CityDataDir : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        // The process id keeps test processes running side by side apart, and the counter
        // separates tests within one process.
        dir_ = std::filesystem::temp_directory_path() /
               ("talmesa_city_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(dir_);
        // The value is copied into a string because the pointer from getenv may stop being valid
        // once the variable is changed. An empty optional records that it was not set at all,
        // which differs from being set to nothing.
        if (const char* old = std::getenv("TALMESA_DATA")) old_ = old;
    }
    void TearDown() override {
        // Restores the saved value, or removes the variable if there was none before the test.
        if (old_) ::setenv("TALMESA_DATA", old_->c_str(), 1);
        else ::unsetenv("TALMESA_DATA");
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
    std::optional<std::string> old_;
};

TEST_F(CityDataDir, EnvironmentOverridesTheSourceTree) {
    ::unsetenv("TALMESA_DATA");
    EXPECT_EQ(city_layout_path(), std::filesystem::path(TALMESA_SOURCE_DIR) / "content" / "data" / "city.json");
    ::setenv("TALMESA_DATA", dir_.c_str(), 1);
    EXPECT_EQ(city_layout_path(), dir_ / "city.json");
    // The stream is a temporary, so it is closed and its contents are written out at the end of
    // this statement, before the load below opens the file.
    std::ofstream(dir_ / "city.json") << fixture_json().dump();
    const CityLayoutResult r = load_city_layout(city_layout_path());
    ASSERT_TRUE(r.ok()) << r.error;
    // The fixture has four nodes and the shipped city at least 40, so the count tells which of the
    // two files was read.
    EXPECT_EQ(r.layout->nodes.size(), 4u) << "the fixture, not the shipped city";
}

TEST_F(CityDataDir, MissingFileNamesThePath) {
    const CityLayoutResult r = load_city_layout(dir_ / "nowhere.json");
    EXPECT_FALSE(r.ok());
    EXPECT_THAT(r.error, HasSubstr((dir_ / "nowhere.json").string()));
    EXPECT_THAT(r.error, HasSubstr("cannot open"));
}

// The starting point of the broken cases: they only prove something if the document is accepted
// before it is changed. It also pins the values filled in for fields the fixture leaves out.
TEST(CityLayoutErrors, FixtureIsValid) {
    const CityLayoutResult r = parse_city_layout(fixture_json().dump(), "fixture.json");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.layout->buildings.size(), 2u);
    EXPECT_EQ(r.layout->buildings[1].parts[0].roof, RoofShape::gable);
    EXPECT_EQ(r.layout->props[1].kind, PropKind::street_light);
    // Facades and accents default by district and roof colour; paths to walks.
    EXPECT_EQ(r.layout->buildings[0].facade, FacadeStyle::ribbon);
    EXPECT_EQ(r.layout->buildings[0].accent_color, r.layout->buildings[0].roof_color);
    EXPECT_EQ(r.layout->buildings[1].facade, FacadeStyle::house);
    // 0x5a is 90, and 90 / 255 is about 0.353. A conversion to linear light during parsing would
    // give a much smaller number.
    EXPECT_NEAR(r.layout->buildings[1].accent_color.g, 0x5a / 255.0f, 1e-6f) << "colours are kept as written";
    EXPECT_EQ(r.layout->paths[0].kind, PathKind::walk);
    EXPECT_EQ(r.layout->paths[1].kind, PathKind::bed);
    EXPECT_EQ(r.layout->paths[2].kind, PathKind::parking);
}

// One way to spoil the fixture. The name becomes part of the test's name, so it must be unique and
// made of letters, digits and underscores, and expected is a piece of the message, not all of it.
struct BrokenCase {
    const char* name;
    std::function<void(json&)> breaks;
    const char* expected;
};

class CityLayoutBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(CityLayoutBroken, GivesAnErrorNamingTheFileAndTheFault) {
    // Each case edits its own fresh document, so no damage carries over from one case to the next.
    json doc = fixture_json();
    GetParam().breaks(doc);
    // The document goes back through text, so the whole path from parsing to checking is covered.
    // JSON numbers are held as doubles, so a value such as 1e39, too big for a float, still
    // reaches the range check.
    const CityLayoutResult r = parse_city_layout(doc.dump(), "fixture.json");
    EXPECT_FALSE(r.ok());
    EXPECT_THAT(r.error, HasSubstr("fixture.json: "));
    EXPECT_THAT(r.error, HasSubstr(GetParam().expected));
}

// Most cases change a single field, so the message can only come from that change. Related faults
// can have different messages: 0 storeys fails as a size that isn't positive, while 5000 breaks
// the limit of 200. The repeated lot is a copy of lots[0], so the error points to the second one,
// lots[1].
INSTANTIATE_TEST_SUITE_P(
    City, CityLayoutBroken,
    ::testing::Values(
        BrokenCase{"top_level_array", [](json& d) { d = json::array(); }, "top level: expected an object"},
        BrokenCase{"missing_edges", [](json& d) { d.erase("edges"); }, "edges: missing"},
        BrokenCase{"text_for_number", [](json& d) { d["nodes"][1]["x"] = "ten"; }, "nodes[1].x: expected a number, found string"},
        BrokenCase{"edge_to_nowhere", [](json& d) { d["edges"][2]["to"] = 99; }, "edges[2].to: node 99 does not exist"},
        BrokenCase{"diagonal_street", [](json& d) { d["nodes"][2]["x"] = 90; }, "streets must run along x or along z"},
        BrokenCase{"no_lanes", [](json& d) { d["edges"][0]["lanes_forward"] = 0; d["edges"][0]["lanes_backward"] = 0; },
                   "edges[0]: needs at least one lane"},
        BrokenCase{"successor_missing", [](json& d) { d["lanes"][0]["next"] = {42}; }, "lanes[0].next[0]: lane 42 does not exist"},
        BrokenCase{"lane_beyond_edge", [](json& d) { d["lanes"][0]["index"] = 1; }, "lanes[0].index: lane 1 does not exist"},
        BrokenCase{"one_point_lane", [](json& d) { d["lanes"][1]["points"] = {{1.0, 2.0}}; }, "lanes[1].points: a lane needs at least two points"},
        BrokenCase{"unknown_turn", [](json& d) { d["lanes"][1]["turn"] = "u"; }, "lanes[1].turn: unknown turn"},
        BrokenCase{"road_point_lane", [](json& d) { d["road_points"][0]["lane"] = -1; }, "road_points[0].lane: lane -1 does not exist"},
        BrokenCase{"bad_colour", [](json& d) { d["buildings"][0]["wall"] = "#12345g"; }, "buildings[0].wall: expected a colour"},
        BrokenCase{"no_parts", [](json& d) { d["buildings"][1]["parts"] = json::array(); }, "buildings[1].parts: a building needs at least one part"},
        BrokenCase{"zero_storeys", [](json& d) { d["buildings"][0]["parts"][1]["storeys"] = 0; }, "buildings[0].parts[1]: needs a positive size"},
        BrokenCase{"short_vector", [](json& d) { d["buildings"][0]["parts"][0]["center"] = {30}; }, "buildings[0].parts[0].center: expected an array of 2 numbers"},
        BrokenCase{"unknown_prop", [](json& d) { d["props"][0]["kind"] = "statue"; }, "props[0].kind: unknown prop kind \"statue\""},
        BrokenCase{"unknown_path", [](json& d) { d["paths"][1]["kind"] = "moat"; }, "paths[1].kind: unknown path kind \"moat\""},
        BrokenCase{"unknown_facade", [](json& d) { d["buildings"][0]["facade"] = "gothic"; }, "buildings[0].facade: unknown facade \"gothic\""},
        BrokenCase{"inverted_block", [](json& d) { d["blocks"][0]["max"] = {1.0, 1.0}; }, "blocks[0]: min must be below max"},
        BrokenCase{"unknown_block_kind", [](json& d) { d["blocks"][0]["kind"] = "castle"; }, "blocks[0].kind: unknown block kind"},
        BrokenCase{"lot_twice", [](json& d) { d["lots"].push_back(d["lots"][0]); }, "lots[1].id: \"spare\" is used twice"},
        BrokenCase{"garage_block", [](json& d) { d["garage"]["block"] = 7; }, "garage.block: block 7 does not exist"},
        BrokenCase{"future_format", [](json& d) { d["format"] = 2; }, "format: only format 1 is known"},
        // Numbers past what a float counts in metres would hang or exhaust the builders.
        BrokenCase{"lane_point_far_away", [](json& d) { d["lanes"][1]["points"][1][1] = 1e8; }, "lanes[1].points[1][1]: out of range"},
        BrokenCase{"beyond_float", [](json& d) { d["nodes"][1]["x"] = 1e39; }, "nodes[1].x: out of range"},
        BrokenCase{"lane_point_outside_city", [](json& d) { d["lanes"][0]["points"][1] = {1.75, 5000.0}; }, "lanes[0].points[1]: lies outside the city"},
        BrokenCase{"huge_building", [](json& d) { d["buildings"][0]["parts"][0]["size"] = {2000.0, 14.0}; }, "buildings[0].parts[0].size: must be between 0 and 1000 m"},
        BrokenCase{"block_corner_far_out", [](json& d) { d["blocks"][0]["max"] = {900000.0, 120.0}; }, "blocks[0].max: lies outside the city"},
        BrokenCase{"city_too_big", [](json& d) { d["bounds"]["max"] = {50000.0, 120.0}; }, "bounds: the city may be at most 10000 m across"},
        BrokenCase{"skyscraper", [](json& d) { d["buildings"][0]["parts"][0]["storeys"] = 5000; }, "buildings[0].parts[0].storeys: must be between 0 and 200"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

TEST(CityLayoutErrors, TextThatIsNotJsonSaysWhere) {
    // An empty text, one that breaks off, one with a trailing comma, and bytes that aren't valid
    // UTF-8. Each has to come back as an error with a position, not as an exception out of the
    // parser.
    for (const char* text : {"", "{ \"format\": 1, \"nodes\": [", "{\"format\": 1,}", "\xff\xfe"}) {
        const CityLayoutResult r = parse_city_layout(text, "broken.json");
        EXPECT_FALSE(r.ok()) << text;
        EXPECT_THAT(r.error, HasSubstr("broken.json: not valid JSON"));
        EXPECT_THAT(r.error, HasSubstr("line"));
    }
}

TEST(CitySurface, ClassifiesEveryKindOfGround) {
    const CityLayoutResult r = parse_city_layout(fixture_json().dump(), "fixture.json");
    ASSERT_TRUE(r.ok()) << r.error;
    const CityLayout& c = *r.layout;
    struct Case {
        glm::vec2 p;
        SurfaceKind kind;
        float height;
    };
    // Several points lie where areas overlap, such as a path across the lawn, and fix which of
    // them wins. Over the sea the height is the water level, 19.3, not the floor. The beach drops
    // 0.7 m between its two points and ends at 18.9, under that level. Outside the bounds the kind
    // is none and the height 0.
    const Case cases[] = {
        {{0.0f, 50.0f}, SurfaceKind::road, 20.0f},       // on the west street
        {{0.0f, 0.0f}, SurfaceKind::road, 20.0f},        // in a junction
        {{5.0f, 50.0f}, SurfaceKind::sidewalk, 20.2f},   // inside the kerb
        {{50.0f, 95.0f}, SurfaceKind::sidewalk, 20.2f},  // the north sidewalk
        {{42.0f, 20.0f}, SurfaceKind::path, 20.2f},
        {{60.0f, 40.0f}, SurfaceKind::grass, 20.25f},
        {{53.0f, 31.0f}, SurfaceKind::grass, 20.25f},    // a flower bed lies on the lawn
        {{12.0f, 70.0f}, SurfaceKind::paving, 20.2f},    // the car park
        {{70.0f, 20.0f}, SurfaceKind::paving, 20.2f},    // the free lot is laid flat
        {{50.0f, 92.0f}, SurfaceKind::paving, 20.2f},    // the garage's drive
        {{50.0f, -20.0f}, SurfaceKind::shore, 19.6f},    // the top of the beach
        {{50.0f, -40.0f}, SurfaceKind::shore, 18.9f},    // the water's edge
        {{50.0f, -100.0f}, SurfaceKind::sea, 19.3f},
        {{110.0f, 110.0f}, SurfaceKind::none, 0.0f},
    };
    for (const Case& k : cases) {
        const SurfaceSample s = sample_surface(c, k.p);
        // Names are compared so that a failure shows which surface was found in words.
        EXPECT_EQ(surface_kind_name(s.kind), surface_kind_name(k.kind)) << k.p.x << "," << k.p.y;
        EXPECT_NEAR(s.height, k.height, 1e-4f) << k.p.x << "," << k.p.y;
    }
}

TEST(CitySurface, DerivedSidewalksFollowTheRoads) {
    json doc = fixture_json();
    // Without the east street the block's east side has no road, so no sidewalk.
    doc["edges"].erase(1);
    // The lists tied to the streets are emptied, so nothing in them can still refer to the street
    // just erased and make the parse fail for another reason.
    doc["lanes"] = json::array();
    doc["road_points"] = json::array();
    doc["crossings"] = json::array();
    const CityLayoutResult r = parse_city_layout(doc.dump(), "fixture.json");
    ASSERT_TRUE(r.ok()) << r.error;
    const CityBlock& b = r.layout->blocks[0];
    EXPECT_TRUE(b.road_sides[0]);
    EXPECT_FALSE(b.road_sides[1]);
    // On the west the interior starts at 6.5, behind the sidewalk. On the east it runs to 96.5
    // with no strip taken off, which is why the point at x = 95, only 1.5 m from that edge, is
    // grass.
    EXPECT_FLOAT_EQ(b.interior.min.x, 6.5f);
    EXPECT_FLOAT_EQ(b.interior.max.x, 96.5f);
    EXPECT_EQ(sample_surface(*r.layout, {95.0f, 50.0f}).kind, SurfaceKind::grass);
}

}  // namespace
}  // namespace talmesa
