#include "content/city/city_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "content/city/city_mesh_tools.hpp"

namespace talmesa {

std::size_t CityGeometry::draw_calls() const {
    std::size_t n = chunks.size() + (sea.empty() ? 0 : 1) + (seabed.empty() ? 0 : 1);
    for (const InstancedModel& m : models) n += m.transforms.empty() ? 0 : 1;
    return n;
}

std::size_t CityGeometry::static_triangles() const {
    std::size_t n = sea.triangle_count() + seabed.triangle_count();
    for (const CityChunk& c : chunks) n += c.mesh.triangle_count();
    return n;
}

std::size_t CityGeometry::instanced_triangles() const {
    std::size_t n = 0;
    for (const InstancedModel& m : models) n += m.mesh.triangle_count() * m.transforms.size();
    return n;
}

std::vector<Rect2> subtract_rect(const Rect2& r, const Rect2& hole) {
    if (!r.overlaps(hole, 0.0f)) return {r};
    std::vector<Rect2> out;
    auto keep = [&](Rect2 piece) {
        if (piece.size().x > 1e-3f && piece.size().y > 1e-3f) out.push_back(piece);
    };
    keep({{r.min.x, r.min.y}, {hole.min.x, r.max.y}});
    keep({{hole.max.x, r.min.y}, {r.max.x, r.max.y}});
    const float x0 = std::max(r.min.x, hole.min.x), x1 = std::min(r.max.x, hole.max.x);
    keep({{x0, r.min.y}, {x1, hole.min.y}});
    keep({{x0, hole.max.y}, {x1, r.max.y}});
    return out;
}

namespace {

std::vector<Rect2> subtract_all(const Rect2& r, const std::vector<Rect2>& holes) {
    std::vector<Rect2> pieces{r};
    for (const Rect2& h : holes) {
        std::vector<Rect2> next;
        for (const Rect2& p : pieces) {
            for (const Rect2& q : subtract_rect(p, h)) next.push_back(q);
        }
        pieces = std::move(next);
    }
    return pieces;
}

// Interval arithmetic along one side of a rectangle, for faces that must not
// be emitted where two pieces meet.
using Intervals = std::vector<std::pair<float, float>>;

Intervals subtract_interval(const Intervals& in, float a, float b) {
    Intervals out;
    for (auto [s, e] : in) {
        if (b <= s || a >= e) {
            out.emplace_back(s, e);
            continue;
        }
        if (a > s) out.emplace_back(s, a);
        if (b < e) out.emplace_back(b, e);
    }
    return out;
}

struct Colors {
    glm::vec4 asphalt = srgb(74, 77, 83);
    glm::vec4 junction = srgb(70, 73, 79);
    glm::vec4 mark = srgb(236, 236, 228);
    glm::vec4 kerb = srgb(212, 210, 202);
    glm::vec4 sidewalk = srgb(184, 183, 176);
    glm::vec4 paving = srgb(196, 188, 172);
    glm::vec4 plaza_a = srgb(212, 196, 168);
    glm::vec4 plaza_b = srgb(198, 180, 152);
    glm::vec4 promenade = srgb(206, 198, 188);
    glm::vec4 lot = srgb(192, 178, 150);
    glm::vec4 forecourt = srgb(118, 120, 124);
    glm::vec4 path = srgb(214, 198, 160);
    glm::vec4 grass_park = srgb(108, 158, 78);
    glm::vec4 grass_lawn = srgb(124, 168, 88);
    glm::vec4 grass_verge = srgb(100, 148, 72);
    glm::vec4 grass_lip = srgb(92, 124, 66);
    glm::vec4 sand = srgb(228, 210, 164);
    glm::vec4 sea_wall = srgb(176, 168, 150);
    glm::vec4 seabed_near = srgb(176, 160, 122);
    glm::vec4 seabed_far = srgb(96, 118, 104);
    glm::vec4 sea_shallow = srgb(72, 160, 156, 0.75f);
    glm::vec4 sea_mid = srgb(44, 124, 130, 0.85f);
    glm::vec4 sea_deep = srgb(28, 88, 102, 0.92f);
};

// The sea's direction as an axis and a sign, so seaward distance is one coordinate.
struct Seaward {
    int axis = 1;
    float sign = -1.0f;
    explicit Seaward(float heading_deg) {
        const glm::vec2 d = heading_direction(heading_deg);
        axis = std::abs(d.x) > std::abs(d.y) ? 0 : 1;
        sign = d[axis] > 0.0f ? 1.0f : -1.0f;
    }
    float s(glm::vec2 p) const { return p[axis] * sign; }
    glm::vec2 dir() const {
        glm::vec2 d(0.0f);
        d[axis] = sign;
        return d;
    }
    // A rect from a seaward range and a range across.
    Rect2 rect(float s0, float s1, float a0, float a1) const {
        const float lo = sign > 0 ? s0 : -s1, hi = sign > 0 ? s1 : -s0;
        Rect2 r;
        r.min[axis] = lo;
        r.max[axis] = hi;
        r.min[1 - axis] = a0;
        r.max[1 - axis] = a1;
        return r;
    }
    float s_min(const Rect2& r) const { return std::min(s(r.min), s(r.max)); }
    float s_max(const Rect2& r) const { return std::max(s(r.min), s(r.max)); }
};

class Builder {
public:
    Builder(const CityLayout& c, const CityGeometryOptions& o, bool render, bool collide)
        : c_(c), o_(o), render_(render), collide_(collide), seaward_(c.shore.sea_heading_deg) {}

    void build() {
        roads();
        kerbs();
        blocks();
        shore_and_sea();
        skirt();
        if (render_) {
            marks();
            crossings();
            buildings();
        }
    }

    std::vector<CityChunk> take_chunks() {
        std::vector<CityChunk> out;
        for (auto& [key, mesh] : tiles_) {
            if (mesh.empty()) continue;
            CityChunk chunk;
            chunk.tile = {key.first, key.second};
            chunk.bounds_min = mesh.bounds_min();
            chunk.bounds_max = mesh.bounds_max();
            chunk.mesh = std::move(mesh);
            out.push_back(std::move(chunk));
        }
        tiles_.clear();
        return out;
    }

    MeshData collision;
    MeshData sea;
    MeshData seabed;

private:
    MeshData& tile_at(glm::vec2 p) {
        const int tx = static_cast<int>(std::floor(p.x / o_.tile_size));
        const int tz = static_cast<int>(std::floor(p.y / o_.tile_size));
        return tiles_[{tx, tz}];
    }

    // Calls fn for the pieces of r cut on a grid of `cell` metres.
    static void for_cells(const Rect2& r, float cell, const std::function<void(const Rect2&)>& fn) {
        const float eps = 1e-3f;
        for (float x = r.min.x; x < r.max.x - eps;) {
            const float nx = std::min(r.max.x, (std::floor(x / cell + eps) + 1.0f) * cell);
            for (float z = r.min.y; z < r.max.y - eps;) {
                const float nz = std::min(r.max.y, (std::floor(z / cell + eps) + 1.0f) * cell);
                fn(Rect2{{x, z}, {nx, nz}});
                z = nz;
            }
            x = nx;
        }
    }

    void ground(const Rect2& r, float y, glm::vec4 color, bool solid = true) {
        if (render_) for_cells(r, o_.tile_size, [&](const Rect2& p) { add_ground_rect(tile_at(p.center()), p, y, color); });
        if (collide_ && solid) for_cells(r, o_.collision_cell, [&](const Rect2& p) { add_ground_rect(collision, p, y, {1, 1, 1, 1}); });
    }

    // A ground rect whose height follows `height` (planar along axis-aligned slopes).
    void sloped(const Rect2& r, const std::function<float(glm::vec2)>& height, glm::vec4 color, MeshData* render_into,
                bool solid) {
        auto emit = [&](MeshData& m, const Rect2& p, glm::vec4 col) {
            const glm::vec2 a = p.min, b{p.min.x, p.max.y}, cc = p.max, d{p.max.x, p.min.y};
            add_quad_facing(m, {a.x, height(a), a.y}, {b.x, height(b), b.y}, {cc.x, height(cc), cc.y},
                            {d.x, height(d), d.y}, col, {0.0f, 1.0f, 0.0f});
        };
        if (render_) {
            for_cells(r, o_.tile_size, [&](const Rect2& p) { emit(render_into ? *render_into : tile_at(p.center()), p, color); });
        }
        if (collide_ && solid) for_cells(r, o_.collision_cell, [&](const Rect2& p) { emit(collision, p, {1, 1, 1, 1}); });
    }

    // Long walls are cut into pieces so each lands in its own tile (and stays a
    // well-shaped triangle pair for physics).
    void wall(glm::vec2 a, glm::vec2 b, float y0, float y1, glm::vec4 color, glm::vec2 outward) {
        const float len = glm::distance(a, b);
        auto pieces = [&](float most, const std::function<void(glm::vec2, glm::vec2)>& fn) {
            const int n = std::max(1, static_cast<int>(std::ceil(len / most)));
            for (int i = 0; i < n; ++i) {
                fn(a + (b - a) * (static_cast<float>(i) / static_cast<float>(n)), a + (b - a) * (static_cast<float>(i + 1) / static_cast<float>(n)));
            }
        };
        if (render_) {
            pieces(o_.tile_size * 0.25f, [&](glm::vec2 p0, glm::vec2 p1) { add_wall(tile_at((p0 + p1) * 0.5f), p0, p1, y0, y1, color, outward); });
        }
        if (collide_) {
            pieces(o_.collision_cell, [&](glm::vec2 p0, glm::vec2 p1) { add_wall(collision, p0, p1, y0, y1, {1, 1, 1, 1}, outward); });
        }
    }

    // Faces along the sides of `pieces` from y_low up to their top at y_top,
    // except where two pieces meet.
    void lips(const std::vector<Rect2>& pieces, float y_low, float y_top, glm::vec4 color) {
        constexpr float eps = 1e-3f;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const Rect2& r = pieces[i];
            for (int side = 0; side < 4; ++side) {
                const bool vertical = side < 2;  // a side at fixed x
                const float line = side == 0 ? r.min.x : side == 1 ? r.max.x : side == 2 ? r.min.y : r.max.y;
                Intervals iv{{vertical ? r.min.y : r.min.x, vertical ? r.max.y : r.max.x}};
                for (std::size_t j = 0; j < pieces.size(); ++j) {
                    if (j == i) continue;
                    const Rect2& o = pieces[j];
                    const float other = side == 0 ? o.max.x : side == 1 ? o.min.x : side == 2 ? o.max.y : o.min.y;
                    if (std::abs(other - line) > eps) continue;
                    iv = vertical ? subtract_interval(iv, o.min.y, o.max.y) : subtract_interval(iv, o.min.x, o.max.x);
                }
                const glm::vec2 out = side == 0 ? glm::vec2(-1, 0) : side == 1 ? glm::vec2(1, 0) : side == 2 ? glm::vec2(0, -1) : glm::vec2(0, 1);
                for (auto [s, e] : iv) {
                    if (e - s < eps) continue;
                    const glm::vec2 a = vertical ? glm::vec2(line, s) : glm::vec2(s, line);
                    const glm::vec2 b = vertical ? glm::vec2(line, e) : glm::vec2(e, line);
                    wall(a, b, y_low, y_top, color, out);
                }
            }
        }
    }

    float trim(int edge, int node) const {
        const RoadEdge& e = c_.edges[static_cast<std::size_t>(edge)];
        const glm::vec2 d = c_.nodes[static_cast<std::size_t>(e.to)].position - c_.nodes[static_cast<std::size_t>(e.from)].position;
        const RoadNode& n = c_.nodes[static_cast<std::size_t>(node)];
        return std::abs(d.x) > std::abs(d.y) ? n.junction_half.x : n.junction_half.y;
    }

    std::vector<Rect2> road_rects() const {
        std::vector<Rect2> out;
        for (const RoadEdge& e : c_.edges) {
            if (e.area.size().x > 0.0f && e.area.size().y > 0.0f) out.push_back(e.area);
        }
        for (std::size_t n = 0; n < c_.nodes.size(); ++n) {
            const Rect2 j = c_.junction_area(static_cast<int>(n));
            if (j.size().x > 0.0f && j.size().y > 0.0f) out.push_back(j);
        }
        return out;
    }

    void roads() {
        for (const RoadEdge& e : c_.edges) {
            if (e.area.size().x > 0.0f && e.area.size().y > 0.0f) ground(e.area, c_.heights.road, colors_.asphalt);
        }
        for (std::size_t n = 0; n < c_.nodes.size(); ++n) {
            const Rect2 j = c_.junction_area(static_cast<int>(n));
            if (j.size().x > 0.0f && j.size().y > 0.0f) ground(j, c_.heights.road, colors_.junction);
        }
    }

    // Kerb faces stand wherever a road's side meets a block, facing the road.
    void kerbs() {
        constexpr float eps = 1e-3f;
        for (const Rect2& r : road_rects()) {
            for (int side = 0; side < 4; ++side) {
                const bool vertical = side < 2;
                const float line = side == 0 ? r.min.x : side == 1 ? r.max.x : side == 2 ? r.min.y : r.max.y;
                const glm::vec2 into_road = side == 0 ? glm::vec2(1, 0) : side == 1 ? glm::vec2(-1, 0) : side == 2 ? glm::vec2(0, 1) : glm::vec2(0, -1);
                for (const CityBlock& b : c_.blocks) {
                    const float other = side == 0 ? b.area.max.x : side == 1 ? b.area.min.x : side == 2 ? b.area.max.y : b.area.min.y;
                    if (std::abs(other - line) > eps) continue;
                    const float s0 = std::max(vertical ? r.min.y : r.min.x, vertical ? b.area.min.y : b.area.min.x);
                    const float s1 = std::min(vertical ? r.max.y : r.max.x, vertical ? b.area.max.y : b.area.max.x);
                    if (s1 - s0 < eps) continue;
                    const glm::vec2 a = vertical ? glm::vec2(line, s0) : glm::vec2(s0, line);
                    const glm::vec2 bb = vertical ? glm::vec2(line, s1) : glm::vec2(s1, line);
                    wall(a, bb, c_.heights.road, c_.heights.sidewalk, colors_.kerb, into_road);
                }
            }
        }
    }

    void blocks() {
        for (std::size_t i = 0; i < c_.blocks.size(); ++i) {
            const CityBlock& b = c_.blocks[i];
            // A light kerb stone along each road side, then the sidewalk, then the inside.
            Rect2 stone = b.area;
            constexpr float kerb = 0.25f;
            if (b.road_sides[0]) stone.min.x += kerb;
            if (b.road_sides[1]) stone.max.x -= kerb;
            if (b.road_sides[2]) stone.min.y += kerb;
            if (b.road_sides[3]) stone.max.y -= kerb;
            for (const Rect2& p : subtract_rect(b.area, stone)) ground(p, c_.heights.sidewalk, colors_.kerb);
            for (const Rect2& p : subtract_rect(stone, b.interior)) ground(p, c_.heights.sidewalk, colors_.sidewalk);
            if (b.interior.size().x <= 0.0f || b.interior.size().y <= 0.0f) continue;

            // Paths, free lots and the garage's forecourt are cut out of the lawn or paving.
            std::vector<Rect2> paths;
            for (const ParkPath& p : c_.paths) {
                if (p.block == static_cast<int>(i)) {
                    paths.push_back(p.area);
                    ground(p.area, c_.heights.sidewalk, colors_.path);
                }
            }
            for (const CityLot& lot : c_.lots) {
                if (lot.block == static_cast<int>(i)) {
                    paths.push_back(lot.area());
                    ground(lot.area(), c_.heights.sidewalk, colors_.lot);
                }
            }
            if (c_.garage.block == static_cast<int>(i)) {
                const Rect2 site{c_.garage.center - c_.garage.size * 0.5f, c_.garage.center + c_.garage.size * 0.5f};
                for (const Rect2& p : {site, c_.garage.drive}) {
                    for (const Rect2& q : subtract_all(p, paths)) {
                        ground(q, c_.heights.sidewalk, colors_.forecourt);
                        paths.push_back(q);
                    }
                }
            }
            if (b.ground == GroundKind::grass) {
                const glm::vec4 green = b.kind == BlockKind::park ? colors_.grass_park
                                        : b.kind == BlockKind::verge ? colors_.grass_verge
                                                                     : colors_.grass_lawn;
                const std::vector<Rect2> lawn = subtract_all(b.interior, paths);
                for (const Rect2& p : lawn) ground(p, c_.heights.grass, green);
                lips(lawn, c_.heights.sidewalk, c_.heights.grass, colors_.grass_lip);
            } else if (b.kind == BlockKind::plaza && paths.empty()) {
                plaza_paving(b.interior);
            } else {
                for (const Rect2& p : subtract_all(b.interior, paths)) {
                    if (b.kind == BlockKind::plaza) plaza_paving(p);
                    else ground(p, c_.heights.sidewalk, b.kind == BlockKind::promenade ? colors_.promenade : colors_.paving);
                }
            }
        }
    }

    // The square is laid in large slabs of two tones.
    void plaza_paving(const Rect2& r) {
        constexpr float slab = 6.0f;
        const int nx = std::max(1, static_cast<int>(std::round(r.size().x / slab)));
        const int nz = std::max(1, static_cast<int>(std::round(r.size().y / slab)));
        const glm::vec2 step = r.size() / glm::vec2(static_cast<float>(nx), static_cast<float>(nz));
        for (int x = 0; x < nx; ++x) {
            for (int z = 0; z < nz; ++z) {
                const Rect2 p{r.min + step * glm::vec2(x, z), r.min + step * glm::vec2(x + 1, z + 1)};
                if (render_) add_ground_rect(tile_at(p.center()), p, c_.heights.sidewalk, (x + z) % 2 ? colors_.plaza_a : colors_.plaza_b);
            }
        }
        if (collide_) for_cells(r, o_.collision_cell, [&](const Rect2& p) { add_ground_rect(collision, p, c_.heights.sidewalk, {1, 1, 1, 1}); });
    }

    Rect2 shore_extended() const {
        Rect2 s = c_.shore.area;
        const int across = 1 - seaward_.axis;
        s.min[across] -= o_.skirt;
        s.max[across] += o_.skirt;
        return s;
    }

    void shore_and_sea() {
        const Shore& sh = c_.shore;
        const Rect2 beach = shore_extended();
        const float s_high = seaward_.s_min(sh.area), s_low = seaward_.s_max(sh.area);
        auto beach_height = [&](glm::vec2 p) {
            const float t = std::clamp((seaward_.s(p) - s_high) / (s_low - s_high), 0.0f, 1.0f);
            return sh.high_y + (sh.low_y - sh.high_y) * t;
        };
        sloped(beach, beach_height, colors_.sand, nullptr, true);
        // The sea wall between the promenade and the sand.
        const int across = 1 - seaward_.axis;
        glm::vec2 a(0.0f), b(0.0f);
        a[seaward_.axis] = b[seaward_.axis] = s_high * seaward_.sign;
        a[across] = beach.min[across];
        b[across] = beach.max[across];
        wall(a, b, sh.high_y, c_.heights.sidewalk, colors_.sea_wall, seaward_.dir());

        // The sea floor: a shelf dropping from the beach, then flat to the far edge.
        const Sea& sea_data = c_.sea;
        const float s_far = seaward_.s_max(sea_data.area);
        const float a0 = std::min(sea_data.area.min[across], beach.min[across]);
        const float a1 = std::max(sea_data.area.max[across], beach.max[across]);
        const float shelf = std::max(sea_data.shelf, 1.0f);
        auto bed_height = [&](glm::vec2 p) {
            const float t = std::clamp((seaward_.s(p) - s_low) / shelf, 0.0f, 1.0f);
            return sh.low_y + (sea_data.floor_y - sh.low_y) * t;
        };
        if (s_far > s_low) {
            const float s_mid = std::min(s_far, s_low + shelf);
            sloped(seaward_.rect(s_low, s_mid, a0, a1), bed_height, colors_.seabed_near, &seabed, true);
            if (s_far > s_mid) sloped(seaward_.rect(s_mid, s_far, a0, a1), bed_height, colors_.seabed_far, &seabed, true);
        }
        if (!render_) return;
        // The water, lighter by the shore and deeper blue-green further out.
        const float s_near = seaward_.s_min(sea_data.area);
        const float bands[] = {10.0f, 25.0f, 60.0f};
        const glm::vec4 tints[] = {colors_.sea_shallow, colors_.sea_mid, colors_.sea_deep};
        float s = s_near;
        for (int k = 0; k < 3 && s < s_far; ++k) {
            const float e = k == 2 ? s_far : std::min(s_far, s + bands[k]);
            add_ground_rect(sea, seaward_.rect(s, e, sea_data.area.min[across], sea_data.area.max[across]), sea_data.level, tints[k]);
            s = e;
        }
    }

    // Grass beyond the bounds on the land sides, so the city has no visible edge.
    void skirt() {
        if (o_.skirt <= 0.0f) return;
        const Rect2 big = c_.bounds.inset(-o_.skirt);
        const float s_high = seaward_.s_min(c_.shore.area);
        const int across = 1 - seaward_.axis;
        const Rect2 seaward = seaward_.rect(s_high, seaward_.s_max(big) + 1.0f, big.min[across], big.max[across]);
        std::vector<Rect2> pieces;
        for (const Rect2& p : subtract_rect(big, c_.bounds)) {
            for (const Rect2& q : subtract_rect(p, seaward)) pieces.push_back(q);
        }
        for (const Rect2& p : pieces) ground(p, c_.heights.grass, colors_.grass_verge);
        lips(pieces, c_.heights.sidewalk, c_.heights.grass, colors_.grass_lip);
    }

    void marks() {
        std::set<std::pair<int, int>> crossed;
        for (const RoadCrossing& x : c_.crossings) crossed.insert({x.edge, x.node});
        const float y = c_.heights.road + 0.02f;
        for (std::size_t ei = 0; ei < c_.edges.size(); ++ei) {
            const RoadEdge& e = c_.edges[ei];
            const int id = static_cast<int>(ei);
            const glm::vec2 A = c_.nodes[static_cast<std::size_t>(e.from)].position;
            const glm::vec2 B = c_.nodes[static_cast<std::size_t>(e.to)].position;
            const float len = glm::distance(A, B);
            const glm::vec2 d = (B - A) / len, r = right_of(d);
            const bool cross_from = crossed.count({id, e.from}) > 0, cross_to = crossed.count({id, e.to}) > 0;
            const float m0 = trim(id, e.from) + (cross_from ? e.sidewalk_width : 0.0f) + 0.5f;
            const float m1 = len - trim(id, e.to) - (cross_to ? e.sidewalk_width : 0.0f) - 0.5f;
            if (m1 <= m0) continue;
            const float w = e.lane_width;
            const float divider = 0.5f * static_cast<float>(e.lanes_backward - e.lanes_forward) * w;
            auto strip = [&](float s0, float s1, float lateral, float width) {
                const glm::vec2 mid = A + d * (0.5f * (s0 + s1)) + r * lateral;
                add_ground_strip(tile_at(mid), mid, d, s1 - s0, width, y, colors_.mark);
            };
            auto dashed = [&](float lateral) {
                for (float s = m0 + 1.0f; s + 3.0f <= m1; s += 8.0f) strip(s, s + 3.0f, lateral, 0.15f);
            };
            // Stop lines where the lanes meet a crossing.
            if (cross_to && e.lanes_forward > 0) {
                strip(m1, m1 + 0.4f, divider + 0.5f * static_cast<float>(e.lanes_forward) * w, static_cast<float>(e.lanes_forward) * w - 0.3f);
            }
            if (cross_from && e.lanes_backward > 0) {
                strip(m0 - 0.4f, m0, divider - 0.5f * static_cast<float>(e.lanes_backward) * w, static_cast<float>(e.lanes_backward) * w - 0.3f);
            }
            if (e.lanes_forward > 0 && e.lanes_backward > 0) {
                if (e.lanes_forward + e.lanes_backward >= 4) {
                    strip(m0, m1, divider - 0.15f, 0.12f);
                    strip(m0, m1, divider + 0.15f, 0.12f);
                } else {
                    dashed(divider);
                }
            }
            for (int k = 1; k < e.lanes_forward; ++k) dashed(divider + static_cast<float>(k) * w);
            for (int k = 1; k < e.lanes_backward; ++k) dashed(divider - static_cast<float>(k) * w);
        }
    }

    void crossings() {
        const float y = c_.heights.road + 0.02f;
        for (const RoadCrossing& x : c_.crossings) {
            const glm::vec2 d = heading_direction(x.heading_deg), r = right_of(d);
            const int n = std::max(1, static_cast<int>(std::floor((x.width - 0.4f) / 1.0f)));
            for (int k = 0; k < n; ++k) {
                const float lateral = (static_cast<float>(k) - 0.5f * static_cast<float>(n - 1)) * 1.0f;
                const glm::vec2 mid = x.center + r * lateral;
                add_ground_strip(tile_at(mid), mid, d, x.depth - 0.5f, 0.55f, y, colors_.mark);
            }
        }
    }

    void buildings() {
        for (const Building& b : c_.buildings) {
            const bool shops = b.district != "residential";
            add_building_mesh(tile_at(b.parts.front().center), b, c_.heights.sidewalk, c_.storey_height, shops);
        }
    }

    const CityLayout& c_;
    const CityGeometryOptions& o_;
    bool render_;
    bool collide_;
    Seaward seaward_;
    Colors colors_;
    std::map<std::pair<int, int>, MeshData> tiles_;
};

glm::vec3 lift(glm::vec2 p, float y) { return {p.x, y, p.y}; }

// A facade from a to b (outward to `out`): a plinth, then per storey a band of
// windows between piers, wall strips between the bands.
void add_facade(MeshData& m, glm::vec2 a, glm::vec2 b, glm::vec2 out, float y0, int storeys, float storey,
                glm::vec4 wall, glm::vec4 window, bool shopfront) {
    const float len = glm::distance(a, b);
    const float top = y0 + static_cast<float>(storeys) * storey;
    if (len < 2.5f || storey < 2.0f) {
        add_wall(m, a, b, y0, top, wall, out);
        return;
    }
    const glm::vec2 t = (b - a) / len;
    const float margin = std::clamp(len * 0.08f, 0.5f, 1.2f);
    // Long fronts get piers every few metres so the bands read as windows.
    const int panes = std::max(1, static_cast<int>(std::round((len - 2.0f * margin) / 8.0f)));
    const float pier = 0.7f;
    const float pane = (len - 2.0f * margin - pier * static_cast<float>(panes - 1)) / static_cast<float>(panes);
    const glm::vec4 shop = window * glm::vec4(0.75f, 0.8f, 0.85f, 1.0f);
    float below = y0;
    for (int k = 0; k < storeys; ++k) {
        const float ys = y0 + static_cast<float>(k) * storey;
        const bool shop_row = shopfront && k == 0;
        const float w0 = ys + (shop_row ? 0.35f : storey * 0.3f);
        const float w1 = ys + (shop_row ? storey * 0.83f : storey * 0.7f);
        add_wall(m, a, b, below, w0, wall, out);
        float s = 0.0f;
        add_wall(m, a, a + t * margin, w0, w1, wall, out);
        s = margin;
        for (int p = 0; p < panes; ++p) {
            add_wall(m, a + t * s, a + t * (s + pane), w0, w1, shop_row ? shop : window, out);
            s += pane;
            if (p + 1 < panes) {
                add_wall(m, a + t * s, a + t * (s + pier), w0, w1, wall, out);
                s += pier;
            }
        }
        add_wall(m, a + t * s, b, w0, w1, wall, out);
        below = w1;
    }
    add_wall(m, a, b, below, top, wall, out);
}

// A flat roof: a low parapet in the wall colour around it and, on the top
// part of larger buildings, a few plant boxes.
void flat_roof(MeshData& m, const Building& b, const BuildingPart& p, const std::array<glm::vec2, 4>& c, float y1,
               bool covered) {
    const float rim = 0.35f, rise = 0.45f;
    if (std::min(p.size.x, p.size.y) < 4.0f) {
        add_quad_facing(m, lift(c[0], y1), lift(c[1], y1), lift(c[2], y1), lift(c[3], y1), b.roof_color, {0, 1, 0});
        return;
    }
    const glm::vec2 f = heading_direction(p.heading_deg), r = right_of(f);
    const float hx = p.size.x * 0.5f - rim, hz = p.size.y * 0.5f - rim;
    const std::array<glm::vec2, 4> in = {p.center - r * hx - f * hz, p.center + r * hx - f * hz, p.center + r * hx + f * hz,
                                         p.center - r * hx + f * hz};
    add_quad_facing(m, lift(in[0], y1), lift(in[1], y1), lift(in[2], y1), lift(in[3], y1), b.roof_color, {0, 1, 0});
    const glm::vec4 cap = glm::min(b.wall_color * 1.1f, glm::vec4(1.0f));
    for (int i = 0; i < 4; ++i) {
        const std::size_t i0 = static_cast<std::size_t>(i), i1 = static_cast<std::size_t>((i + 1) % 4);
        const glm::vec2 out = glm::normalize((c[i0] + c[i1]) * 0.5f - p.center);
        add_wall(m, c[i0], c[i1], y1, y1 + rise, b.wall_color, out);
        add_wall(m, in[i0], in[i1], y1, y1 + rise, b.wall_color * glm::vec4(0.8f, 0.8f, 0.8f, 1.0f), -out);
        add_quad_facing(m, lift(c[i0], y1 + rise), lift(c[i1], y1 + rise), lift(in[i1], y1 + rise), lift(in[i0], y1 + rise), cap,
                        {0, 1, 0});
    }
    // Plant boxes only where nothing stands on the roof.
    if (covered) return;
    if (std::min(p.size.x, p.size.y) < 10.0f || p.storeys < 2) return;
    const auto seed = static_cast<unsigned>(std::abs(p.center.x * 13.0f + p.center.y * 7.0f));
    const int units = 1 + static_cast<int>(seed % 3u);
    const glm::vec4 grey = srgb(176, 178, 182);
    for (int k = 0; k < units; ++k) {
        const float u = (static_cast<float>((seed >> (k * 3)) % 7u) / 6.0f - 0.5f) * (hx * 2.0f - 4.0f);
        const float v = (static_cast<float>((seed >> (k * 3 + 9)) % 7u) / 6.0f - 0.5f) * (hz * 2.0f - 4.0f);
        const glm::vec2 at = p.center + r * u + f * v;
        add_oriented_box(m, {at.x, y1 + 0.7f, at.y}, {1.2f, 0.7f, 0.8f}, p.heading_deg, grey);
    }
}

}  // namespace

void add_building_mesh(MeshData& m, const Building& b, float ground_y, float storey, bool shopfronts) {
    for (const BuildingPart& p : b.parts) {
        const float y0 = ground_y + p.base;
        const float y1 = y0 + part_height(p, storey);
        const std::array<glm::vec2, 4> c = part_corners(p);
        for (int i = 0; i < 4; ++i) {
            const glm::vec2 a = c[static_cast<std::size_t>(i)], e = c[static_cast<std::size_t>((i + 1) % 4)];
            const glm::vec2 out = glm::normalize((a + e) * 0.5f - p.center);
            add_facade(m, a, e, out, y0, p.storeys, storey, b.wall_color, b.window_color, shopfronts && p.base == 0.0f);
        }
        if (p.roof == RoofShape::flat) {
            const float top = p.base + part_height(p, storey);
            const bool covered = std::any_of(b.parts.begin(), b.parts.end(), [&](const BuildingPart& q) {
                return &q != &p && std::abs(q.base - top) < 0.01f && glm::distance(q.center, p.center) < 0.5f * glm::length(p.size);
            });
            flat_roof(m, b, p, c, y1, covered);
            continue;
        }
        // A gable roof: the ridge runs along the part's width, eaves overhang a little.
        const glm::vec2 f = heading_direction(p.heading_deg), r = right_of(f);
        const float hx = p.size.x * 0.5f, hz = p.size.y * 0.5f;
        const float rise = hz * 0.65f, over = 0.35f, end_over = 0.25f;
        const float eave_y = y1 - rise / hz * over;
        const glm::vec2 ctr = p.center;
        const float ex = hx + end_over, ez = hz + over;
        const glm::vec3 fl = lift(ctr - r * ex + f * ez, eave_y), fr = lift(ctr + r * ex + f * ez, eave_y);
        const glm::vec3 bl = lift(ctr - r * ex - f * ez, eave_y), br = lift(ctr + r * ex - f * ez, eave_y);
        const glm::vec3 rl = lift(ctr - r * ex, y1 + rise), rr = lift(ctr + r * ex, y1 + rise);
        const glm::vec3 up{0, 1, 0}, f3{f.x, 0, f.y}, r3{r.x, 0, r.y};
        add_quad_facing(m, fl, fr, rr, rl, b.roof_color, f3 + up);
        add_quad_facing(m, br, bl, rl, rr, b.roof_color * glm::vec4(0.85f, 0.85f, 0.85f, 1.0f), -f3 + up);
        add_quad_facing(m, fl, fr, br, bl, b.roof_color * glm::vec4(0.6f, 0.6f, 0.6f, 1.0f), -up);
        for (float side : {-1.0f, 1.0f}) {
            const glm::vec2 base = ctr + r * (side * hx);
            add_triangle_facing(m, lift(base + f * hz, y1), lift(base - f * hz, y1), lift(base, y1 + rise), b.wall_color,
                                r3 * side);
        }
    }
}

std::vector<BuildingCollider> building_colliders(const CityLayout& layout) {
    std::vector<BuildingCollider> out;
    for (std::size_t i = 0; i < layout.buildings.size(); ++i) {
        for (const BuildingPart& p : layout.buildings[i].parts) {
            float h = part_height(p, layout.storey_height);
            if (p.roof == RoofShape::gable) h += p.size.y * 0.5f * 0.65f;  // the roof is solid too
            BuildingCollider box;
            box.center = {p.center.x, layout.heights.sidewalk + p.base + h * 0.5f, p.center.y};
            box.half_extents = {p.size.x * 0.5f, h * 0.5f, p.size.y * 0.5f};
            box.heading_deg = p.heading_deg;
            box.building = static_cast<int>(i);
            out.push_back(box);
        }
    }
    return out;
}

std::vector<InstancedModel> build_city_models(const CityLayout& layout) {
    std::vector<InstancedModel> models(static_cast<std::size_t>(prop_kind_count));
    for (int k = 0; k < prop_kind_count; ++k) {
        models[static_cast<std::size_t>(k)].kind = static_cast<PropKind>(k);
        models[static_cast<std::size_t>(k)].mesh = build_prop_model(static_cast<PropKind>(k));
    }
    for (std::size_t i = 0; i < layout.props.size(); ++i) {
        const PropPlacement& p = layout.props[i];
        InstancedModel& m = models[static_cast<std::size_t>(p.kind)];
        m.transforms.push_back(place_transform(p.position, p.heading_deg, p.scale));
        m.props.push_back(static_cast<int>(i));
    }
    return models;
}

namespace {

void fill_collision(const CityLayout& layout, CityCollision& out) {
    out.buildings = building_colliders(layout);
    for (std::size_t i = 0; i < layout.props.size(); ++i) {
        for (const PropCollider& c : prop_colliders(layout.props[i], static_cast<int>(i))) out.props.push_back(c);
    }
    out.sea.min = {layout.sea.area.min.x, layout.sea.floor_y, layout.sea.area.min.y};
    out.sea.max = {layout.sea.area.max.x, layout.sea.level + 2.0f, layout.sea.area.max.y};
    out.sea.level = layout.sea.level;
}

}  // namespace

std::vector<CityChunk> build_city_chunks(const CityLayout& layout, const CityGeometryOptions& options) {
    Builder b(layout, options, true, false);
    b.build();
    return b.take_chunks();
}

CityCollision build_city_collision(const CityLayout& layout, const CityGeometryOptions& options) {
    Builder b(layout, options, false, true);
    b.build();
    CityCollision out;
    out.ground = std::move(b.collision);
    fill_collision(layout, out);
    return out;
}

CityGeometry build_city_geometry(const CityLayout& layout, const CityGeometryOptions& options) {
    Builder b(layout, options, true, true);
    b.build();
    CityGeometry g;
    g.chunks = b.take_chunks();
    g.sea = std::move(b.sea);
    g.seabed = std::move(b.seabed);
    g.models = build_city_models(layout);
    g.collision.ground = std::move(b.collision);
    fill_collision(layout, g.collision);
    return g;
}

}  // namespace talmesa
