/*
 * Builds the shop and the café out of coloured boxes and round pieces, each as a fresh
 * InteriorModel. build_interior picks the room; the room function fills in a Shell, has
 * build_shell make the floor, walls, door and windows, then adds its furniture. Drawn pieces go to
 * `room`, shining ones to `glow`, and what blocks the player is added separately to `solids` as
 * simpler boxes, so moving furniture means moving both. The shell follows the model's width, depth
 * and height, but much of the furniture stands at fixed coordinates that suit the default size.
 */
#include "content/city/interior_models.hpp"

#include <array>
#include <cstdint>

#include "content/city/city_mesh_tools.hpp"

namespace talmesa {

namespace {

// Deterministic picks for the goods on the shelves.
struct Picks {
    // The fixed start gives the same goods on every build. Each draw moves the sequence on, so an
    // added or removed draw changes all the goods placed after it.
    std::uint32_t s = 12345u;
    // Steps a linear congruential generator that wraps at 32 bits, and returns 0 to 1 with both
    // ends possible. The lowest eight bits are dropped because they repeat soonest in such a
    // generator.
    float next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>((s >> 8) & 0xFFFFu) / 65535.0f;
    }
};

void box(MeshData& m, glm::vec3 lo, glm::vec3 hi, glm::vec4 c) { m.add_box(lo, hi, c); }

// Turns two opposite corners into a centre and a full size, not half extents. The shop counter,
// from (2.4, 0, 1.0) to (5.4, 1.0, 1.8), becomes centre (3.9, 0.5, 1.4) and size (3.0, 1.0, 0.8).
// Nothing is drawn by this.
void solid(InteriorModel& r, glm::vec3 lo, glm::vec3 hi) { r.solids.push_back({(lo + hi) * 0.5f, hi - lo}); }

// The shell: floor, ceiling, three walls and the front wall round a closed
// door with frosted windows either side (daylight from the street).
struct Shell {
    // The colours have no defaults, so a room must set all six before build_shell. `floor_a` and
    // `floor_b` alternate across the floor; `wainscot` is the height where the lower wall colour
    // gives way to the upper, and must stay below the ceiling.
    glm::vec4 floor_a, floor_b, lower, upper, ceiling, skirting;
    float wainscot = 1.0f;
    bool planks = false;
};

void build_shell(InteriorModel& r, const Shell& s) {
    MeshData& m = r.room;
    // `w` is half the width, so a room 12 wide runs from x = -6 to 6. The wall thickness `t` is
    // added outside that, which keeps the inner faces on the room's stated size.
    const float w = r.width * 0.5f, d = r.depth, h = r.height, t = 0.2f;
    // Floor, in tiles or planks.
    if (s.planks) {
        // Each plank runs the full depth. A width of 12 takes 48 of them, the last from 5.75 to 6;
        // a width that is not a multiple of 0.25 would push the last one past the wall.
        for (int i = 0; static_cast<float>(i) * 0.25f < r.width; ++i) {
            const float x0 = -w + static_cast<float>(i) * 0.25f;
            box(m, {x0, -0.2f, 0.0f}, {x0 + 0.25f, 0.0f, d}, i % 2 ? s.floor_a : s.floor_b);
        }
    } else {
        for (int i = 0; static_cast<float>(i) * 0.5f < r.width; ++i)
            for (int k = 0; static_cast<float>(k) * 0.5f < d; ++k) {
                const float x0 = -w + static_cast<float>(i) * 0.5f, z0 = static_cast<float>(k) * 0.5f;
                // The sum of column and row decides the colour, which gives a checkerboard. The
                // default room takes 24 by 20 tiles.
                box(m, {x0, -0.2f, z0}, {x0 + 0.5f, 0.0f, z0 + 0.5f}, (i + k) % 2 ? s.floor_a : s.floor_b);
            }
    }
    box(m, {-w, h, 0.0f}, {w, h + t, d}, s.ceiling);
    // Side and back walls: a darker lower part, a skirting, the upper part.
    auto wall = [&](glm::vec3 lo, glm::vec3 hi) {
        box(m, lo, {hi.x, s.wainscot, hi.z}, s.lower);
        box(m, {lo.x, s.wainscot, lo.z}, hi, s.upper);
    };
    wall({-w - t, 0.0f, 0.0f}, {-w, h, d});
    wall({w, 0.0f, 0.0f}, {w + t, h, d});
    wall({-w, 0.0f, d}, {w, h, d + t});
    // The skirting stands 0.04 into the room, in front of the wall faces, so the two surfaces do
    // not share a plane and flicker.
    box(m, {-w, 0.0f, 0.0f}, {-w + 0.04f, 0.12f, d}, s.skirting);
    box(m, {w - 0.04f, 0.0f, 0.0f}, {w, 0.12f, d}, s.skirting);
    box(m, {-w, 0.0f, d - 0.04f}, {w, 0.12f, d}, s.skirting);
    // Front wall, the door in the middle.
    const float dw = 0.9f, dh = 2.3f;
    // The front wall leaves an opening 1.8 wide and 2.3 high. The piece over it lies wholly above
    // the wainscot, so it is a plain box in the upper colour.
    wall({-w, 0.0f, -t}, {-dw, h, 0.0f});
    wall({dw, 0.0f, -t}, {w, h, 0.0f});
    box(m, {-dw, dh, -t}, {dw, h, 0.0f}, s.upper);
    const glm::vec4 frame = srgb(70, 62, 56), door_glass = srgb(196, 214, 222), handle = srgb(210, 190, 120);
    // The door leaf fills the opening but stops 0.06 short of the room's side of the wall. The
    // glass reaches 0.01 further in than the leaf, and so shows in front of it.
    box(m, {-dw, 0.0f, -t}, {dw, dh, -0.06f}, frame);
    box(m, {-dw + 0.12f, 0.9f, -0.07f}, {dw - 0.12f, dh - 0.15f, -0.05f}, door_glass);
    box(m, {dw - 0.3f, 1.0f, -0.05f}, {dw - 0.22f, 1.1f, 0.02f}, handle);
    for (float side : {-1.0f, 1.0f}) {
        // Each window keeps 1.0 from the corner and 0.8 from the door opening. With `w` = 6 they
        // run from -5 to -1.7 and from 1.7 to 5.
        const float a = side < 0 ? -w + 1.0f : dw + 0.8f, b = side < 0 ? -dw - 0.8f : w - 1.0f;
        // No hole is cut for the window: frame and pane are laid over the solid wall. The pane
        // comes out to 0.03 and the frame to 0.02, so the pane stays visible.
        box(m, {a - 0.06f, 0.95f, -0.03f}, {b + 0.06f, 2.45f, 0.02f}, frame);
        // Frosted panes: the street's daylight, shining while the room is lit.
        box(r.glow, {a, 1.0f, -0.02f}, {b, 2.4f, 0.03f}, srgb(214, 228, 236));
        box(m, {a - 0.1f, 0.92f, 0.0f}, {b + 0.1f, 0.98f, 0.16f}, frame);  // the sill
    }
    // A mat at the door.
    box(m, {-0.8f, 0.0f, 0.05f}, {0.8f, 0.015f, 1.1f}, srgb(92, 70, 62));
    // What stops the player: the floor, the ceiling and four walls.
    solid(r, {-w - 1.0f, -1.0f, -1.0f}, {w + 1.0f, 0.0f, d + 1.0f});
    // These blocks are a metre thick and grow outwards, so their inner faces match the drawn walls
    // and ceiling, and they overlap at the corners to leave no gap.
    solid(r, {-w - 1.0f, h, -1.0f}, {w + 1.0f, h + 1.0f, d + 1.0f});
    solid(r, {-w - 1.0f, 0.0f, -1.0f}, {-w, h, d + 1.0f});
    solid(r, {w, 0.0f, -1.0f}, {w + 1.0f, h, d + 1.0f});
    solid(r, {-w, 0.0f, d}, {w, h, d + 1.0f});
    // Runs unbroken across the doorway, so the door is as solid as the wall.
    solid(r, {-w, 0.0f, -1.0f}, {w, h, 0.0f});
}

// A shelf unit against a wall: uprights, boards and goods in bright packs.
void shelf_unit(InteriorModel& r, glm::vec3 lo, glm::vec3 hi, bool along_z, Picks& pick) {
    MeshData& m = r.room;
    const glm::vec4 metal = srgb(214, 216, 220), board = srgb(188, 190, 196);
    const std::array<glm::vec4, 8> packs = {srgb(214, 64, 52),  srgb(242, 196, 64), srgb(84, 160, 88),
                                           srgb(64, 118, 190), srgb(236, 128, 48), srgb(246, 244, 236),
                                           srgb(150, 88, 160), srgb(92, 190, 196)};
    // Length of the run the packs fill, along z or x as `along_z` says. `lo` and `hi` bound the
    // whole unit.
    const float len = along_z ? hi.z - lo.z : hi.x - lo.x;
    // Uprights at both ends, a back panel.
    if (along_z) {
        box(m, lo, {hi.x, hi.y, lo.z + 0.05f}, metal);
        box(m, {lo.x, lo.y, hi.z - 0.05f}, hi, metal);
    } else {
        box(m, lo, {lo.x + 0.05f, hi.y, hi.z}, metal);
        box(m, {hi.x - 0.05f, lo.y, lo.z}, hi, metal);
    }
    for (int level = 0; level < 4; ++level) {
        // Dividing by 3.6, not 3, leaves headroom over the fourth board. In a unit 2.1 high the
        // boards sit at about 0.12, 0.65, 1.18 and 1.70.
        const float y = lo.y + 0.12f + static_cast<float>(level) * (hi.y - lo.y - 0.2f) / 3.6f;
        box(m, {lo.x, y, lo.z}, {hi.x, y + 0.04f, hi.z}, board);
        // Packs standing on the board, side by side.
        float at = 0.08f;
        while (at < len - 0.2f) {
            const float pw = 0.14f + 0.18f * pick.next();
            const float ph = 0.16f + 0.22f * pick.next();
            const float pd = 0.25f + 0.1f * pick.next();
            // A pack that would come within 0.08 of the far end closes the row. Its three sizes
            // have already been drawn by then, so a rejected pack still moves the sequence on.
            if (at + pw > len - 0.08f) break;
            // The draw can be exactly 1, so it is scaled by 7.99 to keep the index within 0 to 7;
            // a factor of 8 could reach past the array.
            const glm::vec4 c = packs[static_cast<std::size_t>(pick.next() * 7.99f)];
            if (along_z) {
                // Centres the pack across the shelf: one 0.3 deep on a shelf 0.55 deep starts
                // 0.125 in from the edge.
                const float x0 = lo.x + (hi.x - lo.x - pd) * 0.5f;
                box(m, {x0, y + 0.04f, lo.z + at}, {x0 + pd, y + 0.04f + ph, lo.z + at + pw}, c);
            } else {
                const float z0 = lo.z + (hi.z - lo.z - pd) * 0.5f;
                box(m, {lo.x + at, y + 0.04f, z0}, {lo.x + at + pw, y + 0.04f + ph, z0 + pd}, c);
            }
            at += pw + 0.03f;
        }
    }
    // One block for the whole unit, so the player cannot reach in between the boards.
    solid(r, lo, hi);
}

// `at` is a point on the ceiling. The lit face hangs just below the grey housing so as not to be
// hidden in it, and the light itself starts 0.5 down, clear of both.
void ceiling_panel(InteriorModel& r, glm::vec3 at) {
    box(r.room, at + glm::vec3(-0.65f, -0.05f, -0.35f), at + glm::vec3(0.65f, 0.0f, 0.35f), srgb(150, 152, 158));
    box(r.glow, at + glm::vec3(-0.58f, -0.07f, -0.28f), at + glm::vec3(0.58f, -0.05f, 0.28f), srgb(255, 252, 240));
    r.lamps.push_back(at + glm::vec3(0.0f, -0.5f, 0.0f));
}

InteriorModel shop() {
    InteriorModel r;
    Shell s;
    s.floor_a = srgb(234, 228, 212);
    s.floor_b = srgb(190, 200, 208);
    s.lower = srgb(120, 176, 152);
    s.upper = srgb(240, 232, 208);
    s.ceiling = srgb(228, 228, 224);
    s.skirting = srgb(80, 120, 104);
    build_shell(r, s);
    // One sequence is shared by all the shelf units, so they differ from each other, and their
    // order below decides what each one holds.
    Picks pick;
    const float w = r.width * 0.5f, d = r.depth;
    // Shelves along both side walls and a gondola down the middle.
    for (float z0 : {1.6f, 4.4f, 7.2f}) {
        shelf_unit(r, {-w, 0.0f, z0}, {-w + 0.55f, 2.1f, z0 + 2.6f}, true, pick);
        // The right wall skips the first unit, at 1.6, which leaves the space beside the counter
        // free.
        if (z0 > 2.0f) shelf_unit(r, {w - 0.55f, 0.0f, z0}, {w, 2.1f, z0 + 2.6f}, true, pick);
    }
    // Two units back to back with a gap of 0.1 at x = 0, lower than those on the walls.
    shelf_unit(r, {-1.0f, 0.0f, 4.0f}, {-0.05f, 1.5f, 7.6f}, true, pick);
    shelf_unit(r, {0.05f, 0.0f, 4.0f}, {1.0f, 1.5f, 7.6f}, true, pick);
    // Fridges along the back: white bodies, glass fronts, rows of bottles.
    const glm::vec4 white = srgb(236, 238, 240), glass = srgb(178, 218, 230);
    const std::array<glm::vec4, 4> drinks = {srgb(200, 40, 40), srgb(60, 140, 70), srgb(240, 170, 40), srgb(60, 90, 170)};
    for (int f = 0; f < 3; ++f) {
        // The fridges start at -4.2, -1.4 and 1.4. Each is 2.6 wide, so 0.2 stays open between
        // neighbours.
        const float x0 = -4.2f + static_cast<float>(f) * 2.8f;
        box(r.room, {x0, 0.0f, d - 0.75f}, {x0 + 2.6f, 2.2f, d}, white);
        box(r.room, {x0 + 0.1f, 0.2f, d - 0.78f}, {x0 + 2.5f, 2.05f, d - 0.74f}, glass);
        for (int row = 0; row < 4; ++row)
            for (int b = 0; b < 9; ++b) {
                // The bottles reach 0.02 in front of the glass, so they show without the glass
                // having to be see-through. Nine at steps of 0.25 end 2.34 into a fridge 2.6 wide.
                const float bx = x0 + 0.22f + static_cast<float>(b) * 0.25f;
                const float by = 0.3f + static_cast<float>(row) * 0.44f;
                box(r.room, {bx, by, d - 0.8f}, {bx + 0.12f, by + 0.3f, d - 0.77f},
                    drinks[static_cast<std::size_t>((row + b + f) % 4)]);
            }
        solid(r, {x0, 0.0f, d - 0.75f}, {x0 + 2.6f, 2.2f, d});
    }
    // The shop's colour band over the fridges.
    box(r.room, {-w, 2.45f, d - 0.05f}, {w, 2.9f, d}, srgb(196, 58, 48));
    // The counter by the door, the till on it.
    const glm::vec4 wood = srgb(150, 104, 70), top = srgb(206, 176, 136), dark = srgb(52, 54, 60);
    box(r.room, {2.4f, 0.0f, 1.0f}, {5.4f, 0.95f, 1.8f}, wood);
    box(r.room, {2.35f, 0.95f, 0.95f}, {5.45f, 1.0f, 1.85f}, top);
    box(r.room, {3.6f, 1.0f, 1.2f}, {4.1f, 1.15f, 1.6f}, dark);
    box(r.room, {3.7f, 1.15f, 1.45f}, {4.0f, 1.45f, 1.5f}, srgb(90, 150, 190));
    box(r.room, {2.6f, 1.0f, 1.15f}, {3.2f, 1.35f, 1.65f}, srgb(242, 196, 64));  // a sweets stand
    // Covers the counter up to its top; the till and the sweets stand have no block of their own.
    solid(r, {2.4f, 0.0f, 1.0f}, {5.4f, 1.0f, 1.8f});
    // Baskets stacked by the door.
    box(r.room, {-2.2f, 0.0f, 0.4f}, {-1.6f, 0.45f, 0.8f}, srgb(200, 50, 50));
    // The height 3.4 repeats the model's default ceiling. It is not read from `r.height`, so a
    // change there must be made here too.
    for (glm::vec3 at : {glm::vec3(-2.5f, 3.4f, 3.0f), glm::vec3(2.5f, 3.4f, 3.0f), glm::vec3(-2.5f, 3.4f, 7.0f),
                         glm::vec3(2.5f, 3.4f, 7.0f)})
        ceiling_panel(r, at);
    r.lamp_color = {0.72f, 0.72f, 0.68f};
    r.lamp_range = 7.5f;
    return r;
}

// `at` is on the floor under the middle of the seat. Only the sign of `facing_x` counts: facing +x
// puts the back on the -x side. The chair is only drawn; the caller adds what blocks the player.
void chair(MeshData& m, glm::vec3 at, float facing_x, glm::vec4 c) {
    box(m, at + glm::vec3(-0.22f, 0.42f, -0.22f), at + glm::vec3(0.22f, 0.47f, 0.22f), c);
    for (float x : {-0.18f, 0.15f})
        for (float z : {-0.18f, 0.15f})
            box(m, at + glm::vec3(x, 0.0f, z), at + glm::vec3(x + 0.03f, 0.42f, z + 0.03f), c);
    const float bx = facing_x > 0 ? -0.22f : 0.19f;
    box(m, at + glm::vec3(bx, 0.47f, -0.22f), at + glm::vec3(bx + 0.03f, 0.95f, 0.22f), c);
}

// `at` is the bottom of the shade, and `ceiling` is a height in the room, not a length. Over a
// table, with `at` at 2.05 and the ceiling at 3.4, the cord runs from 2.35 to 3.4 and the light
// starts at 1.85.
void pendant(InteriorModel& r, glm::vec3 at, float ceiling) {
    const glm::vec4 cord = srgb(40, 40, 40), shade = srgb(46, 96, 80), brass = srgb(196, 160, 90);
    box(r.room, at + glm::vec3(-0.01f, 0.3f, -0.01f), {at.x + 0.01f, ceiling, at.z + 0.01f}, cord);
    add_frustum(r.room, at, 0.3f, 0.08f, 0.3f, 10, shade);
    add_frustum(r.room, at + glm::vec3(0, 0.3f, 0), 0.08f, 0.05f, 0.05f, 8, brass);
    add_blob(r.glow, at + glm::vec3(0, 0.02f, 0), glm::vec3(0.1f, 0.08f, 0.1f), srgb(255, 226, 160), srgb(255, 240, 200));
    r.lamps.push_back(at + glm::vec3(0.0f, -0.2f, 0.0f));
}

void plant(InteriorModel& r, glm::vec3 at) {
    add_frustum(r.room, at, 0.22f, 0.28f, 0.45f, 8, srgb(176, 96, 64), true);
    add_blob(r.room, at + glm::vec3(0, 0.85f, 0), glm::vec3(0.45f, 0.5f, 0.45f), srgb(76, 140, 72), srgb(58, 116, 60));
    // A plain box 0.6 square and 1.2 high stands in for pot and leaves together.
    solid(r, at + glm::vec3(-0.3f, 0.0f, -0.3f), at + glm::vec3(0.3f, 1.2f, 0.3f));
}

InteriorModel cafe() {
    InteriorModel r;
    Shell s;
    s.floor_a = srgb(168, 118, 80);
    s.floor_b = srgb(150, 104, 70);
    s.lower = srgb(58, 96, 80);
    s.upper = srgb(238, 222, 194);
    s.ceiling = srgb(228, 216, 198);
    s.skirting = srgb(40, 64, 54);
    s.wainscot = 1.1f;
    s.planks = true;
    build_shell(r, s);
    const float w = r.width * 0.5f, d = r.depth, h = r.height;
    const glm::vec4 dark_wood = srgb(104, 68, 46), top = srgb(196, 160, 120), chrome = srgb(196, 198, 204);
    // The bar along the back, the espresso machine and the cake case on it.
    box(r.room, {-4.5f, 0.0f, 8.0f}, {3.0f, 1.05f, 8.8f}, dark_wood);
    box(r.room, {-4.55f, 1.05f, 7.95f}, {3.05f, 1.1f, 8.85f}, top);
    box(r.room, {-3.6f, 1.1f, 8.2f}, {-2.6f, 1.55f, 8.7f}, chrome);
    box(r.room, {-3.5f, 1.55f, 8.25f}, {-2.7f, 1.62f, 8.65f}, srgb(180, 50, 44));
    box(r.room, {-3.3f, 1.2f, 8.1f}, {-3.2f, 1.3f, 8.2f}, srgb(40, 40, 44));
    box(r.room, {-3.0f, 1.2f, 8.1f}, {-2.9f, 1.3f, 8.2f}, srgb(40, 40, 44));
    box(r.room, {0.8f, 1.1f, 8.1f}, {2.6f, 1.6f, 8.7f}, srgb(206, 226, 232));  // the cake case
    for (int k = 0; k < 4; ++k)
        add_frustum(r.room, {1.05f + static_cast<float>(k) * 0.45f, 1.12f, 8.4f}, 0.16f, 0.16f, 0.12f, 8,
                    k % 2 ? srgb(236, 200, 150) : srgb(140, 80, 60), true);
    solid(r, {-4.5f, 0.0f, 8.0f}, {3.0f, 1.1f, 8.8f});
    // Shelves of cups and jars behind the bar, the menu board above.
    for (float y : {1.5f, 2.0f}) {
        box(r.room, {-4.5f, y, d - 0.3f}, {3.0f, y + 0.04f, d}, dark_wood);
        for (int k = 0; k < 14; ++k) {
            // Fourteen pieces at steps of 0.52 run from -4.3 to 2.46, inside the shelf's ends at
            // -4.5 and 3.0.
            const float x = -4.3f + static_cast<float>(k) * 0.52f;
            add_frustum(r.room, {x, y + 0.04f, d - 0.15f}, 0.06f, 0.07f, 0.16f, 6,
                        k % 3 == 0 ? srgb(236, 236, 230) : (k % 3 == 1 ? srgb(190, 120, 80) : srgb(120, 170, 150)));
        }
    }
    box(r.room, {-1.6f, 2.35f, d - 0.06f}, {1.6f, 3.15f, d}, srgb(40, 46, 44));
    for (int line = 0; line < 4; ++line) {
        const float y = 2.5f + static_cast<float>(line) * 0.16f;
        // The writing is thin strips laid on the face of the board. Odd lines end 0.25 sooner, at
        // 0.35 in place of 0.6, and a short strip to the right makes a second column.
        box(r.room, {-1.4f, y, d - 0.07f}, {0.6f - 0.25f * static_cast<float>(line % 2), y + 0.05f, d - 0.06f},
            srgb(232, 228, 214));
        box(r.room, {1.0f, y, d - 0.07f}, {1.35f, y + 0.05f, d - 0.06f}, srgb(240, 200, 110));
    }
    // Stools at the bar.
    for (int k = 0; k < 4; ++k) {
        // The stools stand at x = -4.0, -2.7, -1.4 and -0.1, in front of the bar. They are only
        // drawn and do not block the player.
        const glm::vec3 at{-4.0f + static_cast<float>(k) * 1.3f, 0.0f, 7.4f};
        add_frustum(r.room, at, 0.2f, 0.2f, 0.04f, 8, chrome);
        add_frustum(r.room, at, 0.04f, 0.04f, 0.72f, 6, chrome);
        add_frustum(r.room, at + glm::vec3(0, 0.72f, 0), 0.2f, 0.2f, 0.07f, 10, srgb(150, 50, 44), true);
    }
    // Four round tables with two chairs each, a lamp over each.
    const glm::vec4 chair_c = srgb(120, 80, 54), table_top = srgb(232, 226, 214);
    // Each pair is a place on the floor, so its second value is z.
    for (glm::vec2 t : {glm::vec2(-3.6f, 2.6f), glm::vec2(-3.6f, 5.5f), glm::vec2(3.6f, 2.6f), glm::vec2(3.6f, 5.5f)}) {
        const glm::vec3 at{t.x, 0.0f, t.y};
        add_frustum(r.room, at, 0.28f, 0.28f, 0.04f, 10, srgb(50, 50, 52));
        add_frustum(r.room, at, 0.05f, 0.05f, 0.72f, 6, srgb(50, 50, 52));
        add_frustum(r.room, at + glm::vec3(0, 0.72f, 0), 0.5f, 0.5f, 0.04f, 14, table_top, true);
        add_frustum(r.room, at + glm::vec3(0.12f, 0.76f, 0.05f), 0.05f, 0.045f, 0.09f, 8, srgb(250, 250, 246), true);
        chair(r.room, at + glm::vec3(-0.8f, 0.0f, 0.0f), 1.0f, chair_c);
        chair(r.room, at + glm::vec3(0.8f, 0.0f, 0.0f), -1.0f, chair_c);
        // One block takes in the table and both chairs: a chair's outer edge is at 0.8 + 0.22 =
        // 1.02, just inside 1.05.
        solid(r, at + glm::vec3(-1.05f, 0.0f, -0.5f), at + glm::vec3(1.05f, 0.8f, 0.5f));
        pendant(r, at + glm::vec3(0.0f, 2.05f, 0.0f), h);
    }
    // A runner from the door, plants in the corners.
    box(r.room, {-0.9f, 0.0f, 1.2f}, {0.9f, 0.012f, 6.8f}, srgb(150, 60, 52));
    // The inner strip lies 0.004 higher than the runner, so the two tops do not share a plane.
    // Both are thin enough to be left out of `solids`.
    box(r.room, {-0.8f, 0.012f, 1.3f}, {0.8f, 0.016f, 6.7f}, srgb(196, 120, 72));
    plant(r, {-w + 0.5f, 0.0f, 0.6f});
    plant(r, {w - 0.5f, 0.0f, 0.6f});
    plant(r, {w - 0.55f, 0.0f, d - 0.6f});
    // The bar's own light.
    pendant(r, {-0.8f, 2.3f, 7.6f}, h);
    // One colour and one range serve all the lamps of a room; these are warmer and reach less far
    // than the shop's.
    r.lamp_color = {0.95f, 0.72f, 0.46f};
    r.lamp_range = 6.5f;
    return r;
}

}  // namespace

// Any kind other than the café gives the shop, so a new kind needs its own case here. Each call
// builds the whole room again.
InteriorModel build_interior(InteriorKind kind) { return kind == InteriorKind::cafe ? cafe() : shop(); }

}  // namespace talmesa
