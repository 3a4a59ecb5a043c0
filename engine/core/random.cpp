/*
 * Draws whole and fractional numbers from one seeded engine, so the same seed and calls repeat the
 * same results.
 */
#include "engine/core/random.hpp"

namespace talmesa {

int Random::range(int min, int max_exclusive) {
    if (max_exclusive <= min) return min;
    // Both ends count here: range(0, 3) draws 0, 1 or 2.
    std::uniform_int_distribution<int> dist(min, max_exclusive - 1);
    return dist(engine_);
}

float Random::range(float min, float max) {
    if (max <= min) return min;
    // 24 random bits over 2^24 - 1 steps reach both ends exactly.
    constexpr std::uint32_t kSteps = (1u << 24) - 1u;
    const auto bits = static_cast<std::uint32_t>(engine_() >> 40);
    const float t = static_cast<float>(bits) / static_cast<float>(kSteps);
    return min + (max - min) * t;
}

}  // namespace talmesa
