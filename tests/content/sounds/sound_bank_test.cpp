// The game's synthesised sounds, checked by measurement since nobody here
// can listen: each is there, audible, never clipped, about as long as its
// use needs, shaped rather than a flat beep; loops join without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "content/sounds/sound_bank.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/wav.hpp"
#include "engine/core/log.hpp"
#include "tests/engine/audio/audio_test_support.hpp"

namespace talmesa {
namespace {

using audio_test::peak;
using audio_test::rms;
using audio_test::rms_step;
using audio_test::Span;

struct Expect {
    double min_seconds, max_seconds;
    int channels;
    bool loops;
};

// How long each sound may be: set by its use (the coin's pickup object lives
// one second; a footstep must end before the next step; a cry is a word).
const std::map<std::string, Expect>& expected() {
    static const std::map<std::string, Expect> all = {
        {"ui_click", {0.02, 0.15, 1, false}},     {"coin", {0.3, 1.0, 1, false}},
        {"gold_part", {0.6, 2.0, 1, false}},      {"door_open", {0.3, 1.0, 1, false}},
        {"door_close", {0.3, 1.0, 1, false}},     {"horn", {0.4, 1.2, 1, false}},
        {"horn_2", {0.5, 2.0, 1, true}},          {"engine_loop", {0.5, 2.0, 1, true}},
        {"tyre_screech_loop", {0.5, 2.0, 1, true}}, {"footstep_1", {0.1, 0.35, 1, false}},
        {"car_crash", {0.5, 1.5, 1, false}},
        {"footstep_2", {0.1, 0.35, 1, false}},    {"footstep_3", {0.1, 0.35, 1, false}},
        {"footstep_4", {0.1, 0.35, 1, false}},    {"notification", {0.5, 1.5, 1, false}},
        {"purchase", {0.5, 1.5, 1, false}},       {"install", {0.4, 1.2, 1, false}},
        {"spray_paint", {0.6, 2.0, 1, false}},    {"sea_waves_loop", {4.0, 12.0, 2, true}},
        {"prop_break", {0.4, 1.5, 1, false}},     {"cry_hey", {0.25, 0.8, 1, false}},
        {"cry_ouch", {0.25, 0.8, 1, false}},      {"cry_ah", {0.25, 0.8, 1, false}},
        {"cry_hey_high", {0.25, 0.8, 1, false}},  {"garage_ambience_loop", {2.0, 8.0, 2, true}},
        {"death_scream", {0.5, 1.5, 1, false}},   {"death_groan", {0.6, 1.6, 1, false}},
    };
    return all;
}

class SoundBankTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { bank_ = new SoundBank(); }
    static void TearDownTestSuite() {
        delete bank_;
        bank_ = nullptr;
    }
    static const SoundBank& bank() { return *bank_; }
    static SoundBank* bank_;
};

SoundBank* SoundBankTest::bank_ = nullptr;

std::size_t frames_of(const AudioClip& c, double seconds) {
    return std::min(c.frame_count(), static_cast<std::size_t>(seconds * c.sample_rate()));
}

TEST_F(SoundBankTest, EverySoundIsThereByItsNameAndNothingElse) {
    std::vector<std::string> names;
    for (const auto& [name, e] : expected()) names.push_back(name);
    std::vector<std::string> have = bank().names();
    std::sort(have.begin(), have.end());
    EXPECT_EQ(have, names);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const ClipPtr& clip = bank().get(name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name(), name);
        EXPECT_EQ(clip->sample_rate(), 44100);
        EXPECT_EQ(clip->channels(), expected().at(name).channels);
        EXPECT_EQ(SoundBank::loops(name), expected().at(name).loops);
        EXPECT_EQ(bank().find(name), clip);
    }
    EXPECT_EQ(bank().find("trumpet"), nullptr);
    EXPECT_THROW(bank().get("trumpet"), std::out_of_range);
    for (auto v : SoundBank::footsteps()) EXPECT_TRUE(bank().find(v)) << v;
    for (auto v : SoundBank::cries()) EXPECT_TRUE(bank().find(v)) << v;
}

// The bank names every clip with its length at once and synthesises nothing
// until a clip's samples are asked for: a silent run keeps voices by length
// alone. The lengths it declares are those the recipes make.
TEST(SoundBankShapes, AFreshBankMakesNothingAndDeclaresWhatEachRecipeMakes) {
    const SoundBank fresh;
    Log log;
    log.set_echo(false);
    const auto audio = AudioSystem::open(log, AudioMode::headless);
    const Nanos start = 1'000'000'000;
    for (const SoundRecipeEntry& entry : SoundBank::catalogue()) {
        SCOPED_TRACE(std::string(entry.name));
        const ClipPtr& clip = fresh.get(entry.name);
        const VoiceId voice = audio->play(clip, {}, start);
        EXPECT_TRUE(audio->is_playing(voice, start + clip->length_ns() - 1));
        EXPECT_FALSE(audio->is_playing(voice, start + clip->length_ns()));
        EXPECT_FALSE(clip->samples_ready());

        const ClipPtr made = entry.make();
        EXPECT_EQ(clip->frame_count(), made->frame_count());
        EXPECT_EQ(clip->channels(), made->channels());
        EXPECT_EQ(clip->sample_rate(), made->sample_rate());
        EXPECT_EQ(clip->name(), made->name());
    }
}

TEST_F(SoundBankTest, EachIsAudibleUnclippedAndAboutAsLongAsItsUseNeeds) {
    for (const std::string& name : bank().names()) {
        SCOPED_TRACE(name);
        const AudioClip& c = *bank().get(name);
        const Expect& e = expected().at(name);
        EXPECT_GE(c.length(), e.min_seconds);
        EXPECT_LE(c.length(), e.max_seconds);
        for (int ch = 0; ch < c.channels(); ++ch) {
            const float p = peak(c, ch);
            EXPECT_GT(p, 0.2f);
            EXPECT_GT(rms(c, ch), 0.02f);
            EXPECT_LE(p, 0.95f);  // headroom below full scale
            std::size_t bad = 0;
            for (std::size_t i = 0; i < c.frame_count(); ++i)
                if (!std::isfinite(c.sample(i, ch))) ++bad;
            EXPECT_EQ(bad, 0u);
        }
    }
}

TEST_F(SoundBankTest, NoneHasTheFlatTopsOfASquareBeepOrOfClipping) {
    // A square wave or a clipped sound sits at its peak for a large share of
    // its samples; shaped sounds touch it only for an instant.
    for (const std::string& name : bank().names()) {
        SCOPED_TRACE(name);
        const AudioClip& c = *bank().get(name);
        for (int ch = 0; ch < c.channels(); ++ch) {
            const float p = peak(c, ch);
            std::size_t near_peak = 0;
            for (std::size_t i = 0; i < c.frame_count(); ++i)
                if (std::abs(c.sample(i, ch)) >= 0.98f * p) ++near_peak;
            EXPECT_LT(static_cast<double>(near_peak) / c.frame_count(), 0.005) << near_peak << " samples near the peak";
        }
    }
}

TEST_F(SoundBankTest, OneShotsRiseFromSilenceAndDieAway) {
    for (const std::string& name : bank().names()) {
        if (SoundBank::loops(name)) continue;
        SCOPED_TRACE(name);
        const AudioClip& c = *bank().get(name);
        const std::size_t n = c.frame_count();
        // No click at either end...
        EXPECT_LT(std::abs(c.sample(0)), 1e-3f);
        EXPECT_LT(std::abs(c.sample(n - 1)), 1e-3f);
        // ...and an envelope: the last tenth is far quieter than the loudest moment.
        const float loudest = rms(c, 0, audio_test::loudest_window(c, 0, frames_of(c, 0.02)));
        EXPECT_LT(rms(c, 0, Span{n - n / 10, n}), 0.4f * loudest);
    }
}

TEST_F(SoundBankTest, LoopsJoinWithoutAClick) {
    for (const std::string& name : bank().names()) {
        if (!SoundBank::loops(name)) continue;
        SCOPED_TRACE(name);
        const AudioClip& c = *bank().get(name);
        const std::size_t n = c.frame_count();
        for (int ch = 0; ch < c.channels(); ++ch) {
            // The step from the last sample to the first is no bigger than the
            // wave's usual steps...
            const float seam = std::abs(c.sample(0, ch) - c.sample(n - 1, ch));
            const float step = rms_step(c, ch);
            EXPECT_LT(seam, 3.0f * step) << "seam " << seam << ", usual step " << step;
            // ...and its curve goes on: the slope across the seam matches the slopes beside it.
            const float slope_in = c.sample(n - 1, ch) - c.sample(n - 2, ch);
            const float slope_across = c.sample(0, ch) - c.sample(n - 1, ch);
            EXPECT_LT(std::abs(slope_across - slope_in), 3.0f * step);
            // The level does not jump either.
            const std::size_t w = frames_of(c, 0.05);
            const float tail = rms(c, ch, {n - w, n});
            const float head = rms(c, ch, {0, w});
            EXPECT_GT(head, 0.6f * tail);
            EXPECT_LT(head, tail / 0.6f);
        }
    }
}

// Cosine similarity of two clips' first channel over their common length.
double likeness(const AudioClip& a, const AudioClip& b) {
    const std::size_t n = std::min(a.frame_count(), b.frame_count());
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ab += double(a.sample(i)) * b.sample(i);
        aa += double(a.sample(i)) * a.sample(i);
        bb += double(b.sample(i)) * b.sample(i);
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

TEST_F(SoundBankTest, VariantsAndNeighboursAreNotCopiesOfEachOther) {
    const auto& names = bank().names();
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            EXPECT_LT(std::abs(likeness(*bank().get(names[i]), *bank().get(names[j]))), 0.8)
                << names[i] << " and " << names[j];
    // The gold part's chime is its own sound, longer and higher than the coin.
    EXPECT_GT(bank().get(sound::gold_part)->length(), bank().get(sound::coin)->length());
}

TEST_F(SoundBankTest, TheSameSoundsOnEveryBuild) {
    for (const SoundRecipeEntry& entry : SoundBank::catalogue()) {
        if (entry.name != sound::footstep_3 && entry.name != sound::sea_waves_loop && entry.name != sound::cry_ouch)
            continue;
        SCOPED_TRACE(std::string(entry.name));
        const ClipPtr again = entry.make();
        const ClipPtr& first = bank().get(entry.name);
        ASSERT_EQ(again->frame_count(), first->frame_count());
        EXPECT_TRUE(std::equal(again->float_samples().begin(), again->float_samples().end(),
                               first->float_samples().begin()));
    }
}

TEST_F(SoundBankTest, EachSurvivesAWavFile) {
    audio_test::TempDir dir;
    for (const std::string& name : bank().names()) {
        SCOPED_TRACE(name);
        const auto path = dir.path() / (name + ".wav");
        ASSERT_TRUE(save_wav(path, *bank().get(name)));
        const WavResult back = load_wav(path);
        ASSERT_TRUE(back) << back.error;
        EXPECT_EQ(back.clip->frame_count(), bank().get(name)->frame_count());
        EXPECT_TRUE(std::equal(back.clip->float_samples().begin(), back.clip->float_samples().end(),
                               bank().get(name)->float_samples().begin()));
    }
}

}  // namespace
}  // namespace talmesa
