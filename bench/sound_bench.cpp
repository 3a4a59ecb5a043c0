// What the game's sounds cost: building the whole bank at start-up, each
// sound on its own, and the audio system's per-frame bookkeeping.
#include <benchmark/benchmark.h>

#include <string>

#include "content/sounds/sound_bank.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"

namespace talmesa {
namespace {

// What start-up pays: every sound named with its length, none synthesised.
void BM_SoundBankStart(benchmark::State& state) {
    double seconds_of_sound = 0.0;
    for (auto _ : state) {
        SoundBank bank;
        benchmark::DoNotOptimize(bank);
        seconds_of_sound = 0.0;
        for (const auto& name : bank.names()) seconds_of_sound += bank.get(name)->length();
    }
    state.counters["sounds"] = static_cast<double>(SoundBank::catalogue().size());
    state.counters["seconds_of_sound"] = seconds_of_sound;
}
BENCHMARK(BM_SoundBankStart)->Unit(benchmark::kMicrosecond);

// Every sound synthesised: what a run on a real device pays in all, clip by
// clip, the first time each is played.
void BM_SoundBankSynthesiseAll(benchmark::State& state) {
    for (auto _ : state) {
        SoundBank bank;
        for (const auto& name : bank.names()) benchmark::DoNotOptimize(bank.get(name)->data());
    }
}
BENCHMARK(BM_SoundBankSynthesiseAll)->Unit(benchmark::kMillisecond);

// One sound at a time, to see which recipe costs what.
void BM_SoundRecipe(benchmark::State& state) {
    const SoundRecipeEntry& entry = SoundBank::catalogue().at(static_cast<std::size_t>(state.range(0)));
    state.SetLabel(std::string(entry.name));
    for (auto _ : state) benchmark::DoNotOptimize(entry.make());
}
BENCHMARK(BM_SoundRecipe)
    ->DenseRange(0, static_cast<int>(SoundBank::catalogue().size()) - 1)
    ->Unit(benchmark::kMillisecond);

// The audio system's frame with n voices playing (silent output: the
// bookkeeping alone, as in headless runs).
void BM_AudioFrameWithVoices(benchmark::State& state) {
    Log log;
    log.set_echo(false);
    auto audio = AudioSystem::open(log, AudioMode::headless);
    const SoundBank bank;
    const auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) audio->play(bank.get(sound::engine_loop), VoiceParams{.loop = true}, 0);
    Nanos now = 0;
    for (auto _ : state) {
        now += 16'666'667;
        audio->begin_frame(now);
    }
    state.counters["voices"] = static_cast<double>(audio->voice_count());
}
BENCHMARK(BM_AudioFrameWithVoices)->Arg(16)->Arg(128);

}  // namespace
}  // namespace talmesa
