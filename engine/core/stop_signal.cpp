/*
 * Keeps one signal number for the whole process, zero while none.
 */
#include "engine/core/stop_signal.hpp"

#include <atomic>

namespace talmesa {

namespace {
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");
}  // namespace

void note_stop_signal(int signal) noexcept {
    int none = 0;
    // Swaps only from zero: after SIGINT (2), a SIGTERM (15) changes nothing.
    g_signal.compare_exchange_strong(none, signal, std::memory_order_relaxed);
}

int stop_signal() noexcept { return g_signal.load(std::memory_order_relaxed); }

void clear_stop_signal() noexcept { g_signal.store(0, std::memory_order_relaxed); }

}  // namespace talmesa
