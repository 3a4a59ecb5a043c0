#pragma once
// The GL driver and D-Bus (behind SDL's video, events and controllers) keep
// allocations for the life of the process, some in modules unloaded before
// exit. They are not ours to free, so in sanitizer builds the leak checker
// ignores what is allocated while one of these is alive; elsewhere it is nothing.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace talmesa {

#if defined(__SANITIZE_ADDRESS__)
using DriverAllocations = __lsan::ScopedDisabler;
#else
struct DriverAllocations {
    DriverAllocations() {}  // user-provided, so an unused guard draws no warning
};
#endif

// In sanitizer builds, keeps the modules loaded so far (the GL driver's)
// mapped to the end of the process; nothing elsewhere.
void keep_driver_modules_loaded();

}  // namespace talmesa
