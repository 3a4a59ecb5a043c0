// Bakes the city's navigation mesh into content/data/city_navmesh.bin, or
// checks that the bake there is the one the current city data gives.
//   talmesa_navbake [--check] [--out FILE] [--picture FILE.png]
// --picture draws the mesh over a top-down map of the city: walkable ground
// green, crossings yellow, so anyone can see where people walk.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "content/city/city_geometry.hpp"
#include "content/city/city_layout.hpp"
#include "content/city/city_map.hpp"
#include "content/scenes/city_navmesh.hpp"

using namespace talmesa;

namespace {

// Returns 2 for a wrong command line, apart from the 1 that main gives for a failed load, build or
// write and for a stale bake.
int usage() {
    std::fprintf(stderr, "usage: talmesa_navbake [--check] [--out FILE] [--picture FILE.png]\n");
    return 2;
}

// Fills the polygon's pixels with `color`, half blended over the map.
void paint_polygon(CityMapImage& image, const glm::vec3* verts, int count, glm::u8vec3 color) {
    // Starts the box inside out, so the first vertex replaces both corners; with no vertices the
    // loops below do not run.
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (int i = 0; i < count; ++i) {
        lo = glm::min(lo, glm::vec2(verts[i].x, verts[i].z));
        hi = glm::max(hi, glm::vec2(verts[i].x, verts[i].z));
    }
    const float step = 1.0f / image.pixels_per_metre;
    // Samples the middle of each pixel-sized step: at 2 pixels per metre, x from 10 to 11 is
    // tested at 10.25 and 10.75.
    for (float z = lo.y + step * 0.5f; z < hi.y; z += step)
        for (float x = lo.x + step * 0.5f; x < hi.x; x += step) {
            bool inside = true;
            for (int i = 0; i < count && inside; ++i) {
                const glm::vec2 a(verts[i].x, verts[i].z);
                const glm::vec2 b(verts[(i + 1) % count].x, verts[(i + 1) % count].z);
                // Detour's polygons wind clockwise seen from above (x right, z up).
                const float cross = (b.x - a.x) * (z - a.y) - (b.y - a.y) * (x - a.x);
                // A point is inside when it lies on or to the right of every edge, which holds
                // only for convex polygons such as Detour's. For the edge (0, 0) to (0, 2), the
                // point (1, 1) gives -2 and passes, while (-1, 1) gives 2 and fails.
                inside = cross <= 0.0f;
            }
            if (!inside) continue;
            const glm::u8vec3 old = image.at({x, z});
            // Widened before adding because two bytes can pass 255: 100 + 220 is 320, halved to
            // 160.
            image.set(image.pixel_of({x, z}), glm::u8vec3((glm::uvec3(old) + glm::uvec3(color)) / 2u));
        }
}

}  // namespace

int main(int argc, char** argv) {
    bool check = false;
    std::string out = city_navmesh_path().string();
    std::string picture;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--check")) {
            check = true;
        } else if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
            out = argv[++i];
        } else if (!std::strcmp(argv[i], "--picture") && i + 1 < argc) {
            picture = argv[++i];
        } else {
            // An option that lacks its value, such as --out in last place, ends up here too.
            return usage();
        }
    }
    CityLayoutResult layout = load_city_layout(city_layout_path());
    if (!layout.ok()) {
        std::fprintf(stderr, "%s\n", layout.error.c_str());
        return 1;
    }
    const NavInput input = city_nav_input(*layout.layout);
    // Made from the input and the settings together, the same pair the build below is given, so it
    // can be compared with the hash kept in a bake.
    const std::uint64_t hash = input.hash(city_nav_settings());
    // Checking returns before anything is built or written, so --picture has no effect with it,
    // while --out names the file to check.
    if (check) {
        NavMesh::LoadResult baked = NavMesh::load(out);
        if (!baked.ok()) {
            std::fprintf(stderr, "%s\n", baked.error.c_str());
            return 1;
        }
        if (baked.mesh->input_hash() != hash) {
            std::fprintf(stderr, "%s is stale: the city changed since it was baked; run scripts/bake_navmesh\n",
                         out.c_str());
            return 1;
        }
        std::printf("%s is up to date\n", out.c_str());
        return 0;
    }
    // The steady clock cannot jump when the system time is set; only the build is timed, not
    // loading or saving.
    const auto t0 = std::chrono::steady_clock::now();
    NavBuildResult built = build_nav_mesh(input, city_nav_settings());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!built.mesh) {
        std::fprintf(stderr, "navigation mesh: %s\n", built.error.c_str());
        return 1;
    }
    if (!built.mesh->save(out)) {
        std::fprintf(stderr, "%s: cannot be written\n", out.c_str());
        return 1;
    }
    std::printf("%s: %d tiles, %d polygons, built in %.1f s\n", out.c_str(), built.tiles, built.polygons, seconds);
    // The mesh is already saved by now, so a picture that cannot be written gives exit code 1 but
    // leaves the new bake in place.
    if (!picture.empty()) {
        const CityGeometry geometry = build_city_geometry(*layout.layout);
        CityMapImage image = render_city_map(geometry, layout.layout->bounds, 2.0f);
        built.mesh->for_each_polygon([&](std::uint8_t area, const glm::vec3* verts, int count) {
            paint_polygon(image, verts, count,
                          area == kNavAreaCrossing ? glm::u8vec3(255, 220, 0) : glm::u8vec3(0, 230, 60));
        });
        if (!write_city_map_png(image, picture)) {
            std::fprintf(stderr, "%s: cannot be written\n", picture.c_str());
            return 1;
        }
        std::printf("%s written\n", picture.c_str());
    }
    return 0;
}
