#include "content/economy/house_models.hpp"

#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "content/city/city_geometry.hpp"
#include "content/city/city_mesh_tools.hpp"

namespace talmesa {

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

// How each home is built on its lot, in the lot's frame.
struct HouseSpec {
    glm::vec2 size;     // width across the front, depth
    float back;         // how far the building's centre sits behind the lot's centre
    int storeys;
    RoofShape roof;
    FacadeStyle facade;
    glm::vec4 wall, roof_color, windows, accent;
};

const HouseSpec& spec_of(int number) {
    static const HouseSpec specs[3] = {
        // A two-floor country house with a pitched roof.
        {{12.0f, 9.0f}, 3.0f, 2, RoofShape::gable, FacadeStyle::house, srgb(239, 228, 200), srgb(154, 84, 68),
         srgb(58, 76, 94), srgb(47, 90, 74)},
        // An apartment block; the player's flat is one of them.
        {{18.0f, 13.0f}, 2.5f, 5, RoofShape::flat, FacadeStyle::punched, srgb(169, 194, 214), srgb(90, 95, 107),
         srgb(52, 73, 90), srgb(122, 79, 52)},
        // The dorm: long and plain.
        {{26.0f, 11.0f}, 2.0f, 4, RoofShape::flat, FacadeStyle::punched, srgb(220, 201, 160), srgb(107, 84, 70),
         srgb(47, 65, 80), srgb(90, 58, 42)},
    };
    return specs[number - 1];
}

// The glass of a building drawn in this colour marks which faces are windows.
const glm::vec4 kGlassMark = srgb(255, 0, 255);
const glm::vec4 kWindowLight = srgb(255, 214, 140);

glm::vec3 lot_to_world(const HousePlace& p, glm::vec3 local) { return glm::vec3(p.lot_frame() * glm::vec4(local, 1.0f)); }

bool same_color(glm::vec4 a, glm::vec4 b) { return glm::all(glm::lessThan(glm::abs(a - b), glm::vec4(1e-4f))); }

// The glass of `lit` (built with marked glass) that `keep` accepts, moved a
// little out of the wall so it draws over the dark glass.
template <class Keep>
MeshData glass_of(const MeshData& lit, Keep keep) {
    MeshData out;
    for (std::size_t t = 0; t + 2 < lit.indices.size(); t += 3) {
        const Vertex& a = lit.vertices[lit.indices[t]];
        const Vertex& b = lit.vertices[lit.indices[t + 1]];
        const Vertex& c = lit.vertices[lit.indices[t + 2]];
        if (!same_color(a.color, kGlassMark) || !same_color(b.color, kGlassMark) || !same_color(c.color, kGlassMark))
            continue;
        const glm::vec3 centre = (a.position + b.position + c.position) / 3.0f;
        if (!keep(centre, a.normal)) continue;
        const glm::vec3 off = a.normal * 0.03f;
        out.add_triangle(a.position + off, b.position + off, c.position + off, kWindowLight);
    }
    return out;
}

// A disc standing upright, its axis along z.
void add_wheel(MeshData& m, glm::vec3 center, float radius) {
    MeshData w;
    add_frustum(w, {0.0f, -0.025f, 0.0f}, radius, radius, 0.05f, 14, srgb(34, 34, 38), true);
    add_frustum(w, {0.0f, -0.035f, 0.0f}, radius * 0.3f, radius * 0.3f, 0.07f, 8, srgb(190, 192, 196), true);
    glm::mat4 at = glm::translate(glm::mat4(1.0f), center);
    at = glm::rotate(at, glm::half_pi<float>(), glm::vec3(1.0f, 0.0f, 0.0f));
    m.append(w, at);
}

// A bicycle on its stand, along x.
void add_bike(MeshData& m, glm::vec3 at) {
    const glm::vec4 frame = srgb(196, 52, 44);
    const float r = 0.34f;
    add_wheel(m, at + glm::vec3(-0.55f, r, 0.0f), r);
    add_wheel(m, at + glm::vec3(0.55f, r, 0.0f), r);
    auto tube = [&](glm::vec3 a, glm::vec3 b) {
        const glm::vec3 mid = (a + b) * 0.5f;
        const glm::vec3 d = b - a;
        const float len = glm::length(d);
        MeshData piece;
        piece.add_box({-len * 0.5f, -0.025f, -0.025f}, {len * 0.5f, 0.025f, 0.025f}, frame);
        glm::mat4 t = glm::translate(glm::mat4(1.0f), at + mid);
        t = glm::rotate(t, std::atan2(d.y, d.x), glm::vec3(0.0f, 0.0f, 1.0f));
        m.append(piece, t);
    };
    const glm::vec3 rear{-0.55f, r, 0.0f}, front{0.55f, r, 0.0f}, pedal{-0.05f, r - 0.02f, 0.0f};
    const glm::vec3 seat{-0.2f, 0.9f, 0.0f}, head{0.42f, 0.92f, 0.0f};
    tube(rear, pedal);
    tube(rear, seat);
    tube(pedal, seat);
    tube(pedal, head);
    tube(seat, head);
    tube(head, front);
    m.add_box(at + glm::vec3(-0.32f, 0.92f, -0.07f), at + glm::vec3(-0.08f, 0.97f, 0.07f), srgb(30, 30, 34));
    m.add_box(at + glm::vec3(0.42f, 1.0f, -0.28f), at + glm::vec3(0.46f, 1.03f, 0.28f), srgb(60, 60, 66));
    m.add_box(at + glm::vec3(0.41f, 0.9f, -0.02f), at + glm::vec3(0.47f, 1.0f, 0.02f), frame);
}

void add_mailbox(MeshData& m, glm::vec3 at) {
    m.add_box(at + glm::vec3(-0.04f, 0.0f, -0.04f), at + glm::vec3(0.04f, 1.05f, 0.04f), srgb(70, 60, 52));
    m.add_box(at + glm::vec3(-0.2f, 1.05f, -0.28f), at + glm::vec3(0.2f, 1.38f, 0.28f), srgb(38, 84, 150));
    // The lid and the flag, so it reads as a mailbox and not a box on a stick.
    m.add_box(at + glm::vec3(-0.22f, 1.38f, -0.3f), at + glm::vec3(0.22f, 1.43f, 0.3f), srgb(28, 64, 120));
    m.add_box(at + glm::vec3(0.2f, 1.2f, -0.12f), at + glm::vec3(0.23f, 1.26f, 0.14f), srgb(214, 48, 40));
    m.add_box(at + glm::vec3(0.2f, 1.26f, 0.08f), at + glm::vec3(0.23f, 1.46f, 0.14f), srgb(214, 48, 40));
}

// A house pictogram (a square under a roof) in the xy plane, facing +z.
void add_house_picture(MeshData& m, glm::vec3 c, float s, float z_facing, glm::vec4 color) {
    const glm::vec3 f{0.0f, 0.0f, z_facing};
    add_quad_facing(m, c + glm::vec3(-0.3f * s, -0.45f * s, 0), c + glm::vec3(0.3f * s, -0.45f * s, 0),
                    c + glm::vec3(0.3f * s, 0.05f * s, 0), c + glm::vec3(-0.3f * s, 0.05f * s, 0), color, f);
    add_triangle_facing(m, c + glm::vec3(-0.45f * s, 0.05f * s, 0), c + glm::vec3(0.45f * s, 0.05f * s, 0),
                        c + glm::vec3(0.0f, 0.45f * s, 0), color, f);
}

}  // namespace

glm::mat4 HousePlace::lot_frame() const { return place_transform(lot_center, heading_deg, 1.0f); }

std::optional<HousePlace> house_place(const CityLayout& layout, int number) {
    if (number < 1 || number > 3) return std::nullopt;
    const CityLot* lot = layout.find_lot(kHouseLots[static_cast<std::size_t>(number - 1)]);
    if (!lot) return std::nullopt;
    const HouseSpec& s = spec_of(number);
    HousePlace p;
    p.number = number;
    p.lot_center = {lot->center.x, layout.heights.sidewalk, lot->center.y};
    p.heading_deg = lot->heading_deg;
    const float front = s.size.y * 0.5f - s.back;
    p.door = lot_to_world(p, {0.0f, 0.0f, front + 2.5f});
    p.plate = lot_to_world(p, {1.6f, 1.6f, front + 0.03f});

    Building& b = p.building;
    b.district = "residential";
    b.block = lot->block;
    b.wall_color = s.wall;
    b.roof_color = s.roof_color;
    b.window_color = s.windows;
    b.accent_color = s.accent;
    b.facade = s.facade;
    BuildingPart part;
    const glm::vec3 c = lot_to_world(p, {0.0f, 0.0f, -s.back});
    part.center = {c.x, c.z};
    part.size = s.size;
    part.heading_deg = lot->heading_deg;
    part.storeys = s.storeys;
    part.roof = s.roof;
    b.parts.push_back(part);
    return p;
}

HouseModels build_house_models(const HousePlace& place, float storey_height) {
    HouseModels out;
    const float ground = place.lot_center.y;
    add_building_mesh(out.building, place.building, ground, storey_height, false);

    Building marked = place.building;
    marked.window_color = kGlassMark;
    MeshData lit;
    add_building_mesh(lit, marked, ground, storey_height, false);
    const glm::vec3 front_dir{std::sin(glm::radians(place.heading_deg)), 0.0f, std::cos(glm::radians(place.heading_deg))};
    const glm::mat4 to_lot = glm::inverse(place.lot_frame());
    switch (place.number) {
        case 1:  // the whole house is the player's
            out.lit_windows = glass_of(lit, [](glm::vec3, glm::vec3) { return true; });
            break;
        case 2:  // flat 57, on the third floor, looks out over the front
            out.lit_windows = glass_of(lit, [&](glm::vec3 c, glm::vec3 n) {
                return glm::dot(n, front_dir) > 0.5f && c.y > ground + 2.0f * storey_height &&
                       c.y < ground + 3.0f * storey_height;
            });
            break;
        default:  // room 6: two windows on the first floor up
            out.lit_windows = glass_of(lit, [&](glm::vec3 c, glm::vec3 n) {
                const glm::vec3 local = glm::vec3(to_lot * glm::vec4(c, 1.0f));
                return glm::dot(n, front_dir) > 0.5f && c.y > ground + storey_height &&
                       c.y < ground + 2.0f * storey_height && local.x > -9.0f && local.x < -3.0f;
            });
            break;
    }

    // The sign stands to one side of the path, its faces toward the street.
    MeshData& sign = out.sale_sign;
    const glm::vec3 post{-2.4f, 0.0f, 0.6f};
    sign.add_box(post + glm::vec3(-0.05f, 0.0f, -0.05f), post + glm::vec3(0.05f, 2.3f, 0.05f), srgb(235, 235, 230));
    sign.add_box(post + glm::vec3(-0.05f, 2.2f, -0.05f), post + glm::vec3(0.95f, 2.28f, 0.05f), srgb(235, 235, 230));
    const glm::vec3 board = post + glm::vec3(0.48f, 1.62f, 0.0f);
    sign.add_box(board + glm::vec3(-0.5f, -0.38f, -0.03f), board + glm::vec3(0.5f, 0.38f, 0.03f), srgb(222, 74, 46));
    for (float z : {1.0f, -1.0f}) {
        add_house_picture(sign, board + glm::vec3(0.0f, 0.02f, z * 0.032f), 0.62f, z, srgb(255, 255, 255));
    }
    // The plate under the board: white, with a green coin on it.
    const glm::vec3 plate = board + glm::vec3(0.0f, -0.62f, 0.0f);
    sign.add_box(plate + glm::vec3(-0.42f, -0.16f, -0.02f), plate + glm::vec3(0.42f, 0.16f, 0.02f), srgb(248, 246, 240));
    for (float z : {1.0f, -1.0f}) {
        MeshData coin;
        add_frustum(coin, {0.0f, 0.0f, 0.0f}, 0.11f, 0.11f, 0.01f, 12, srgb(52, 178, 84));
        glm::mat4 at = glm::translate(glm::mat4(1.0f), plate + glm::vec3(0.0f, 0.0f, z * 0.021f));
        at = glm::rotate(at, z * glm::half_pi<float>(), glm::vec3(1.0f, 0.0f, 0.0f));
        sign.append(coin, at);
    }
    sign.add_box(board + glm::vec3(-0.34f, -0.46f, -0.01f), board + glm::vec3(-0.32f, -0.38f, 0.01f), srgb(90, 90, 90));
    sign.add_box(board + glm::vec3(0.32f, -0.46f, -0.01f), board + glm::vec3(0.34f, -0.38f, 0.01f), srgb(90, 90, 90));

    // The owner's things, in the door's frame (the wall is 2.5 m behind it).
    MeshData& own = out.owned_props;
    if (place.number == 1)
        add_mailbox(own, {2.6f, 0.0f, 1.4f});
    else
        add_bike(own, {3.2f, 0.0f, -1.9f});
    // The owner's plate on the wall by the door.
    own.add_box({1.25f, 1.4f, -2.5f}, {1.95f, 1.8f, -2.45f}, srgb(40, 46, 58));
    own.add_box({1.3f, 1.45f, -2.45f}, {1.9f, 1.75f, -2.44f}, srgb(214, 178, 96));
    return out;
}

MeshData build_house_marker() {
    MeshData m;
    // Dashes round a circle, so the spinning reads.
    const int dashes = 10;
    for (int i = 0; i < dashes; ++i) {
        const float a0 = glm::two_pi<float>() * static_cast<float>(i) / dashes;
        const float a1 = a0 + glm::two_pi<float>() / dashes * 0.6f;
        for (int k = 0; k < 3; ++k) {
            const float b0 = a0 + (a1 - a0) * static_cast<float>(k) / 3.0f;
            const float b1 = a0 + (a1 - a0) * static_cast<float>(k + 1) / 3.0f;
            auto at = [](float r, float a) { return glm::vec3(r * std::sin(a), 0.04f, r * std::cos(a)); };
            add_quad_facing(m, at(1.45f, b0), at(1.85f, b0), at(1.85f, b1), at(1.45f, b1), srgb(255, 196, 60, 0.85f),
                            kUp);
        }
    }
    return m;
}

MeshData build_realtor_stand() {
    MeshData m;
    const glm::vec4 wood = srgb(150, 104, 66), top = srgb(236, 230, 218);
    m.add_box({-0.7f, 0.0f, -0.35f}, {0.7f, 0.95f, 0.35f}, wood);
    m.add_box({-0.75f, 0.95f, -0.4f}, {0.75f, 1.0f, 0.4f}, top);
    // The front panel carries the house sign.
    m.add_box({-0.66f, 0.12f, 0.35f}, {0.66f, 0.86f, 0.37f}, srgb(222, 74, 46));
    add_house_picture(m, {0.0f, 0.52f, 0.375f}, 0.6f, 1.0f, srgb(255, 255, 255));
    // A few leaflets on the top.
    m.add_box({-0.5f, 1.0f, -0.2f}, {-0.2f, 1.02f, 0.2f}, srgb(248, 246, 240));
    m.add_box({0.1f, 1.0f, -0.15f}, {0.42f, 1.02f, 0.22f}, srgb(130, 190, 220));
    return m;
}

MeshData minimap_house_mark(glm::vec4 fill, float size) {
    MeshData m;
    auto house = [&](float s, glm::vec4 color, float y) {
        const float h = size * s;
        add_quad_facing(m, {-0.32f * h, y, -0.45f * h}, {0.32f * h, y, -0.45f * h}, {0.32f * h, y, 0.05f * h},
                        {-0.32f * h, y, 0.05f * h}, color, kUp);
        add_triangle_facing(m, {-0.5f * h, y, 0.05f * h}, {0.5f * h, y, 0.05f * h}, {0.0f, y, 0.5f * h}, color, kUp);
    };
    // A white edge round the fill, so it stands out on any ground.
    house(1.25f, glm::vec4(1.0f), 0.0f);
    house(1.0f, fill, 0.05f);
    return m;
}

}  // namespace talmesa
