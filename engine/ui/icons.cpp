/*
 * Paints each icon as a stack of vector shapes and hands back the finished pixels. Shape
 * coordinates are fractions of the icon's side with y pointing down, so one drawing serves every
 * size. Fills and erases act in call order: a fill covers what lies beneath it and an erase cuts
 * through what was painted before it, so moving a line can change the picture. draw_icon picks the
 * painting routine for a kind, and icon puts a locked cache in front of it. A new kind needs its
 * enum value, a name at the same position in icon_name and a case in draw_icon.
 */
#include "engine/ui/icons.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/ui/vector_raster.hpp"

namespace talmesa {
namespace {

using glm::vec2;
using glm::vec4;
using namespace shapes;

constexpr float kPi = 3.14159265358979323846f;
constexpr float deg(float d) { return d * kPi / 180.0f; }

constexpr vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr vec4 kMoneyDark{0.10f, 0.46f, 0.20f, 1.0f};
constexpr vec4 kMoney{0.30f, 0.80f, 0.35f, 1.0f};
constexpr vec4 kGoldDark{0.76f, 0.48f, 0.04f, 1.0f};
constexpr vec4 kGold{1.0f, 0.76f, 0.18f, 1.0f};
constexpr vec4 kGoldLight{1.0f, 0.87f, 0.45f, 1.0f};

// With y down, growing angles turn clockwise on screen: 0 is right, 90 degrees is down and -90 is
// straight up. The arc calls here follow the same sense.
vec2 polar(vec2 center, float radius, float angle) { return center + radius * vec2(std::cos(angle), std::sin(angle)); }

void coin(VectorRaster& r) {
    const vec2 c{0.5f, 0.5f};
    r.fill(circle(c, 0.45f), kMoneyDark);
    r.fill(circle(c, 0.39f), kMoney);
    r.fill(ring(c, 0.32f, 0.025f), kMoneyDark);
    // A dollar sign: two opposite loops and a bar.
    r.fill(arc({0.5f, 0.415f}, 0.085f, deg(-270.0f), deg(-30.0f), 0.045f), kMoneyDark);
    // The loops meet at (0.5, 0.5): the upper centre 0.415 plus the radius 0.085, and the lower
    // centre 0.585 minus it. Moving one loop or changing one radius alone breaks the S apart.
    r.fill(arc({0.5f, 0.585f}, 0.085f, deg(-90.0f), deg(150.0f), 0.045f), kMoneyDark);
    r.fill(capsule({0.5f, 0.27f}, {0.5f, 0.73f}, 0.035f), kMoneyDark);
}

// The gear and disc are painted twice, dark first and then slightly smaller in gold, so the dark
// pair shows only as an outline (0.375 - 0.34 = 0.035 around the disc). The hole comes last
// because it has to go through all the layers.
void gold_part(VectorRaster& r) {
    const vec2 c{0.5f, 0.5f};
    r.fill(gear(c, 8, 0.47f, 0.36f), kGoldDark);
    r.fill(circle(c, 0.375f), kGoldDark);
    r.fill(gear(c, 8, 0.43f, 0.325f), kGold);
    r.fill(circle(c, 0.34f), kGold);
    r.fill(circle(c, 0.24f), kGoldLight);
    r.fill(ring(c, 0.24f, 0.03f), kGoldDark);
    r.erase(circle(c, 0.1f));
}

void settings_gear(VectorRaster& r) {
    const vec2 c{0.5f, 0.5f};
    r.fill(gear(c, 8, 0.47f, 0.37f), kWhite);
    r.fill(circle(c, 0.385f), kWhite);
    r.erase(circle(c, 0.15f));
}

void wrench(VectorRaster& r) {
    const vec2 head{0.66f, 0.34f};
    const vec2 out = glm::normalize(vec2(1.0f, -1.0f));  // towards the top right corner
    r.fill(capsule({0.6f, 0.4f}, {0.2f, 0.8f}, 0.14f), kWhite);
    r.fill(circle(head, 0.2f), kWhite);
    // `out` has length 1, so the slot runs 0.35 from the head's centre. That is past the head's
    // radius of 0.2, which opens the jaw at the corner instead of leaving a closed hole.
    r.erase(capsule(head, head + out * 0.35f, 0.15f));
    r.erase(circle({0.22f, 0.78f}, 0.035f));
}

void wheel(VectorRaster& r) {
    const vec2 c{0.5f, 0.5f};
    r.fill(ring(c, 0.4f, 0.12f), kWhite);
    r.fill(ring(c, 0.3f, 0.04f), kWhite);
    r.fill(circle(c, 0.1f), kWhite);
    for (int i = 0; i < 5; ++i) {
        // Five spokes 72 degrees apart, the first pointing straight up. They end at radius 0.3, on
        // the inner ring, so they join the rim.
        const float a = deg(-90.0f + 72.0f * static_cast<float>(i));
        r.fill(capsule(c, polar(c, 0.3f, a), 0.06f), kWhite);
    }
    // Has to follow the spokes, which all start at the centre and would fill the hole again.
    r.erase(circle(c, 0.035f));
}

void house(VectorRaster& r) {
    r.fill(rounded_rect({0.66f, 0.14f}, {0.78f, 0.4f}, 0.01f), kWhite);  // chimney, under the roof's edge
    r.fill(polygon({{0.5f, 0.08f}, {0.95f, 0.5f}, {0.05f, 0.5f}}), kWhite);
    r.fill(rounded_rect({0.18f, 0.44f}, {0.82f, 0.92f}, 0.02f), kWhite);
    // The door ends at 0.92, the same as the walls, so it is open at the bottom and no sill is
    // left under it.
    r.erase(rounded_rect({0.42f, 0.62f}, {0.58f, 0.92f}, 0.03f));
}

void car(VectorRaster& r) {
    r.fill(polygon({{0.22f, 0.5f}, {0.34f, 0.26f}, {0.66f, 0.26f}, {0.8f, 0.5f}}), kWhite);
    r.fill(rounded_rect({0.05f, 0.46f}, {0.95f, 0.72f}, 0.08f), kWhite);
    r.erase(polygon({{0.31f, 0.46f}, {0.38f, 0.31f}, {0.48f, 0.31f}, {0.48f, 0.46f}}));
    r.erase(polygon({{0.53f, 0.46f}, {0.53f, 0.31f}, {0.63f, 0.31f}, {0.72f, 0.46f}}));
    for (const vec2 w : {vec2(0.27f, 0.72f), vec2(0.73f, 0.72f)}) {
        // The order makes the wheel readable in a single colour: the arch is cut from the body at
        // 0.14, the tyre is put back at 0.105, and the 0.035 between them stays clear. Without
        // that gap the wheel would merge with the body.
        r.erase(circle(w, 0.14f));
        r.fill(circle(w, 0.105f), kWhite);
        r.erase(circle(w, 0.035f));
    }
}

void arrow(VectorRaster& r) {
    r.fill(polygon({{0.1f, 0.41f},
                    {0.54f, 0.41f},
                    {0.54f, 0.18f},
                    {0.92f, 0.5f},
                    {0.54f, 0.82f},
                    {0.54f, 0.59f},
                    {0.1f, 0.59f}}),
           kWhite);
}

void close_x(VectorRaster& r) {
    r.fill(capsule({0.2f, 0.2f}, {0.8f, 0.8f}, 0.14f), kWhite);
    r.fill(capsule({0.8f, 0.2f}, {0.2f, 0.8f}, 0.14f), kWhite);
}

void phone(VectorRaster& r) {
    r.fill(rounded_rect({0.27f, 0.05f}, {0.73f, 0.95f}, 0.08f), kWhite);
    r.erase(rounded_rect({0.32f, 0.16f}, {0.68f, 0.8f}, 0.02f));
    r.erase(circle({0.5f, 0.875f}, 0.037f));
    r.erase(capsule({0.44f, 0.105f}, {0.56f, 0.105f}, 0.025f));
}

void paint_can(VectorRaster& r) {
    r.fill(arc({0.5f, 0.36f}, 0.27f, deg(-180.0f), 0.0f, 0.045f), kWhite);  // handle
    r.fill(rounded_rect({0.2f, 0.36f}, {0.8f, 0.93f}, 0.05f), kWhite);
    // The cleared band is 0.01 larger than the lid at the top and sides and 0.02 at the bottom,
    // which leaves the thin gap. It also removes the ends of the handle, which come down to y =
    // 0.36, so this must come after the handle and before the lid.
    r.erase(rounded_rect({0.14f, 0.27f}, {0.86f, 0.42f}, 0.05f));
    r.fill(rounded_rect({0.15f, 0.28f}, {0.85f, 0.4f}, 0.04f), kWhite);   // lid, set off by a thin gap
    // Where the paint ran down the side: a thin outline with two drips.
    constexpr float y = 0.5f;
    constexpr float line = 0.03f;
    // The outline starts at 0.16 and ends at 0.84, beyond the can's sides at 0.2 and 0.8, so the
    // cut runs right across.
    r.erase(capsule({0.16f, y}, {0.3f, y}, line));
    r.erase(capsule({0.3f, y}, {0.3f, 0.68f}, line));
    // From 0 to pi is the lower half of a circle. Its ends, 0.345 - 0.045 = 0.3 and 0.345 + 0.045
    // = 0.39, are the x of the two strokes it joins; the second drip does the same with 0.56 and
    // 0.04, giving 0.52 and 0.6.
    r.erase(arc({0.345f, 0.68f}, 0.045f, 0.0f, kPi, line));
    r.erase(capsule({0.39f, 0.68f}, {0.39f, y}, line));
    r.erase(capsule({0.39f, y}, {0.52f, y}, line));
    r.erase(capsule({0.52f, y}, {0.52f, 0.6f}, line));
    r.erase(arc({0.56f, 0.6f}, 0.04f, 0.0f, kPi, line));
    r.erase(capsule({0.6f, 0.6f}, {0.6f, y}, line));
    r.erase(capsule({0.6f, y}, {0.84f, y}, line));
}

void spoiler(VectorRaster& r) {
    r.fill(rounded_rect({0.04f, 0.72f}, {0.96f, 0.82f}, 0.04f), kWhite);  // boot lid
    r.fill(rounded_rect({0.27f, 0.38f}, {0.36f, 0.74f}, 0.02f), kWhite);  // posts
    // The right post starts higher than the left one (0.36 against 0.38) because the wing rises to
    // the right; both tops must stay hidden inside the wing.
    r.fill(rounded_rect({0.64f, 0.36f}, {0.73f, 0.74f}, 0.02f), kWhite);
    r.fill(polygon({{0.05f, 0.3f}, {0.95f, 0.2f}, {0.95f, 0.34f}, {0.05f, 0.44f}}), kWhite);  // the wing
    r.fill(rounded_rect({0.03f, 0.22f}, {0.11f, 0.5f}, 0.02f), kWhite);  // end plates
    r.fill(rounded_rect({0.89f, 0.12f}, {0.97f, 0.4f}, 0.02f), kWhite);
}

void speedometer(VectorRaster& r) {
    const vec2 c{0.5f, 0.56f};
    // Sweeps 240 degrees clockwise from lower left over the top to lower right (390 is 30 again),
    // leaving the dial open at the bottom. The seven ticks divide the same sweep into steps of 40,
    // so i = 3 gives 270, straight up.
    r.fill(arc(c, 0.38f, deg(150.0f), deg(390.0f), 0.08f), kWhite);
    for (int i = 0; i <= 6; ++i) {
        const float a = deg(150.0f + 40.0f * static_cast<float>(i));
        r.fill(capsule(polar(c, 0.24f, a), polar(c, 0.29f, a), 0.035f), kWhite);
    }
    r.fill(capsule(c, polar(c, 0.3f, deg(300.0f)), 0.05f), kWhite);
    r.fill(circle(c, 0.07f), kWhite);
}

// The pedals read by shape, as in a real footwell: the accelerator tall and
// narrow with ribs across it, the brake wide and squat on the arm it hangs from.
void gas_pedal(VectorRaster& r) {
    r.fill(polygon({{0.33f, 0.06f}, {0.67f, 0.06f}, {0.72f, 0.8f}, {0.28f, 0.8f}}), kWhite);
    for (int i = 0; i < 5; ++i) {
        // Ribs run from y = 0.18 to 0.66. Their ends at 0.39 and 0.61 stay inside the plate even
        // at its narrow top, 0.33 to 0.67, so they read as slots and not as notches.
        const float y = 0.18f + 0.12f * static_cast<float>(i);
        r.erase(capsule({0.39f, y}, {0.61f, y}, 0.035f));
    }
    r.fill(rounded_rect({0.36f, 0.84f}, {0.64f, 0.94f}, 0.04f), kWhite);  // the hinge on the floor
}

void brake_pedal(VectorRaster& r) {
    r.fill(capsule({0.5f, 0.08f}, {0.5f, 0.4f}, 0.1f), kWhite);  // the arm
    r.fill(rounded_rect({0.1f, 0.4f}, {0.9f, 0.84f}, 0.08f), kWhite);
    for (int i = 0; i < 4; ++i) {
        // The grooves sit at x = 0.26, 0.42, 0.58 and 0.74, evenly about the middle; another count
        // needs another start to stay centred.
        const float x = 0.26f + 0.16f * static_cast<float>(i);
        r.erase(capsule({x, 0.52f}, {x, 0.72f}, 0.035f));
    }
}

void hand_brake(VectorRaster& r) {
    // A lever raised from its pivot, with the release button at its end.
    r.fill(rounded_rect({0.1f, 0.78f}, {0.9f, 0.9f}, 0.04f), kWhite);
    r.fill(circle({0.3f, 0.76f}, 0.1f), kWhite);
    r.fill(capsule({0.3f, 0.76f}, {0.74f, 0.26f}, 0.11f), kWhite);
    r.fill(capsule({0.62f, 0.4f}, {0.8f, 0.19f}, 0.17f), kWhite);  // the grip
    // The pivot hole is cut after the lever, which starts at the same point and would cover it.
    r.erase(circle({0.3f, 0.76f}, 0.04f));
    r.erase(circle({0.83f, 0.15f}, 0.05f));
}

// A tongue of flame: round at the bottom, drawn up to a tip `lean` to one side.
VectorShape tongue(vec2 bottom, float radius, float height, float lean) {
    std::vector<vec2> points;
    // Walks the rounded base clockwise from -15 to 195 degrees, right side to left. The points
    // after it must go on in that order, left flank, tip, right flank, or the outline would cross
    // itself.
    for (int i = 0; i <= 16; ++i) {
        const float a = deg(-15.0f + 210.0f * static_cast<float>(i) / 16.0f);
        points.push_back(polar(bottom, radius, a));
    }
    points.push_back({bottom.x - radius * 0.55f + lean * 0.5f, bottom.y - height * 0.55f});
    // `bottom` is the centre of the rounded base, not its lowest point. For the middle flame,
    // (0.5, 0.68) with radius 0.24, height 0.62 and lean 0.03, the tip is at (0.53, 0.06) and the
    // base reaches down to 0.92.
    points.push_back({bottom.x + lean, bottom.y - height});
    points.push_back({bottom.x + radius * 0.8f + lean * 0.3f, bottom.y - height * 0.45f});
    return polygon(std::move(points));
}

void boost(VectorRaster& r) {
    // A flame of three tongues, the middle one tallest, hollowed at its heart.
    r.fill(tongue({0.31f, 0.72f}, 0.14f, 0.38f, -0.08f), kWhite);
    r.fill(tongue({0.69f, 0.72f}, 0.14f, 0.38f, 0.08f), kWhite);
    r.fill(tongue({0.5f, 0.68f}, 0.24f, 0.62f, 0.03f), kWhite);
    // The hollow's base ends at 0.76 + 0.11 = 0.87, above the flame's 0.92, so a closed rim
    // remains below it.
    r.erase(tongue({0.5f, 0.76f}, 0.11f, 0.3f, 0.0f));
}

void horn(VectorRaster& r) {
    // A bulb horn: the rubber bulb, the tube, the flared bell and its blast.
    r.fill(circle({0.17f, 0.5f}, 0.12f), kWhite);
    // Both ends of the tube lie inside its neighbours: it starts within the bulb, which reaches x
    // = 0.29, and ends at 0.5, past the bell's start at 0.46.
    r.fill(capsule({0.22f, 0.5f}, {0.5f, 0.5f}, 0.07f), kWhite);
    r.fill(polygon({{0.46f, 0.46f}, {0.72f, 0.26f}, {0.76f, 0.26f}, {0.76f, 0.74f}, {0.72f, 0.74f}, {0.46f, 0.54f}}), kWhite);
    r.fill(capsule({0.84f, 0.34f}, {0.92f, 0.26f}, 0.04f), kWhite);
    r.fill(capsule({0.85f, 0.5f}, {0.95f, 0.5f}, 0.04f), kWhite);
    r.fill(capsule({0.84f, 0.66f}, {0.92f, 0.74f}, 0.04f), kWhite);
}

}  // namespace

// The names are matched by position, so they must keep the enum's order. A name too many does not
// compile, but one too few leaves the last kind with an empty name. `count` and values beyond it
// read as "unknown".
std::string_view icon_name(IconKind kind) {
    static constexpr std::array<std::string_view, static_cast<std::size_t>(IconKind::count)> kNames{
        "coin", "gold_part", "gear", "wrench", "wheel", "house", "car",
        "arrow", "close", "phone", "paint_can", "spoiler", "speedometer",
        "gas_pedal", "brake_pedal", "hand_brake", "boost", "horn"};
    const auto i = static_cast<std::size_t>(kind);
    return i < kNames.size() ? kNames[i] : std::string_view("unknown");
}

Image draw_icon(IconKind kind, int size_px) {
    VectorRaster r(std::clamp(size_px, kMinIconSize, kMaxIconSize));
    // There is no default case, so a compiler that checks switches over enums can point out a kind
    // left without a drawing.
    switch (kind) {
        case IconKind::coin: coin(r); break;
        case IconKind::gold_part: gold_part(r); break;
        case IconKind::gear: settings_gear(r); break;
        case IconKind::wrench: wrench(r); break;
        case IconKind::wheel: wheel(r); break;
        case IconKind::house: house(r); break;
        case IconKind::car: car(r); break;
        case IconKind::arrow: arrow(r); break;
        case IconKind::close: close_x(r); break;
        case IconKind::phone: phone(r); break;
        case IconKind::paint_can: paint_can(r); break;
        case IconKind::spoiler: spoiler(r); break;
        case IconKind::speedometer: speedometer(r); break;
        case IconKind::gas_pedal: gas_pedal(r); break;
        case IconKind::brake_pedal: brake_pedal(r); break;
        case IconKind::hand_brake: hand_brake(r); break;
        case IconKind::boost: boost(r); break;
        case IconKind::horn: horn(r); break;
        case IconKind::count: throw std::invalid_argument("IconKind::count is not an icon");
    }
    return r.image();
}

const Image& icon(IconKind kind, int size_px) {
    // The one cache of drawn icons; Images never move once made.
    static std::mutex mutex;
    static std::map<std::pair<IconKind, int>, std::unique_ptr<const Image>> cache;
    // Clamped before the lookup so that sizes drawn alike share an entry: 3 and 8 both use the one
    // for 8.
    const int size = std::clamp(size_px, kMinIconSize, kMaxIconSize);
    const std::lock_guard lock(mutex);
    auto& slot = cache[{kind, size}];
    // Drawn with the lock held, so two threads asking for the same icon do not both draw it; the
    // others wait meanwhile. If drawing throws, the slot stays null and the next call tries again.
    // The map holds pointers and entries are never removed, so the reference stays good after the
    // lock is released.
    if (!slot) slot = std::make_unique<const Image>(draw_icon(kind, size));
    return *slot;
}

}  // namespace talmesa
