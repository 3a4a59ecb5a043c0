// Checks on the shipped city's data: where the game starts, what stands where,
// and whether traffic can go everywhere.
#include <algorithm>
#include <cmath>
#include <queue>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "content/city/city_geometry.hpp"
#include "content/city/city_layout.hpp"
#include "tests/content/city/city_test_support.hpp"

namespace talmesa {
namespace {

using namespace city_test;

// Drops the height. The layout's 2D points keep world z in their y, so car.y or mid.y below is a z
// coordinate, not a height.
glm::vec2 xz(glm::vec3 p) { return {p.x, p.z}; }

// Road counts as walkable, so a walker may cross a street; callers that must stay off it test for
// that themselves. Any kind not listed here, including none, is refused.
bool walkable(SurfaceKind k) {
    return k == SurfaceKind::road || k == SurfaceKind::sidewalk || k == SurfaceKind::paving ||
           k == SurfaceKind::path || k == SurfaceKind::grass;
}

// Nothing solid within `radius` of p: no building part, no prop.
std::string obstacle_near(const CityLayout& c, const CityCollision& col, glm::vec2 p, float radius) {
    for (const BuildingCollider& b : col.buildings) {
        // The box's first axis is the right of the heading, so half_extents.x pairs with it and
        // half_extents.z runs along the heading. Swapping the two would turn the footprint by a
        // quarter.
        const Obb2 o{xz(b.center), right_of(heading_direction(b.heading_deg)), {b.half_extents.x, b.half_extents.z}};
        if (distance(o, p) < radius) return "building " + std::to_string(b.building);
    }
    for (const PropCollider& pc : col.props) {
        // A box prop is treated as the circle through its corners, whatever way it is turned: half
        // extents of 0.3 and 0.4 m give a reach of 0.5 m. This can report a prop slightly early
        // but does not miss a corner.
        const float reach = pc.shape == PropShape::cylinder ? pc.radius : glm::length(glm::vec2(pc.half_extents.x, pc.half_extents.z));
        if (glm::distance(xz(pc.center), p) < reach + radius) {
            return std::string(prop_kind_name(pc.kind)) + " " + std::to_string(pc.prop);
        }
    }
    (void)c;
    // An empty string means the place is clear; walk_blocker relies on that.
    return {};
}

// Walks from `from` along `dir` for `length` metres; returns what stops a walker, or "".
std::string walk_blocker(const CityLayout& c, glm::vec2 from, glm::vec2 dir, float length, bool sidewalk_only) {
    // The obstacles come from the shipped geometry while the ground comes from c, so the answer is
    // meaningful only when c is the shipped layout.
    const CityCollision& col = shipped_geometry().collision;
    // Starting from the height under the first point makes the first comparison a step of zero.
    float last = sample_surface(c, from).height;
    // Both ends are sampled: 60 m gives 121 points. 0.5 is exact in binary, so the running sum
    // does not drift past the end.
    for (float s = 0.0f; s <= length; s += 0.5f) {
        const glm::vec2 p = from + dir * s;
        const SurfaceSample g = sample_surface(c, p);
        if (!walkable(g.kind)) return "no ground at " + std::to_string(s) + " m";
        if (sidewalk_only && g.kind != SurfaceKind::sidewalk) return "leaves the sidewalk at " + std::to_string(s) + " m";
        // The height is compared with the previous sample, not with the start. A slope rising 0.1
        // m per sample passes however high it climbs, while a single 0.3 m kerb stops the walker.
        if (std::abs(g.height - last) > 0.25f) return "a step of " + std::to_string(g.height - last) + " m at " + std::to_string(s);
        last = g.height;
        // The walker is a circle of 0.45 m radius. Samples are 0.5 m apart, so neighbouring
        // circles overlap and a thin post between two samples is still found.
        if (const std::string o = obstacle_near(c, col, p, 0.45f); !o.empty()) return o + " at " + std::to_string(s) + " m";
    }
    return {};
}

TEST(CityStartPlaces, PlayerStartsOnASidewalkWithTheWayAheadClear) {
    const CityLayout& c = shipped_city();
    const CityPlace& start = c.player_start;
    const SurfaceSample under = sample_surface(c, xz(start.position));
    // Comparing names instead of enum values makes a failure say which surface was found.
    EXPECT_EQ(surface_kind_name(under.kind), "sidewalk");
    EXPECT_NEAR(under.height, c.heights.sidewalk, 1e-4f);
    const float drop = start.position.y - under.height;
    EXPECT_GT(drop, 0.0f);
    EXPECT_LT(drop, 1.0f) << "a small drop onto the sidewalk";
    // The last argument lets the way ahead leave the sidewalk, so it may cross a road as long as
    // each kerb is no more than 0.25 m high.
    EXPECT_EQ(walk_blocker(c, xz(start.position), heading_direction(start.heading_deg), 60.0f, false), "");
}

TEST(CityStartPlaces, ASidewalkRunsSixtyMetresAlongTheStreetFromThePlayer) {
    const CityLayout& c = shipped_city();
    int clear = 0;
    // The street's direction is not looked up; all four compass headings are tried from the
    // player's position, and one that stays on the sidewalk for the full 60 m is enough.
    for (float h : {0.0f, 90.0f, 180.0f, 270.0f}) {
        if (walk_blocker(c, xz(c.player_start.position), heading_direction(h), 60.0f, true).empty()) ++clear;
    }
    EXPECT_GE(clear, 1);
}

TEST(CityStartPlaces, CarStartsInTheKerbLaneOfAnEastWestStreet) {
    const CityLayout& c = shipped_city();
    const glm::vec2 car = xz(c.car_start.position);
    int best = -1;
    float best_d = 1e9f;
    for (std::size_t i = 0; i < c.lanes.size(); ++i) {
        // Connectors belong to a junction, and the checks below need a lane with a street edge to
        // compare against.
        if (c.lanes[i].is_connector()) continue;
        const float d = polyline_distance(c.lanes[i].points, car);
        if (d < best_d) best_d = d, best = static_cast<int>(i);
    }
    // best stays -1 when there is no street lane at all, so this must come before it is used as an
    // index.
    ASSERT_GE(best, 0);
    const Lane& lane = c.lanes[static_cast<std::size_t>(best)];
    const RoadEdge& edge = c.edges[static_cast<std::size_t>(lane.edge)];
    EXPECT_LT(best_d, 0.3f) << "on the lane centre";
    const glm::vec2 dir = glm::normalize(lane.points.back() - lane.points.front());
    // 0.999 allows about 2.6 degrees off the axis; the 0.9998 for the heading allows about 1.1.
    EXPECT_GT(std::abs(dir.x), 0.999f) << "an east-west street";
    EXPECT_GT(glm::dot(dir, heading_direction(c.car_start.heading_deg)), 0.9998f) << "facing along its lane";
    // Lane indices count outward from the divider, so the kerb lane has the highest one: index 1
    // where two lanes run that way.
    EXPECT_EQ(lane.index, (lane.forward ? edge.lanes_forward : edge.lanes_backward) - 1) << "the kerb lane";
    // On an east-west edge both end nodes share the centre line's z, so either would serve here.
    // Larger z is north.
    const float centre_z = c.nodes[static_cast<std::size_t>(edge.from)].position.y;
    EXPECT_GT(centre_z, car.y);
    EXPECT_LT(centre_z - car.y, 4.0f) << "the centre line is a little north of the car";
    // The car's right side (it is 1.8 m wide) is well inside the kerb.
    const float kerb_z = edge.area.min.y;
    // 0.9 is half the car's width. With the kerb at z = 100, the car's centre must lie between
    // 100.9 and 102.4.
    EXPECT_GT(car.y - 0.9f, kerb_z);
    EXPECT_LT(car.y - 0.9f - kerb_z, 1.5f);
    EXPECT_EQ(sample_surface(c, car).kind, SurfaceKind::road);
    EXPECT_NEAR(glm::distance(car, xz(c.player_start.position)), 33.8f, 1.0f);
}

TEST(CityBlocks, TileTheGroundWithoutOverlappingRoadsOrEachOther) {
    const CityLayout& c = shipped_city();
    const std::vector<Rect2> roads = road_areas(c);
    for (std::size_t i = 0; i < c.blocks.size(); ++i) {
        for (const Rect2& r : roads) EXPECT_FALSE(c.blocks[i].area.overlaps(r)) << "block " << i;
        // Starting at i + 1 tests each pair once and keeps a block from being compared with
        // itself.
        for (std::size_t j = i + 1; j < c.blocks.size(); ++j) EXPECT_FALSE(c.blocks[i].area.overlaps(c.blocks[j].area)) << i << " " << j;
    }
    // Every point inside the bounds is road, block or shore: no holes in the city.
    for (float x = c.bounds.min.x + 0.37f; x < c.bounds.max.x; x += 7.3f) {
        // Sampling begins at the shore's edge, not at the bounds' own minimum. If the edges lie on
        // whole metres, the fractional offsets and steps keep the samples from landing exactly on
        // a border between two surfaces.
        for (float z = c.shore.area.min.y + 0.41f; z < c.bounds.max.y; z += 7.1f) {
            ASSERT_NE(sample_surface(c, {x, z}).kind, SurfaceKind::none) << x << "," << z;
        }
    }
}

TEST(CityBuildings, FootprintsStayClearOfRoadsSidewalksPathsAndLots) {
    const CityLayout& c = shipped_city();
    const std::vector<Rect2> roads = road_areas(c);
    std::vector<Rect2> kept_free;
    for (const CityLot& lot : c.lots) kept_free.push_back(lot.area());
    for (const ParkPath& p : c.paths) kept_free.push_back(p.area);
    // The garage is stored as a centre and a size, so its rectangle is built from half the size to
    // each side; its drive is kept free as a separate area.
    kept_free.push_back({c.garage.center - c.garage.size * 0.5f, c.garage.center + c.garage.size * 0.5f});
    kept_free.push_back(c.garage.drive);
    for (std::size_t i = 0; i < c.buildings.size(); ++i) {
        const Building& b = c.buildings[i];
        const CityBlock& block = c.blocks[static_cast<std::size_t>(b.block)];
        for (const BuildingPart& p : b.parts) {
            const Obb2 o = obb_of(p);
            for (glm::vec2 corner : o.corners()) {
                // The interior is the block without its sidewalk. It is convex, so having all
                // corners inside puts the whole part inside. The 1 mm of growth lets a wall stand
                // exactly on the line.
                ASSERT_TRUE(block.interior.inset(-1e-3f).contains(corner)) << "building " << i << " reaches its block's sidewalk";
            }
            // Parts can be turned, so the axis-aligned areas are converted to oriented boxes
            // before the overlap test.
            for (const Rect2& r : roads) ASSERT_FALSE(overlaps(o, obb_of(r))) << "building " << i;
            for (const Rect2& r : kept_free) ASSERT_FALSE(overlaps(o, obb_of(r))) << "building " << i;
        }
    }
}

TEST(CityBuildings, GroundFloorsDoNotOverlapEachOther) {
    const CityLayout& c = shipped_city();
    std::vector<std::pair<Obb2, std::size_t>> floors;
    for (std::size_t i = 0; i < c.buildings.size(); ++i) {
        for (const BuildingPart& p : c.buildings[i].parts) {
            // Parts with a higher base sit above the ground floor and are left out. The building's
            // index is kept so that parts of one building may overlap each other.
            if (p.base == 0.0f) floors.push_back({obb_of(p), i});
        }
    }
    for (std::size_t a = 0; a < floors.size(); ++a) {
        for (std::size_t b = a + 1; b < floors.size(); ++b) {
            if (floors[a].second == floors[b].second) continue;
            // Skips the costlier overlap test for distant pairs. It is valid only while the half
            // diagonals of two ground floors add up to less than 120 m; larger footprints need a
            // larger limit.
            if (glm::distance(floors[a].first.center, floors[b].first.center) > 120.0f) continue;
            ASSERT_FALSE(overlaps(floors[a].first, floors[b].first)) << floors[a].second << " " << floors[b].second;
        }
    }
}

TEST(CityBuildings, HeightsAndColoursVary) {
    const CityLayout& c = shipped_city();
    std::set<int> storeys;
    std::set<std::tuple<int, int, int>> walls;
    int setbacks_or_wings = 0, gables = 0;
    for (const Building& b : c.buildings) {
        for (const BuildingPart& p : b.parts) storeys.insert(p.storeys);
        // Colours are cut to whole 8-bit steps before counting, so tiny float differences do not
        // pass as variety: 0.500 and 0.501 both become 127.
        walls.insert({static_cast<int>(b.wall_color.r * 255), static_cast<int>(b.wall_color.g * 255), static_cast<int>(b.wall_color.b * 255)});
        if (b.parts.size() > 1) ++setbacks_or_wings;
        if (b.parts[0].roof == RoofShape::gable) ++gables;
    }
    EXPECT_GE(storeys.size(), 10u);
    EXPECT_GE(walls.size(), 8u);
    EXPECT_GE(setbacks_or_wings, 30);
    EXPECT_GE(gables, 50);
}

TEST(CityBounds, EverythingButTheSeaIsInside) {
    const CityLayout& c = shipped_city();
    const Rect2 b = c.bounds;
    for (const RoadNode& n : c.nodes) EXPECT_TRUE(b.contains(n.position));
    for (const Lane& l : c.lanes) {
        for (glm::vec2 p : l.points) ASSERT_TRUE(b.contains(p));
    }
    for (const RoadPoint& p : c.road_points) EXPECT_TRUE(b.contains(xz(p.position)));
    // For an axis-aligned area two opposite corners are enough. Building parts can be turned, so
    // all their corners are checked further down.
    for (const CityBlock& k : c.blocks) EXPECT_TRUE(b.contains(k.area.min) && b.contains(k.area.max));
    for (const ParkPath& p : c.paths) EXPECT_TRUE(b.contains(p.area.min) && b.contains(p.area.max));
    for (const Building& k : c.buildings) {
        for (const BuildingPart& p : k.parts) {
            for (glm::vec2 corner : obb_of(p).corners()) ASSERT_TRUE(b.contains(corner));
        }
    }
    for (const PropPlacement& p : c.props) ASSERT_TRUE(b.contains(xz(p.position)));
    for (const CityLot& l : c.lots) EXPECT_TRUE(b.contains(l.area().min) && b.contains(l.area().max)) << l.id;
    EXPECT_TRUE(b.contains(c.garage.center));
    EXPECT_TRUE(b.contains(c.shore.area.min) && b.contains(c.shore.area.max));
    EXPECT_TRUE(b.contains(xz(c.player_start.position)));
    EXPECT_TRUE(b.contains(xz(c.car_start.position)));
}

TEST(CityLanes, EveryLaneLeadsOnFromWhereItEnds) {
    const CityLayout& c = shipped_city();
    for (std::size_t i = 0; i < c.lanes.size(); ++i) {
        const Lane& l = c.lanes[i];
        ASSERT_FALSE(l.next.empty()) << "lane " << i << " is a dead end";
        // Links must join up within 2 cm and switch between street lane and connector each time.
        // The connector test below depends on this when it compares the edges of the lanes on both
        // sides.
        for (int n : l.next) {
            const Lane& m = c.lanes[static_cast<std::size_t>(n)];
            EXPECT_LT(glm::distance(l.points.back(), m.points.front()), 0.02f) << i << " -> " << n;
            EXPECT_NE(l.is_connector(), m.is_connector()) << "streets and junction connectors alternate";
        }
    }
}

TEST(CityLanes, StreetLanesMatchTheirEdges) {
    const CityLayout& c = shipped_city();
    std::vector<std::set<int>> forward(c.edges.size()), backward(c.edges.size());
    for (std::size_t i = 0; i < c.lanes.size(); ++i) {
        const Lane& l = c.lanes[i];
        if (l.is_connector()) continue;
        const RoadEdge& e = c.edges[static_cast<std::size_t>(l.edge)];
        // insert reports false when the index is already present, which catches two lanes claiming
        // the same place on one side of an edge.
        EXPECT_TRUE((l.forward ? forward : backward)[static_cast<std::size_t>(l.edge)].insert(l.index).second) << "duplicate lane " << i;
        const glm::vec2 a = c.nodes[static_cast<std::size_t>(e.from)].position;
        // d is the lane's own direction of travel, so the edge's direction is flipped for backward
        // lanes and "right" below is the driver's right.
        const glm::vec2 d = c.edge_direction(l.edge) * (l.forward ? 1.0f : -1.0f);
        const glm::vec2 lane_dir = glm::normalize(l.points.back() - l.points.front());
        EXPECT_GT(glm::dot(lane_dir, d), 0.9999f) << "lane " << i << " runs its edge's way";
        // Traffic keeps right: the lane sits right of the divider by its index.
        const float divider = 0.5f * static_cast<float>(e.lanes_backward - e.lanes_forward) * e.lane_width;
        // With 2 lanes forward, 1 backward and 3.5 m widths, the divider is at -1.75. Forward
        // lanes sit at 0 and 3.5, and the backward lane at 1.75 + 1.75 = 3.5 to its own right. The
        // outer lane edges then lie 5.25 m from the middle on both sides.
        const float want = (l.forward ? divider : -divider) + (static_cast<float>(l.index) + 0.5f) * e.lane_width;
        for (glm::vec2 p : l.points) {
            EXPECT_NEAR(glm::dot(p - a, right_of(d)), want, 0.02f) << "lane " << i;
            EXPECT_TRUE(e.area.inset(-0.02f).contains(p)) << "lane " << i << " leaves its road";
        }
        // The longer side of the edge's area is taken as its length, which requires each street to
        // be longer than it is wide.
        EXPECT_NEAR(l.length(), (e.area.size().x > e.area.size().y ? e.area.size().x : e.area.size().y), 0.05f)
            << "lane " << i << " runs junction to junction";
    }
    for (std::size_t e = 0; e < c.edges.size(); ++e) {
        // Repeated indices have already been reported above, so a size that differs here points to
        // a missing or surplus lane.
        EXPECT_EQ(forward[e].size(), static_cast<std::size_t>(c.edges[e].lanes_forward)) << "edge " << e;
        EXPECT_EQ(backward[e].size(), static_cast<std::size_t>(c.edges[e].lanes_backward)) << "edge " << e;
    }
}

TEST(CityLanes, ConnectorsTurnInsideTheirJunctionWithoutUTurns) {
    const CityLayout& c = shipped_city();
    // Lanes store only their successors; this inverts the links so that a connector can find the
    // lane feeding it.
    std::vector<std::vector<int>> before(c.lanes.size());
    for (std::size_t i = 0; i < c.lanes.size(); ++i) {
        for (int n : c.lanes[i].next) before[static_cast<std::size_t>(n)].push_back(static_cast<int>(i));
    }
    std::set<TurnKind> turns;
    for (std::size_t i = 0; i < c.lanes.size(); ++i) {
        const Lane& l = c.lanes[i];
        if (!l.is_connector()) continue;
        turns.insert(l.turn);
        const Rect2 j = c.junction_area(l.node).inset(-0.02f);
        for (glm::vec2 p : l.points) EXPECT_TRUE(j.contains(p)) << "connector " << i;
        // Exactly one lane in and one out are required before either is used, since the turn is
        // judged from those two alone.
        ASSERT_EQ(before[i].size(), 1u) << "connector " << i;
        ASSERT_EQ(l.next.size(), 1u);
        const Lane& in = c.lanes[static_cast<std::size_t>(before[i][0])];
        const Lane& out = c.lanes[static_cast<std::size_t>(l.next[0])];
        EXPECT_NE(in.edge, out.edge) << "connector " << i << " is a U-turn";
        const glm::vec2 din = glm::normalize(in.points.back() - in.points.front());
        const glm::vec2 dout = glm::normalize(out.points.back() - out.points.front());
        const float side = glm::dot(dout, right_of(din));
        // The expected turn comes from the street lanes, not the connector's curve. A dot product
        // above 0.7 means a bend of less than about 45 degrees, which counts as straight. At a
        // right angle it is 0, and the sign of side picks right or left.
        const TurnKind expect = glm::dot(din, dout) > 0.7f ? TurnKind::straight : side > 0 ? TurnKind::right : TurnKind::left;
        EXPECT_EQ(static_cast<int>(l.turn), static_cast<int>(expect)) << "connector " << i;
    }
    // Straight, right and left must all occur somewhere, so no branch of the check above goes
    // unused.
    EXPECT_EQ(turns.size(), 3u);
}

TEST(CityLanes, TrafficCanReachEveryLaneFromEveryLane) {
    const CityLayout& c = shipped_city();
    const std::size_t n = c.lanes.size();
    // Holds the reversed links, for asking which lanes can get to lane 0.
    std::vector<std::vector<int>> back(n);
    for (std::size_t i = 0; i < n; ++i) {
        for (int m : c.lanes[i].next) back[static_cast<std::size_t>(m)].push_back(static_cast<int>(i));
    }
    // Two searches from lane 0 replace one from every lane. If lane 0 reaches all lanes and all
    // lanes reach lane 0, any lane can reach any other by way of it.
    auto reach = [&](bool reverse) {
        std::vector<char> seen(n, 0);
        std::queue<int> q;
        q.push(0);
        seen[0] = 1;
        std::size_t count = 1;
        while (!q.empty()) {
            const int i = q.front();
            q.pop();
            for (int m : reverse ? back[static_cast<std::size_t>(i)] : c.lanes[static_cast<std::size_t>(i)].next) {
                if (!seen[static_cast<std::size_t>(m)]) {
                    // A lane is marked when queued, not when taken out, so lanes with several
                    // predecessors are counted and queued once. Loops in the street net therefore
                    // end.
                    seen[static_cast<std::size_t>(m)] = 1;
                    ++count;
                    q.push(m);
                }
            }
        }
        return count;
    };
    EXPECT_EQ(reach(false), n);
    EXPECT_EQ(reach(true), n);
}

TEST(CityRoadPoints, LieOnLaneCentresAllOverTheCity) {
    const CityLayout& c = shipped_city();
    ASSERT_GE(c.road_points.size(), 40u);
    int quadrant[4] = {0, 0, 0, 0};
    const glm::vec2 mid = c.bounds.center();
    for (const RoadPoint& p : c.road_points) {
        const Lane& l = c.lanes[static_cast<std::size_t>(p.lane)];
        EXPECT_LT(polyline_distance(l.points, xz(p.position)), 0.02f);
        const glm::vec2 dir = glm::normalize(l.points.back() - l.points.front());
        EXPECT_GT(glm::dot(dir, heading_direction(p.heading_deg)), 0.9998f);
        EXPECT_NEAR(p.position.y, c.heights.road, 1e-4f);
        // The first term picks the half by x and the second by z, so a point beyond the middle in
        // both goes to 3. A point exactly on a middle line counts to the lower side.
        quadrant[(p.position.x > mid.x ? 1 : 0) + (p.position.z > mid.y ? 2 : 0)]++;
    }
    for (int q : quadrant) EXPECT_GE(q, 10);
    // Wherever the player stands on a sidewalk, a point is within reach: the car
    // can be fetched from 10 to 40 m away.
    for (std::size_t i = 0; i < c.edges.size(); i += 3) {
        // The centre of every third edge's area stands in for where the player might be.
        const glm::vec2 at = c.edges[i].area.center();
        float nearest = 1e9f;
        for (const RoadPoint& p : c.road_points) nearest = std::min(nearest, glm::distance(at, xz(p.position)));
        EXPECT_LT(nearest, 40.0f) << "edge " << i;
    }
}

TEST(CityProps, StandOnTheGroundOffTheRoadAndClearOfBuildings) {
    const CityLayout& c = shipped_city();
    const CityCollision& col = shipped_geometry().collision;
    std::set<PropKind> kinds;
    for (std::size_t i = 0; i < c.props.size(); ++i) {
        const PropPlacement& p = c.props[i];
        kinds.insert(p.kind);
        const SurfaceSample g = sample_surface(c, xz(p.position));
        // walkable accepts road, so road has to be ruled out separately here.
        ASSERT_TRUE(g.kind != SurfaceKind::road && walkable(g.kind)) << prop_kind_name(p.kind) << " " << i << " on " << surface_kind_name(g.kind);
        EXPECT_NEAR(p.position.y, g.height, 1e-3f) << prop_kind_name(p.kind) << " " << i;
    }
    // Every prop kind has to be placed at least once; adding a kind without placing one fails
    // here.
    EXPECT_EQ(kinds.size(), static_cast<std::size_t>(prop_kind_count));
    for (const PropCollider& pc : col.props) {
        // The same corner circle as in obstacle_near, so a prop passes only if it clears the
        // building in any rotation.
        const float reach = pc.shape == PropShape::cylinder ? pc.radius : glm::length(glm::vec2(pc.half_extents.x, pc.half_extents.z));
        for (const BuildingCollider& b : col.buildings) {
            const Obb2 o{xz(b.center), right_of(heading_direction(b.heading_deg)), {b.half_extents.x, b.half_extents.z}};
            // The comparison is strict, so a prop whose circle just touches a wall fails.
            ASSERT_GT(distance(o, xz(pc.center)), reach) << prop_kind_name(pc.kind) << " " << pc.prop << " in building " << b.building;
        }
    }
}

}  // namespace
}  // namespace talmesa
