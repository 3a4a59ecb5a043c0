/*
 * Counts heap allocations by replacing the global new and delete and hooking Bullet's allocator.
 * Each request passes through note, which adds to a per-thread state while an AllocationCounter is
 * alive and, if tracing is on, stores the call stack. The counter resets and starts that state,
 * its destructor stops it, and report groups the stored stacks. Since the state is shared within a
 * thread, use one counter at a time there.
 */
#include "tests/support/alloc_counter.hpp"

#include <LinearMath/btAlignedAllocator.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <new>
#include <vector>

namespace talmesa::testing {
namespace {

constexpr int kDepth = 14;
struct Stack {
    void* frames[kDepth];
    int size;
    // Orders stacks by their frames alone, so equal call paths become one key in the report's map.
    bool operator<(const Stack& o) const {
        return std::lexicographical_compare(frames, frames + size, o.frames, o.frames + o.size);
    }
};

// Plain storage: the counter must not allocate through itself.
constexpr std::size_t kMaxTraces = 1 << 16;
struct State {
    bool counting = false;
    bool tracing = false;
    bool inside = false;  // within our own bookkeeping
    std::size_t count = 0;
    std::size_t bytes = 0;
    Stack* traces = nullptr;
    std::size_t traced = 0;
};
// Each thread has its own state, so allocations made on other threads do not show up in this
// thread's counter.
thread_local State state;

void note(std::size_t size) {
    State& s = state;
    if (!s.counting || s.inside) return;
    ++s.count;
    s.bytes += size;
    // When the table is full, allocations are still counted but their stacks are no longer kept.
    if (s.tracing && s.traced < kMaxTraces) {
        // Taking a backtrace may itself allocate; the flag makes note return at once, which
        // prevents recursion and false counts.
        s.inside = true;
        Stack& st = s.traces[s.traced++];
        st.size = backtrace(st.frames, kDepth);
        s.inside = false;
    }
}

void* allocate(std::size_t size) {
    note(size);
    // A zero-size new must still return a usable non-null pointer, so at least one byte is
    // requested.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocate_aligned(std::size_t size, std::align_val_t align) {
    note(size);
    const auto a = static_cast<std::size_t>(align);
    // The size is rounded up to a multiple of the alignment for aligned_alloc: 100 bytes at 64
    // become 128. A size of zero becomes one full alignment unit.
    const std::size_t rounded = (size + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded ? rounded : a)) return p;
    throw std::bad_alloc();
}

// Bullet allocates through its own hooks, on malloc: counted the same way.
void* bullet_alloc(std::size_t size) {
    note(size);
    // Failure comes back as null here, where the operators throw.
    return std::malloc(size);
}
void bullet_free(void* p) { std::free(p); }
// Before main, so everything Bullet ever allocates goes through it.
const bool bullet_hooked = [] {
    btAlignedAllocSetCustom(bullet_alloc, bullet_free);
    return true;
}();

}  // namespace

AllocationCounter::AllocationCounter() {
    State& s = state;
    s.count = 0;
    s.bytes = 0;
    s.traced = 0;
    // Tracing depends on the variable being present, whatever its value.
    s.tracing = std::getenv("TALMESA_ALLOC_TRACE") != nullptr;
    if (s.tracing && !s.traces) {
        s.inside = true;
        // The table comes straight from malloc, not from the counted operators, and is kept for
        // later counters on the same thread.
        s.traces = static_cast<Stack*>(std::malloc(sizeof(Stack) * kMaxTraces));
        void* warm[2];
        backtrace(warm, 2);  // loads the unwinder before counting starts
        s.inside = false;
    }
    // Counting starts last, so the setup above is left out of the figures.
    s.counting = true;
}

AllocationCounter::~AllocationCounter() { state.counting = false; }

std::size_t AllocationCounter::count() const { return state.count; }
std::size_t AllocationCounter::bytes() const { return state.bytes; }

std::string AllocationCounter::report(std::size_t top) const {
    State& s = state;
    const bool was = s.counting;
    // Building the report allocates strings and maps, so counting pauses here and the earlier
    // setting is put back at the end.
    s.counting = false;
    std::string out;
    if (!s.tracing) {
        out = "(set TALMESA_ALLOC_TRACE=1 to see where they come from)\n";
    } else {
        std::map<Stack, std::size_t> seen;
        for (std::size_t i = 0; i < s.traced; ++i) ++seen[s.traces[i]];
        std::vector<std::pair<std::size_t, Stack>> sorted;
        for (const auto& [stack, n] : seen) sorted.emplace_back(n, stack);
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (std::size_t i = 0; i < sorted.size() && i < top; ++i) {
            out += std::to_string(sorted[i].first) + " allocations from:\n";
            Stack st = sorted[i].second;
            char** names = backtrace_symbols(st.frames, st.size);
            // Frame 0 lies in the bookkeeping itself, so printing starts with the next one.
            for (int f = 1; f < st.size; ++f) out += std::string("    ") + (names ? names[f] : "?") + "\n";
            // The names come as one malloc block, so a single free releases both the array and its
            // strings.
            std::free(names);
        }
    }
    s.counting = was;
    return out;
}

}  // namespace talmesa::testing

// The replaceable global allocation functions, all on malloc and free.
void* operator new(std::size_t size) { return talmesa::testing::allocate(size); }
void* operator new[](std::size_t size) { return talmesa::testing::allocate(size); }
// The nothrow forms share the throwing path and turn its exception into null, so they are counted
// in the same way.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return talmesa::testing::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return talmesa::testing::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t a) { return talmesa::testing::allocate_aligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return talmesa::testing::allocate_aligned(size, a); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return talmesa::testing::allocate_aligned(size, a);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return talmesa::testing::allocate_aligned(size, a);
    } catch (...) {
        return nullptr;
    }
}
// Plain and aligned memory both come from the malloc family, so every form of delete can use free
// and ignore the size and alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
