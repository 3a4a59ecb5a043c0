#include "engine/render/quality.hpp"

#include <algorithm>
#include <array>

namespace talmesa {

namespace {
// The city is cut into cells small enough that a shorter draw distance leaves
// whole cells out, so each step down draws less as well as shading less.
constexpr std::array<QualityPreset, 4> kPresets{{
    {"Lowest", false, 0, 0.0f, 0.3f, 0},
    {"Low", false, 0, 0.0f, 0.45f, 0},
    {"Medium", true, 1024, 40.0f, 0.7f, 0},
    {"High", true, 1024, 60.0f, 1.0f, 4},
}};
}  // namespace

int quality_level_count() { return static_cast<int>(kPresets.size()); }

int clamp_quality(int index) { return std::clamp(index, 0, quality_level_count() - 1); }

std::string_view quality_name(int index) { return quality_preset(index).name; }

const QualityPreset& quality_preset(int index) { return kPresets[static_cast<std::size_t>(clamp_quality(index))]; }

}  // namespace talmesa
