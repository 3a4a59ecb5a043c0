/*
 * Turns a city layout into triangles and collision data: render meshes split over square tiles,
 * separate sea and seabed meshes, a collision ground, boxes for buildings, and lists of prop
 * placements. One Builder does the ground work for both uses: two flags decide whether a pass
 * writes render tiles, collision triangles or both, so what is seen and what is solid come from
 * the same rectangles. Flat areas are laid by subtracting rectangles, so paths and car parks are
 * cut out of the lawn or paving around them. The functions at the end make a Builder, call build()
 * once and then move its results out. Throughout, a glm::vec2 is a point on the ground whose y is
 * the world's z.
 */
#include "content/city/city_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "content/city/city_mesh_tools.hpp"

namespace talmesa {

// Counts one draw per chunk, one each for sea and seabed when they have faces, and one per
// instanced model. The conditional covers the whole "or": a model without placements, or one
// merged into the chunks, adds nothing. With 40 chunks, both sea meshes and 12 models of which 3
// are merged and 1 is unplaced, the result is 40 + 2 + 8 = 50.
std::size_t CityGeometry::draw_calls() const {
    std::size_t n = chunks.size() + (sea.empty() ? 0 : 1) + (seabed.empty() ? 0 : 1);
    for (const InstancedModel& m : models) n += m.transforms.empty() || m.in_chunks ? 0 : 1;
    return n;
}

// Furniture merged into the tiles is counted here as part of the chunk meshes, and
// instanced_triangles() leaves it out, so the two figures can be added without counting it twice.
std::size_t CityGeometry::static_triangles() const {
    std::size_t n = sea.triangle_count() + seabed.triangle_count();
    for (const CityChunk& c : chunks) n += c.mesh.triangle_count();
    return n;
}

std::size_t CityGeometry::instanced_triangles() const {
    std::size_t n = 0;
    for (const InstancedModel& m : models) n += m.in_chunks ? 0 : m.mesh.triangle_count() * m.transforms.size();
    return n;
}

// Tells which props may be merged into the tile meshes: whatever is neither a tree nor listed in
// falls_over(). A kind added to the enum later counts as furniture by default, so one that must
// keep its own transform has to be named here or in falls_over().
bool is_furniture(PropKind kind) {
    switch (kind) {
        case PropKind::tree_round:
        case PropKind::tree_cone:
        case PropKind::tree_palm: return false;
        default: return !falls_over(kind);
    }
}

// Kinds named here are kept out of the merged tiles through is_furniture(), so they keep being
// drawn from their own transforms.
bool falls_over(PropKind kind) {
    switch (kind) {
        case PropKind::bench:
        case PropKind::bin:
        case PropKind::hydrant:
        case PropKind::bollard:
        case PropKind::cone:
        case PropKind::sign: return true;
        default: return false;
    }
}

// Returns what is left of r outside the hole as up to four pieces that don't overlap: full-height
// strips left and right of the hole, then the parts below and above it. A 10 x 10 square with a 2
// x 2 hole in its middle gives 4 x 10, 4 x 10, 2 x 4 and 2 x 4, which is 96 of the 100 square
// metres. A hole that covers r gives an empty list.
std::vector<Rect2> subtract_rect(const Rect2& r, const Rect2& hole) {
    if (!r.overlaps(hole, 0.0f)) return {r};
    std::vector<Rect2> out;
    // When the hole reaches past a side of r, the strip on that side comes out with zero or
    // negative size; this test drops it, along with slivers thinner than a millimetre.
    auto keep = [&](Rect2 piece) {
        if (piece.size().x > 1e-3f && piece.size().y > 1e-3f) out.push_back(piece);
    };
    keep({{r.min.x, r.min.y}, {hole.min.x, r.max.y}});
    keep({{hole.max.x, r.min.y}, {r.max.x, r.max.y}});
    // The last two pieces span just the x range shared by r and the hole, because the side strips
    // already have the full height; wider ones would lie twice over the corners.
    const float x0 = std::max(r.min.x, hole.min.x), x1 = std::min(r.max.x, hole.max.x);
    keep({{x0, r.min.y}, {x1, hole.min.y}});
    keep({{x0, hole.max.y}, {x1, r.max.y}});
    return out;
}

namespace {

// Each hole is cut from the pieces the holes before it left, so holes may overlap one another or
// reach outside r. The order of the holes changes where the cuts run but not the area that
// remains, give or take slivers.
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

// Removes a..b from each interval and may split one in two: 0..10 without 3..5 becomes 0..3 and
// 5..10. An interval that merely touches a or b is kept whole.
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

// Colours as shown on screen under the city's light (about 1 on open
// ground): asphalt grey, light grey sidewalks, warm pale stone.
struct Colors {
    glm::vec4 asphalt = srgb(98, 100, 106);
    glm::vec4 junction = srgb(94, 96, 102);
    glm::vec4 mark = srgb(238, 238, 232);
    glm::vec4 kerb = srgb(214, 212, 206);
    glm::vec4 sidewalk = srgb(186, 186, 182);
    // Paving is laid in slabs of two close shades inside a darker border.
    glm::vec4 paving_a = srgb(198, 194, 184), paving_b = srgb(190, 186, 177), paving_border = srgb(168, 164, 156);
    glm::vec4 plaza_a = srgb(218, 206, 184), plaza_b = srgb(208, 196, 174), plaza_border = srgb(170, 160, 146);
    glm::vec4 promenade_a = srgb(210, 200, 182), promenade_b = srgb(200, 190, 172), promenade_border = srgb(168, 160, 146);
    glm::vec4 boardwalk = srgb(170, 132, 96);
    glm::vec4 lot = srgb(190, 170, 134);
    glm::vec4 lot_border = srgb(160, 150, 136);
    glm::vec4 forecourt = srgb(120, 122, 128);
    glm::vec4 path = srgb(214, 198, 162);
    glm::vec4 court = srgb(176, 94, 72), court_field = srgb(82, 138, 96);
    glm::vec4 flowers_a = srgb(214, 88, 96), flowers_b = srgb(236, 196, 84), flowers_c = srgb(168, 112, 190);
    glm::vec4 grass_park = srgb(112, 168, 76);
    glm::vec4 grass_lawn = srgb(126, 176, 86);
    glm::vec4 grass_verge = srgb(104, 156, 72);
    glm::vec4 grass_lip = srgb(92, 130, 64);
    glm::vec4 sand = srgb(232, 214, 170);
    glm::vec4 sea_wall = srgb(186, 178, 160);
    glm::vec4 seabed_near = srgb(190, 174, 134);
    glm::vec4 seabed_far = srgb(86, 118, 108);
    glm::vec4 foam = srgb(238, 246, 242, 0.85f);
    // The fourth argument is the opacity: it rises from 0.72 in the shallows to 0.94 far out, so
    // the seabed shows through most near the shore.
    glm::vec4 sea_shallow = srgb(86, 178, 172, 0.72f);
    glm::vec4 sea_mid = srgb(44, 134, 142, 0.86f);
    glm::vec4 sea_deep = srgb(24, 92, 110, 0.94f);
};

// slab is the size aimed for; slab_paving() stretches or shrinks it so that a whole number of
// slabs fits.
struct Paving {
    glm::vec4 a, b, border;
    float slab = 3.0f;
    float border_width = 1.0f;
};

// Scales the colour and leaves its alpha alone. The upper limit of 1 matters just for k above 1.
glm::vec4 shade(glm::vec4 c, float k) { return {glm::min(glm::vec3(c) * k, glm::vec3(1.0f)), c.a}; }
glm::vec4 toward(glm::vec4 c, glm::vec3 to, float t) { return {glm::mix(glm::vec3(c), to, t), c.a}; }

// The sea's direction as an axis and a sign, so seaward distance is one coordinate.
struct Seaward {
    // The coordinate s grows towards the sea whichever way the shore faces: with the sea towards
    // negative z, a point at z = -20 has s = 20. The shore and promenade code works in s and comes
    // back to world coordinates through rect() and dir().
    int axis = 1;
    float sign = -1.0f;
    explicit Seaward(float heading_deg) {
        const glm::vec2 d = heading_direction(heading_deg);
        // The heading is snapped to the nearer axis, so the shore is treated as running exactly
        // along x or z; a perfect diagonal falls to z.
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
        // With a negative sign the range has to swap ends as well as change sign: s from 10 to 20
        // is the coordinate range -20 to -10. Otherwise the rectangle's min would exceed its max.
        const float lo = sign > 0 ? s0 : -s1, hi = sign > 0 ? s1 : -s0;
        Rect2 r;
        r.min[axis] = lo;
        r.max[axis] = hi;
        r.min[1 - axis] = a0;
        r.max[1 - axis] = a1;
        return r;
    }
    // With a negative sign r.min is the end further out to sea, so both corners have to be
    // compared.
    float s_min(const Rect2& r) const { return std::min(s(r.min), s(r.max)); }
    float s_max(const Rect2& r) const { return std::max(s(r.min), s(r.max)); }
};

// Holds the meshes while the passes fill them. ground(), sloped(), wall(), paint(), solid() and
// mark() check the render and collide flags themselves; code that writes to tile_at() directly
// does not, and must be reached only when rendering.
class Builder {
public:
    Builder(const CityLayout& c, const CityGeometryOptions& o, bool render, bool collide)
        : c_(c), o_(o), render_(render), collide_(collide), seaward_(c.shore.sea_heading_deg) {}

    // The first five passes serve both rendering and collision. Those under the test are for the
    // eye alone: road markings are flat paint, and buildings and props get their collision shapes
    // from separate box lists. Furniture comes last, so the room it reserves in each tile isn't
    // used up by another pass. A second call would add the whole city again on top of the first.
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
            if (o_.merge_furniture) furniture();
        }
    }

    // Hands the tile meshes over and leaves the builder without any, so it is to be called once,
    // after build(). The map's order makes the chunks come out sorted by tile x, then z.
    std::vector<CityChunk> take_chunks() {
        std::vector<CityChunk> out;
        for (auto& [key, mesh] : tiles_) {
            if (mesh.empty()) continue;
            CityChunk chunk;
            chunk.tile = {key.first, key.second};
            // The bounds have to be read before the mesh is moved away two lines below. They are
            // measured from the vertices because walls, strips and buildings may reach past their
            // tile's square.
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
    // floor() rather than a plain cast keeps the tiles either side of zero apart: with 100 m
    // tiles, x = -5 belongs to tile -1, while a cast would put it in tile 0 with x = 5. The first
    // request for a tile creates it, and a reference to it stays valid while other tiles are
    // added, because std::map doesn't move its elements.
    MeshData& tile_at(glm::vec2 p) {
        const int tx = static_cast<int>(std::floor(p.x / o_.tile_size));
        const int tz = static_cast<int>(std::floor(p.y / o_.tile_size));
        return tiles_[{tx, tz}];
    }

    // Calls fn for the pieces of r cut on a grid of `cell` metres.
    static void for_cells(const Rect2& r, float cell, const std::function<void(const Rect2&)>& fn) {
        // The cuts fall on multiples of cell in world coordinates, not measured from r's corner,
        // so neighbouring rectangles are cut along the same lines: x from 3 to 25 with 10 m cells
        // gives 3..10, 10..20 and 20..25. cell must be positive.
        const float eps = 1e-3f;
        for (float x = r.min.x; x < r.max.x - eps;) {
            // The small addition matters once x stands on a grid line. If rounding put x / cell
            // just under a whole number, the next cut would be x itself and the loop would never
            // advance.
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
        // The tile is looked up by the piece's centre, since its corners can lie exactly on a tile
        // border and would then round into the neighbour. Collision is cut on its own grid and
        // gets plain white as its colour.
        if (render_) for_cells(r, o_.tile_size, [&](const Rect2& p) { add_ground_rect(tile_at(p.center()), p, y, color); });
        if (collide_ && solid) for_cells(r, o_.collision_cell, [&](const Rect2& p) { add_ground_rect(collision, p, y, {1, 1, 1, 1}); });
    }

    // A ground rect whose height follows `height` (planar along axis-aligned slopes).
    void sloped(const Rect2& r, const std::function<float(glm::vec2)>& height, glm::vec4 color, MeshData* render_into,
                bool solid) {
        auto emit = [&](MeshData& m, const Rect2& p, glm::vec4 col) {
            // Heights are sampled at the four corners and nowhere between, so a bend in the slope
            // inside a piece would be flattened. Callers therefore start a new rectangle where the
            // slope changes, as the sea floor does at the end of its shelf.
            const glm::vec2 a = p.min, b{p.min.x, p.max.y}, cc = p.max, d{p.max.x, p.min.y};
            add_quad_facing(m, {a.x, height(a), a.y}, {b.x, height(b), b.y}, {cc.x, height(cc), cc.y},
                            {d.x, height(d), d.y}, col, {0.0f, 1.0f, 0.0f});
        };
        if (render_) {
            // A null render_into sends the pieces to the city's tiles; the sea floor passes its
            // own mesh instead.
            for_cells(r, o_.tile_size, [&](const Rect2& p) { emit(render_into ? *render_into : tile_at(p.center()), p, color); });
        }
        if (collide_ && solid) for_cells(r, o_.collision_cell, [&](const Rect2& p) { emit(collision, p, {1, 1, 1, 1}); });
    }

    // Long walls are cut into pieces so each lands in its own tile (and stays a
    // well-shaped triangle pair for physics).
    void wall(glm::vec2 a, glm::vec2 b, float y0, float y1, glm::vec4 color, glm::vec2 outward) {
        const float len = glm::distance(a, b);
        auto pieces = [&](float most, const std::function<void(glm::vec2, glm::vec2)>& fn) {
            // Rounding up keeps a piece from exceeding the limit, and the minimum of one covers
            // very short walls. With 100 m tiles the render limit is 25 m, so a 130 m wall becomes
            // 6 pieces of about 21.7 m. The pieces don't follow the tile borders: each goes whole
            // into the tile that holds its middle.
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
        // Takes each side of each piece as an interval and removes the stretches where another
        // piece's opposite side lies on the same line; what is left is an outer edge and gets a
        // wall. If a piece ends at x = 4 along z 0..10 and a neighbour starts there along z 0..4,
        // the face is built from z 4 to 10. Edges around a hole cut in the lawn are found the same
        // way.
        constexpr float eps = 1e-3f;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const Rect2& r = pieces[i];
            // Sides are numbered min x, max x, min z, max z, the order kerbs() uses too; the
            // nested choices below depend on it.
            for (int side = 0; side < 4; ++side) {
                const bool vertical = side < 2;  // a side at fixed x
                const float line = side == 0 ? r.min.x : side == 1 ? r.max.x : side == 2 ? r.min.y : r.max.y;
                Intervals iv{{vertical ? r.min.y : r.min.x, vertical ? r.max.y : r.max.x}};
                for (std::size_t j = 0; j < pieces.size(); ++j) {
                    if (j == i) continue;
                    const Rect2& o = pieces[j];
                    const float other = side == 0 ? o.max.x : side == 1 ? o.min.x : side == 2 ? o.max.y : o.min.y;
                    // Positions are compared within a millimetre, because sides that meet may have
                    // been reached through different sums.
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

    // How far the junction at this node reaches along the road, measured from the node: the half
    // size on the axis the road mostly follows. With a junction half size of (6, 4), a road along
    // x is trimmed by 6 m and one along z by 4 m.
    float trim(int edge, int node) const {
        const RoadEdge& e = c_.edges[static_cast<std::size_t>(edge)];
        const glm::vec2 d = c_.nodes[static_cast<std::size_t>(e.to)].position - c_.nodes[static_cast<std::size_t>(e.from)].position;
        const RoadNode& n = c_.nodes[static_cast<std::size_t>(node)];
        return std::abs(d.x) > std::abs(d.y) ? n.junction_half.x : n.junction_half.y;
    }

    // The same rectangles that roads() lays, with the same test for empty ones, so kerbs are
    // sought just along surfaces that exist.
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
        // A kerb appears where a road's side and the facing side of a block lie on the same line
        // to within a millimetre; a block set back further gets none. The wall covers the span the
        // two share, so a road running past two blocks gets a separate face for each, and blocks
        // that meet the road just at a corner are skipped.
        constexpr float eps = 1e-3f;
        for (const Rect2& r : road_rects()) {
            for (int side = 0; side < 4; ++side) {
                const bool vertical = side < 2;
                const float line = side == 0 ? r.min.x : side == 1 ? r.max.x : side == 2 ? r.min.y : r.max.y;
                // These point into the road, the reverse of the outward directions in lips(),
                // because the face belongs to the block and is seen from the road.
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

    // Works inwards from each block's edge: kerb stone, sidewalk, then the interior. Inside, the
    // special areas are laid first and gathered in `cut`; the lawn or paving then fills what they
    // leave. An area laid here without being added to `cut` would lie beneath or flicker through
    // the surface that fills the rest.
    void blocks() {
        for (std::size_t i = 0; i < c_.blocks.size(); ++i) {
            const CityBlock& b = c_.blocks[i];
            const int id = static_cast<int>(i);
            // A light kerb stone along each road side, then the sidewalk, then the inside.
            Rect2 stone = b.area;
            constexpr float kerb = 0.25f;
            // road_sides follows the order min x, max x, min z, max z. A side without a road isn't
            // moved in, so no stone is laid along it.
            if (b.road_sides[0]) stone.min.x += kerb;
            if (b.road_sides[1]) stone.max.x -= kerb;
            if (b.road_sides[2]) stone.min.y += kerb;
            if (b.road_sides[3]) stone.max.y -= kerb;
            for (const Rect2& p : subtract_rect(b.area, stone)) ground(p, c_.heights.sidewalk, colors_.kerb);
            for (const Rect2& p : subtract_rect(stone, b.interior)) ground(p, c_.heights.sidewalk, colors_.sidewalk);
            if (b.interior.size().x <= 0.0f || b.interior.size().y <= 0.0f) continue;

            // Paths, squares, car parks, courts, free lots and the garage's
            // forecourt are laid on their own and cut out of the lawn or paving.
            std::vector<Rect2> cut;
            // Flower beds are not cut out: the lawn or paving runs on beneath them, collision
            // included, and the flowers are drawn slightly above it at the end.
            std::vector<Rect2> beds;
            for (const ParkPath& p : c_.paths) {
                if (p.block != id) continue;
                if (p.kind == PathKind::bed) {
                    beds.push_back(p.area);
                    continue;
                }
                cut.push_back(p.area);
                lay_path(p);
            }
            for (const CityLot& lot : c_.lots) {
                if (lot.block != id) continue;
                cut.push_back(lot.area());
                framed(lot.area(), colors_.lot, colors_.lot_border, 0.6f);
            }
            if (c_.garage.block == id) {
                const Rect2 site{c_.garage.center - c_.garage.size * 0.5f, c_.garage.center + c_.garage.size * 0.5f};
                for (const Rect2& p : {site, c_.garage.drive}) {
                    // subtract_all() returns its own list, so adding to `cut` inside the loop
                    // doesn't disturb it. Since the site's pieces are in `cut` by the time the
                    // drive is handled, the part of the drive that crosses the site isn't laid
                    // twice.
                    for (const Rect2& q : subtract_all(p, cut)) {
                        ground(q, c_.heights.sidewalk, colors_.forecourt);
                        cut.push_back(q);
                    }
                }
            }
            if (b.ground == GroundKind::grass) {
                const glm::vec4 green = b.kind == BlockKind::park ? colors_.grass_park
                                        : b.kind == BlockKind::verge ? colors_.grass_verge
                                                                     : colors_.grass_lawn;
                // The lawn has its own height while the areas cut from it lie at sidewalk height.
                // The lips below close the step between the two, around the outside and around
                // each cut.
                const std::vector<Rect2> lawn = subtract_all(b.interior, cut);
                for (const Rect2& p : lawn) ground(p, c_.heights.grass, green);
                lips(lawn, c_.heights.sidewalk, c_.heights.grass, colors_.grass_lip);
            } else if (b.kind == BlockKind::plaza) {
                slab_paving(b.interior, {colors_.plaza_a, colors_.plaza_b, colors_.plaza_border, 3.0f, 1.2f}, cut);
            } else if (b.kind == BlockKind::promenade) {
                promenade_paving(b.interior, cut);
            } else {
                // Slabs under a building are never seen: they are left out.
                std::vector<Rect2> covered;
                // Just parts that stand on the ground count; an upper part that juts out leaves
                // the paving below it in view.
                for (const Building& bd : c_.buildings) {
                    if (bd.block != id) continue;
                    for (const BuildingPart& p : bd.parts) {
                        if (p.base == 0.0f) covered.push_back(part_bounds(p));
                    }
                }
                slab_paving(b.interior, {colors_.paving_a, colors_.paving_b, colors_.paving_border, 4.0f, 0.8f}, cut, covered);
            }
            // flower_bed() writes to the tiles without checking the render flag, so the check is
            // here. The height follows whichever surface the bed lies on, plus 2 cm so the two
            // don't flicker into each other.
            if (render_) {
                const float y = (b.ground == GroundKind::grass ? c_.heights.grass : c_.heights.sidewalk) + 0.02f;
                for (const Rect2& r : beds) flower_bed(r, y);
            }
        }
    }

    // Render-only ground, cut along tile edges.
    void paint(const Rect2& r, float y, glm::vec4 color) {
        if (render_) for_cells(r, o_.tile_size, [&](const Rect2& p) { add_ground_rect(tile_at(p.center()), p, y, color); });
    }
    // The collision half of ground(). Patterned areas call it for the plain shape and then paint
    // the pattern in many pieces, so slabs and borders add no triangles to the physics.
    void solid(const Rect2& r, float y) {
        if (collide_) for_cells(r, o_.collision_cell, [&](const Rect2& p) { add_ground_rect(collision, p, y, {1, 1, 1, 1}); });
    }
    // Puts the whole strip in the tile of its centre, uncut. Callers pass a height 2 cm above the
    // surface, so the paint stays clear of it.
    void mark(glm::vec2 center, glm::vec2 dir, float length, float width, float y) {
        if (render_) add_ground_strip(tile_at(center), center, dir, length, width, y, colors_.mark);
    }

    // A flat area in one colour inside a border of another.
    void framed(const Rect2& r, glm::vec4 fill, glm::vec4 border, float width) {
        solid(r, c_.heights.sidewalk);
        const Rect2 in = r.inset(width);
        // When the border would leave half a metre or less in the middle, it is dropped: a lot 1.6
        // m wide with 0.6 m borders has 0.4 m left and is filled in one colour.
        if (in.size().x <= 0.5f || in.size().y <= 0.5f) {
            paint(r, c_.heights.sidewalk, fill);
            return;
        }
        for (const Rect2& p : subtract_rect(r, in)) paint(p, c_.heights.sidewalk, border);
        paint(in, c_.heights.sidewalk, fill);
    }

    void lay_path(const ParkPath& p) {
        const float y = c_.heights.sidewalk;
        const Rect2& r = p.area;
        switch (p.kind) {
            case PathKind::walk:
            case PathKind::bed: ground(r, y, colors_.path); return;
            case PathKind::plaza: slab_paving(r, {colors_.plaza_a, colors_.plaza_b, colors_.plaza_border, 2.5f, 0.8f}, {}); return;
            case PathKind::parking: parking(r); return;
            case PathKind::court: court(r); return;
        }
    }

    // Slabs of two close shades in a regular grid inside a darker border,
    // leaving out the holes (laid on their own).
    void slab_paving(const Rect2& r, const Paving& pave, const std::vector<Rect2>& holes,
                     const std::vector<Rect2>& covered = {}) {
        const float y = c_.heights.sidewalk;
        // Collision covers the whole area outside the holes, including beneath buildings; leaving
        // out the covered slabs affects the picture alone.
        for (const Rect2& q : subtract_all(r, holes)) solid(q, y);
        if (!render_) return;
        // A piece is dropped only if it lies wholly inside one covered rectangle, so slabs at a
        // building's edge stay whole and pass under its walls. Holes, in contrast, are cut out
        // exactly.
        auto lay = [&](const Rect2& piece, glm::vec4 color) {
            for (const Rect2& c : covered) {
                if (c.contains(piece.min) && c.contains(piece.max)) return;
            }
            for (const Rect2& q : subtract_all(piece, holes)) add_ground_rect(tile_at(q.center()), q, y, color);
        };
        Rect2 in = r.inset(pave.border_width);
        // An area smaller than one slab inside its border is paved without a border: `in` becomes
        // r itself, and the subtraction below then yields nothing.
        if (in.size().x < pave.slab || in.size().y < pave.slab) in = r;
        // lay() puts a piece into a single tile, so the long border strips are cut at tile borders
        // first. The slabs are small enough to go in uncut.
        for (const Rect2& p : subtract_rect(r, in)) for_cells(p, o_.tile_size, [&](const Rect2& q) { lay(q, pave.border); });
        // Rounds to a whole number of slabs and adjusts their size. A side of 26.4 m with 0.8 m
        // borders leaves 24.8 m; at 4 m that is 6.2, so 6 slabs of about 4.13 m.
        const int nx = std::max(1, static_cast<int>(std::round(in.size().x / pave.slab)));
        const int nz = std::max(1, static_cast<int>(std::round(in.size().y / pave.slab)));
        const glm::vec2 step = in.size() / glm::vec2(static_cast<float>(nx), static_cast<float>(nz));
        for (int x = 0; x < nx; ++x) {
            for (int z = 0; z < nz; ++z) {
                // Both edges are worked out from the slab's index rather than by adding up steps,
                // so neighbours get the same coordinates and no cracks open between them.
                const Rect2 p{in.min + step * glm::vec2(x, z), in.min + step * glm::vec2(x + 1, z + 1)};
                lay(p, (x + z) % 2 ? pave.a : pave.b);
            }
        }
    }

    // The promenade: a boardwalk along the sea wall, then paving laid in
    // bands across it, a border on the street side.
    void promenade_paving(const Rect2& r, const std::vector<Rect2>& holes) {
        const float y = c_.heights.sidewalk;
        for (const Rect2& q : subtract_all(r, holes)) solid(q, y);
        if (!render_) return;
        // From here the area is described by s, growing from the street side s0 to the sea wall at
        // s1, and by a position along the shore. seaward_.rect() turns that back into world
        // rectangles.
        const int across = 1 - seaward_.axis;
        const float s0 = seaward_.s_min(r), s1 = seaward_.s_max(r);
        // The boardwalk is 3 m wide, or 30 % of the depth where that is less: 2.4 m on a promenade
        // 8 m deep.
        const float board = std::min(3.0f, 0.3f * (s1 - s0)), border = 1.0f;
        const float a0 = r.min[across], a1 = r.max[across];
        auto lay = [&](const Rect2& piece, glm::vec4 color) {
            for (const Rect2& q : subtract_all(piece, holes)) add_ground_rect(tile_at(q.center()), q, y, color);
        };
        const float band = 4.0f;
        // Bands are about 4 m wide, adjusted to fill the length: 30 m gives 7.5, rounded to 8
        // bands of 3.75 m.
        const int n = std::max(1, static_cast<int>(std::round((a1 - a0) / band)));
        const float step = (a1 - a0) / static_cast<float>(n);
        for (int k = 0; k < n; ++k) {
            const float b0 = a0 + step * static_cast<float>(k), b1 = b0 + step;
            lay(seaward_.rect(s1 - board, s1, b0, b1), k % 2 ? colors_.boardwalk : shade(colors_.boardwalk, 0.94f));
            lay(seaward_.rect(s0 + border, s1 - board, b0, b1), k % 2 ? colors_.promenade_a : colors_.promenade_b);
            lay(seaward_.rect(s0, s0 + border, b0, b1), colors_.promenade_border);
        }
    }

    // A car park: asphalt with rows of white-lined bays along its length,
    // back to back between six-metre aisles. A strip too narrow for a row
    // and its aisle is a plain drive.
    void parking(const Rect2& r) {
        const float y = c_.heights.sidewalk;
        ground(r, y, colors_.forecourt);
        const bool along_x = r.size().x >= r.size().y;
        const int a = along_x ? 0 : 1, b = 1 - a;
        const float length = r.size()[a], depth = r.size()[b];
        constexpr float bay = 2.6f, bay_depth = 4.8f, aisle = 6.0f;
        // A metre is kept free at each end before counting bays. A length of 30 m gives 28 / 2.6,
        // so 10 bays; they take up 26 m, and centring them below leaves 2 m at either end.
        const int bays = static_cast<int>(std::floor((length - 2.0f) / bay));
        glm::vec2 dir(0.0f);
        dir[b] = 1.0f;
        // From the near edge: a row, an aisle, then a row facing the aisle
        // with one behind it (when another aisle fits), and so on.
        std::vector<float> rows;
        // A depth of 32 m gives rows starting at 0, 10.8, 15.6 and 26.4 m, with aisles from 4.8 to
        // 10.8 and from 20.4 to 26.4. Below 10.8 m the list stays empty and no lines are drawn.
        if (depth >= bay_depth + aisle) {
            rows.push_back(0.0f);
            for (float at = bay_depth + aisle; at + bay_depth <= depth + 1e-3f; at += 2.0f * bay_depth + aisle) {
                rows.push_back(at);
                // The row behind this one opens onto the next aisle, so it is added only if that
                // aisle fits too; otherwise its cars could not get out.
                if (at + 2.0f * bay_depth + aisle > depth + 1e-3f) break;
                rows.push_back(at + bay_depth);
            }
        }
        for (float row : rows) {
            // Runs to k = bays inclusive, because a row of bays needs one more line than it has
            // bays.
            for (int k = 0; k <= bays; ++k) {
                glm::vec2 c(0.0f);
                c[a] = r.min[a] + 0.5f * (length - static_cast<float>(bays) * bay) + static_cast<float>(k) * bay;
                c[b] = r.min[b] + row + 0.5f * bay_depth;
                mark(c, dir, bay_depth - 0.4f, 0.12f, y + 0.02f);
            }
        }
    }

    // A sports court: a coloured surround, a green field with white lines.
    void court(const Rect2& r) {
        const float y = c_.heights.sidewalk;
        solid(r, y);
        // The surround is 1.5 m wide, or 15 % of the shorter side on small courts: 1.2 m where
        // that side is 8 m.
        const Rect2 field = r.inset(std::min(1.5f, 0.15f * std::min(r.size().x, r.size().y)));
        for (const Rect2& p : subtract_rect(r, field)) paint(p, y, colors_.court);
        paint(field, y, colors_.court_field);
        // w is half a line's width, so a line centred w inside the field ends flush with its edge.
        // The side lines are shortened by 4w, the widths of the two end lines, so the corners
        // aren't painted twice at one height.
        const float w = 0.1f, ly = y + 0.02f;
        const glm::vec2 c = field.center(), s = field.size();
        mark({c.x, field.min.y + w}, {1, 0}, s.x, 2.0f * w, ly);
        mark({c.x, field.max.y - w}, {1, 0}, s.x, 2.0f * w, ly);
        mark({field.min.x + w, c.y}, {0, 1}, s.y - 4.0f * w, 2.0f * w, ly);
        mark({field.max.x - w, c.y}, {0, 1}, s.y - 4.0f * w, 2.0f * w, ly);
        // The halfway line crosses the shorter way, splitting the field's length in two.
        if (s.x >= s.y) mark(c, {0, 1}, s.y - 4.0f * w, 2.0f * w, ly);
        else mark(c, {1, 0}, s.x - 4.0f * w, 2.0f * w, ly);
    }

    // Flowers in stripes of three colours across the bed's length.
    void flower_bed(const Rect2& r, float y) {
        // Stripes are about 1.2 m wide along the longer side: a 5 m bed gets round(4.17) = 4
        // stripes of 1.25 m. This draws without looking at the render flag, so callers must check
        // it.
        const int a = r.size().x >= r.size().y ? 0 : 1;
        const int n = std::max(1, static_cast<int>(std::round(r.size()[a] / 1.2f)));
        const glm::vec4 colors[] = {colors_.flowers_a, colors_.flowers_b, colors_.flowers_c};
        for (int k = 0; k < n; ++k) {
            Rect2 p = r;
            p.min[a] = r.min[a] + r.size()[a] * static_cast<float>(k) / static_cast<float>(n);
            p.max[a] = r.min[a] + r.size()[a] * static_cast<float>(k + 1) / static_cast<float>(n);
            add_ground_rect(tile_at(p.center()), p, y, colors[k % 3]);
        }
    }

    // Lengthens the beach along the shore by the skirt's width at both ends, so it goes on beside
    // the grass outside the bounds. Its depth towards the sea is unchanged.
    Rect2 shore_extended() const {
        Rect2 s = c_.shore.area;
        const int across = 1 - seaward_.axis;
        s.min[across] -= o_.skirt;
        s.max[across] += o_.skirt;
        return s;
    }

    // Works outwards in s: the sea wall at s_high, the beach falling to s_low, the shelf falling
    // to the floor, then flat floor to s_far. Beach, sea wall and floor also go into the collision
    // mesh; the water and surf are drawn only.
    void shore_and_sea() {
        const Shore& sh = c_.shore;
        const Rect2 beach = shore_extended();
        const float s_high = seaward_.s_min(sh.area), s_low = seaward_.s_max(sh.area);
        auto beach_height = [&](glm::vec2 p) {
            // t runs from 0 at the sea wall to 1 at the beach's lower edge. The shore area must
            // have some depth towards the sea, since that depth is the divisor.
            const float t = std::clamp((seaward_.s(p) - s_high) / (s_low - s_high), 0.0f, 1.0f);
            return sh.high_y + (sh.low_y - sh.high_y) * t;
        };
        sloped(beach, beach_height, colors_.sand, nullptr, true);
        // The sea wall between the promenade and the sand.
        const int across = 1 - seaward_.axis;
        glm::vec2 a(0.0f), b(0.0f);
        // Multiplying s by the sign gives the world coordinate back, because the sign is 1 or -1
        // and so undoes itself.
        a[seaward_.axis] = b[seaward_.axis] = s_high * seaward_.sign;
        a[across] = beach.min[across];
        b[across] = beach.max[across];
        wall(a, b, sh.high_y, c_.heights.sidewalk, colors_.sea_wall, seaward_.dir());

        // The sea floor: a shelf dropping from the beach, then flat to the far edge.
        const Sea& sea_data = c_.sea;
        const float s_far = seaward_.s_max(sea_data.area);
        // The floor is as wide as the wider of sea and lengthened beach, so neither ends over a
        // gap.
        const float a0 = std::min(sea_data.area.min[across], beach.min[across]);
        const float a1 = std::max(sea_data.area.max[across], beach.max[across]);
        // At least a metre, so that the slope below never divides by zero.
        const float shelf = std::max(sea_data.shelf, 1.0f);
        auto bed_height = [&](glm::vec2 p) {
            const float t = std::clamp((seaward_.s(p) - s_low) / shelf, 0.0f, 1.0f);
            return sh.low_y + (sea_data.floor_y - sh.low_y) * t;
        };
        if (s_far > s_low) {
            // The shelf and the flat part are separate rectangles because the slope bends where
            // they meet and sloped() reads heights just at corners. A sea narrower than the shelf
            // ends part-way down it and gets no flat part.
            const float s_mid = std::min(s_far, s_low + shelf);
            sloped(seaward_.rect(s_low, s_mid, a0, a1), bed_height, colors_.seabed_near, &seabed, true);
            if (s_far > s_mid) sloped(seaward_.rect(s_mid, s_far, a0, a1), bed_height, colors_.seabed_far, &seabed, true);
        }
        if (!render_) return;
        // The water, lighter by the shore and deeper blue-green further out.
        const float s_near = seaward_.s_min(sea_data.area);
        // The first tint covers 10 m and the second the next 25 m; the last runs to the far edge
        // whatever its entry here says. A sea 200 m deep is split at 10 and 35 m. A narrow one
        // stops early and shows fewer tints.
        const float bands[] = {10.0f, 25.0f, 60.0f};
        const glm::vec4 tints[] = {colors_.sea_shallow, colors_.sea_mid, colors_.sea_deep};
        float s = s_near;
        for (int k = 0; k < 3 && s < s_far; ++k) {
            const float e = k == 2 ? s_far : std::min(s_far, s + bands[k]);
            add_ground_rect(sea, seaward_.rect(s, e, sea_data.area.min[across], sea_data.area.max[across]), sea_data.level, tints[k]);
            s = e;
        }
        // A line of surf where the water meets the sand.
        if (sh.high_y > sea_data.level && sh.low_y < sea_data.level) {
            // Finds where the sloping beach passes through the water level. With the sand falling
            // from 1 m to -1 m and the water at 0, t is 0.5 and the edge lies halfway down the
            // beach. The condition above makes sure there is such a point, and that the divisor
            // isn't zero.
            const float t = (sh.high_y - sea_data.level) / (sh.high_y - sh.low_y);
            const float s_edge = s_high + t * (s_low - s_high);
            // The foam reaches half a metre up the sand and a metre out, and lies 1 cm above the
            // water so the two don't flicker.
            add_ground_rect(sea, seaward_.rect(s_edge - 0.5f, s_edge + 1.0f, beach.min[across], beach.max[across]),
                            sea_data.level + 0.01f, colors_.foam);
        }
    }

    // Grass beyond the bounds on the land sides, so the city has no visible edge.
    void skirt() {
        if (o_.skirt <= 0.0f) return;
        // A negative inset grows the rectangle by the skirt on each side.
        const Rect2 big = c_.bounds.inset(-o_.skirt);
        const float s_high = seaward_.s_min(c_.shore.area);
        const int across = 1 - seaward_.axis;
        // Covers whatever lies seaward of the top of the beach, across the full width. The extra
        // metre takes it past the outer edge, so no strip of grass is left out there.
        const Rect2 seaward = seaward_.rect(s_high, seaward_.s_max(big) + 1.0f, big.min[across], big.max[across]);
        std::vector<Rect2> pieces;
        // Taking the bounds out leaves a frame of up to four strips; taking the sea side out of
        // those keeps the grass off the beach and the water.
        for (const Rect2& p : subtract_rect(big, c_.bounds)) {
            for (const Rect2& q : subtract_rect(p, seaward)) pieces.push_back(q);
        }
        for (const Rect2& p : pieces) ground(p, c_.heights.grass, colors_.grass_verge);
        lips(pieces, c_.heights.sidewalk, c_.heights.grass, colors_.grass_lip);
    }

    void marks() {
        // Pairs of road and node where a crossing lies. Road ends found here keep their paint back
        // from the crossing and get a stop line.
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
            // Paint runs between m0 and m1, measured from the road's start: clear of the junction,
            // then of a crossing as deep as the sidewalk is wide, then another half metre. On a
            // 100 m road with junction half sizes of 6 m, 3 m sidewalks and crossings at both
            // ends, that is 9.5 to 90.5 m.
            const float m0 = trim(id, e.from) + (cross_from ? e.sidewalk_width : 0.0f) + 0.5f;
            const float m1 = len - trim(id, e.to) - (cross_to ? e.sidewalk_width : 0.0f) - 0.5f;
            // Short roads whose two ends use up the length get no paint at all.
            if (m1 <= m0) continue;
            const float w = e.lane_width;
            // Sideways distance from the centre line to the line between the two directions,
            // positive to the right, where the forward lanes lie. With 2 lanes forward, 1 back and
            // 3 m lanes it is -1.5: the road spans -4.5 to 4.5, the backward lane takes the first
            // 3 m and the forward ones the rest.
            const float divider = 0.5f * static_cast<float>(e.lanes_backward - e.lanes_forward) * w;
            auto strip = [&](float s0, float s1, float lateral, float width) {
                const glm::vec2 mid = A + d * (0.5f * (s0 + s1)) + r * lateral;
                add_ground_strip(tile_at(mid), mid, d, s1 - s0, width, y, colors_.mark);
            };
            auto dashed = [&](float lateral) {
                // Dashes are 3 m long and start every 8 m; one that would pass m1 is left out
                // rather than shortened.
                for (float s = m0 + 1.0f; s + 3.0f <= m1; s += 8.0f) strip(s, s + 3.0f, lateral, 0.15f);
            };
            // Stop lines where the lanes meet a crossing.
            if (cross_to && e.lanes_forward > 0) {
                // Lies just beyond the lane paint, towards the crossing, and spans the lanes
                // arriving at that end: forward ones at the road's end, backward ones at its
                // start.
                strip(m1, m1 + 0.4f, divider + 0.5f * static_cast<float>(e.lanes_forward) * w, static_cast<float>(e.lanes_forward) * w - 0.3f);
            }
            if (cross_from && e.lanes_backward > 0) {
                strip(m0 - 0.4f, m0, divider - 0.5f * static_cast<float>(e.lanes_backward) * w, static_cast<float>(e.lanes_backward) * w - 0.3f);
            }
            if (e.lanes_forward > 0 && e.lanes_backward > 0) {
                // Two-way roads of four or more lanes get a double solid line, narrower ones a
                // dashed one. One-way roads have no divider and get neither.
                if (e.lanes_forward + e.lanes_backward >= 4) {
                    strip(m0, m1, divider - 0.15f, 0.12f);
                    strip(m0, m1, divider + 0.15f, 0.12f);
                } else {
                    dashed(divider);
                }
            }
            // Lines between lanes of the same direction, counted outwards from the divider.
            // Starting at 1 leaves the divider itself to the code above.
            for (int k = 1; k < e.lanes_forward; ++k) dashed(divider + static_cast<float>(k) * w);
            for (int k = 1; k < e.lanes_backward; ++k) dashed(divider - static_cast<float>(k) * w);
        }
    }

    void crossings() {
        const float y = c_.heights.road + 0.02f;
        for (const RoadCrossing& x : c_.crossings) {
            const glm::vec2 d = heading_direction(x.heading_deg), r = right_of(d);
            // Bars stand a metre apart and are 0.55 m wide, centred on the crossing. A width of 6
            // m gives 5 bars at -2, -1, 0, 1 and 2 m. A very narrow crossing still gets one.
            const int n = std::max(1, static_cast<int>(std::floor((x.width - 0.4f) / 1.0f)));
            for (int k = 0; k < n; ++k) {
                const float lateral = (static_cast<float>(k) - 0.5f * static_cast<float>(n - 1)) * 1.0f;
                const glm::vec2 mid = x.center + r * lateral;
                add_ground_strip(tile_at(mid), mid, d, x.depth - 0.5f, 0.55f, y, colors_.mark);
            }
        }
    }

    void furniture() {
        // Goes over the props twice, first to total what each tile will gain and then to copy the
        // models in. Both loops must apply the same test, as the second expects each model to have
        // been built by the first. Using tile addresses as keys works because the tile map doesn't
        // move its meshes when it grows.
        std::map<PropKind, MeshData> models;
        std::map<MeshData*, std::pair<std::size_t, std::size_t>> more;  // vertices and indices each tile gains
        for (const PropPlacement& p : c_.props) {
            if (!is_furniture(p.kind)) continue;
            auto it = models.find(p.kind);
            if (it == models.end()) it = models.emplace(p.kind, build_prop_model(p.kind)).first;
            auto& [v, i] = more[&tile_at({p.position.x, p.position.z})];
            v += it->second.vertices.size();
            i += it->second.indices.size();
        }
        // Room for all of it first: appending one model at a time would grow each tile step by step.
        for (auto& [mesh, n] : more) {
            mesh->vertices.reserve(mesh->vertices.size() + n.first);
            mesh->indices.reserve(mesh->indices.size() + n.second);
        }
        for (const PropPlacement& p : c_.props) {
            if (!is_furniture(p.kind)) continue;
            tile_at({p.position.x, p.position.z}).append(models.at(p.kind), place_transform(p.position, p.heading_deg, p.scale));
        }
    }

    void buildings() {
        // Ground parts by block, to find the walls that face a neighbour close by.
        struct Box {
            Rect2 area;
            float top;
            const BuildingPart* part;
        };
        std::map<int, std::vector<Box>> by_block;
        for (const Building& b : c_.buildings) {
            for (const BuildingPart& p : b.parts) {
                // The pointer serves to recognise a part when it is compared with itself. It
                // points into the layout, which doesn't change during the build.
                if (p.base == 0.0f) by_block[b.block].push_back({part_bounds(p), part_height(p, c_.storey_height), &p});
            }
        }
        std::vector<unsigned> blind;
        for (const Building& b : c_.buildings) {
            const std::vector<Box>& near = by_block[b.block];
            // One bit mask per part, cleared for each building. Bit i stands for the wall from
            // corner i to the next one, and add_building_mesh() reads it the same way.
            blind.assign(b.parts.size(), 0u);
            for (std::size_t k = 0; k < b.parts.size(); ++k) {
                const BuildingPart& p = b.parts[k];
                const float top = p.base + part_height(p, c_.storey_height);
                const std::array<glm::vec2, 4> c = part_corners(p);
                for (int i = 0; i < 4; ++i) {
                    const glm::vec2 a = c[static_cast<std::size_t>(i)], e = c[static_cast<std::size_t>((i + 1) % 4)];
                    if (facing_neighbour(a, e, glm::normalize((a + e) * 0.5f - p.center), top, near, &p)) blind[k] |= 1u << i;
                }
            }
            const bool shops = b.district != "residential";
            // The whole building goes into the tile of its first part's centre, even if it reaches
            // over the border, so a building must have at least one part.
            add_building_mesh(tile_at(b.parts.front().center), b, c_.heights.sidewalk, c_.storey_height, shops, blind);
        }
    }

    // Whether the wall a..e (facing `out`) has another building at least as
    // tall within a narrow alley in front of most of it: such walls are seen
    // only edge-on, so they are built plain.
    template <typename Boxes>
    static bool facing_neighbour(glm::vec2 a, glm::vec2 e, glm::vec2 out, float top, const Boxes& near, const BuildingPart* self) {
        // Adds up how much of the wall lies behind nearby ground boxes and calls it hidden above
        // 80 %. For a 20 m wall, neighbours covering 10 m and 7 m give 17, more than the 16
        // needed. Another part of the same building counts as a neighbour as well. The wall is
        // treated as running along x or z, with its position read from its first corner.
        constexpr float alley = 4.5f;
        const float len = glm::distance(a, e);
        if (len < 1.0f) return false;
        const glm::vec2 t = (e - a) / len;
        const int along = std::abs(t.x) > 0.5f ? 0 : 1;
        const float s0 = std::min(a[along], e[along]), s1 = std::max(a[along], e[along]);
        const float wall = a[1 - along];
        const float dir = out[1 - along];
        float covered = 0.0f;
        for (const auto& box : near) {
            // A neighbour up to a metre lower still counts as tall enough.
            if (box.part == self || box.top < top - 1.0f) continue;
            const float face = dir > 0.0f ? box.area.min[1 - along] : box.area.max[1 - along];
            // The clear distance to the neighbour's nearer side, positive in front of the wall: a
            // wall at x = 10 facing +x and a box starting at x = 13 give 3 m. Boxes behind the
            // wall come out negative and are skipped, apart from a centimetre of slack for walls
            // that touch.
            const float gap = (face - wall) * dir;
            if (gap < -0.01f || gap > alley) continue;
            covered += std::max(0.0f, std::min(s1, box.area.max[along]) - std::max(s0, box.area.min[along]));
        }
        return covered > 0.8f * (s1 - s0);
    }

    // The layout and options are held by reference, so both must outlive the builder.
    const CityLayout& c_;
    const CityGeometryOptions& o_;
    bool render_;
    bool collide_;
    Seaward seaward_;
    Colors colors_;
    // Keyed by tile x and z. It has to be a container that leaves its elements in place when it
    // grows, because furniture() keeps pointers to the meshes.
    std::map<std::pair<int, int>, MeshData> tiles_;
};

// Places a ground point at height y; the vec2's y becomes the world's z.
glm::vec3 lift(glm::vec2 p, float y) { return {p.x, y, p.y}; }


// A small stable number per building, so its details vary without data.
unsigned building_seed(const Building& b) {
    // Derived from the first part's position alone, so a building looks the same each time the
    // city is built but may change its details when it is moved. The unsigned multiplication wraps
    // around, which is well defined.
    const glm::vec2 p = b.parts.front().center;
    return static_cast<unsigned>(std::abs(p.x * 13.0f + p.y * 7.0f)) * 2654435761u;
}

// A building's colours and choices, worked out once for all its walls.
struct Look {
    FacadeStyle style = FacadeStyle::ribbon;
    bool shops = false;  // the ground floor is shop windows under a sign band
    glm::vec4 wall, plinth, cornice, cap, glass, shop_glass, door, accent, roof;
};

// Settles shop fronts and colours once per building, so its walls agree. Different bits of the
// seed feed the different choices, so having a lobby and having a dark roof edge aren't tied
// together.
Look look_of(const Building& b, bool shopfronts) {
    Look k;
    const unsigned seed = building_seed(b);
    k.style = b.facade;
    const bool office = k.style == FacadeStyle::ribbon || k.style == FacadeStyle::grid;
    // Offices have a glass lobby or shops; others have shops when the street has them.
    k.shops = shopfronts && k.style != FacadeStyle::house && (!office || (seed >> 7) % 3u != 0u);
    k.wall = b.wall_color;
    k.plinth = shade(b.wall_color, 0.78f);
    // The roof edge: a darker band on some, a pale cornice on others.
    k.cornice = (seed >> 3) % 2u ? shade(b.wall_color, 0.8f) : toward(b.wall_color, glm::vec3(0.93f, 0.92f, 0.88f), 0.6f);
    k.cap = toward(b.wall_color, glm::vec3(0.9f, 0.9f, 0.88f), 0.7f);
    k.glass = b.window_color;
    k.shop_glass = toward(b.window_color, glm::vec3(0.62f, 0.68f, 0.7f), 0.3f);
    k.door = k.style == FacadeStyle::house ? b.accent_color : shade(b.window_color, 0.7f);
    k.accent = b.accent_color;
    k.roof = b.roof_color;
    return k;
}

// Where windows go along a wall: `count` columns `width` wide, centred, one
// every `pitch` metres.
struct Columns {
    int count = 0;
    float width = 0.0f;
    float pitch = 0.0f;
    float first = 0.0f;  // the left edge of the first, from the wall's start
    float lo = 0.0f, hi = 0.0f;  // the windows' bottom and top above each storey's floor
    float left(int i) const { return first + static_cast<float>(i) * pitch; }
};

// Fits as many windows as the wall holds at the style's spacing and centres the row. A 20 m
// punched wall has 1.2 m margins and 17.6 m usable: floor(15.7 / 4.2) + 1 = 4 windows spanning
// 14.5 m, so the first starts at 2.75 m.
Columns columns_for(FacadeStyle style, float len) {
    Columns c;
    const float margin = std::clamp(len * 0.08f, 0.6f, 1.2f);
    const float usable = len - 2.0f * margin;
    float width = 1.5f, pitch = 3.3f;
    switch (style) {
        case FacadeStyle::house: width = 1.2f, pitch = 3.0f, c.lo = 0.9f, c.hi = 2.3f; break;
        case FacadeStyle::punched: width = 1.9f, pitch = 4.2f, c.lo = 0.8f, c.hi = 2.3f; break;
        case FacadeStyle::grid: width = 1.3f, pitch = 2.1f, c.lo = 0.45f, c.hi = 2.75f; break;
        case FacadeStyle::ribbon: {
            // Bands of glass between piers about every seven metres.
            constexpr float pier = 0.7f;
            // One pier is added to the usable length because n bands have n - 1 piers between
            // them. On a 20 m wall, 18.3 / 7 rounds to 3 bands with a pitch of 6.1 m and 5.4 m of
            // glass each; the last ends at 18.8 m, exactly one margin from the corner.
            c.count = std::max(1, static_cast<int>(std::round((usable + pier) / 7.0f)));
            c.pitch = (usable + pier) / static_cast<float>(c.count);
            c.width = c.pitch - pier;
            c.first = margin;
            c.lo = 0.7f;
            c.hi = 2.6f;
            return c;
        }
    }
    // Too short for one window: count stays 0, so the loops over the columns draw nothing.
    if (usable < width) return c;
    c.count = static_cast<int>(std::floor((usable - width) / pitch)) + 1;
    c.width = width;
    c.pitch = pitch;
    c.first = 0.5f * (len - (static_cast<float>(c.count - 1) * pitch + width));
    return c;
}

// Windows, doors and shop glass are laid a few centimetres proud of a plain
// wall, one face each: half the faces of cutting the wall around them, and
// enough depth that they never flicker into it at any distance the fog
// leaves visible.
constexpr float kProud = 0.06f;

// s0 and s1 are distances along the wall from a, in the direction t. Empty or reversed spans are
// skipped, so callers needn't check heights or widths that come out at nothing, such as a door too
// low for its storey.
void opening(MeshData& m, glm::vec2 a, glm::vec2 t, glm::vec2 out, float s0, float s1, float y0, float y1,
             glm::vec4 color) {
    if (s1 - s0 > 1e-3f && y1 > y0) add_wall(m, a + t * s0 + out * kProud, a + t * s1 + out * kProud, y0, y1, color, out);
}

// A thin slab standing out from a wall at height y: top, underside, front
// and ends (its back is against the wall).
void add_canopy(MeshData& m, glm::vec2 at, glm::vec2 t, glm::vec2 out, float half_width, float depth, float y,
                glm::vec4 color) {
    // y is the middle of the slab's 14 cm thickness.
    const float y0 = y - 0.07f, y1 = y + 0.07f;
    const glm::vec2 bl = at - t * half_width, br = at + t * half_width;
    const glm::vec2 fl = bl + out * depth, fr = br + out * depth;
    add_quad_facing(m, lift(bl, y1), lift(br, y1), lift(fr, y1), lift(fl, y1), color, {0, 1, 0});
    add_quad_facing(m, lift(bl, y0), lift(br, y0), lift(fr, y0), lift(fl, y0), shade(color, 0.7f), {0, -1, 0});
    add_wall(m, fl, fr, y0, y1, color, out);
    add_wall(m, bl, fl, y0, y1, color, -t);
    add_wall(m, br, fr, y0, y1, color, t);
}

// A facade from a to b (outward to `out`). When the part stands on the
// ground its ground floor has a darker plinth and then shop windows under a
// sign band, a glass lobby, or windows and the front door; the storeys above
// have rows of windows as the style sets them.
void add_facade(MeshData& m, glm::vec2 a, glm::vec2 b, glm::vec2 out, float y0, int storeys, float storey,
                const Look& k, bool ground_floor, bool front) {
    // Builds the wall in plain bands and then lays windows and doors over it with opening(). The
    // ground floor is handled first, with its plinth and its entrance if this is the front; the
    // loop at the end adds windows to the storeys above.
    const float len = glm::distance(a, b);
    const float top = y0 + static_cast<float>(storeys) * storey;
    // Walls this short, or storeys this low, have no sensible room for windows or doors and stay
    // plain, even on the front.
    if (len < 2.5f || storey < 2.0f) {
        add_wall(m, a, b, y0, top, k.wall, out);
        return;
    }
    const glm::vec2 t = (b - a) / len;
    const Columns col = columns_for(k.style, len);
    const float mid = 0.5f * len;
    if (!ground_floor) {
        add_wall(m, a, b, y0, top, k.wall, out);
    } else {
        const bool house = k.style == FacadeStyle::house;
        const bool lobby = !k.shops && (k.style == FacadeStyle::ribbon || k.style == FacadeStyle::grid);
        const float plinth = y0 + (house ? 0.3f : 0.4f);
        // Height where the shop glass ends and the sign band begins: 2.6 m above the floor, or
        // lower if the storey would leave less than 35 cm for the band. A 2.8 m storey puts it at
        // 2.45 m.
        const float sign = y0 + std::min(storey - 0.35f, 2.6f);
        const float door_w = house ? 1.1f : 1.8f;
        add_wall(m, a, b, y0, plinth, k.plinth, out);
        if (k.shops || lobby) {
            // Wide panes between narrow piers, the door in the middle of the front;
            // over them the shop signs' band (or a darker band over a lobby).
            add_wall(m, a, b, plinth, sign, k.wall, out);
            add_wall(m, a, b, sign, y0 + storey, k.shops ? k.accent : k.plinth, out);
            add_wall(m, a, b, y0 + storey, top, k.wall, out);
            const float margin = std::clamp(len * 0.06f, 0.5f, 1.0f);
            // On a 20 m wall the margin is 1 m, and 18 / 4.5 gives 4 panes of 4.125 m. On the
            // front this becomes 5, and with four half-metre piers taken off each pane is 3.2 m
            // wide.
            int panes = std::max(1, static_cast<int>(std::round((len - 2.0f * margin) / 4.5f)));
            if (front && panes % 2 == 0) ++panes;  // an odd count puts the door's pane in the middle
            const float pier = 0.5f;
            const float pane = (len - 2.0f * margin - pier * static_cast<float>(panes - 1)) / static_cast<float>(panes);
            const glm::vec4 glass = k.shops ? k.shop_glass : k.glass;
            for (int p = 0; p < panes; ++p) {
                const float s0 = margin + static_cast<float>(p) * (pane + pier);
                // The door shares the middle pane with glass on both sides when at least half a
                // metre is left for each: a 3.2 m pane around a 1.8 m door leaves 0.7 m. In a
                // narrower pane the door takes the full width.
                if (front && p == panes / 2 && pane > door_w + 1.0f) {
                    const float d0 = s0 + 0.5f * (pane - door_w);
                    opening(m, a, t, out, s0, d0, plinth + 0.5f, sign, glass);
                    opening(m, a, t, out, d0, d0 + door_w, plinth, sign - 0.3f, k.door);
                    opening(m, a, t, out, d0 + door_w, s0 + pane, plinth + 0.5f, sign, glass);
                } else if (front && p == panes / 2) {
                    opening(m, a, t, out, s0, s0 + pane, plinth, sign - 0.3f, k.door);
                } else {
                    opening(m, a, t, out, s0, s0 + pane, plinth + 0.5f, sign, glass);
                }
            }
        } else {
            add_wall(m, a, b, plinth, top, k.wall, out);
            // Windows as on the floors above; on the front the door takes
            // the middle one's place, or stands between two.
            const float d0 = mid - 0.5f * door_w, d1 = mid + 0.5f * door_w;
            for (int i = 0; i < col.count; ++i) {
                const float s0 = col.left(i), s1 = s0 + col.width;
                // Skips windows that overlap the door or come within 30 cm of it.
                if (front && s1 > d0 - 0.3f && s0 < d1 + 0.3f) continue;
                opening(m, a, t, out, s0, s1, y0 + col.lo, y0 + col.hi, k.glass);
            }
            if (front) opening(m, a, t, out, d0, d1, plinth, y0 + 2.3f, k.door);
        }
        if (front) {
            // Just above the door: a house's door ends 2.3 m above the floor and its canopy sits
            // at 2.45 m, while on other styles it sits at the foot of the sign band or, without
            // one, at the same height.
            const float y = house ? y0 + 2.45f : sign + 0.05f;
            add_canopy(m, a + t * mid, t, out, 0.5f * door_w + (house ? 0.25f : 0.5f), house ? 0.8f : 1.4f, y,
                       house ? k.roof : k.accent);
        }
    }
    // On the ground floor storey 0 already has its openings, so counting starts at 1. Parts that
    // begin higher up have windows from their first storey.
    for (int st = ground_floor ? 1 : 0; st < storeys; ++st) {
        const float ys = y0 + static_cast<float>(st) * storey;
        for (int i = 0; i < col.count; ++i) {
            opening(m, a, t, out, col.left(i), col.left(i) + col.width, ys + col.lo, ys + col.hi, k.glass);
        }
    }
}

// A flat roof: a low parapet around it (its outside the building's roof
// edge colour, its top a pale coping) and, on the top part of larger
// buildings, a few plant boxes.
void flat_roof(MeshData& m, const Look& k, const BuildingPart& p, const std::array<glm::vec2, 4>& c, float y1,
               bool covered) {
    const float rim = 0.35f, rise = 0.6f;
    // Parts under 4 m across get a bare roof without parapet or plant boxes.
    if (std::min(p.size.x, p.size.y) < 4.0f) {
        add_quad_facing(m, lift(c[0], y1), lift(c[1], y1), lift(c[2], y1), lift(c[3], y1), k.roof, {0, 1, 0});
        return;
    }
    const glm::vec2 f = heading_direction(p.heading_deg), r = right_of(f);
    const float hx = p.size.x * 0.5f - rim, hz = p.size.y * 0.5f - rim;
    // Listed in the same order as the outer corners in c, so that in[i] lies just inside c[i]. The
    // loop below joins them by index, and another order would twist the coping.
    const std::array<glm::vec2, 4> in = {p.center - r * hx - f * hz, p.center + r * hx - f * hz, p.center + r * hx + f * hz,
                                         p.center - r * hx + f * hz};
    add_quad_facing(m, lift(in[0], y1), lift(in[1], y1), lift(in[2], y1), lift(in[3], y1), k.roof, {0, 1, 0});
    for (int i = 0; i < 4; ++i) {
        const std::size_t i0 = static_cast<std::size_t>(i), i1 = static_cast<std::size_t>((i + 1) % 4);
        const glm::vec2 out = glm::normalize((c[i0] + c[i1]) * 0.5f - p.center);
        add_wall(m, c[i0], c[i1], y1, y1 + rise, k.cornice, out);
        // The parapet's inner side faces the middle of the roof, hence the reversed direction.
        add_wall(m, in[i0], in[i1], y1, y1 + rise, shade(k.wall, 0.8f), -out);
        add_quad_facing(m, lift(c[i0], y1 + rise), lift(c[i1], y1 + rise), lift(in[i1], y1 + rise), lift(in[i0], y1 + rise),
                        k.cap, {0, 1, 0});
    }
    // Plant boxes only where nothing stands on the roof.
    if (covered) return;
    // Needs a roof at least 10 m across on a part of two storeys or more.
    if (std::min(p.size.x, p.size.y) < 10.0f || p.storeys < 2) return;
    const auto seed = static_cast<unsigned>(std::abs(p.center.x * 13.0f + p.center.y * 7.0f));
    const int units = 1 + static_cast<int>(seed % 3u);
    const glm::vec4 grey = srgb(178, 180, 184);
    for (int u = 0; u < units; ++u) {
        // A remainder from 0 to 6 becomes a position from -0.5 to 0.5 of the inner width less 4 m,
        // so a box's centre stays at least 2 m from the parapet. With 12 m inside, a remainder of
        // 6 puts it 4 m from the middle. Each box and each axis reads other bits of the seed.
        const float x = (static_cast<float>((seed >> (u * 3)) % 7u) / 6.0f - 0.5f) * (hx * 2.0f - 4.0f);
        const float z = (static_cast<float>((seed >> (u * 3 + 9)) % 7u) / 6.0f - 0.5f) * (hz * 2.0f - 4.0f);
        const glm::vec2 at = p.center + r * x + f * z;
        add_oriented_box(m, {at.x, y1 + 0.7f, at.y}, {1.2f, 0.7f, 0.8f}, p.heading_deg, grey);
    }
}

}  // namespace

// Appends a whole building to m: four walls for each part, then a flat or gable roof. Bases are
// measured from ground_y, and blind_sides may be shorter than the list of parts or empty, in which
// case the remaining walls get their full facade.
void add_building_mesh(MeshData& m, const Building& b, float ground_y, float storey, bool shopfronts,
                       const std::vector<unsigned>& blind_sides) {
    const Look k = look_of(b, shopfronts);
    for (std::size_t pi = 0; pi < b.parts.size(); ++pi) {
        const BuildingPart& p = b.parts[pi];
        const unsigned blind = pi < blind_sides.size() ? blind_sides[pi] : 0u;
        const float y0 = ground_y + p.base;
        const float y1 = y0 + part_height(p, storey);
        const std::array<glm::vec2, 4> c = part_corners(p);
        const bool on_ground = p.base == 0.0f;
        const bool flat = p.roof == RoofShape::flat;
        for (int i = 0; i < 4; ++i) {
            const glm::vec2 a = c[static_cast<std::size_t>(i)], e = c[static_cast<std::size_t>((i + 1) % 4)];
            const glm::vec2 out = glm::normalize((a + e) * 0.5f - p.center);
            // Corners 2 to 3 are the side the part faces: its front.
            const bool front = on_ground && i == 2 && &p == &b.parts.front();
            // A blind wall is built plain even if it is the front, and then has no door.
            if (blind & (1u << i)) {
                add_wall(m, a, e, y0, y1, k.wall, out);
                continue;
            }
            add_facade(m, a, e, out, y0, p.storeys, storey, k, on_ground, front);
        }
        if (flat) {
            // Measured from the building's ground, without ground_y, so that it can be compared
            // with other parts' bases.
            const float top = p.base + part_height(p, storey);
            // Another part counts as standing on this roof if its base is within a centimetre of
            // the roof's height and its centre is nearer than half the part's diagonal.
            const bool covered = std::any_of(b.parts.begin(), b.parts.end(), [&](const BuildingPart& q) {
                return &q != &p && std::abs(q.base - top) < 0.01f && glm::distance(q.center, p.center) < 0.5f * glm::length(p.size);
            });
            flat_roof(m, k, p, c, y1, covered);
            continue;
        }
        // A gable roof: the ridge runs along the part's width, eaves overhang a little.
        const glm::vec2 f = heading_direction(p.heading_deg), r = right_of(f);
        const float hx = p.size.x * 0.5f, hz = p.size.y * 0.5f;
        // The ridge rises 0.65 m for each metre of half depth: a part 8 m deep gets a 2.6 m roof.
        // building_colliders() repeats this factor, so the two must be changed together.
        const float rise = hz * 0.65f, over = 0.35f, end_over = 0.25f;
        // The eaves hang out 35 cm and drop at the roof's own slope, about 23 cm, so the roof's
        // surface passes exactly through the top of the wall.
        const float eave_y = y1 - rise / hz * over;
        const glm::vec2 ctr = p.center;
        const float ex = hx + end_over, ez = hz + over;
        const glm::vec3 fl = lift(ctr - r * ex + f * ez, eave_y), fr = lift(ctr + r * ex + f * ez, eave_y);
        const glm::vec3 bl = lift(ctr - r * ex - f * ez, eave_y), br = lift(ctr + r * ex - f * ez, eave_y);
        const glm::vec3 rl = lift(ctr - r * ex, y1 + rise), rr = lift(ctr + r * ex, y1 + rise);
        const glm::vec3 up{0, 1, 0}, f3{f.x, 0, f.y}, r3{r.x, 0, r.y};
        add_quad_facing(m, fl, fr, rr, rl, k.roof, f3 + up);
        add_quad_facing(m, br, bl, rl, rr, shade(k.roof, 0.88f), -f3 + up);
        // Closes the roof from below at the height of the eaves, which is what shows under the
        // overhang.
        add_quad_facing(m, fl, fr, br, bl, shade(k.roof, 0.6f), -up);
        // The triangles that fill the gable ends stand in line with the walls, inside the roof's
        // 25 cm overhang.
        for (float side : {-1.0f, 1.0f}) {
            const glm::vec2 base = ctr + r * (side * hx);
            add_triangle_facing(m, lift(base + f * hz, y1), lift(base - f * hz, y1), lift(base, y1 + rise), k.wall, r3 * side);
        }
    }
}

// One turned box per part, standing on the sidewalk height plus the part's base. A gable part gets
// a box up to its ridge: 6 m walls with an 8 m depth give 8.6 m, centred 4.3 m up. Parapets,
// canopies and plant boxes add nothing to it. The index stored in each box points into
// layout.buildings.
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

// Returns one entry per prop kind, with the kind's number as its index, so kinds nobody placed are
// present with empty lists. transforms and props run in parallel: entry j of props is the layout
// index of the prop drawn with transform j.
std::vector<InstancedModel> build_city_models(const CityLayout& layout, const CityGeometryOptions& options) {
    std::vector<InstancedModel> models(static_cast<std::size_t>(prop_kind_count));
    for (int k = 0; k < prop_kind_count; ++k) {
        InstancedModel& m = models[static_cast<std::size_t>(k)];
        m.kind = static_cast<PropKind>(k);
        if (options.model_meshes) m.mesh = build_prop_model(m.kind);
        // Merged kinds keep their transforms here, but the flag says their triangles are already
        // in the chunks and must not be drawn again. It has to use the same conditions as the
        // builder's furniture pass.
        m.in_chunks = options.merge_furniture && is_furniture(m.kind);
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

// Fills in everything but the ground mesh, which the callers take from their builder.
void fill_collision(const CityLayout& layout, CityCollision& out) {
    out.buildings = building_colliders(layout);
    for (std::size_t i = 0; i < layout.props.size(); ++i) {
        for (const PropCollider& c : prop_colliders(layout.props[i], static_cast<int>(i))) out.props.push_back(c);
    }
    // The water's box runs from the sea floor to 2 m above the surface; the surface height itself
    // is stored separately in level.
    out.sea.min = {layout.sea.area.min.x, layout.sea.floor_y, layout.sea.area.min.y};
    out.sea.max = {layout.sea.area.max.x, layout.sea.level + 2.0f, layout.sea.area.max.y};
    out.sea.level = layout.sea.level;
}

}  // namespace

// Runs the same render passes as build_city_render() and keeps just the tiles; the sea and seabed
// go away with the builder.
std::vector<CityChunk> build_city_chunks(const CityLayout& layout, const CityGeometryOptions& options) {
    Builder b(layout, options, true, false);
    b.build();
    return b.take_chunks();
}

CityRender build_city_render(const CityLayout& layout, const CityGeometryOptions& options) {
    Builder b(layout, options, true, false);
    b.build();
    CityRender out;
    out.chunks = b.take_chunks();
    out.sea = std::move(b.sea);
    out.seabed = std::move(b.seabed);
    return out;
}

// Lists the tiles a build may fill without building anything. Tiles that end up empty can be among
// them, whereas take_chunks() leaves those out.
std::vector<glm::ivec2> city_chunk_tiles(const CityLayout& layout, const CityGeometryOptions& options) {
    // Everything the builder puts in tiles lies inside the bounds with their
    // skirt, or on the beach, which reaches as far across as the skirt.
    Rect2 area = layout.bounds.inset(-std::max(options.skirt, 0.0f));
    // Widened on both axes although the beach is lengthened only along the shore; the extra can
    // add tiles to the list but not lose any.
    Rect2 beach = layout.shore.area;
    beach.min -= glm::vec2(options.skirt);
    beach.max += glm::vec2(options.skirt);
    area.min = glm::min(area.min, beach.min);
    area.max = glm::max(area.max, beach.max);
    // Must round the same way as the builder's tile_at(), or the list would name other tiles than
    // the chunks do. With 100 m tiles, a range from -120 to 130 covers tiles -2 to 1.
    const auto tile = [&](float v) { return static_cast<int>(std::floor(v / options.tile_size)); };
    std::vector<glm::ivec2> out;
    for (int x = tile(area.min.x); x <= tile(area.max.x); ++x)
        for (int z = tile(area.min.y); z <= tile(area.max.y); ++z) out.emplace_back(x, z);
    return out;
}

// With rendering off no tile is filled, and the ground, kerbs, walls and sea floor go into the
// single collision mesh.
CityCollision build_city_collision(const CityLayout& layout, const CityGeometryOptions& options) {
    Builder b(layout, options, false, true);
    b.build();
    CityCollision out;
    out.ground = std::move(b.collision);
    fill_collision(layout, out);
    return out;
}

// Does rendering and collision in one run of the builder, so the layout is gone through once for
// both, then adds the prop models and the collision boxes.
CityGeometry build_city_geometry(const CityLayout& layout, const CityGeometryOptions& options) {
    Builder b(layout, options, true, true);
    b.build();
    CityGeometry g;
    g.chunks = b.take_chunks();
    g.sea = std::move(b.sea);
    g.seabed = std::move(b.seabed);
    g.models = build_city_models(layout, options);
    g.collision.ground = std::move(b.collision);
    fill_collision(layout, g.collision);
    return g;
}

}  // namespace talmesa
