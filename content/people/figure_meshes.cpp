/*
 * Builds the geometry and picks the colours of a human figure, near and far. Up close a figure is
 * separate parts modelled around their own joints; from afar it is the same torso plus a simple
 * standing body, built with slot markers for colours and split by slot. FigureAssets turns a part
 * or slot and a look into a text key and, when its maps lack that key, stores a deferred mesh that
 * runs the builders later. The composites gather those shared meshes for a whole build and rely on
 * equal keys giving the same pointer, so a key must name whatever changes the shape.
 */
#include "content/people/figure_meshes.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include <glm/gtc/constants.hpp>

namespace talmesa {

namespace {

// White vertex colour leaves the material's colour as it is; darker values shade it.
constexpr glm::vec4 kWhite{1.0f};

// One cross-section of a loft: an ellipse at height y around (cx, cz).
struct Ring {
    // Height in the part's own space. A loft expects its rings sorted along y, from either end.
    float y;
    // Half-width along x and, below, half-depth along z. Corners lie on this ellipse, so the flats
    // between them lie a little inside it.
    float rx;
    float rz;
    // Offset of the centre, used to lean a limb sideways or push a chest, calf or hair forward or
    // back.
    float cx = 0.0f;
    float cz = 0.0f;
};

// A quad whose front faces away from `inside`, whichever way its corners run.
void add_face(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 inside, glm::vec4 color) {
    // The normal comes from a, b and c alone, so those three must not lie on one line. The fourth
    // corner is taken to be close to their plane.
    const glm::vec3 n = glm::cross(b - a, c - a);
    const glm::vec3 centre = (a + b + c + d) * 0.25f;
    // A positive dot product means the normal already points away from the inside point. Otherwise
    // the corners are passed in reverse, which turns the face round.
    if (glm::dot(n, centre - inside) >= 0.0f)
        m.add_quad(a, b, c, d, color);
    else
        m.add_quad(d, c, b, a, color);
}

// The same test as add_face for a single triangle: the normal is compared with the direction from
// the inside point to the centroid.
void add_tri(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 inside, glm::vec4 color) {
    const glm::vec3 n = glm::cross(b - a, c - a);
    if (glm::dot(n, (a + b + c) / 3.0f - inside) >= 0.0f)
        m.add_triangle(a, b, c, color);
    else
        m.add_triangle(c, b, a, color);
}

// A faceted tube through the rings (in order along y), closed at both ends.
// The first side faces straight forward, so fronts and backs are flat.
// Ends that are never seen (inside another part) can be left open.
void loft(MeshData& m, const std::vector<Ring>& rings, int sides, glm::vec4 color = kWhite, bool cap_first = true,
          bool cap_last = true) {
    // Half a side of turn puts a flat, not a corner, at +z. With 8 sides the corners next to +z
    // are at 22.5 degrees either way, and the flat between them lies at cos(22.5) = 0.92 of rz.
    // With 4 sides it lies at 0.71, so the same radius gives a visibly slimmer tube.
    const float offset = glm::pi<float>() / static_cast<float>(sides);
    // The angle runs from +z toward +x. k may equal sides: that is a full turn and lands back on
    // corner 0, closing the tube.
    auto point = [&](const Ring& r, int k) {
        const float a = offset + glm::two_pi<float>() * static_cast<float>(k) / static_cast<float>(sides);
        return glm::vec3(r.cx + r.rx * std::sin(a), r.y, r.cz + r.rz * std::cos(a));
    };
    auto axis = [](const Ring& r) { return glm::vec3(r.cx, r.y, r.cz); };
    // Written as i + 1 < size so that the unsigned count cannot wrap. The caps below still read
    // the first and last ring, so callers must pass at least two rings.
    for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
        const Ring& lo = rings[i];
        const Ring& hi = rings[i + 1];
        // Midway between the two ring centres is inside this section of the tube, which lets
        // add_face turn its sides outward without caring whether the rings run up or down.
        const glm::vec3 inside = (axis(lo) + axis(hi)) * 0.5f;
        for (int k = 0; k < sides; ++k)
            add_face(m, point(lo, k), point(lo, k + 1), point(hi, k + 1), point(hi, k), inside, color);
    }
    for (const Ring* cap : {&rings.front(), &rings.back()}) {
        // The pointer tells which end this is, and so which flag applies.
        if (!(cap == &rings.front() ? cap_first : cap_last)) continue;
        const glm::vec3 c = axis(*cap);
        // The centre of the opposite end serves as the inside point, so a cap faces away from the
        // tube's body.
        const glm::vec3 other = axis(cap == &rings.front() ? rings.back() : rings.front());
        // A fan of triangles from the ring's centre to its rim.
        for (int k = 0; k < sides; ++k) add_tri(m, c, point(*cap, k), point(*cap, k + 1), other, color);
    }
}

void box(MeshData& m, glm::vec3 lo, glm::vec3 hi, glm::vec4 color = kWhite) { m.add_box(lo, hi, color); }

// --- body ---

void torso(MeshData& m, const FigureProportions& p) {
    // The origin is the middle of the waist and y = torso_length is the base of the neck;
    // stand_in_body stacks the figure by the same rule.
    const float t = p.torso_length;
    const float d = p.chest_half_depth;
    // The bust both deepens the 0.60 ring and shifts it forward: the ellipse's front moves out by
    // 1.55 times the bust and its back by 0.45 times. With a bust of 0 both terms vanish and the
    // rings stay centred.
    loft(m,
         {
             {0.0f, p.waist_half_width, d * 0.85f},
             {0.22f * t, glm::mix(p.waist_half_width, p.chest_half_width, 0.5f), d * 0.92f, 0.0f, p.bust * 0.3f},
             {0.60f * t, p.chest_half_width, d + p.bust, 0.0f, p.bust * 0.55f},
             {0.88f * t, p.shoulder_width + 0.02f, d * 0.92f},
             {t, p.shoulder_width * 0.62f, d * 0.62f},
         },
         8);
}

void pelvis(MeshData& m, const FigureProportions& p, LowerWear wear) {
    // The origin is at hip height. The top ring sits at waist_above_hip with the waist's
    // half-width, the same width the torso starts from, so the two meet without a step.
    const float w = p.waist_above_hip;
    // The depths and drops below are written for a height of 1.80 m and scaled from there. At 1.68
    // m s is 0.933, and the skirt's hem hangs 0.28 m below the hip.
    const float s = p.height / 1.80f;
    if (wear == LowerWear::skirt) {
        // Flared to above the knee: the clearest outline from behind.
        loft(m,
             {
                 {-0.30f * s, p.hip_half_width + 0.06f, 0.165f * s},
                 {-0.10f * s, p.hip_half_width + 0.02f, 0.125f * s},
                 {0.0f, p.hip_half_width, 0.11f * s},
                 {w, p.waist_half_width, 0.09f * s},
             },
             8);
        // The skirt replaces the fitted shape; building both would put one inside the other.
        return;
    }
    // Trousers and shorts share this shape, which is why both get the "/fitted" key in
    // figure_mesh_key. A difference made here needs a key of its own there.
    loft(m,
         {
             {-0.10f * s, p.hip_half_width * 0.85f, 0.09f * s},
             {0.0f, p.hip_half_width, 0.105f * s},
             {w, p.waist_half_width, 0.095f * s},
         },
         8);
}

void neck(MeshData& m, const FigureProportions& p) {
    // The tube starts 3 cm below its joint and runs 1 cm past the neck's length, so it overlaps
    // the torso and the head and no gap opens when the head turns.
    const float r = 0.05f * p.limb_scale * 1.05f;
    loft(m, {{-0.03f, r * 1.1f, r * 1.1f}, {p.neck_length + 0.01f, r, r}}, 6);
}

void head(MeshData& m, const FigureProportions& p) {
    // The sizes in the head and the hair are written for a head 0.22 m high and scaled by s, so
    // hair fits a head of another size.
    const float s = p.head_height / 0.22f;
    // The jaw turns under within the bottom few centimetres, so the face is
    // one lit plane down to the chin: a long slope there faces the ground,
    // falls into shade and reads as a beard.
    const std::vector<Ring> rings = {
        {0.0f, 0.050f * s, 0.060f * s, 0.0f, 0.010f * s},
        {0.014f * s, 0.066f * s, 0.088f * s, 0.0f, 0.010f * s},
        {0.050f * s, 0.080f * s, 0.096f * s, 0.0f, 0.010f * s},
        {0.120f * s, 0.090f * s, 0.105f * s},
        {0.185f * s, 0.088f * s, 0.102f * s, 0.0f, -0.005f * s},
        {0.220f * s, 0.055f * s, 0.065f * s, 0.0f, -0.010f * s},
    };
    loft(m, rings, 8);
    // Where the face's front plane is at a height: between two rings it is flat.
    const auto face_at = [&rings](float y) {
        // The front flat joins two corners 22.5 degrees either side of +z, so its depth is rz
        // times this cosine plus the ring's own offset. It holds for the 8 sides used above;
        // another side count needs another angle.
        const float c = std::cos(glm::pi<float>() / 8.0f);
        for (std::size_t i = 1; i < rings.size(); ++i) {
            const Ring& a = rings[i - 1];
            const Ring& b = rings[i];
            // Picks the first ring at or above y. The second test takes heights above the crown,
            // which the clamp then holds at the last ring; heights below the chin are held at the
            // first.
            if (y <= b.y || i + 1 == rings.size()) {
                const float t = std::clamp((y - a.y) / (b.y - a.y), 0.0f, 1.0f);
                // For y = 0.128 and s = 1 the rings are those at 0.120 and 0.185, t is 0.123, and
                // the depth runs from 0.097 toward 0.089, giving about 0.096.
                return glm::mix(a.rz * c + a.cz, b.rz * c + b.cz, t);
            }
        }
        return rings.back().rz * c;
    };
    // A face that reads at a glance: eyes under brows, a nose, a mouth, each
    // a hair's breadth proud of the plane so none of them sinks into it.
    const float proud = 0.003f * s;
    // The head has a single skin-coloured material, so the features are told apart by vertex
    // colours that darken the skin.
    const glm::vec4 eye{0.12f, 0.12f, 0.16f, 1.0f};
    const glm::vec4 brow{0.30f, 0.24f, 0.22f, 1.0f};
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * 0.036f * s;
        // Measured at the eye's top edge, though the face comes slightly further forward lower
        // down: with s = 1 the plane is at 0.0972 by the bottom edge and the eye at 0.0990, still
        // nearly 2 mm clear.
        const float z = face_at(0.128f * s) + proud;
        // These quads skip add_face, so the corner order matters: bottom left, bottom right, top
        // right, top left, as seen from the front, gives a normal toward +z.
        m.add_quad({x - 0.013f * s, 0.112f * s, z}, {x + 0.013f * s, 0.112f * s, z}, {x + 0.013f * s, 0.128f * s, z},
                   {x - 0.013f * s, 0.128f * s, z}, eye);
        // The brow falls a little toward the temple (rising, it scowls); corners left to right, as the eyes.
        const float zb = face_at(0.146f * s) + proud;
        // The inner end is nearer the nose. It sits 1 mm higher than the outer end, on either side
        // of the face.
        const glm::vec2 inner{x - side * 0.016f * s, 0.140f * s}, outer{x + side * 0.017f * s, 0.139f * s};
        // On the -x side the outer end is the left one, on the +x side the inner. Without this
        // swap one brow would run right to left and face into the head.
        const glm::vec2 left = side < 0.0f ? outer : inner, right = side < 0.0f ? inner : outer;
        const float thick = 0.007f * s;
        m.add_quad({left.x, left.y, zb}, {right.x, right.y, zb}, {right.x, right.y + thick, zb},
                   {left.x, left.y + thick, zb}, brow);
    }
    const glm::vec4 lips{0.62f, 0.38f, 0.36f, 1.0f};
    const float mouth_z = face_at(0.062f * s) + proud;
    m.add_quad({-0.022f * s, 0.057f * s, mouth_z}, {0.022f * s, 0.057f * s, mouth_z}, {0.022f * s, 0.066f * s, mouth_z},
               {-0.022f * s, 0.066f * s, mouth_z}, lips);
    // The nose's tip stands 22 mm out, while its other corners lie 2 mm behind the face plane. The
    // edges are thus buried in the face, and the open back of the nose stays out of sight.
    const float front = face_at(0.1f * s);
    const glm::vec4 nose{0.92f, 0.88f, 0.86f, 1.0f};
    const glm::vec3 tip{0.0f, 0.085f * s, front + 0.022f * s};
    const glm::vec3 bl{-0.014f * s, 0.08f * s, front - 0.002f * s}, br{0.014f * s, 0.08f * s, front - 0.002f * s};
    const glm::vec3 top{0.0f, 0.115f * s, front - 0.002f * s};
    // A point inside the head, behind the nose, so that its three faces turn outward.
    const glm::vec3 in{0.0f, 0.09f * s, 0.0f};
    add_tri(m, bl, tip, top, in, nose);
    add_tri(m, tip, br, top, in, nose);
    add_tri(m, bl, br, tip, in, nose);
}

// --- hair, in the head's space ---

void hair_cap(MeshData& m, float s, float thick, glm::vec4 color = kWhite) {
    // Follows the upper head with its radii grown by thick, in the units of a 0.22 m head. At
    // thick 0.012 the top ring lies at 0.234, above the head's own 0.220; a thickness near zero
    // would leave hair and scalp in the same place.
    loft(m,
         {
             {0.165f * s, (0.090f + thick) * s, (0.105f + thick) * s, 0.0f, -0.003f * s},
             {0.205f * s, (0.088f + thick) * s, (0.103f + thick) * s, 0.0f, -0.006f * s},
             {(0.222f + thick) * s, (0.058f + thick) * s, (0.068f + thick) * s, 0.0f, -0.010f * s},
         },
         8, color);
}

// The mass behind the head, from the height given as bottom up to under the cap. Its lower ring
// reaches from z = -0.112 to 0.012, well behind the face plane near 0.097, so lowering the bottom
// lengthens the hair without covering the face.
void hair_back(MeshData& m, float s, float bottom, float thick, glm::vec4 color = kWhite) {
    loft(m,
         {
             {bottom * s, (0.086f + thick) * s, 0.062f * s, 0.0f, -0.050f * s},
             {0.175f * s, (0.091f + thick) * s, (0.068f + thick) * s, 0.0f, -0.045f * s},
         },
         8, color);
}

// Works in the head's space with the head's scale. There is no default case: a style added to the
// enum without a case here would give an empty mesh.
void hair(MeshData& m, const FigureProportions& p, HairStyle style) {
    const float s = p.head_height / 0.22f;
    switch (style) {
        case HairStyle::short_cut:
            hair_cap(m, s, 0.012f);
            hair_back(m, s, 0.05f, 0.012f);
            break;
        case HairStyle::buzz:
            hair_cap(m, s, 0.005f);
            hair_back(m, s, 0.07f, 0.005f);
            break;
        case HairStyle::cap: {
            // The material is the cap's colour; the hair showing below it is
            // shaded darker in the vertex colours.
            const glm::vec4 under{0.35f, 0.35f, 0.35f, 1.0f};
            // The crown is not built with hair_cap here, since the cap's own loft below covers
            // that part of the head.
            hair_back(m, s, 0.05f, 0.010f, under);
            loft(m,
                 {
                     {0.150f * s, 0.100f * s, 0.115f * s},
                     {0.210f * s, 0.095f * s, 0.110f * s, 0.0f, -0.004f * s},
                     {0.250f * s, 0.058f * s, 0.068f * s, 0.0f, -0.010f * s},
                 },
                 8);
            // The peak starts at z = 0.085, inside the cap, whose front flat is at about 0.106.
            // The overlap keeps the two joined.
            box(m, glm::vec3(-0.075f, 0.150f, 0.085f) * s, glm::vec3(0.075f, 0.163f, 0.195f) * s);
            break;
        }
        case HairStyle::long_hair:
            hair_cap(m, s, 0.013f);
            hair_back(m, s, 0.02f, 0.013f);
            // Over the shoulder blades, wider at the ends.
            loft(m,
                 {
                     {-0.27f * s, 0.120f * s, 0.040f * s, 0.0f, -0.085f * s},
                     {-0.05f * s, 0.112f * s, 0.050f * s, 0.0f, -0.080f * s},
                     {0.17f * s, 0.100f * s, 0.055f * s, 0.0f, -0.065f * s},
                 },
                 8);
            // A lock on each side of the face. The conditionals keep the first corner's x the
            // smaller one after mirroring: 0.080 to 0.102 on one side, -0.102 to -0.080 on the
            // other.
            for (float side : {-1.0f, 1.0f})
                box(m, glm::vec3(side > 0 ? 0.080f : -0.102f, -0.04f, -0.07f) * s,
                    glm::vec3(side > 0 ? 0.102f : -0.080f, 0.17f, 0.035f) * s);
            break;
        case HairStyle::ponytail:
            hair_cap(m, s, 0.010f);
            hair_back(m, s, 0.06f, 0.010f);
            // The rings run from the tip up to the root. The root's centre, at z = -0.115, is
            // within the hair behind the head, so the tail grows out of it and then swings back to
            // -0.160.
            loft(m,
                 {
                     {-0.12f * s, 0.016f * s, 0.016f * s, 0.0f, -0.160f * s},
                     {-0.02f * s, 0.032f * s, 0.030f * s, 0.0f, -0.158f * s},
                     {0.09f * s, 0.040f * s, 0.036f * s, 0.0f, -0.140f * s},
                     {0.17f * s, 0.030f * s, 0.028f * s, 0.0f, -0.115f * s},
                 },
                 6);
            break;
        case HairStyle::bun:
            hair_cap(m, s, 0.010f);
            hair_back(m, s, 0.06f, 0.010f);
            // Half sunk into the back of the head. Its top at 0.255 is the height stand_in_hair
            // uses for a bun's crown, so the outline keeps its height from afar.
            loft(m,
                 {
                     {0.15f * s, 0.030f * s, 0.030f * s, 0.0f, -0.110f * s},
                     {0.18f * s, 0.055f * s, 0.050f * s, 0.0f, -0.125f * s},
                     {0.23f * s, 0.050f * s, 0.045f * s, 0.0f, -0.122f * s},
                     {0.255f * s, 0.025f * s, 0.022f * s, 0.0f, -0.112f * s},
                 },
                 6);
            break;
        case HairStyle::bob:
            hair_cap(m, s, 0.014f);
            // Down to the base of the head, with side pieces below that stop at the same height to
            // give one straight edge.
            hair_back(m, s, 0.0f, 0.016f);
            for (float side : {-1.0f, 1.0f})
                box(m, glm::vec3(side > 0 ? 0.082f : -0.108f, 0.0f, -0.06f) * s,
                    glm::vec3(side > 0 ? 0.108f : -0.082f, 0.175f, 0.07f) * s);
            break;
    }
}

// --- limbs ---

void upper_arm(MeshData& m, const FigureProportions& p) {
    // A limb hangs from its joint at y = 0 down to minus its length. The ring above the joint
    // rounds the shoulder and reaches into the torso. At limb_scale 1 the elbow end is 0.058 *
    // 0.78 = 0.045, the radius the lower arm starts with.
    const float r = 0.058f * p.limb_scale;
    loft(m, {{-p.upper_arm, r * 0.78f, r * 0.78f}, {0.0f, r, r}, {0.045f, r * 0.8f, r * 0.85f}}, 6);
}

void lower_arm(MeshData& m, const FigureProportions& p) {
    // Also used for bare arms and long sleeves alike: only the colour differs. The ring at -0.06
    // is a fixed distance, so the lower arm must be longer than 6 cm for the rings to stay in
    // order.
    const float r = 0.045f * p.limb_scale;
    loft(m, {{-p.lower_arm, r * 0.72f, r * 0.8f}, {-0.06f, r * 1.02f, r}, {0.015f, r, r}}, 6);
}

void hand(MeshData& m, const FigureProportions& p) {
    // Length sets the scale and limb thickness only 40 percent of it. A 0.17 m hand with
    // limb_scale 0.85 gets 0.6 + 0.34 = 0.94, so slim arms do not end in tiny hands.
    const float s = p.hand / 0.17f * (0.6f + 0.4f * p.limb_scale);
    // Thin along x and broad along z, so the palm faces sideways while the arm hangs. The tip uses
    // the hand's length directly, as that is already in metres.
    loft(m,
         {
             {-p.hand, 0.014f * s, 0.028f * s},
             {-0.09f * s, 0.022f * s, 0.046f * s},
             {0.012f, 0.020f * s, 0.034f * s},
         },
         6);
    // The thumb, forward of the palm.
    box(m, glm::vec3(-0.012f, -0.085f, 0.030f) * s, glm::vec3(0.008f, -0.025f, 0.058f) * s);
}

void upper_leg(MeshData& m, const FigureProportions& p) {
    // The knee end is 0.085 * 0.64 = 0.054 at limb_scale 1, close to the lower leg's 0.055 at its
    // top. The hip end rises 5 cm into the pelvis.
    const float r = 0.085f * p.limb_scale;
    loft(m, {{-p.upper_leg, r * 0.64f, r * 0.66f}, {-0.06f, r, r}, {0.05f, r * 0.95f, r}}, 8);
}

void lower_leg(MeshData& m, const FigureProportions& p) {
    // The shin stops 1 cm above the ankle, inside the foot's box, which rises 3 cm above it. The
    // calf ring is set 8 mm back and lies at a fixed 14 cm, so the leg's lower end must stay below
    // that.
    const float r = 0.058f * p.limb_scale;
    loft(m,
         {
             {-p.lower_leg + 0.01f, r * 0.7f, r * 0.7f},
             {-0.14f, r, r * 1.05f, 0.0f, -0.008f},
             {0.02f, r * 0.95f, r * 0.95f},
         },
         8);
}

void foot(MeshData& m, const FigureProportions& p) {
    // The origin is the ankle, so the underside of the shoe lies at minus the ankle's height.
    const float h = p.ankle_height;
    const float w = 0.048f * (0.7f + 0.3f * p.limb_scale);
    box(m, {-w, -h, -p.foot_back}, {w, 0.03f, p.ball_forward * 0.75f});
    // The toe box, lower and a little narrower.
    box(m, {-w * 0.92f, -h, p.ball_forward * 0.75f}, {w * 0.92f, -h + 0.055f, p.foot_forward});
    const glm::vec4 sole{0.55f, 0.55f, 0.55f, 1.0f};
    // Slightly wider, longer and deeper than the shoe, so its faces do not coincide with the
    // shoe's and flicker against them.
    box(m, {-w * 1.02f, -h - 0.004f, -p.foot_back - 0.004f}, {w * 1.02f, -h + 0.012f, p.foot_forward + 0.004f}, sole);
}

// --- props, in the right hand's space (palm toward -x) ---

void phone(MeshData& m) {
    // The props have a white material, so these vertex colours are the colours seen, not shades of
    // another.
    const glm::vec4 body{0.08f, 0.08f, 0.09f, 1.0f};
    const glm::vec4 screen{0.20f, 0.35f, 0.55f, 1.0f};
    box(m, {-0.040f, -0.16f, -0.034f}, {-0.028f, -0.02f, 0.034f}, body);
    m.add_quad({-0.041f, -0.15f, 0.030f}, {-0.041f, -0.15f, -0.030f}, {-0.041f, -0.03f, -0.030f},
               {-0.041f, -0.03f, 0.030f}, screen);
}

void cup(MeshData& m) {
    // Upright along the hand's z, which points up while the hand holds it out.
    const glm::vec4 paper{0.92f, 0.90f, 0.85f, 1.0f};
    const glm::vec4 band{0.55f, 0.30f, 0.15f, 1.0f};
    // Built upright in a mesh of its own because loft only stacks rings along y; the finished cup
    // is then turned into the hand's space.
    MeshData c;
    loft(c, {{-0.05f, 0.034f, 0.034f}, {0.0f, 0.038f, 0.038f}, {0.06f, 0.042f, 0.042f}}, 8, paper);
    // The band has the same 8 sides as the cup, so their flats line up, and it stands over 1 mm
    // clear: at y = -0.012 the cup's radius is 0.037 and the band's 0.0385.
    loft(c, {{-0.012f, 0.0385f, 0.0385f}, {0.018f, 0.0405f, 0.0405f}}, 8, band);
    // Stand the cup's y axis along the hand's z, in the palm.
    glm::mat4 t(1.0f);
    // The columns say where the cup's axes go: x stays, y becomes z, z becomes -y. That is a pure
    // quarter turn with no mirroring, so the faces keep pointing outward. The rim's centre (0,
    // 0.06, 0) ends at (-0.055, -0.08, 0.06).
    t[0] = glm::vec4(1, 0, 0, 0);
    t[1] = glm::vec4(0, 0, 1, 0);
    t[2] = glm::vec4(0, -1, 0, 0);
    t[3] = glm::vec4(-0.055f, -0.08f, 0.0f, 1);
    m.append(c, t);
}

// --- the stand-in for far figures: one mesh, standing, in few faces ---

// Pieces of the stand-in are built with a marker for the colour they take
// (red: the slot, green: a shade within it) and split by it afterwards.
glm::vec4 slot_marker(FigureStandInSlot slot, float shade = 1.0f) {
    // The slot's number travels in red and is rounded back to a number by
    // make_figure_stand_in_mesh. These values are not drawable colours before that step.
    return {static_cast<float>(slot), shade, 0.0f, 1.0f};
}

void stand_in_hair(MeshData& m, const FigureLook& look, float head_y, float hs) {
    // Turns a height in the head's space, as used by hair(), into a height above the ground.
    auto at = [&](float y) { return head_y + y * hs; };
    const bool cap = look.hair_style == HairStyle::cap;
    // Under a cap the hair showing is shaded darker, as on the part itself.
    const glm::vec4 hair = slot_marker(FigureStandInSlot::hair, cap ? 0.35f : 1.0f);
    // The back of the head, then the crown (or the cap).
    const bool long_hair = look.hair_style == HairStyle::long_hair;
    // The same lower edges as the close-up long hair and bob; the remaining styles share one short
    // back, so a ponytail loses its tail at this distance.
    const float back_bottom = long_hair ? -0.27f : look.hair_style == HairStyle::bob ? 0.0f : 0.05f;
    // The top is left open because the crown or cap covers it.
    loft(m,
         {{at(back_bottom), 0.10f * hs, (long_hair ? 0.05f : 0.062f) * hs, 0.0f, (long_hair ? -0.075f : -0.05f) * hs},
          {at(0.175f), 0.10f * hs, 0.07f * hs, 0.0f, -0.045f * hs}},
         4, hair, true, false);
    if (cap) {
        // Full shade, so the cap shows the slot's own colour while the hair under it stays at 0.35
        // of it.
        const glm::vec4 crown = slot_marker(FigureStandInSlot::hair);
        loft(m, {{at(0.150f), 0.100f * hs, 0.115f * hs}, {at(0.250f), 0.058f * hs, 0.068f * hs, 0.0f, -0.010f * hs}}, 6,
             crown, false, true);
        box(m, {-0.075f * hs, at(0.150f), 0.085f * hs}, {0.075f * hs, at(0.163f), 0.195f * hs}, crown);
        // The cap takes the place of the crown of hair built below.
        return;
    }
    const float top = look.hair_style == HairStyle::bun ? 0.255f : 0.232f;
    loft(m, {{at(0.165f), 0.102f * hs, 0.117f * hs}, {at(top), 0.062f * hs, 0.072f * hs, 0.0f, -0.012f * hs}}, 6, hair, false,
         true);
}

// Returns the figure without its torso, standing on y = 0, with slot markers in place of colours.
// The result has to pass through make_figure_stand_in_mesh before it is drawn.
MeshData stand_in_body(const FigureProportions& p, const FigureLook& look) {
    MeshData m;
    auto color = [&](FigurePart part) { return slot_marker(figure_stand_in_slot(part, look)); };
    const float s = p.height / 1.80f;
    const float hs = p.head_height / 0.22f;
    // Joint heights are added up from the ground, since this mesh has no skeleton to place its
    // pieces: hip, waist, neck, then head, with the shoulder measured down from the neck.
    const float hip_y = p.hip_height();
    const float knee_y = p.ankle_height + p.lower_leg;
    const float waist_y = hip_y + p.waist_above_hip;
    const float neck_y = waist_y + p.torso_length;
    const float head_y = neck_y + p.neck_length;
    const float shoulder_y = neck_y - p.shoulder_drop;
    const float limb = p.limb_scale;

    // Both sides ask for the left part's colour, which is enough because left and right parts
    // share a slot.
    for (float side : {-1.0f, 1.0f}) {
        // Standing as the idle pose does: feet a little apart, arms just off the body.
        const float foot_x = side * (p.hip_width + 0.012f);
        const float w = 0.048f * (0.7f + 0.3f * limb);
        box(m, {foot_x - w, 0.0f, -p.foot_back}, {foot_x + w, p.ankle_height + 0.03f, p.foot_forward},
            color(FigurePart::foot_l));
        const float knee_x = side * (p.hip_width + 0.006f);
        // Open at both ends: the foot hides the lower one, and the thigh starts from the very same
        // ring at the knee, so no gap shows there.
        loft(m, {{p.ankle_height, 0.041f * limb, 0.041f * limb, foot_x}, {knee_y, 0.056f * limb, 0.058f * limb, knee_x}}, 4,
             color(FigurePart::lower_leg_l), false, false);
        loft(m, {{knee_y, 0.056f * limb, 0.058f * limb, knee_x}, {hip_y + 0.04f, 0.083f * limb, 0.085f * limb, side * p.hip_width}},
             4, color(FigurePart::upper_leg_l), false, false);

        // The arms lean out by 0.085 radians, about 5 degrees. An upper arm of 0.28 m puts its
        // elbow 24 mm further out than the shoulder; the drop is left at the full length, as the
        // difference is tiny at this angle.
        const float out = std::sin(0.085f);
        const float shoulder_x = side * p.shoulder_width;
        const float elbow_y = shoulder_y - p.upper_arm;
        const float elbow_x = shoulder_x + side * out * p.upper_arm;
        const float wrist_y = elbow_y - p.lower_arm;
        const float wrist_x = elbow_x + side * out * p.lower_arm;
        const float r = 0.058f * limb;
        // Closed at the top, where the shoulder can be seen from above, and open at the elbow,
        // where the lower arm carries on.
        loft(m, {{elbow_y, r * 0.78f, r * 0.78f, elbow_x}, {shoulder_y + 0.04f, r * 0.85f, r * 0.9f, shoulder_x}}, 4,
             color(FigurePart::upper_arm_l), false, true);
        const float rl = 0.045f * limb;
        loft(m, {{wrist_y, rl * 0.72f, rl * 0.8f, wrist_x}, {elbow_y, rl, rl, elbow_x}}, 4, color(FigurePart::lower_arm_l),
             false, false);
        const float hand_x = wrist_x + side * out * p.hand;
        loft(m, {{wrist_y - p.hand * 0.9f, 0.016f, 0.03f, hand_x}, {wrist_y, 0.02f, 0.036f, wrist_x}}, 4,
             color(FigurePart::hand_l), true, false);
    }

    const glm::vec4 bottom = color(FigurePart::pelvis);
    if (look.lower == LowerWear::skirt)
        loft(m,
             {{hip_y - 0.30f * s, p.hip_half_width + 0.06f, 0.165f * s},
              {hip_y, p.hip_half_width, 0.11f * s},
              {waist_y, p.waist_half_width, 0.09f * s}},
             6, bottom, false, false);
    else
        loft(m,
             {{hip_y - 0.10f * s, p.hip_half_width * 0.85f, 0.09f * s},
              {hip_y, p.hip_half_width, 0.105f * s},
              {waist_y, p.waist_half_width, 0.095f * s}},
             6, bottom, false, false);
    // The torso is the figure's own, stood upright: the game watches whether
    // that renderer is seen, so it stays on far away.
    // The neck and head in one.
    const float nr = 0.05f * limb;
    // Starts 2 cm below the top of the torso, so the open lower end is hidden inside it.
    loft(m,
         {{neck_y - 0.02f, nr * 1.1f, nr * 1.1f},
          {head_y + 0.06f * hs, 0.08f * hs, 0.09f * hs, 0.0f, 0.012f * hs},
          {head_y + 0.2f * hs, 0.075f * hs, 0.09f * hs, 0.0f, -0.005f * hs}},
         6, color(FigurePart::head), false, true);
    stand_in_hair(m, look, head_y, hs);
    return m;
}

}  // namespace

// The shape depends on the proportions and, from the look, on just the lower wear and the hair
// style. The cache keys rely on that: a builder that reads another field of the look needs that
// field in figure_mesh_key. Asking for count gives an empty mesh.
MeshData make_figure_part_mesh(FigurePart part, const FigureProportions& p, const FigureLook& look) {
    MeshData m;
    switch (part) {
        case FigurePart::pelvis: pelvis(m, p, look.lower); break;
        case FigurePart::torso: torso(m, p); break;
        case FigurePart::neck: neck(m, p); break;
        case FigurePart::head: head(m, p); break;
        case FigurePart::hair: hair(m, p, look.hair_style); break;
        case FigurePart::upper_arm_l:
        case FigurePart::upper_arm_r: upper_arm(m, p); break;
        case FigurePart::lower_arm_l:
        case FigurePart::lower_arm_r: lower_arm(m, p); break;
        case FigurePart::hand_l:
        case FigurePart::hand_r: hand(m, p); break;
        case FigurePart::upper_leg_l:
        case FigurePart::upper_leg_r: upper_leg(m, p); break;
        case FigurePart::lower_leg_l:
        case FigurePart::lower_leg_r: lower_leg(m, p); break;
        case FigurePart::foot_l:
        case FigurePart::foot_r: foot(m, p); break;
        case FigurePart::phone: phone(m); break;
        case FigurePart::cup: cup(m); break;
        case FigurePart::count: break;
    }
    return m;
}

// Clothing is mostly a matter of colour here. A bare limb is the same mesh in the skin's colour,
// so shorts, for example, colour the upper leg as cloth and the lower leg as skin.
glm::vec3 figure_part_color(FigurePart part, const FigureLook& look) {
    switch (part) {
        case FigurePart::pelvis: return look.bottom;
        case FigurePart::torso:
        case FigurePart::upper_arm_l:
        case FigurePart::upper_arm_r: return look.top;
        case FigurePart::lower_arm_l:
        case FigurePart::lower_arm_r: return look.long_sleeves ? look.top : look.skin;
        case FigurePart::upper_leg_l:
        case FigurePart::upper_leg_r: return look.lower == LowerWear::skirt ? look.skin : look.bottom;
        case FigurePart::lower_leg_l:
        case FigurePart::lower_leg_r: return look.lower == LowerWear::trousers ? look.bottom : look.skin;
        case FigurePart::foot_l:
        case FigurePart::foot_r: return look.shoes;
        // A cap's mesh takes the cap's colour as a whole; the hair below it is a darker shade of
        // that, not look.hair.
        case FigurePart::hair: return look.hair_style == HairStyle::cap ? look.cap_color : look.hair;
        case FigurePart::phone:
        case FigurePart::cup: return glm::vec3(1.0f);
        case FigurePart::neck:
        case FigurePart::head:
        case FigurePart::hand_l:
        case FigurePart::hand_r:
        case FigurePart::count: break;
    }
    return look.skin;
}

// Two looks with the same key share one mesh, built from whichever look asked first, so the key
// must tell apart looks whose shapes differ. Colours and height_scale are left out because the
// builders do not read them.
std::string figure_mesh_key(FigurePart part, const FigureLook& look) {
    // The gender is enough to stand for the proportions, since FigureAssets::mesh derives them
    // from nothing else.
    std::string key = look.gender == Gender::man ? "man/" : "woman/";
    // Left and right limbs are the same shape.
    switch (part) {
        case FigurePart::upper_arm_r: part = FigurePart::upper_arm_l; break;
        case FigurePart::lower_arm_r: part = FigurePart::lower_arm_l; break;
        case FigurePart::hand_r: part = FigurePart::hand_l; break;
        case FigurePart::upper_leg_r: part = FigurePart::upper_leg_l; break;
        case FigurePart::lower_leg_r: part = FigurePart::lower_leg_l; break;
        case FigurePart::foot_r: part = FigurePart::foot_l; break;
        default: break;
    }
    key += figure_part_name(part);
    // The style goes in as its enum number: a ponytail adds "/4".
    if (part == FigurePart::hair) key += "/" + std::to_string(static_cast<int>(look.hair_style));
    if (part == FigurePart::pelvis) key += look.lower == LowerWear::skirt ? "/skirt" : "/fitted";
    return key;
}

// Gives the same pointer for the same key on later calls, which PieceList needs in order to
// recognise shared meshes.
std::shared_ptr<Mesh> FigureAssets::mesh(FigurePart part, const FigureLook& look) {
    const std::string key = figure_mesh_key(part, look);
    auto it = meshes_.find(key);
    if (it != meshes_.end()) return it->second;
    // Made when first asked about: a composite names every variant of a build,
    // and a run without a window asks about few of them.
    auto made = Mesh::deferred([part, look] {
        // The part and look are captured by copy because this runs later, when the caller's look
        // may be gone.
        return make_figure_part_mesh(part, FigureProportions::for_gender(look.gender), look);
    });
    meshes_.emplace(key, made);
    return made;
}

// Coarser than figure_part_color: a figure in shorts shows skin on its lower legs up close but the
// cloth's colour from afar. Moving a part to another slot changes the shapes of both slots.
FigureStandInSlot figure_stand_in_slot(FigurePart part, const FigureLook& /*look*/) {
    // Seen from far off a figure is its head and hands, its top, its bottom
    // and its hair: bare legs and arms, and shoes, go with the clothes next
    // to them, so every look of a build shares the same few shapes.
    using S = FigureStandInSlot;
    switch (part) {
        case FigurePart::torso:
        case FigurePart::upper_arm_l:
        case FigurePart::upper_arm_r:
        case FigurePart::lower_arm_l:
        case FigurePart::lower_arm_r: return S::top;
        case FigurePart::pelvis:
        case FigurePart::upper_leg_l:
        case FigurePart::upper_leg_r:
        case FigurePart::lower_leg_l:
        case FigurePart::lower_leg_r:
        case FigurePart::foot_l:
        case FigurePart::foot_r: return S::bottom;
        case FigurePart::hair: return S::hair;
        // The neck, head and hands end up here.
        default: return S::skin;
    }
}

glm::vec3 figure_stand_in_color(FigureStandInSlot slot, const FigureLook& look) {
    switch (slot) {
        case FigureStandInSlot::top: return look.top;
        case FigureStandInSlot::bottom: return look.bottom;
        case FigureStandInSlot::hair: return look.hair_style == HairStyle::cap ? look.cap_color : look.hair;
        case FigureStandInSlot::skin:
        case FigureStandInSlot::count: break;
    }
    return look.skin;
}

// Builds the whole body and copies out the triangles of one slot. A slot without triangles would
// give an empty mesh.
MeshData make_figure_stand_in_mesh(const FigureProportions& p, const FigureLook& look, FigureStandInSlot slot) {
    const MeshData body = stand_in_body(p, look);
    MeshData out;
    // The test on i + 2 keeps the three reads below within the index list.
    for (std::size_t i = 0; i + 2 < body.indices.size(); i += 3) {
        const Vertex& first = body.vertices[body.indices[i]];
        // One corner is enough to decide, since a piece is built in a single marker colour.
        // Rounding recovers the slot's number from the float.
        if (static_cast<int>(std::lround(first.color.r)) != static_cast<int>(slot)) continue;
        // The green value becomes a grey that darkens the material: 0.35 for hair under a cap, 1
        // elsewhere.
        const glm::vec4 shade{first.color.g, first.color.g, first.color.g, 1.0f};
        const auto base = static_cast<std::uint32_t>(out.vertices.size());
        // Corners are copied for each triangle rather than shared, so the new indices simply count
        // up from base and need no table from old to new.
        for (std::size_t k = 0; k < 3; ++k) {
            Vertex v = body.vertices[body.indices[i + k]];
            v.color = shade;
            out.vertices.push_back(v);
            out.indices.push_back(base + static_cast<std::uint32_t>(k));
        }
    }
    return out;
}

// Follows the same rule as figure_mesh_key: the skin and top slots have one shape per build, so
// they need no more than gender and slot.
std::string figure_stand_in_key(FigureStandInSlot slot, const FigureLook& look) {
    std::string key = look.gender == Gender::man ? "man/" : "woman/";
    key += std::to_string(static_cast<int>(slot));
    // Only what changes the slot's shape.
    if (slot == FigureStandInSlot::bottom) key += look.lower == LowerWear::skirt ? "/skirt" : "/fitted";
    if (slot == FigureStandInSlot::hair) key += "/" + std::to_string(static_cast<int>(look.hair_style));
    return key;
}

// Works as mesh() does, with a map of its own. The slots of one look are separate meshes because
// each is drawn in its own material colour.
std::shared_ptr<Mesh> FigureAssets::stand_in(FigureStandInSlot slot, const FigureLook& look) {
    const std::string key = figure_stand_in_key(slot, look);
    auto it = stand_ins_.find(key);
    if (it != stand_ins_.end()) return it->second;
    auto made = Mesh::deferred([slot, look] {
        return make_figure_stand_in_mesh(FigureProportions::for_gender(look.gender), look, slot);
    });
    stand_ins_.emplace(key, made);
    return made;
}

namespace {

// The player's look is added so that a composite of this build also has the pieces the player
// wears.
std::vector<FigureLook> looks_of(Gender gender) {
    std::vector<FigureLook> looks = pedestrian_looks(gender);
    looks.push_back(player_look(gender));
    return looks;
}

// Pieces for every look's list of meshes: a mesh a look shows twice (left
// and right limbs) is two pieces, one the others share.
class PieceList {
public:
    // Leaves the list with as many pieces of a mesh as the look needing most of them. The first
    // look's two upper arms share a mesh and add two pieces; the next look finds two given already
    // and adds none.
    void add_look(const std::vector<std::shared_ptr<Mesh>>& meshes) {
        std::map<const Mesh*, std::size_t> in_look;
        for (const std::shared_ptr<Mesh>& m : meshes) {
            const std::size_t nth = in_look[m.get()]++;
            // A mesh not seen before counts as 0 given, because the map creates missing entries
            // with zero.
            if (nth >= given_[m.get()]) {
                pieces_.push_back(m);
                ++given_[m.get()];
            }
        }
    }
    // Moves the pieces out while given_ keeps its counts, so call this last, once the looks are
    // added.
    std::vector<std::shared_ptr<Mesh>> take() { return std::move(pieces_); }

private:
    std::vector<std::shared_ptr<Mesh>> pieces_;
    // How many pieces of each mesh are in pieces_, whose shared pointers keep these raw ones
    // valid.
    std::map<const Mesh*, std::size_t> given_;
};

}  // namespace

std::shared_ptr<CompositeMesh> FigureAssets::near_composite(Gender gender) {
    // A reference to the build's slot, so the assignment below fills the cache. Later calls find
    // it set and skip the gathering.
    std::shared_ptr<CompositeMesh>& c = near_[gender == Gender::man ? 0 : 1];
    if (!c) {
        PieceList pieces;
        for (const FigureLook& look : looks_of(gender)) {
            std::vector<std::shared_ptr<Mesh>> parts;
            // The phone and the cup are in a hand only now and then: each
            // instance would run their vertices hidden the rest of the time,
            // so they draw on their own when shown.
            for (std::size_t i = 0; i < kFigurePartCount; ++i)
                if (const auto part = static_cast<FigurePart>(i); part != FigurePart::phone && part != FigurePart::cup)
                    parts.push_back(mesh(part, look));
            // Meshes are compared by pointer, so looks that share a key add nothing new here.
            pieces.add_look(parts);
        }
        c = std::make_shared<CompositeMesh>(pieces.take());
    }
    return c;
}

std::shared_ptr<CompositeMesh> FigureAssets::far_composite(Gender gender) {
    std::shared_ptr<CompositeMesh>& c = far_[gender == Gender::man ? 0 : 1];
    if (!c) {
        PieceList pieces;
        for (const FigureLook& look : looks_of(gender)) {
            // The torso comes from mesh(), the same object as in the near composite, since
            // stand_in_body builds none.
            std::vector<std::shared_ptr<Mesh>> shown{mesh(FigurePart::torso, look)};
            for (std::size_t i = 0; i < kStandInSlotCount; ++i)
                shown.push_back(stand_in(static_cast<FigureStandInSlot>(i), look));
            pieces.add_look(shown);
        }
        c = std::make_shared<CompositeMesh>(pieces.take());
    }
    return c;
}

// Looks with exactly equal colours share one material, so changing the returned object recolours
// everything that uses it. The key compares the floats as they are, with no tolerance.
std::shared_ptr<Material> FigureAssets::material(glm::vec3 color) {
    const auto key = std::make_tuple(color.r, color.g, color.b);
    auto it = materials_.find(key);
    if (it != materials_.end()) return it->second;
    auto made = std::make_shared<Material>();
    made->color = glm::vec4(color, 1.0f);
    materials_.emplace(key, made);
    return made;
}

}  // namespace talmesa
