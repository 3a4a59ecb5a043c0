/*
 * Paints the tuning screen's pictures as layers of flat vector shapes on a square raster. Each
 * public function near the end only wraps a lambda; when that lambda runs, the matching draw
 * function fills and erases shapes from back to front and hands the raster to keep(), which
 * returns a shared Image. Coordinates run from 0 to 1 with y pointing down, so a smaller y is
 * higher up and a later shape covers an earlier one. No cache is kept here: every call to a public
 * function makes a new Picture, so a caller that wants to share one has to hold on to it.
 */
#include "content/garage/tuning_pictures.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/vector_raster.hpp"

namespace talmesa::tuning_pictures {

namespace {

using glm::vec2;
using glm::vec4;
using namespace shapes;

constexpr float kPi = 3.14159265358979323846f;

// Turns channel values of 0 to 255 into 0 to 1, so 51 becomes 0.2. The alpha is already on the 0
// to 1 scale and passes through unchanged.
vec4 rgb(int r, int g, int b, float a = 1.0f) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, a};
}
// With y pointing down, a growing angle turns clockwise: 0 is to the right of the centre, kPi / 2
// below it and -kPi / 2 above it.
vec2 polar(vec2 c, float radius, float angle) { return c + radius * vec2(std::cos(angle), std::sin(angle)); }

// Every draw function ends here. Its raster is a local, so the result goes into an Image under
// shared ownership before the raster is gone.
std::shared_ptr<const Image> keep(const VectorRaster& r) { return std::make_shared<const Image>(r.image()); }

const vec4 kChrome = rgb(206, 210, 216);
const vec4 kRubber = rgb(34, 34, 38);
// The dark seen between the spokes; the steel disc design paints it back into its holes.
const vec4 kWell = rgb(16, 16, 18);

// Draws n bars from radius r0 out to r1, evenly spread, the first pointing straight up. With n = 5
// they stand 72 degrees apart, at -90, -18, 54, 126 and 198 degrees.
void spokes(VectorRaster& r, vec2 c, int n, float r0, float r1, float width, vec4 color) {
    for (int i = 0; i < n; ++i) {
        const float a = -kPi / 2.0f + 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
        r.fill(capsule(polar(c, r0, a), polar(c, r1, a), width), color);
    }
}

// The car in profile, nose to the right, standing `lift` above its usual height.
void car_profile(VectorRaster& r, float lift, vec4 body) {
    // Higher means a smaller y, hence the minus: a lift of 0.09 moves the roof from 0.32 to 0.23.
    const float y = -lift;
    r.fill(polygon({{0.28f, 0.5f + y}, {0.38f, 0.32f + y}, {0.64f, 0.32f + y}, {0.76f, 0.5f + y}}), body);
    r.fill(rounded_rect({0.08f, 0.46f + y}, {0.93f, 0.64f + y}, 0.05f), body);
    // The windows are cut out rather than painted, so whatever lies behind the picture shows
    // through. The strip from 0.5 to 0.54 stays as the pillar between them.
    r.erase(polygon({{0.36f, 0.47f + y}, {0.41f, 0.36f + y}, {0.5f, 0.36f + y}, {0.5f, 0.47f + y}}));
    r.erase(polygon({{0.54f, 0.47f + y}, {0.54f, 0.36f + y}, {0.62f, 0.36f + y}, {0.7f, 0.47f + y}}));
    for (const vec2 w : {vec2(0.27f, 0.68f), vec2(0.75f, 0.68f)}) {
        // The arch moves with the body but the wheel does not: the tyre's foot stays at 0.68 +
        // 0.085 = 0.765, the top of the road in draw_ride_height, whatever the lift. The arch must
        // be cut after the body is filled and before the wheel is drawn, or it would cut the wheel
        // away.
        r.erase(circle({w.x, w.y + y}, 0.105f));
        r.fill(circle(w, 0.085f), kRubber);
        r.fill(circle(w, 0.045f), kChrome);
    }
}

}  // namespace

// Limits each channel, alpha included, to 0 to 1 and applies no gamma curve: 1.2 becomes 1.0 and
// 0.5 stays 0.5.
glm::vec4 screen_color(glm::vec4 paint) {
    // Materials hold colours as the screen shows them, as vertex colours do.
    return glm::clamp(paint, glm::vec4(0.0f), glm::vec4(1.0f));
}

namespace {

// Tyre, band and dark well are common to all designs, and the switch lays the metal over them. As
// default shares case 0, a number outside 0 to 4 gives the five-spoke rim.
std::shared_ptr<const Image> draw_rim(int design) {
    VectorRaster r(kSize);
    const vec2 c{0.5f, 0.5f};
    r.fill(circle(c, 0.47f), kRubber);
    r.fill(ring(c, 0.41f, 0.025f), rgb(60, 60, 66));  // the sidewall's lettering band
    r.fill(circle(c, 0.34f), kWell);
    switch (design) {
        default:
        case 0:  // five-spoke silver
            r.fill(ring(c, 0.31f, 0.06f), kChrome);
            spokes(r, c, 5, 0.05f, 0.29f, 0.09f, rgb(190, 194, 200));
            r.fill(circle(c, 0.09f), rgb(150, 154, 160));
            break;
        case 1:  // white steel disc with round holes
            r.fill(circle(c, 0.34f), rgb(236, 236, 232));
            for (int i = 0; i < 6; ++i) {
                // Six holes, 60 degrees apart. Each reaches from 0.21 - 0.045 = 0.165 to 0.255
                // from the centre, which keeps it clear of the hub at 0.09 and of the disc's edge
                // at 0.34.
                r.erase(circle(polar(c, 0.21f, 2.0f * kPi * static_cast<float>(i) / 6.0f), 0.045f));
                r.fill(circle(polar(c, 0.21f, 2.0f * kPi * static_cast<float>(i) / 6.0f), 0.045f), kWell);
            }
            r.fill(circle(c, 0.09f), kChrome);
            break;
        case 2: {  // gold mesh of ten thin spokes
            const vec4 gold = rgb(212, 170, 60);
            r.fill(ring(c, 0.315f, 0.05f), gold);
            spokes(r, c, 10, 0.07f, 0.3f, 0.035f, gold);
            r.fill(circle(c, 0.08f), gold);
            break;
        }
        case 3:  // black six-point star with a bright lip
            r.fill(circle(c, 0.33f), rgb(22, 22, 24));
            r.fill(ring(c, 0.325f, 0.03f), kChrome);
            spokes(r, c, 6, 0.06f, 0.29f, 0.12f, rgb(80, 82, 88));
            break;
        case 4:  // deep dish: chrome lip, red centre, eight fine spokes
            r.fill(ring(c, 0.3f, 0.09f), kChrome);
            // The red disc has to come before the spokes and the hub, which would otherwise vanish
            // under it.
            r.fill(circle(c, 0.255f), rgb(190, 28, 34));
            spokes(r, c, 8, 0.05f, 0.25f, 0.03f, kChrome);
            r.fill(circle(c, 0.07f), kChrome);
            break;
    }
    return keep(r);
}

std::shared_ptr<const Image> draw_spoiler(int spoiler) {
    VectorRaster r(kSize);
    const vec4 body = rgb(226, 228, 232);
    // The added part is orange against a pale body, so that it stands out as the thing on offer.
    const vec4 part = rgb(255, 140, 30);
    // The back of the car from the side, close up: rear window, boot lid, bumper.
    r.fill(polygon({{0.0f, 0.4f}, {0.2f, 0.4f}, {0.46f, 0.66f}, {1.0f, 0.66f}, {1.0f, 0.94f}, {0.0f, 0.94f}}), body);
    r.fill(polygon({{0.0f, 0.46f}, {0.18f, 0.46f}, {0.38f, 0.66f}, {0.0f, 0.66f}}), rgb(70, 90, 110));
    r.fill(rounded_rect({0.86f, 0.74f}, {1.0f, 0.8f}, 0.01f), rgb(200, 40, 40));  // a rear lamp
    switch (spoiler) {
        case 1:  // a lip along the lid's trailing edge
            r.fill(polygon({{0.7f, 0.66f}, {0.98f, 0.56f}, {1.0f, 0.66f}}), part);
            break;
        case 2:  // a small wing on two posts
            // The post ends at 0.67, just below the lid's top at 0.66, and its upper end lies
            // within the wing, so no gap shows at either end. The tall wing's post follows the
            // same rule.
            r.fill(rounded_rect({0.76f, 0.52f}, {0.82f, 0.67f}, 0.01f), part);
            r.fill(polygon({{0.58f, 0.5f}, {0.98f, 0.45f}, {0.98f, 0.52f}, {0.58f, 0.56f}}), part);
            break;
        case 3:  // a tall wing with end plates
            r.fill(rounded_rect({0.72f, 0.32f}, {0.78f, 0.67f}, 0.01f), part);
            r.fill(polygon({{0.5f, 0.3f}, {0.98f, 0.23f}, {0.98f, 0.31f}, {0.5f, 0.36f}}), part);
            r.fill(rounded_rect({0.88f, 0.16f}, {0.97f, 0.42f}, 0.015f), part);
            break;
        // Any other number, 0 among them, adds nothing to the bare lid.
        default: break;
    }
    return keep(r);
}

std::shared_ptr<const Image> draw_paint_chip() {
    VectorRaster r(kSize);
    r.fill(rounded_rect({0.1f, 0.1f}, {0.9f, 0.9f}, 0.16f), vec4(1.0f));
    return keep(r);
}

std::shared_ptr<const Image> draw_random_paint_chip() {
    VectorRaster r(kSize);
    const vec4 colors[4] = {rgb(232, 64, 52), rgb(252, 196, 40), rgb(60, 180, 90), rgb(60, 110, 230)};
    for (int i = 0; i < 4; ++i) {
        // i % 2 picks the column and i / 2 the row: i = 2 gives x0 = 0.1 and y0 = 0.5, the green
        // square at the bottom left.
        const float x0 = i % 2 ? 0.5f : 0.1f, y0 = i / 2 ? 0.5f : 0.1f;
        r.fill(rounded_rect({x0, y0}, {x0 + 0.4f, y0 + 0.4f}, 0.12f), colors[i]);
    }
    // A white sparkle in the middle: any colour may come.
    r.fill(polygon({{0.5f, 0.26f}, {0.56f, 0.44f}, {0.74f, 0.5f}, {0.56f, 0.56f}, {0.5f, 0.74f}, {0.44f, 0.56f},
                    {0.26f, 0.5f}, {0.44f, 0.44f}}),
           vec4(1.0f));
    return keep(r);
}

std::shared_ptr<const Image> draw_window(float tint_alpha) {
    VectorRaster r(kSize);
    const std::vector<vec2> frame{{0.08f, 0.78f}, {0.3f, 0.24f}, {0.92f, 0.24f}, {0.92f, 0.78f}};
    r.fill(polygon(frame), rgb(200, 204, 210));
    const std::vector<vec2> glass{{0.17f, 0.72f}, {0.34f, 0.3f}, {0.86f, 0.3f}, {0.86f, 0.72f}};
    // What is behind the glass, a seat and a head rest, then the tint over it.
    r.fill(polygon(glass), rgb(176, 214, 236));
    r.fill(rounded_rect({0.5f, 0.44f}, {0.66f, 0.72f}, 0.05f), rgb(120, 90, 70));
    // The seat is drawn before the tint and darkens with it; the pale streak comes after and keeps
    // its strength on dark glass. A tint_alpha of 0 leaves the glass clear and 1 makes it black.
    r.fill(polygon(glass), vec4(0.0f, 0.0f, 0.0f, tint_alpha));
    r.fill(polygon({{0.6f, 0.3f}, {0.7f, 0.3f}, {0.5f, 0.72f}, {0.4f, 0.72f}}), vec4(1.0f, 1.0f, 1.0f, 0.25f));
    return keep(r);
}

std::shared_ptr<const Image> draw_ride_height(int setting) {
    VectorRaster r(kSize);
    // Setting 2 brings the body's lower edge from 0.64 down to 0.70 and setting 3 takes it up to
    // 0.55. Any other number leaves it where it is.
    const float lift = setting == 2 ? -0.06f : setting == 3 ? 0.09f : 0.0f;
    r.fill(rounded_rect({0.02f, 0.765f}, {0.98f, 0.8f}, 0.015f), rgb(150, 154, 160));  // the road
    car_profile(r, lift, rgb(236, 238, 242));
    const vec4 accent = rgb(255, 140, 30);
    // An arrow above the roof points the way the body has moved; the last branch draws two level
    // bars for an unchanged height.
    if (setting == 2) {
        r.fill(polygon({{0.44f, 0.06f}, {0.56f, 0.06f}, {0.56f, 0.14f}, {0.62f, 0.14f}, {0.5f, 0.24f}, {0.38f, 0.14f},
                        {0.44f, 0.14f}}),
               accent);
    } else if (setting == 3) {
        r.fill(polygon({{0.5f, 0.02f}, {0.62f, 0.12f}, {0.56f, 0.12f}, {0.56f, 0.2f}, {0.44f, 0.2f}, {0.44f, 0.12f},
                        {0.38f, 0.12f}}),
               accent);
    } else {
        r.fill(rounded_rect({0.38f, 0.1f}, {0.62f, 0.14f}, 0.02f), accent);
        r.fill(rounded_rect({0.38f, 0.18f}, {0.62f, 0.22f}, 0.02f), accent);
    }
    return keep(r);
}

std::shared_ptr<const Image> draw_padlock() {
    VectorRaster r(kSize);
    const vec4 body = rgb(255, 196, 60);
    // The half circle's ends fall at x = 0.5 - 0.2 = 0.3 and 0.7, where the two straight legs
    // carry on down to 0.5. The body starts at 0.48 and is filled afterwards, so it hides their
    // ends.
    r.fill(arc({0.5f, 0.42f}, 0.2f, kPi, 2.0f * kPi, 0.09f), rgb(200, 204, 210));
    r.fill(capsule({0.3f, 0.42f}, {0.3f, 0.5f}, 0.09f), rgb(200, 204, 210));
    r.fill(capsule({0.7f, 0.42f}, {0.7f, 0.5f}, 0.09f), rgb(200, 204, 210));
    r.fill(rounded_rect({0.18f, 0.48f}, {0.82f, 0.92f}, 0.08f), body);
    r.fill(circle({0.5f, 0.64f}, 0.07f), rgb(90, 60, 10));
    r.fill(capsule({0.5f, 0.66f}, {0.5f, 0.8f}, 0.06f), rgb(90, 60, 10));
    return keep(r);
}

std::shared_ptr<const Image> draw_tick() {
    VectorRaster r(kSize);
    r.fill(circle({0.5f, 0.5f}, 0.46f), rgb(60, 190, 90));
    // Both strokes share the point (0.44, 0.68), which joins them into one mark.
    r.fill(capsule({0.27f, 0.52f}, {0.44f, 0.68f}, 0.1f), vec4(1.0f));
    r.fill(capsule({0.44f, 0.68f}, {0.74f, 0.34f}, 0.1f), vec4(1.0f));
    return keep(r);
}


}  // namespace

// Each drawn the first time it is shown.
Picture rim(int design) { return Picture::drawn_later([design] { return draw_rim(design); }); }
// The argument is captured by value because the lambda may run long after this call has returned.
Picture spoiler(int spoiler) { return Picture::drawn_later([spoiler] { return draw_spoiler(spoiler); }); }
Picture paint_chip() { return Picture::drawn_later([] { return draw_paint_chip(); }); }
Picture random_paint_chip() { return Picture::drawn_later([] { return draw_random_paint_chip(); }); }
Picture window(float tint_alpha) { return Picture::drawn_later([tint_alpha] { return draw_window(tint_alpha); }); }
Picture ride_height(int setting) { return Picture::drawn_later([setting] { return draw_ride_height(setting); }); }
Picture padlock() { return Picture::drawn_later([] { return draw_padlock(); }); }
Picture tick() { return Picture::drawn_later([] { return draw_tick(); }); }

}  // namespace talmesa::tuning_pictures
