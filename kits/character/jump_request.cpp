#include "kits/character/jump_request.hpp"

#include "engine/core/scene.hpp"

namespace talmesa {

JumpRequestsRef JumpRequestsRef::find(const Scene& scene) {
    JumpRequestsRef out;
    JumpRequests* requests = scene.find_component<JumpRequests>();
    if (!requests) return out;
    // The scene only holds components, so the cast back always succeeds.
    out.owner_ = dynamic_cast<Component*>(requests);
    out.requests_ = requests;
    return out;
}

}  // namespace talmesa
