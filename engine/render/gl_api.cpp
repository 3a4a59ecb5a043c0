/*
 * Fills the function table from the loader, asking for every name even after a miss, while
 * reporting just the first one missing.
 */
#include "engine/render/gl_api.hpp"

namespace talmesa {

bool GlApi::load(const GlLoader& loader, std::string& missing) {
    loaded_ = false;
    missing.clear();
#define TALMESA_GL_LOAD(type, member, name)                 \
    member = reinterpret_cast<type>(loader(name));          \
    if (!member && missing.empty()) missing = name;
    TALMESA_GL_FUNCTIONS(TALMESA_GL_LOAD)
#undef TALMESA_GL_LOAD
    loaded_ = missing.empty();
    return loaded_;
}

}  // namespace talmesa
