#include "engine/render/quality.hpp"

#include <algorithm>
#include <array>

namespace talmesa {

namespace {
constexpr std::array<QualityPreset, 4> kPresets{{
    {"Lowest", false, 0, 0.0f, 0.5f},
    {"Low", false, 0, 0.0f, 0.65f},
    {"Medium", false, 0, 0.0f, 0.85f},
    {"High", true, 1024, 60.0f, 1.0f},
}};
}  // namespace

int quality_level_count() { return static_cast<int>(kPresets.size()); }

int clamp_quality(int index) { return std::clamp(index, 0, quality_level_count() - 1); }

std::string_view quality_name(int index) { return quality_preset(index).name; }

const QualityPreset& quality_preset(int index) { return kPresets[static_cast<std::size_t>(clamp_quality(index))]; }

}  // namespace talmesa
