#include "engine/platform/driver_allocations.hpp"

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

namespace talmesa {

void keep_driver_modules_loaded() {
#if defined(__SANITIZE_ADDRESS__)
    // The GL driver is unloaded when its last window closes, and with it the
    // globals that still point at its caches: the leak checker would then
    // report those caches. Pinning every module loaded so far keeps them seen.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0] == '/') dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

}  // namespace talmesa
