#pragma once
// An engine with an in-memory store and a quiet log, for benchmarks that
// build their own scenes.
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/prefs/pref_store.hpp"

namespace talmesa {

struct BenchWorld {
    Log log;
    MemoryPrefStore prefs;
    Engine engine{prefs, log};
    BenchWorld() { log.set_echo(false); }
};

}  // namespace talmesa
