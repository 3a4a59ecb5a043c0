#pragma once
// Counts heap allocations made through operator new on the calling thread
// while a counter is alive. The test binary replaces the global operator new
// (tests/support/alloc_counter.cpp); nothing is counted outside a counter.
//
// With TALMESA_ALLOC_TRACE set in the environment, a counter also records
// where each allocation came from and `report()` lists the busiest places.
#include <cstddef>
#include <string>

namespace talmesa::testing {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    std::size_t count() const;
    std::size_t bytes() const;
    // The call stacks seen most often (when tracing), most frequent first.
    std::string report(std::size_t top = 12) const;
};

}  // namespace talmesa::testing
