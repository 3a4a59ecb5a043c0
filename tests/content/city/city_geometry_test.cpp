/*
 * Checks the meshes, colliders and map image made from a city layout against that layout. Several
 * tests walk a finished mesh through for_triangles() and compare its faces with sample_surface()
 * or the layout's own lists; two sort triangles into a coarse grid first, so that a dense set of
 * sample points stays quick. The input is the small parsed fixture, single buildings made here, or
 * the shipped city from the shared helpers. Minimum counts at the end of many tests make sure
 * their loops had something to check.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "content/city/city_geometry.hpp"
#include "content/city/city_map.hpp"
#include "content/city/city_models.hpp"
#include "tests/content/city/city_fixture.hpp"
#include "tests/content/city/city_test_support.hpp"

namespace talmesa {
namespace {

using namespace city_test;

// A failed parse is reported here and yields an empty layout, so the caller goes on without
// reading a result that is not there.
CityLayout fixture_layout() {
    const CityLayoutResult r = parse_city_layout(fixture_json().dump(), "fixture.json");
    EXPECT_TRUE(r.ok()) << r.error;
    return r.ok() ? *r.layout : CityLayout{};
}

// n is the first corner's normal. for_triangles() hands the other two corners' normals over
// separately, so that expect_flat_faces() can compare all three.
struct Tri {
    glm::vec3 a, b, c, n;
    glm::vec3 centroid() const { return (a + b + c) / 3.0f; }
};

template <typename Fn>
void for_triangles(const MeshData& m, Fn fn) {
    // The bound i + 2 < size also skips an incomplete triple at the end and an empty index list.
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vertex& a = m.vertices[m.indices[i]];
        const Vertex& b = m.vertices[m.indices[i + 1]];
        const Vertex& c = m.vertices[m.indices[i + 2]];
        fn(Tri{a.position, b.position, c.position, a.normal}, b.normal, c.normal);
    }
}

// Each vertex normal is the face's own, the face's winding agrees with it, and no face is degenerate.
void expect_flat_faces(const MeshData& m, const std::string& what) {
    int bad = 0;
    for_triangles(m, [&](const Tri& t, glm::vec3 nb, glm::vec3 nc) {
        // The cross product points to the side the winding faces, and its length is twice the
        // triangle's area.
        const glm::vec3 cr = glm::cross(t.b - t.a, t.c - t.a);
        const float area = 0.5f * glm::length(cr);
        // Small faces far from the origin (street furniture merged into the
        // chunks) lose some precision in their corners, not in their normals.
        const float agree = area < 0.05f ? 0.98f : 0.9995f;
        // The area test comes first so that a face without area stops there and its zero cross
        // product is not normalised. The limits on the dot product allow about 1.8 degrees
        // (0.9995), or 11.5 for small faces (0.98).
        const bool ok = area > 1e-6f && glm::dot(t.n, glm::normalize(cr)) > agree && glm::distance(t.n, nb) < 1e-5f &&
                        glm::distance(t.n, nc) < 1e-5f && std::abs(glm::length(t.n) - 1.0f) < 1e-4f;
        // Counts every bad face but describes only the first three, so one broken mesh does not
        // flood the log.
        if (!ok && bad++ < 3) ADD_FAILURE() << what << ": bad face at " << t.a.x << "," << t.a.y << "," << t.a.z;
    });
    EXPECT_EQ(bad, 0) << what;
}

TEST(CityGeometry, EveryFaceIsFlatAndWoundTheWayItFaces) {
    const CityGeometry& g = shipped_geometry();
    for (const CityChunk& c : g.chunks) expect_flat_faces(c.mesh, "chunk " + std::to_string(c.tile.x) + "," + std::to_string(c.tile.y));
    expect_flat_faces(g.sea, "sea");
    expect_flat_faces(g.seabed, "seabed");
    expect_flat_faces(g.collision.ground, "collision ground");
    for (const InstancedModel& m : g.models) expect_flat_faces(m.mesh, std::string(prop_kind_name(m.kind)));
}

TEST(CityGeometry, GroundFacesUpOrStandsUpright) {
    const CityGeometry& g = shipped_geometry();
    int up = 0, upright = 0;
    for_triangles(g.collision.ground, [&](const Tri& t, glm::vec3, glm::vec3) {
        // A face looking straight down has n.y near -1 and fits neither group, so it fails along
        // with the slopes.
        if (t.n.y > 0.9f) ++up;
        else if (std::abs(t.n.y) < 1e-4f) ++upright;
        else ADD_FAILURE() << "ground face tilted " << t.n.y << " at " << t.a.x << "," << t.a.z;
    });
    EXPECT_GT(up, 1000);
    EXPECT_GT(upright, 500) << "kerb sides are part of the ground";
    // Without the street furniture (benches have undersides), only the
    // undersides of eaves and canopies face down, and they are above head height.
    CityGeometryOptions bare;
    bare.merge_furniture = false;
    for (const CityChunk& c : build_city_chunks(shipped_city(), bare)) {
        for_triangles(c.mesh, [&](const Tri& t, glm::vec3, glm::vec3) {
            if (t.n.y < -0.5f) {
                EXPECT_GT(t.a.y, 22.0f) << "a downward face at ground level";
            }
        });
    }
}

// Kerbs, grass edges and the sea wall face the lower side: in front of each
// upright ground face the ground is lower than behind it.
TEST(CityGeometry, KerbsAndEdgesFaceTheLowerSide) {
    for (const bool whole_city : {false, true}) {
        const CityLayout fixture = fixture_layout();
        const CityLayout& c = whole_city ? shipped_city() : fixture;
        // The fixture's collision is built here from the same layout that is sampled below; the
        // two must belong together or the heights would not match.
        const CityCollision col = whole_city ? shipped_geometry().collision : build_city_collision(fixture);
        int checked = 0;
        for_triangles(col.ground, [&](const Tri& t, glm::vec3, glm::vec3) {
            if (std::abs(t.n.y) > 1e-4f) return;
            const glm::vec2 mid{t.centroid().x, t.centroid().z};
            const glm::vec2 n{t.n.x, t.n.z};
            // Looks 5 cm to either side of the face's middle along its normal, near enough to land
            // on the two surfaces the face joins.
            const SurfaceSample front = sample_surface(c, mid + n * 0.05f), back = sample_surface(c, mid - n * 0.05f);
            if (front.kind == SurfaceKind::none || back.kind == SurfaceKind::none) return;  // beyond the bounds
            ++checked;
            EXPECT_LT(front.height, back.height) << surface_kind_name(front.kind) << " in front of " << surface_kind_name(back.kind)
                                                 << " at " << mid.x << "," << mid.y;
            EXPECT_NEAR(std::max({t.a.y, t.b.y, t.c.y}), back.height, 1e-3f) << "the face rises to the higher ground";
        });
        // Without a minimum the test would also pass if no upright face were found; the small
        // fixture needs far fewer than the city.
        EXPECT_GT(checked, whole_city ? 1000 : 20);
    }
}

TEST(CityGeometry, BuildingWallsFaceOutAndRoofsUp) {
    const CityLayout c = fixture_layout();
    for (const Building& b : c.buildings) {
        MeshData m;
        add_building_mesh(m, b, c.heights.sidewalk, c.storey_height, true);
        ASSERT_FALSE(m.empty());
        expect_flat_faces(m, "building");
        const BuildingPart& ground_floor = b.parts[0];
        const float wall_top = c.heights.sidewalk + part_height(ground_floor, c.storey_height);
        int walls = 0, roofs = 0;
        // A negative inset grows the rectangle, here by 5 cm on each side, so faces lying on the
        // wall line or just outside it count as inside.
        const Rect2 footprint = part_bounds(ground_floor).inset(-0.05f);
        for_triangles(m, [&](const Tri& t, glm::vec3, glm::vec3) {
            const glm::vec3 mid = t.centroid();
            // The canopy over the door stands out from the front; everything else is walls and roofs.
            const bool canopy = !footprint.contains({mid.x, mid.z}) && mid.y < c.heights.sidewalk + 3.0f;
            if (canopy) return;
            // From the middle of the ground floor to the face. On a box seen from its own middle,
            // an outward wall has a positive dot product with this.
            const glm::vec2 out{mid.x - ground_floor.center.x, mid.z - ground_floor.center.y};
            if (std::abs(t.n.y) < 1e-4f && mid.y < wall_top) {
                ++walls;
                EXPECT_GT(glm::dot(glm::vec2(t.n.x, t.n.z), out), 0.0f) << "a wall facing in at " << mid.x << "," << mid.y << "," << mid.z;
            }
            // The loose limit takes in pitched roofs as well as flat ones; together with the
            // height check it rules out upward faces low down inside the walls.
            if (t.n.y > 0.3f) {
                ++roofs;
                EXPECT_GE(mid.y, wall_top - 0.5f) << "an upward face below the roof";
            }
        });
        // Four plain walls would be only 8 triangles, so more than 24 means that the walls are cut
        // up around openings.
        EXPECT_GT(walls, 24) << "walls with windows";
        EXPECT_GE(roofs, 2);
        // The mesh keeps to the footprint (eaves and the door's canopy reach out a little) and its height.
        const glm::vec3 lo = m.bounds_min(), hi = m.bounds_max();
        EXPECT_NEAR(lo.y, c.heights.sidewalk, 1e-4f);
        const Rect2 base = part_bounds(b.parts[0]);
        for (const BuildingPart& p : b.parts) {
            const Rect2 fp = part_bounds(p);
            // The mesh has to cover the footprint of each part, upper ones included, while the
            // checks after the loop limit how far it may reach past the ground floor. Rect2's y is
            // world z.
            EXPECT_LE(lo.x, fp.min.x + 1e-3f);
            EXPECT_GE(hi.x, fp.max.x - 1e-3f);
        }
        EXPECT_GE(lo.x, base.min.x - 1.5f);
        EXPECT_LE(hi.x, base.max.x + 1.5f);
        EXPECT_GE(lo.z, base.min.y - 1.5f);
        EXPECT_LE(hi.z, base.max.y + 1.5f);
    }
}

// A flat-roofed 20 m by 12 m building of `storeys` facing +z, in colours easy to tell apart.
Building facade_building(FacadeStyle style, int storeys) {
    // The part's centre, base and heading keep their defaults, and the tests that use it look for
    // the front door around x = 0.
    Building b;
    b.district = style == FacadeStyle::house ? "residential" : "test";
    b.facade = style;
    b.wall_color = {0.8f, 0.7f, 0.6f, 1.0f};
    b.roof_color = {0.3f, 0.3f, 0.32f, 1.0f};
    b.window_color = {0.2f, 0.25f, 0.3f, 1.0f};
    b.accent_color = {0.1f, 0.4f, 0.2f, 1.0f};
    BuildingPart p;
    p.size = {20.0f, 12.0f};
    p.storeys = storeys;
    b.parts.push_back(p);
    return b;
}

// The tolerance only absorbs rounding. Even the closest pair in facade_building(), roof and
// window, is about 0.11 apart.
bool same_colour(glm::vec4 a, glm::vec4 b) { return glm::distance(a, b) < 1e-4f; }

// Walls of every style have windows on every storey of every long side, a
// door at the middle of the front reaching down to the ground, and more glass
// the more an office the style is.
TEST(CityGeometry, FacadesHaveWindowsOnEveryStoreyAndAFrontDoor) {
    const FacadeStyle styles[] = {FacadeStyle::house, FacadeStyle::punched, FacadeStyle::ribbon, FacadeStyle::grid};
    std::map<FacadeStyle, float> glass_share;
    for (FacadeStyle style : styles) {
        SCOPED_TRACE(std::string(facade_style_name(style)));
        constexpr int storeys = 4;
        const Building b = facade_building(style, storeys);
        MeshData m;
        add_building_mesh(m, b, 0.0f, 3.0f, false);
        expect_flat_faces(m, "building");
        const Rect2 footprint = part_bounds(b.parts[0]).inset(-0.1f);  // windows stand a little proud
        float glass = 0.0f, wall = 0.0f;
        int doors = 0;
        std::map<std::pair<int, int>, float> glass_at;  // (+z or -z side, storey) -> area
        // Walls only: upright faces on the footprint's edge, below the roof.
        for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            const Vertex& va = m.vertices[m.indices[i]];
            const glm::vec3 a = va.position, bb = m.vertices[m.indices[i + 1]].position, c = m.vertices[m.indices[i + 2]].position;
            const glm::vec3 mid = (a + bb + c) / 3.0f;
            // Drops sloped and level faces, whatever stands more than 10 cm outside the footprint,
            // and everything above 12 m, the top of four storeys of 3 m.
            if (std::abs(va.normal.y) > 1e-4f || !footprint.contains({mid.x, mid.z}) || mid.y > 12.0f) continue;
            const float area = 0.5f * glm::length(glm::cross(bb - a, c - a));
            wall += area;
            if (same_colour(va.color, b.window_color)) {
                glass += area;
                // The storey is the face's middle height divided by 3 m and cut to a whole number:
                // 7.4 falls in storey 2, counted from 0. The short sides face along x and are left
                // out.
                if (std::abs(va.normal.z) > 0.9f) glass_at[{va.normal.z > 0.0f ? 1 : -1, static_cast<int>(mid.y / 3.0f)}] += area;
            }
            const float lo = std::min({a.y, bb.y, c.y}), hi = std::max({a.y, bb.y, c.y});
            // What is neither glass, wall nor the wall colour darkened to 0.78 of itself (red 0.8
            // becomes 0.624) can be a door, provided it faces front, starts below 0.5 m, reaches 2
            // m and lies near the middle.
            const bool other = !same_colour(va.color, b.window_color) && !same_colour(va.color, b.wall_color) &&
                               glm::length(glm::vec3(va.color) - glm::vec3(b.wall_color) * 0.78f) > 1e-3f;
            if (va.normal.z > 0.9f && other && lo < 0.5f && hi >= 2.0f && std::abs(mid.x) < 1.5f) ++doors;
        }
        for (int side : {1, -1}) {
            // A storey without glass has no entry; operator[] then makes one of 0, which fails the
            // check. The extra parentheses keep the macro from splitting its arguments at the
            // comma in the key.
            for (int st = 0; st < storeys; ++st) EXPECT_GT((glass_at[{side, st}]), 1.0f) << "side " << side << " storey " << st;
        }
        EXPECT_GE(doors, 1) << "a door in the middle of the front";
        // A share of the wall rather than an area, so the styles compare by proportion even if
        // their total wall areas differ a little.
        glass_share[style] = glass / wall;
    }
    // Sets house below punched, and punched below both grid and ribbon; the last two are not
    // compared with each other.
    EXPECT_LT(glass_share[FacadeStyle::house], glass_share[FacadeStyle::punched]);
    EXPECT_LT(glass_share[FacadeStyle::punched], glass_share[FacadeStyle::grid]);
    EXPECT_LT(glass_share[FacadeStyle::punched], glass_share[FacadeStyle::ribbon]);
}

// Shops show a band of their sign colour right along every wall above the
// ground floor's windows; without shops that colour stays off the walls.
TEST(CityGeometry, ShopsHaveASignBandAlongTheirFronts) {
    for (const bool shops : {true, false}) {
        const Building b = facade_building(FacadeStyle::punched, 3);
        MeshData m;
        add_building_mesh(m, b, 0.0f, 3.0f, shops);
        const Rect2 footprint = part_bounds(b.parts[0]).inset(-0.1f);  // windows stand a little proud
        float band = 0.0f;
        for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            const Vertex& va = m.vertices[m.indices[i]];
            const glm::vec3 a = va.position, bb = m.vertices[m.indices[i + 1]].position, c = m.vertices[m.indices[i + 2]].position;
            const glm::vec3 mid = (a + bb + c) / 3.0f;
            // Keeps upright faces on or near the walls, so accent colour on a canopy that stands
            // further out does not count towards the band.
            if (std::abs(va.normal.y) > 1e-4f || !footprint.contains({mid.x, mid.z})) continue;
            if (same_colour(va.color, b.accent_color)) band += 0.5f * glm::length(glm::cross(bb - a, c - a));
        }
        const float perimeter = 2.0f * (20.0f + 12.0f);
        // The perimeter is 64 m, so a band 0.4 m high covers 25.6 square metres; 3.2 either way is
        // allowed for breaks and corners.
        if (shops) {
            EXPECT_NEAR(band, perimeter * 0.4f, perimeter * 0.05f) << "a 40 cm band right round the ground floor";
        } else {
            // Exact zero is right here, because nothing is added to the sum unless a face has the
            // accent colour.
            EXPECT_EQ(band, 0.0f);
        }
    }
}

// Nothing flat is laid twice at one height (that shimmers as the camera
// moves): sampled all over the fixture, the first-start square and a car park.
TEST(CityGeometry, GroundFacesNeverLieOverEachOther) {
    struct Area {
        const char* what;
        const CityLayout* layout;
        Rect2 area;
    };
    const CityLayout fixture = fixture_layout();
    const CityLayout& c = shipped_city();
    // The areas hold pointers to their layouts, so the fixture must outlive the list. The pointer
    // also decides below which geometry is searched.
    std::vector<Area> areas{{"fixture", &fixture, fixture.bounds}};
    for (const CityBlock& b : c.blocks) {
        // Grown by 2 m so that the seams with the surrounding ground are sampled as well as the
        // square itself.
        if (b.kind == BlockKind::plaza) areas.push_back({"square", &c, b.area.inset(-2.0f)});
    }
    for (const ParkPath& p : c.paths) {
        // The first car park longer than 20 m in x is enough, hence the break.
        if (p.kind == PathKind::parking && p.area.size().x > 20.0f) {
            areas.push_back({"car park", &c, p.area.inset(-3.0f)});
            break;
        }
    }
    // One fixture, one square and one car park. A second square, or no car park of that size,
    // stops the test here instead of quietly changing what it covers.
    ASSERT_EQ(areas.size(), 3u);
    for (const Area& a : areas) {
        SCOPED_TRACE(a.what);
        const std::vector<CityChunk> chunks = a.layout == &c ? shipped_geometry().chunks : build_city_chunks(fixture);
        constexpr float cell = 2.0f;
        std::map<std::pair<int, int>, std::vector<Tri>> grid;
        for (const CityChunk& ch : chunks) {
            for_triangles(ch.mesh, [&](const Tri& t, glm::vec3, glm::vec3) {
                // Only near-level faces count, and those above 20.5 are left out, so roofs higher
                // up are not compared with the ground.
                if (t.n.y < 0.99f || t.a.y > 20.5f) return;
                const glm::vec3 lo = glm::min(t.a, glm::min(t.b, t.c)), hi = glm::max(t.a, glm::max(t.b, t.c));
                if (hi.x < a.area.min.x || lo.x > a.area.max.x || hi.z < a.area.min.y || lo.z > a.area.max.y) return;
                // Each face goes into every 2 m cell its bounding box touches, so a point needs
                // only its own cell. floor keeps negative coordinates right: -0.5 belongs to cell
                // -1, while a plain cast would give 0.
                for (int x = static_cast<int>(std::floor(lo.x / cell)); x <= static_cast<int>(std::floor(hi.x / cell)); ++x) {
                    for (int z = static_cast<int>(std::floor(lo.z / cell)); z <= static_cast<int>(std::floor(hi.z / cell)); ++z) grid[{x, z}].push_back(t);
                }
            });
        }
        int sampled = 0, doubled = 0;
        // Uneven offsets and steps keep most sample points off edges that lie on round
        // coordinates.
        for (float x = a.area.min.x + 0.137f; x < a.area.max.x; x += 0.293f) {
            for (float z = a.area.min.y + 0.071f; z < a.area.max.y; z += 0.311f) {
                const auto it = grid.find({static_cast<int>(std::floor(x / cell)), static_cast<int>(std::floor(z / cell))});
                if (it == grid.end()) continue;
                // Heights are rounded to whole millimetres, so 0.1001 and 0.1004 both become 100
                // and count as the same height, while a kerb's step keeps two surfaces apart.
                std::map<int, int> at_height;  // millimetres -> faces covering the point
                for (const Tri& t : it->second) {
                    const glm::vec2 A{t.a.x, t.a.z}, B{t.b.x, t.b.z}, C{t.c.x, t.c.z}, p{x, z};
                    // Twice the signed area. The weights below carry the same sign, which cancels
                    // in the division, so either winding works. For A (0, 0), B (2, 0), C (0, 2)
                    // and p (0.5, 0.5) it is 4, and the weights are 0.5, 0.25 and 0.25.
                    const float area = (B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x);
                    const float w0 = ((B.x - p.x) * (C.y - p.y) - (B.y - p.y) * (C.x - p.x)) / area;
                    const float w1 = ((C.x - p.x) * (A.y - p.y) - (C.y - p.y) * (A.x - p.x)) / area;
                    // Strictly inside only: a point on an edge shared by two neighbours would
                    // otherwise count twice and look like a doubled face.
                    if (w0 <= 1e-5f || w1 <= 1e-5f || 1.0f - w0 - w1 <= 1e-5f) continue;
                    at_height[static_cast<int>(std::lround(t.a.y * 1000.0f))]++;
                }
                ++sampled;
                for (const auto& [mm, n] : at_height) {
                    // A point is doubled when two or more faces cover it at one height. All are
                    // counted, but only the first three are printed.
                    if (n > 1 && doubled++ < 3) ADD_FAILURE() << n << " faces at " << x << "," << mm / 1000.0f << "," << z;
                }
            }
        }
        EXPECT_GT(sampled, 1000);
        EXPECT_EQ(doubled, 0);
    }
}

TEST(CityGeometry, WholeCityDrawsInAFewMergedChunks) {
    const CityLayout& c = shipped_city();
    const CityGeometry& g = shipped_geometry();
    // Chunks, water and seabed, and a call for each kind drawn instanced: the
    // trees and the six kinds of street prop that fall over.
    EXPECT_LT(g.draw_calls(), 64u);
    EXPECT_GE(g.chunks.size(), 16u) << "tiles small enough to cull";
    const CityGeometryOptions options;
    for (const CityChunk& chunk : g.chunks) {
        ASSERT_FALSE(chunk.mesh.empty());
        // The stored box has to match its mesh exactly; a smaller one could cull a chunk that is
        // still in view.
        EXPECT_EQ(chunk.bounds_min, chunk.mesh.bounds_min());
        EXPECT_EQ(chunk.bounds_max, chunk.mesh.bounds_max());
        // Only buildings may reach over a tile's edge, and by less than a block.
        EXPECT_LT(chunk.bounds_max.x - chunk.bounds_min.x, options.tile_size + 80.0f);
        EXPECT_LT(chunk.bounds_max.z - chunk.bounds_min.z, options.tile_size + 80.0f);
    }
    EXPECT_GT(g.static_triangles(), 50000u);
    // The sea reaches past the bounds, out to the horizon.
    EXPECT_LT(g.sea.bounds_min().z, c.bounds.min.y - 100.0f);
    // The water lies at sea level, the line of surf by the sand a centimetre over it.
    EXPECT_NEAR(g.sea.bounds_max().y, c.sea.level, 0.011f);
    EXPECT_GE(g.sea.bounds_max().y, c.sea.level);
}

TEST(CityGeometry, InstancesStandWhereThePropsAre) {
    const CityLayout& c = shipped_city();
    const CityGeometry& g = shipped_geometry();
    // One model for each kind, so a kind without any prop in the city still has its mesh checked
    // below.
    ASSERT_EQ(g.models.size(), static_cast<std::size_t>(prop_kind_count));
    std::map<PropKind, std::size_t> counts;
    for (const PropPlacement& p : c.props) counts[p.kind]++;
    for (const InstancedModel& m : g.models) {
        EXPECT_FALSE(m.mesh.empty()) << prop_kind_name(m.kind);
        EXPECT_NEAR(m.mesh.bounds_min().y, 0.0f, 1e-3f) << prop_kind_name(m.kind) << " stands on its origin";
        EXPECT_LT(m.mesh.triangle_count(), 400u) << prop_kind_name(m.kind) << " stays low-poly";
        // A kind without props counts as 0 here. Being an assertion, it also stops the test before
        // the loop pairs transforms with the wrong props.
        ASSERT_EQ(m.transforms.size(), counts[m.kind]) << prop_kind_name(m.kind);
        for (std::size_t i = 0; i < m.transforms.size(); ++i) {
            // transforms and props run in parallel: entry i of props is the index in the layout of
            // the prop that transform i places.
            const PropPlacement& p = c.props[static_cast<std::size_t>(m.props[i])];
            EXPECT_EQ(p.kind, m.kind);
            EXPECT_LT(glm::distance(glm::vec3(m.transforms[i][3]), p.position), 1e-3f);
            // The model's +z turns to the prop's heading.
            const glm::vec3 f = glm::normalize(glm::vec3(m.transforms[i] * glm::vec4(0, 0, 1, 0)));
            const glm::vec2 want = heading_direction(p.heading_deg);
            EXPECT_NEAR(f.x, want.x, 1e-3f);
            EXPECT_NEAR(f.z, want.y, 1e-3f);
        }
    }
    EXPECT_GE(counts[PropKind::tree_round] + counts[PropKind::tree_cone] + counts[PropKind::tree_palm], 400u);
    EXPECT_GE(counts[PropKind::street_light], 300u);
}

TEST(CityGeometry, StreetLightsLeanOverTheRoad) {
    const CityLayout& c = shipped_city();
    int lights = 0;
    for (const PropPlacement& p : c.props) {
        if (p.kind != PropKind::street_light) continue;
        // The lamp's place over the ground, 1.45 m from the post in the direction the prop faces.
        const glm::vec2 lamp = glm::vec2(p.position.x, p.position.z) + heading_direction(p.heading_deg) * 1.45f;
        const SurfaceSample under = sample_surface(c, lamp);
        const SurfaceSample base = sample_surface(c, {p.position.x, p.position.z});
        if (base.kind != SurfaceKind::sidewalk) continue;  // park lamps light a path
        ++lights;
        EXPECT_EQ(surface_kind_name(under.kind), "road") << "lamp at " << p.position.x << "," << p.position.z;
    }
    // Counts only the lights that stand on a sidewalk, so the lamps skipped above do not help to
    // reach the number.
    EXPECT_GT(lights, 300);
}

// Casting straight down anywhere in the city hits a collision face at the
// height the layout says: the physics ground has no holes.
TEST(CityGeometry, CollisionGroundCoversTheWholeCity) {
    const CityLayout& c = shipped_city();
    const MeshData& ground = shipped_geometry().collision.ground;
    constexpr float cell = 10.0f;
    std::map<std::pair<int, int>, std::vector<std::size_t>> grid;
    for (std::size_t i = 0; i + 2 < ground.indices.size(); i += 3) {
        const glm::vec3 a = ground.vertices[ground.indices[i]].position, b = ground.vertices[ground.indices[i + 1]].position,
                        d = ground.vertices[ground.indices[i + 2]].position;
        // Kerb sides have no area seen from above and would lead to a division by zero in the
        // weights. The first corner's normal is enough, since the faces are flat.
        if (ground.vertices[ground.indices[i]].normal.y < 0.5f) continue;
        const glm::vec3 lo = glm::min(a, glm::min(b, d)), hi = glm::max(a, glm::max(b, d));
        for (int x = static_cast<int>(std::floor(lo.x / cell)); x <= static_cast<int>(std::floor(hi.x / cell)); ++x) {
            for (int z = static_cast<int>(std::floor(lo.z / cell)); z <= static_cast<int>(std::floor(hi.z / cell)); ++z) grid[{x, z}].push_back(i);
        }
    }
    // Takes the highest face covering the point, as a ray from above would hit it first. Where
    // nothing covers it, -1e9 comes back, which no height in the layout comes near.
    auto height_at = [&](glm::vec2 p) {
        float best = -1e9f;
        const auto it = grid.find({static_cast<int>(std::floor(p.x / cell)), static_cast<int>(std::floor(p.y / cell))});
        if (it == grid.end()) return best;
        for (std::size_t i : it->second) {
            const glm::vec3 a = ground.vertices[ground.indices[i]].position, b = ground.vertices[ground.indices[i + 1]].position,
                            d = ground.vertices[ground.indices[i + 2]].position;
            const glm::vec2 A{a.x, a.z}, B{b.x, b.z}, D{d.x, d.z};
            const float area = (B.x - A.x) * (D.y - A.y) - (B.y - A.y) * (D.x - A.x);
            const float w0 = ((B.x - p.x) * (D.y - p.y) - (B.y - p.y) * (D.x - p.x)) / area;
            const float w1 = ((D.x - p.x) * (A.y - p.y) - (D.y - p.y) * (A.x - p.x)) / area;
            const float w2 = 1.0f - w0 - w1;
            // Slightly negative weights are let through, so a point on a shared edge is found in
            // at least one neighbour instead of looking like a hole.
            if (w0 < -1e-4f || w1 < -1e-4f || w2 < -1e-4f) continue;
            // The weights blend the corner heights: 0.5, 0.25 and 0.25 on heights 1, 2 and 2 give
            // 1.5.
            best = std::max(best, w0 * a.y + w1 * b.y + w2 * d.y);
        }
        return best;
    };
    int checked = 0;
    for (float x = c.bounds.min.x + 0.3f; x < c.bounds.max.x; x += 3.7f) {
        for (float z = c.bounds.min.y + 0.3f; z < c.bounds.max.y; z += 3.9f) {
            const SurfaceSample s = sample_surface(c, {x, z});
            if (s.kind == SurfaceKind::none) continue;
            const float want = s.kind == SurfaceKind::sea ? -1e9f : s.height;
            if (s.kind == SurfaceKind::sea) {
                EXPECT_LT(height_at({x, z}), c.sea.level) << "the sea floor lies under the water at " << x << "," << z;
                // This is what catches a hole in the sea floor: the -1e9 of a missing face would
                // pass the check above, being below sea level.
                EXPECT_GE(height_at({x, z}), c.sea.floor_y - 1e-3f);
                continue;
            }
            ++checked;
            // Stops at the first mismatch, since one missing stretch of ground would otherwise
            // fail at a great many points.
            ASSERT_NEAR(height_at({x, z}), want, 2e-3f) << surface_kind_name(s.kind) << " at " << x << "," << z;
        }
    }
    EXPECT_GT(checked, 30000);
}

TEST(CityGeometry, CollisionBoxesAndZonesMatchTheLayout) {
    const CityLayout& c = shipped_city();
    const CityCollision& col = shipped_geometry().collision;
    std::size_t parts = 0;
    for (const Building& b : c.buildings) parts += b.parts.size();
    ASSERT_EQ(col.buildings.size(), parts);
    for (const BuildingCollider& box : col.buildings) {
        const Building& b = c.buildings.at(static_cast<std::size_t>(box.building));
        // A box belongs to a part when the centre, the underside, both ground sizes and the
        // heading agree. half_extents are doubled to compare with the full size, and the box's
        // height is not compared.
        const bool matches = std::any_of(b.parts.begin(), b.parts.end(), [&](const BuildingPart& p) {
            return glm::distance(p.center, glm::vec2(box.center.x, box.center.z)) < 1e-3f &&
                   std::abs(box.center.y - box.half_extents.y - (c.heights.sidewalk + p.base)) < 1e-3f &&
                   std::abs(box.half_extents.x * 2.0f - p.size.x) < 1e-3f && std::abs(box.half_extents.z * 2.0f - p.size.y) < 1e-3f &&
                   box.heading_deg == p.heading_deg;
        });
        EXPECT_TRUE(matches) << "box of building " << box.building;
    }
    std::size_t expected_props = c.props.size();
    // A fountain has two colliders, other props one, so each fountain adds one more to the number
    // of props.
    for (const PropPlacement& p : c.props) expected_props += p.kind == PropKind::fountain ? 1 : 0;
    EXPECT_EQ(col.props.size(), expected_props);
    for (const PropCollider& p : col.props) {
        const PropPlacement& placed = c.props.at(static_cast<std::size_t>(p.prop));
        EXPECT_NEAR(p.center.y - p.half_extents.y, placed.position.y, 1e-3f) << "stands on the ground";
    }
    EXPECT_EQ(col.sea.min.x, c.sea.area.min.x);
    EXPECT_EQ(col.sea.max.z, c.sea.area.max.y);
    // The zone must reach above the water's surface and down to the sea floor, so that it holds
    // the whole depth.
    EXPECT_GT(col.sea.max.y, c.sea.level);
    EXPECT_LE(col.sea.min.y, c.sea.floor_y);
}

TEST(CityGeometry, SubtractedRectsCoverWhatIsLeft) {
    const Rect2 r{{0, 0}, {10, 10}};
    struct Case {
        Rect2 hole;
        float left;
    };
    // What is left of 100: a 2 by 2 hole leaves 96, one over a corner takes 5 by 5 and leaves 75,
    // one far away takes nothing, one larger than the square takes all, and a strip of 10 by 2
    // leaves 80.
    const Case cases[] = {{{{2, 2}, {4, 4}}, 96.0f}, {{{-5, -5}, {5, 5}}, 75.0f}, {{{20, 20}, {30, 30}}, 100.0f},
                          {{{-1, -1}, {11, 11}}, 0.0f}, {{{0, 4}, {10, 6}}, 80.0f}};
    for (const Case& k : cases) {
        const std::vector<Rect2> pieces = subtract_rect(r, k.hole);
        float area = 0.0f;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            area += pieces[i].size().x * pieces[i].size().y;
            // The area alone would miss a gap made up for by an overlap, so the pieces must also
            // stay clear of the hole and of each other.
            EXPECT_FALSE(pieces[i].overlaps(k.hole));
            for (std::size_t j = i + 1; j < pieces.size(); ++j) EXPECT_FALSE(pieces[i].overlaps(pieces[j]));
        }
        EXPECT_NEAR(area, k.left, 1e-3f);
    }
}

TEST(CityMap, ShowsRoadsSidewalksGrassAndSea) {
    const CityLayout& c = shipped_city();
    const CityMapImage img = render_city_map(shipped_geometry(), c.bounds, 0.5f);
    ASSERT_EQ(img.width, 403);
    // The weights add up to 1, so the brightness keeps the 0 to 255 range of the channels: a grey
    // of 100 gives 100.
    auto luma = [](glm::u8vec3 p) { return 0.3f * p.r + 0.59f * p.g + 0.11f * p.b; };
    const glm::u8vec3 car = img.at({c.car_start.position.x, c.car_start.position.z});
    EXPECT_LT(luma(car), 110.0f) << "asphalt under the car";
    const glm::u8vec3 sea = img.at({1100.0f, 560.0f});
    // The bytes are widened to int before the sum, so a bright red channel cannot wrap round at
    // 255.
    EXPECT_GT(sea.b, sea.r + 20) << "blue-green sea";
    const Landmark* park = c.find_landmark("park");
    ASSERT_NE(park, nullptr);
    int green = 0;
    for (int dx = -40; dx <= 40; dx += 8) {
        const glm::u8vec3 p = img.at(park->center + glm::vec2(static_cast<float>(dx), 30.0f));
        green += p.g > p.r + 20 && p.g > p.b + 20;
    }
    EXPECT_GE(green, 7) << "the park is green";
}

}  // namespace
}  // namespace talmesa
