#include "content/scenes/sea_boundary.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "content/city/city_layout.hpp"
#include "content/city/city_mesh_tools.hpp"
#include "content/scenes/city_world.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace talmesa {

namespace {

// Bollards further apart than this are not one railing.
constexpr float kLongestRail = 10.0f;
// Every this many spans between bollards, one is left open with a ramp.
constexpr int kSpansPerOpening = 12;
constexpr float kRailHeight = 1.35f;  // the collider: more than a jump clears
constexpr float kRampRun = 4.4f;      // metres seaward from the wall's top
constexpr float kRampWidth = 6.0f;
constexpr float kRampThickness = 0.4f;
constexpr float kIntoWater = 0.8f;  // the invisible wall's face, past the waterline
constexpr float kWaterWallThickness = 1.0f;
constexpr float kEdgeWallThickness = 2.0f;
constexpr float kEdgeWallHeight = 12.0f;  // above the pavement: no jump or bump clears it

// The shore's axis as the city geometry lays it: s grows seaward along one
// world axis, `across` is the other.
struct ShoreFrame {
    int axis = 1;
    float sign = -1.0f;
    // Snaps the heading to its dominant world axis; an exact tie takes axis 1, which is world z. A
    // direction of (0.3, -0.9) gives axis 1 and sign -1, so z = -120 becomes s = 120.
    explicit ShoreFrame(float heading_deg) {
        const glm::vec2 d = heading_direction(heading_deg);
        axis = std::abs(d.x) > std::abs(d.y) ? 0 : 1;
        sign = d[axis] > 0.0f ? 1.0f : -1.0f;
    }
    int across() const { return 1 - axis; }
    float s(glm::vec2 p) const { return p[axis] * sign; }
    // Both corners are compared because a negative sign swaps them: z from -150 to -100 has s from
    // 100 to 150.
    float s_min(const Rect2& r) const { return std::min(s(r.min), s(r.max)); }
    float s_max(const Rect2& r) const { return std::max(s(r.min), s(r.max)); }
    // The inverse of s(): multiplying by the sign a second time undoes the first, so s = 120 with
    // sign -1 returns to z = -120.
    glm::vec3 point(float s_value, float a, float y) const {
        glm::vec2 p(0.0f);
        p[axis] = s_value * sign;
        p[across()] = a;
        return {p.x, y, p.y};
    }
    glm::vec3 seaward() const { return point(1.0f, 0.0f, 0.0f); }
    glm::vec3 along() const { return point(0.0f, 1.0f, 0.0f); }
};

// Size is ordered to match the axes: length along the shore, height, then thickness towards the
// sea.
SeaBoundaryPlan::Box upright_box(glm::vec3 center, glm::vec3 along, float length, float height, float thickness,
                                 glm::vec3 seaward) {
    SeaBoundaryPlan::Box b;
    b.center = center;
    b.size = {length, height, thickness};
    b.right = along;
    b.up = {0.0f, 1.0f, 0.0f};
    b.forward = seaward;
    return b;
}

glm::quat rotation_of(const SeaBoundaryPlan::Box& b) { return glm::quat_cast(glm::mat3(b.right, b.up, b.forward)); }

void add_box_mesh(MeshData& mesh, const SeaBoundaryPlan::Box& b, glm::vec4 color) {
    const glm::vec3 x = b.right * (b.size.x * 0.5f), y = b.up * (b.size.y * 0.5f), z = b.forward * (b.size.z * 0.5f);
    const glm::vec3 c = b.center;
    // The face centre is c + n and its corners lie at plus or minus u and v. Opposite faces share
    // u and v, so n is what tells them apart.
    auto face = [&](glm::vec3 n, glm::vec3 u, glm::vec3 v) {
        add_quad_facing(mesh, c + n - u - v, c + n + u - v, c + n + u + v, c + n - u + v, color, n);
    };
    face(y, x, z);
    face(-y, x, z);
    face(x, y, z);
    face(-x, y, z);
    face(z, x, y);
    face(-z, x, y);
}

}  // namespace

SeaBoundaryPlan plan_sea_boundary(const CityLayout& layout) {
    SeaBoundaryPlan plan;
    const Shore& shore = layout.shore;
    const ShoreFrame f(shore.sea_heading_deg);
    const float s_top = f.s_min(shore.area), s_low = f.s_max(shore.area);
    const float depth = std::max(s_low - s_top, 1e-3f);
    const float drop = std::max(shore.high_y - shore.low_y, 1e-3f);
    auto sand_height = [&](float s) {
        return shore.high_y - drop * std::clamp((s - s_top) / depth, 0.0f, 1.0f);
    };
    const float promenade_y = layout.heights.sidewalk;

    // Where the sand goes under: the wall stands a step further out, the whole
    // length of the sea, so the beach beyond the city's ends is closed too.
    const float t = std::clamp((shore.high_y - layout.sea.level) / drop, 0.0f, 1.0f);
    const float s_water = s_top + t * depth;
    plan.waterline = s_water * f.sign;
    {
        const int a = f.across();
        const float a0 = std::min(layout.sea.area.min[a], shore.area.min[a]);
        const float a1 = std::max(layout.sea.area.max[a], shore.area.max[a]);
        const float bottom = layout.sea.floor_y - 0.5f, top = layout.sea.level + 3.0f;
        const float s_mid = s_water + kIntoWater + kWaterWallThickness * 0.5f;
        plan.water_walls.push_back(upright_box(f.point(s_mid, (a0 + a1) * 0.5f, (bottom + top) * 0.5f), f.along(), a1 - a0,
                                               top - bottom, kWaterWallThickness, f.seaward()));
    }

    // The land sides: the side facing away from the sea and the two that run
    // down to it, their inner faces on the bounds, so a place the world
    // controller counts as inside the city is still reachable right up to them.
    {
        const int a = f.across();
        const Rect2& b = layout.bounds;
        const float s_far = f.s_min(b);                                  // the side away from the sea
        const float s_near = s_water + kIntoWater + kWaterWallThickness;  // the water wall's far face
        const float bottom = layout.sea.floor_y - 0.5f, top = promenade_y + kEdgeWallHeight;
        const float y = (bottom + top) * 0.5f, height = top - bottom, t = kEdgeWallThickness;
        const float a0 = b.min[a], a1 = b.max[a];
        // Each box's thickness axis completes a right-handed frame with its length and up.
        const glm::vec3 up{0.0f, 1.0f, 0.0f};
        plan.edge_walls.push_back(upright_box(f.point(s_far - t * 0.5f, (a0 + a1) * 0.5f, y), f.along(),
                                              a1 - a0 + 2.0f * t, height, t, glm::cross(f.along(), up)));
        for (const float side : {a0 - t * 0.5f, a1 + t * 0.5f})
            plan.edge_walls.push_back(upright_box(f.point((s_far - t + s_near) * 0.5f, side, y), f.seaward(),
                                                  s_near - s_far + t, height, t, glm::cross(f.seaward(), up)));
    }

    // The promenade's bollards along the top of the sea wall carry the rails.
    std::vector<glm::vec3> posts;
    for (const PropPlacement& p : layout.props)
        if (p.kind == PropKind::bollard && std::abs(f.s({p.position.x, p.position.z}) - s_top) < 1.0f)
            posts.push_back(p.position);
    const int a = f.across();
    std::sort(posts.begin(), posts.end(), [&](glm::vec3 l, glm::vec3 r) {
        return glm::vec2(l.x, l.z)[a] < glm::vec2(r.x, r.z)[a];
    });
    auto across_of = [&](glm::vec3 p) { return glm::vec2(p.x, p.z)[a]; };
    auto s_of = [&](glm::vec3 p) { return f.s({p.x, p.z}); };

    std::size_t run_start = 0;
    auto close_run = [&](std::size_t last) {
        if (last <= run_start) return;
        const glm::vec3 first = posts[run_start], end = posts[last];
        const float a0 = across_of(first), a1 = across_of(end);
        const float s_line = (s_of(first) + s_of(end)) * 0.5f;
        plan.railings.push_back(upright_box(f.point(s_line, (a0 + a1) * 0.5f, promenade_y + kRailHeight * 0.5f - 0.05f),
                                            f.along(), a1 - a0, kRailHeight + 0.1f, 0.3f, f.seaward()));
    };
    int span = 0;
    for (std::size_t i = 0; i + 1 < posts.size(); ++i, ++span) {
        const float gap = across_of(posts[i + 1]) - across_of(posts[i]);
        const bool opening = span % kSpansPerOpening == kSpansPerOpening / 2;
        if (gap > kLongestRail || opening) {
            close_run(i);
            run_start = i + 1;
        }
        if (!opening || gap > kLongestRail) continue;
        // A ramp from the promenade's edge down onto the sand.
        const float mid_a = (across_of(posts[i]) + across_of(posts[i + 1])) * 0.5f;
        const glm::vec3 top = f.point(s_top, mid_a, promenade_y);
        // Its end dips just under the sand, so the foot of the ramp has no lip.
        const glm::vec3 foot = f.point(s_top + kRampRun, mid_a, sand_height(s_top + kRampRun) - 0.08f);
        SeaBoundaryPlan::Box ramp;
        ramp.forward = glm::normalize(foot - top);
        ramp.right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), ramp.forward));
        ramp.up = glm::cross(ramp.forward, ramp.right);
        ramp.size = {kRampWidth, kRampThickness, glm::distance(top, foot)};
        ramp.center = (top + foot) * 0.5f - ramp.up * (kRampThickness * 0.5f);
        plan.ramps.push_back(ramp);
    }
    if (!posts.empty()) close_run(posts.size() - 1);
    return plan;
}

void add_sea_boundary(Scene& scene, GameObject& parent, const CityLayout& layout,
                      const std::shared_ptr<Material>& material) {
    const SeaBoundaryPlan plan = plan_sea_boundary(layout);
    GameObject& root = scene.create_object("SeaBoundary", &parent);
    auto solid = [&](const char* name, const SeaBoundaryPlan::Box& b, int layer) {
        GameObject& o = scene.create_object(name, &root);
        o.set_layer(layer);
        o.transform().set_position_and_rotation(b.center, rotation_of(b));
        o.add_component<BoxCollider>(b.size);
    };
    for (const auto& b : plan.railings) solid("SeaRailing", b, city_layers::props);
    for (const auto& b : plan.ramps) solid("SeaRamp", b, city_layers::ground);
    for (const auto& b : plan.water_walls) solid("SeaWaterWall", b, kSeaBoundaryLayer);
    for (const auto& b : plan.edge_walls) solid("CityEdgeWall", b, kSeaBoundaryLayer);

    // The rails: two bars along each run, through the bollards; the ramps in the promenade's stone.
    MeshData mesh;
    const glm::vec4 rail = srgb(226, 229, 226), stone = srgb(200, 190, 172), edge = srgb(168, 160, 146);
    const float promenade_y = layout.heights.sidewalk;
    for (const auto& b : plan.railings) {
        // A handrail on top, a rail below it, and slim posts between the bollards.
        const std::pair<float, float> bars[] = {{0.92f, 0.09f}, {0.5f, 0.06f}};
        for (const auto& [h, thick] : bars) {
            SeaBoundaryPlan::Box bar = b;
            bar.center.y = promenade_y + h;
            bar.size = {b.size.x, thick * 0.7f, thick};
            add_box_mesh(mesh, bar, rail);
        }
        const int posts = static_cast<int>(b.size.x / 2.0f);
        for (int i = 1; i < posts; ++i) {
            if (i % 4 == 0) continue;  // a bollard stands there
            SeaBoundaryPlan::Box post = b;
            post.center = b.center + b.right * (-b.size.x * 0.5f + static_cast<float>(i) * 2.0f);
            post.center.y = promenade_y + 0.46f;
            post.size = {0.05f, 0.92f, 0.05f};
            add_box_mesh(mesh, post, rail);
        }
    }
    for (const auto& b : plan.ramps) {
        add_box_mesh(mesh, b, stone);
        for (float side : {-1.0f, 1.0f}) {
            SeaBoundaryPlan::Box kerb = b;
            kerb.size = {0.25f, b.size.y + 0.04f, b.size.z};
            kerb.center = b.center + b.right * (side * (b.size.x - 0.25f) * 0.5f) + b.up * 0.02f;
            add_box_mesh(mesh, kerb, edge);
        }
    }
    if (mesh.empty()) return;
    GameObject& look = scene.create_object("SeaRailingMesh", &root);
    look.set_layer(city_layers::props);
    look.add_component<MeshRenderer>(Mesh::make(std::move(mesh)), material);
}

}  // namespace talmesa
