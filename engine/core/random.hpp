#pragma once
// The one random source of a run. Seedable, so headless runs and tests repeat.
#include <cstdint>
#include <random>

namespace talmesa {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) : engine_(seed) {}

    void seed(std::uint64_t seed) { engine_.seed(seed); }

    // An integer in [min, max_exclusive); `min` when the range is empty.
    int range(int min, int max_exclusive);
    // A float in [min, max], both ends included.
    float range(float min, float max);
    // A float in [0, 1], both ends included.
    float value() { return range(0.0f, 1.0f); }

private:
    std::mt19937_64 engine_;
};

}  // namespace talmesa
