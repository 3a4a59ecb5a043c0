#pragma once
// The game's icons, drawn in code as vector shapes (never text stand-ins).
// Coin and gold part carry the game's money green and gold-part amber; the
// rest are white, to be tinted by the UiImage colour.
#include <string_view>

#include "engine/ui/ui_draw_list.hpp"

namespace talmesa {

enum class IconKind {
    coin,
    gold_part,
    gear,
    wrench,
    wheel,
    house,
    car,
    arrow,  // points right; mirror or rotate the image's rect for others
    close,
    phone,
    paint_can,
    spoiler,
    speedometer,
    gas_pedal,    // tall and ribbed
    brake_pedal,  // wide, on its arm
    hand_brake,   // the lever
    boost,        // a flame
    horn,
    count
};

std::string_view icon_name(IconKind kind);

inline constexpr int kMinIconSize = 8;
inline constexpr int kMaxIconSize = 512;  // 256 reference pixels on a 4K-high screen

// Drawn once per kind and size (clamped to the range above) and kept for the
// program's life, so the address is stable: the renderer keys textures by it.
const Image& icon(IconKind kind, int size_px);
// A fresh drawing, not cached.
Image draw_icon(IconKind kind, int size_px);

}  // namespace talmesa
