// One preference write on the SQLite store: each call commits, so this is the
// cost the game pays when a setting changes mid-frame. Per-write times are
// taken one by one so the tail (p99, max) shows, not just the mean.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/prefs/disk_faults.hpp"
#include "engine/prefs/pref_store.hpp"

namespace talmesa {
namespace {

namespace fs = std::filesystem;

class BenchDir {
public:
    BenchDir() {
        std::string pattern = (fs::temp_directory_path() / "talmesa-prefs-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
        path_ = pattern;
    }
    ~BenchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void report_percentiles(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double q) { return micros[static_cast<std::size_t>(q * static_cast<double>(micros.size() - 1))]; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["p999_us"] = at(0.999);
    state.counters["max_us"] = micros.back();
    // Writes that would cost a frame a visible hitch.
    state.counters["over_2ms"] =
        static_cast<double>(micros.end() - std::upper_bound(micros.begin(), micros.end(), 2000.0));
}

// `write(store, i)` does the i-th write; the loop runs a fixed number of writes.
// `between(i)`, when given, runs before the i-th write, outside its time.
template <class Write, class Between = void (*)(std::int64_t)>
void run_writes(benchmark::State& state, Write write, Between between = [](std::int64_t) {}) {
    BenchDir dir;
    Log log;
    log.set_echo(false);
    // Counts what this thread does to the disk (the shim passes everything on).
    disk_faults::install();
    auto store = SqlitePrefStore::open(dir.path() / "prefs.db", log);
    if (!dynamic_cast<SqlitePrefStore*>(store.get())) {
        state.SkipWithError("no SQLite store could be opened in the temp dir");
        return;
    }
    // A store of realistic size: a few hundred settings and progress values.
    for (int i = 0; i < 300; ++i) store->set_int("setting " + std::to_string(i), i);

    disk_faults::watch_this_thread();
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(state.max_iterations));
    std::int64_t i = 0;
    bool ok = true;
    for (auto _ : state) {
        between(i);
        const auto start = std::chrono::steady_clock::now();
        ok = write(*store, i++) && ok;
        const auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    if (!ok) state.SkipWithError("a write failed");
    report_percentiles(state, micros);
    // fsyncs and copies of the WAL into the file that the writing thread waited for.
    state.counters["own_syncs"] = static_cast<double>(disk_faults::watched().syncs);
    state.counters["own_file_writes"] = static_cast<double>(disk_faults::watched().main_file_writes);
}

void BM_PrefWriteSameInt(benchmark::State& state) {
    run_writes(state, [](PrefStore& store, std::int64_t i) { return store.set_int("money", static_cast<std::int32_t>(i)); });
}

// What the game mostly does: many keys, all three types.
void BM_PrefWriteMixed(benchmark::State& state) {
    std::vector<std::string> keys;
    for (int k = 0; k < 64; ++k) keys.push_back("key " + std::to_string(k));
    run_writes(state, [&](PrefStore& store, std::int64_t i) {
        const std::string& key = keys[static_cast<std::size_t>(i) % keys.size()];
        switch (i % 3) {
            case 0: return store.set_int(key, static_cast<std::int32_t>(i));
            case 1: return store.set_float(key, static_cast<float>(i) * 0.5f);
            default: return store.set_string(key, "car " + std::to_string(i));
        }
    });
}

// The game's own rhythm, sped up: a save of a few keys, then a pause (the
// world controller saves every 2 s; here 25 ms, just past the quiet the copy
// of the WAL into the file waits for), as in a session.
void BM_PrefWriteGamePace(benchmark::State& state) {
    const char* keys[] = {"moneys_save", "goldparts_save", "player_posX", "player_posY", "player_posZ", "player_rotY"};
    run_writes(
        state,
        [&](PrefStore& store, std::int64_t i) {
            const std::size_t k = static_cast<std::size_t>(i) % std::size(keys);
            return k < 2 ? store.set_int(keys[k], static_cast<std::int32_t>(i))
                         : store.set_float(keys[k], static_cast<float>(i));
        },
        [&](std::int64_t i) {
            if (i > 0 && i % static_cast<std::int64_t>(std::size(keys)) == 0) {
                state.PauseTiming();
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
                state.ResumeTiming();
            }
        });
}

// Reads come from the in-memory copy; this is the per-frame cost.
void BM_PrefReadFloat(benchmark::State& state) {
    BenchDir dir;
    Log log;
    log.set_echo(false);
    auto store = SqlitePrefStore::open(dir.path() / "prefs.db", log);
    for (int i = 0; i < 300; ++i) store->set_float("setting " + std::to_string(i), static_cast<float>(i));
    for (auto _ : state) benchmark::DoNotOptimize(store->get_float("setting 150"));
}

constexpr benchmark::IterationCount kWrites = 20000;
BENCHMARK(BM_PrefWriteSameInt)->Iterations(kWrites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrefWriteMixed)->Iterations(kWrites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrefWriteGamePace)->Iterations(6000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrefReadFloat);

}  // namespace
}  // namespace talmesa
