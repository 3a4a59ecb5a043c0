/*
 * Checks that random integers stay below their upper bound, that random floats stay within theirs,
 * and that equal seeds give equal sequences.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/random.hpp"

namespace talmesa {
namespace {

TEST(RandomSource, IntegerRangeExcludesItsUpperEnd) {
    Random r(7);
    std::set<int> seen;
    for (int i = 0; i < 5000; ++i) {
        const int v = r.range(20, 60);
        ASSERT_GE(v, 20);
        ASSERT_LT(v, 60);
        seen.insert(v);
    }
    // With 5000 draws over 40 values, each of 20 to 59 should turn up.
    EXPECT_EQ(seen.size(), 40u);
    EXPECT_EQ(r.range(5, 5), 5) << "an empty range gives its lower end";
}

TEST(RandomSource, FloatRangeStaysInsideAndSeedRepeats) {
    Random a(3), b(3);
    for (int i = 0; i < 2000; ++i) {
        const float v = a.range(6.0f, 10.0f);
        ASSERT_GE(v, 6.0f);
        ASSERT_LE(v, 10.0f);
        ASSERT_EQ(v, b.range(6.0f, 10.0f));
    }
}

}  // namespace
}  // namespace talmesa
