// Timers counted in whole nanoseconds of frame time end on the frame in which
// game time reaches their end; taking a float 1/60 off a float 3 each frame
// ends a frame later.
#include <gtest/gtest.h>

#include "engine/core/countdown.hpp"

namespace talmesa {
namespace {

struct Case {
    const char* name;
    double frame_seconds;
    float length;
    int frames;  // the frame on which it is over
};

const Case kCases[] = {
    {"three_seconds_at_fifty_frames_a_second", 1.0 / 50.0, 3.0f, 150},
    {"three_seconds_at_sixty", 1.0 / 60.0, 3.0f, 180},  // 180 frames are 3.00000006 s
    {"five_seconds_at_fifty", 1.0 / 50.0, 5.0f, 250},
    {"ten_seconds_at_sixty", 1.0 / 60.0, 10.0f, 600},
    {"a_float_three_tenths_counts_as_written", 0.1, 0.3f, 3},
    {"a_tenth_at_forty", 1.0 / 40.0, 0.1f, 4},
};

class CountdownEnds : public ::testing::TestWithParam<Case> {};

TEST_P(CountdownEnds, DownOnTheFrameThatReachesTheEnd) {
    const Case& c = GetParam();
    const Nanos frame = to_nanos(c.frame_seconds);
    Countdown timer;
    float left = c.length;
    int ended_on = 0;
    for (int f = 1; f <= c.frames + 5; ++f) {
        const bool ended = timer.tick(left, frame);
        if (ended) {
            EXPECT_EQ(ended_on, 0) << "ends once";
            ended_on = f;
        }
        EXPECT_GE(left, 0.0f);
        if (f < c.frames) {
            EXPECT_GT(left, 0.0f) << "frame " << f;
        }
    }
    EXPECT_EQ(ended_on, c.frames);
    EXPECT_EQ(left, 0.0f);
}

TEST_P(CountdownEnds, PastZeroOnTheFrameThatReachesTheEnd) {
    const Case& c = GetParam();
    const Nanos frame = to_nanos(c.frame_seconds);
    Countdown timer;
    float left = c.length;
    int ended_on = 0;
    for (int f = 1; f <= c.frames + 5; ++f) {
        if (timer.tick_past(left, frame)) {
            EXPECT_EQ(ended_on, 0) << "ends once";
            ended_on = f;
        }
        if (f < c.frames) {
            EXPECT_GT(left, 0.0f) << "frame " << f;
        }
    }
    EXPECT_EQ(ended_on, c.frames);
    // Below 0 by what the last frame overshot, and no further.
    const Nanos overshot = Countdown::exact_nanos(c.length) - c.frames * frame;
    EXPECT_EQ(left, static_cast<float>(to_seconds(overshot)));
}

TEST_P(CountdownEnds, UpOnTheFrameThatReachesTheLength) {
    const Case& c = GetParam();
    const Nanos frame = to_nanos(c.frame_seconds);
    Countdown timer;
    float run = 0.0f;
    int reached_on = 0;
    for (int f = 1; f <= c.frames && reached_on == 0; ++f)
        if (timer.tick_up(run, c.length, frame)) reached_on = f;
    EXPECT_EQ(reached_on, c.frames);
}

INSTANTIATE_TEST_SUITE_P(Frames, CountdownEnds, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(Countdown, ASetFieldRestartsTheCountAndZeroStopsIt) {
    const Nanos frame = to_nanos(1.0 / 50.0);
    Countdown timer;
    float left = 3.0f;
    for (int f = 0; f < 100; ++f) timer.tick(left, frame);
    EXPECT_NEAR(left, 1.0f, 1e-6f);
    left = 0.5f;  // someone else sets the field: counted from there
    int frames = 0;
    while (!timer.tick(left, frame)) ++frames;
    EXPECT_EQ(frames + 1, 25);
    left = 0.0f;
    EXPECT_FALSE(timer.tick(left, frame)) << "a stopped timer does not end again";
    EXPECT_EQ(left, 0.0f);
    // A count-up put back to 0 starts again.
    float run = 0.0f;
    for (int f = 0; f < 10; ++f) timer.tick_up(run, 1.0f, frame);
    run = 0.0f;
    int up = 1;
    while (!timer.tick_up(run, 1.0f, frame)) ++up;
    EXPECT_EQ(up, 50);
}

}  // namespace
}  // namespace talmesa
