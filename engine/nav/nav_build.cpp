/*
 * Builds a tiled Detour navigation mesh from ground triangles and marked volumes. build_nav_mesh
 * checks the input, measures its bounds, lays a grid of square tiles over them and calls
 * build_tile for each. build_tile runs the Recast stages in a fixed order, from voxels through
 * regions and contours to polygons, and packs the result as Detour tile data. The tiles that hold
 * data then go to NavMesh::init together with the input's hash. Tile coordinates and the shared
 * minimum corner tie the two halves together, so both must compute tile size the same way.
 */
#include "engine/nav/nav_build.hpp"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace talmesa {

namespace {

// Recast's objects freed on every way out.
struct RecastTile {
    // Filled from top to bottom as the stages run, each one built from earlier ones.
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* polys = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    // Members not reached yet are still null, which Recast's free functions accept.
    ~RecastTile() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
};

int next_pow2(int v) {
    // Gives 9 as 16 and 8 as 8; zero and negative values give 1.
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// One tile, or no data when nothing walkable falls in it.
std::vector<std::uint8_t> build_tile(rcContext& ctx, const NavInput& input, const NavBuildSettings& s,
                                     const std::vector<float>& verts,
                                     glm::vec3 bmin, glm::vec3 bmax, int tx, int ty, int* poly_count) {
    rcConfig cfg{};
    cfg.cs = s.cell_size;
    cfg.ch = s.cell_height;
    cfg.walkableSlopeAngle = s.max_slope_degrees;
    // Recast wants these limits in whole cells. Height and radius round up and climb rounds down,
    // so rounding makes the agent larger and less able, not the reverse. A radius of 0.4 with
    // cells of 0.3 becomes 2 cells.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agent_height / s.cell_height));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agent_climb / s.cell_height));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / s.cell_size));
    cfg.maxEdgeLen = static_cast<int>(s.edge_max_length / s.cell_size);
    cfg.maxSimplificationError = s.edge_max_error;
    // The setting is the side of a square in cells and Recast wants its area: 8 becomes 64.
    cfg.minRegionArea = s.region_min_size * s.region_min_size;
    cfg.mergeRegionArea = s.region_merge_size * s.region_merge_size;
    // A Detour polygon can hold no more vertices than this, so Recast must not merge past it.
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = s.tile_cells;
    // Each tile is voxelised with a margin of its neighbours' ground. Without it, erosion would
    // treat the tile's edge as a wall and leave a gap along each seam. A radius of 2 cells gives a
    // border of 5, so 64-cell tiles are built 74 cells wide.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = s.detail_sample_distance;
    cfg.detailSampleMaxError = s.detail_max_error;
    const float tile_world = static_cast<float>(cfg.tileSize) * cfg.cs;
    cfg.bmin[0] = bmin.x + static_cast<float>(tx) * tile_world;
    // The vertical range is shared by the whole mesh, so heights in neighbouring tiles count from
    // the same floor. Grid y runs along world z.
    cfg.bmin[1] = bmin.y;
    cfg.bmin[2] = bmin.z + static_cast<float>(ty) * tile_world;
    cfg.bmax[0] = cfg.bmin[0] + tile_world;
    cfg.bmax[1] = bmax.y;
    cfg.bmax[2] = cfg.bmin[2] + tile_world;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    // Widened only after both corners are set, because bmax is worked out from the unpadded bmin.
    cfg.bmin[0] -= border;
    cfg.bmin[2] -= border;
    cfg.bmax[0] += border;
    cfg.bmax[2] += border;

    // Each early return from here on hands back no data, and this object's destructor frees
    // whatever was allocated so far.
    RecastTile t;
    t.solid = rcAllocHeightfield();
    if (!t.solid || !rcCreateHeightfield(&ctx, *t.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return {};
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    const std::size_t tri_count = input.areas.size();
    for (std::size_t i = 0; i < tri_count; ++i) {
        const float* a = &verts[input.triangles[i * 3] * 3];
        const float* b = &verts[input.triangles[i * 3 + 1] * 3];
        const float* c = &verts[input.triangles[i * 3 + 2] * 3];
        const float minx = std::min({a[0], b[0], c[0]}), maxx = std::max({a[0], b[0], c[0]});
        const float minz = std::min({a[2], b[2], c[2]}), maxz = std::max({a[2], b[2], c[2]});
        // Tested against the padded bounds, so ground just outside the tile still fills its
        // border. Triangles that only touch the edge are kept.
        if (maxx < cfg.bmin[0] || minx > cfg.bmax[0] || maxz < cfg.bmin[2] || minz > cfg.bmax[2]) continue;
        // Steep faces are left out rather than laid down as walls: the only
        // ones in the ground are kerb sides, and a wall span there would cut
        // every crossing off the pavement. Solid things come in as volumes.
        const glm::vec3 pa(a[0], a[1], a[2]), pb(b[0], b[1], b[2]), pc(c[0], c[1], c[2]);
        const glm::vec3 n = glm::cross(pb - pa, pc - pa);
        const float len = glm::length(n);
        // The length test runs first, so a zero-area triangle is dropped before the division.
        // Taking the absolute value accepts either winding. With a limit of 45 degrees, a face
        // stays when the y of its unit normal is at least about 0.707.
        if (!(len > 0.0f) || std::abs(n.y) / len < std::cos(glm::radians(s.max_slope_degrees))) continue;
        tris.push_back(static_cast<int>(input.triangles[i * 3]));
        tris.push_back(static_cast<int>(input.triangles[i * 3 + 1]));
        tris.push_back(static_cast<int>(input.triangles[i * 3 + 2]));
        // Pushed together with the three indices, so tris and areas stay in step for the
        // rasteriser.
        areas.push_back(input.areas[i]);
    }
    if (tris.empty()) return {};
    if (!rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), tris.data(), areas.data(),
                              static_cast<int>(areas.size()), *t.solid, cfg.walkableClimb))
        return {};
    // This pass can make low obstacles walkable again, such as a step within climb height; the
    // next two can then still reject them for a drop at the side or too little headroom.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *t.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *t.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *t.solid);

    t.compact = rcAllocCompactHeightfield();
    if (!t.compact || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *t.solid, *t.compact))
        return {};
    rcFreeHeightField(t.solid);
    // Cleared so the destructor does not free it a second time.
    t.solid = nullptr;
    // Volumes before erosion, so the agent's radius is kept off what they block.
    for (const NavVolume& v : input.volumes) {
        // Starting inside out means an empty outline fails the overlap test below and is skipped.
        float minx = 1e30f, maxx = -1e30f, minz = 1e30f, maxz = -1e30f;
        for (glm::vec2 p : v.outline) {
            minx = std::min(minx, p.x);
            maxx = std::max(maxx, p.x);
            minz = std::min(minz, p.y);
            maxz = std::max(maxz, p.y);
        }
        if (maxx < cfg.bmin[0] || minx > cfg.bmax[0] || maxz < cfg.bmin[2] || minz > cfg.bmax[2]) continue;
        std::vector<float> outline;
        // Outline points are flat, so their y becomes world z.
        for (glm::vec2 p : v.outline) outline.insert(outline.end(), {p.x, v.min_y, p.y});
        // Writes the volume's area over walkable spans inside the outline between min_y and max_y.
        // Where volumes overlap, the later one in the list wins.
        rcMarkConvexPolyArea(&ctx, outline.data(), static_cast<int>(v.outline.size()), v.min_y, v.max_y, v.area,
                             *t.compact);
    }
    if (!input.scratch_areas.empty()) {
        // Scratch areas stop being walkable once the volumes are in, so scratch ground that a
        // volume has repainted with another area survives. Doing it before erosion keeps the
        // agent's radius off the rest.
        for (int i = 0; i < t.compact->spanCount; ++i)
            if (std::find(input.scratch_areas.begin(), input.scratch_areas.end(), t.compact->areas[i]) !=
                input.scratch_areas.end())
                t.compact->areas[i] = RC_NULL_AREA;
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *t.compact)) return {};
    // The region builder reads this distance field, so it has to come first, and after erosion has
    // settled what is walkable.
    if (!rcBuildDistanceField(&ctx, *t.compact)) return {};
    if (!rcBuildRegions(&ctx, *t.compact, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return {};
    t.contours = rcAllocContourSet();
    if (!t.contours || !rcBuildContours(&ctx, *t.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *t.contours))
        return {};
    if (t.contours->nconts == 0) return {};
    t.polys = rcAllocPolyMesh();
    if (!t.polys || !rcBuildPolyMesh(&ctx, *t.contours, cfg.maxVertsPerPoly, *t.polys)) return {};
    t.detail = rcAllocPolyMeshDetail();
    if (!t.detail || !rcBuildPolyMeshDetail(&ctx, *t.polys, *t.compact, cfg.detailSampleDist, cfg.detailSampleMaxError,
                                            *t.detail))
        return {};
    if (t.polys->npolys == 0) return {};
    // Path queries filter polygons by flag, so each one gets the flag that goes with its area.
    for (int i = 0; i < t.polys->npolys; ++i) t.polys->flags[i] = nav_area_flag(t.polys->areas[i]);

    dtNavMeshCreateParams p{};
    p.verts = t.polys->verts;
    p.vertCount = t.polys->nverts;
    p.polys = t.polys->polys;
    p.polyAreas = t.polys->areas;
    p.polyFlags = t.polys->flags;
    p.polyCount = t.polys->npolys;
    p.nvp = t.polys->nvp;
    p.detailMeshes = t.detail->meshes;
    p.detailVerts = t.detail->verts;
    p.detailVertsCount = t.detail->nverts;
    p.detailTris = t.detail->tris;
    p.detailTriCount = t.detail->ntris;
    // These are in world units again, unlike the cell counts in cfg.
    p.walkableHeight = s.agent_height;
    p.walkableRadius = s.agent_radius;
    p.walkableClimb = s.agent_climb;
    p.tileX = tx;
    p.tileY = ty;
    p.tileLayer = 0;
    // Recast has already taken the border off these bounds, so they are the tile's own rather than
    // cfg's padded ones.
    rcVcopy(p.bmin, t.polys->bmin);
    rcVcopy(p.bmax, t.polys->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) return {};
    // Copied out so that the buffer can go back to Detour's own allocator and the caller holds an
    // ordinary vector.
    std::vector<std::uint8_t> out(data, data + size);
    dtFree(data);
    *poly_count = t.polys->npolys;
    return out;
}

}  // namespace

void NavInput::add_triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, std::uint8_t area) {
    // Taken before the insert, so it is the first new corner's index: with 6 vertices stored, the
    // triangle becomes 6, 7, 8. Corners are not shared between triangles, and one area goes in for
    // each three indices, as build_nav_mesh checks.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c});
    triangles.insert(triangles.end(), {base, base + 1, base + 2});
    areas.push_back(area);
}

std::uint64_t NavInput::hash(const NavBuildSettings& s) const {
    // Each call is seeded with the previous hash, so the order of triangles and volumes counts as
    // well as their values.
    std::uint64_t h = fnv1a(&s, sizeof(s));
    h = fnv1a(vertices.data(), vertices.size() * sizeof(glm::vec3), h);
    h = fnv1a(triangles.data(), triangles.size() * sizeof(std::uint32_t), h);
    h = fnv1a(areas.data(), areas.size(), h);
    for (const NavVolume& v : volumes) {
        // Fed field by field, because the outline's points live outside the volume struct and its
        // raw bytes would hold a pointer.
        h = fnv1a(v.outline.data(), v.outline.size() * sizeof(glm::vec2), h);
        h = fnv1a(&v.min_y, sizeof(float), h);
        h = fnv1a(&v.max_y, sizeof(float), h);
        h = fnv1a(&v.area, 1, h);
    }
    return fnv1a(scratch_areas.data(), scratch_areas.size(), h);
}

NavBuildResult build_nav_mesh(const NavInput& input, const NavBuildSettings& s) {
    NavBuildResult result;
    if (input.triangles.size() != input.areas.size() * 3 || input.areas.empty()) {
        result.error = "no ground to walk on";
        return result;
    }
    // Checked once here, because build_tile indexes the vertices without looking.
    for (std::uint32_t i : input.triangles)
        if (i >= input.vertices.size()) {
            result.error = "a triangle names a vertex that does not exist";
            return result;
        }
    glm::vec3 bmin(std::numeric_limits<float>::max()), bmax(-std::numeric_limits<float>::max());
    for (glm::vec3 v : input.vertices) {
        bmin = glm::min(bmin, v);
        bmax = glm::max(bmax, v);
    }
    // Leaves an agent's height above the highest ground; flat ground would otherwise give a box
    // with no height at all.
    bmax.y += s.agent_height;
    std::vector<float> verts;
    verts.reserve(input.vertices.size() * 3);
    for (glm::vec3 v : input.vertices) verts.insert(verts.end(), {v.x, v.y, v.z});

    int gw = 0, gh = 0;
    rcCalcGridSize(&bmin.x, &bmax.x, s.cell_size, &gw, &gh);
    // Rounds up so a partly filled last row or column still gets a tile: 130 cells at 64 per tile
    // makes 3.
    const int tw = (gw + s.tile_cells - 1) / s.tile_cells;
    const int th = (gh + s.tile_cells - 1) / s.tile_cells;
    rcContext ctx(false);
    std::vector<NavMesh::Tile> tiles;
    int max_polys = 1;
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
            int polys = 0;
            std::vector<std::uint8_t> data = build_tile(ctx, input, s, verts, bmin, bmax, x, y, &polys);
            // An empty tile leaves a hole in the grid and is not an error by itself; the build
            // fails below only if no tile has data.
            if (data.empty()) continue;
            max_polys = std::max(max_polys, polys);
            tiles.push_back({x, y, std::move(data)});
            result.polygons += polys;
        }
    if (tiles.empty()) {
        result.error = "nothing walkable";
        return result;
    }
    NavMesh::Layout layout;
    // Must be the same corner and tile size that build_tile used, or the tiles would sit in the
    // wrong grid squares.
    layout.origin = bmin;
    layout.tile_size = static_cast<float>(s.tile_cells) * s.cell_size;
    // Detour packs tile and polygon numbers into one reference as bit fields, so both limits are
    // powers of two. The first counts the whole grid, holes included, so 3 by 3 gives 16. The
    // second is per tile, so a largest tile of 300 polygons gives 512.
    layout.max_tiles = next_pow2(tw * th);
    layout.max_polygons = next_pow2(max_polys);
    // Counted before the tiles are moved away below.
    result.tiles = static_cast<int>(tiles.size());
    auto mesh = std::make_shared<NavMesh>();
    if (!mesh->init(layout, std::move(tiles), input.hash(s))) {
        result.error = "Detour refused the tiles (too many tiles or polygons for 32-bit references?)";
        return result;
    }
    result.mesh = std::move(mesh);
    return result;
}

}  // namespace talmesa
