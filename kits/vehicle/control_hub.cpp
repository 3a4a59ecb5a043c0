#include "kits/vehicle/control_hub.hpp"

#include "engine/core/scene.hpp"

namespace talmesa {

HubRef HubRef::find(const Scene& scene) {
    VehicleControlHub* hub = scene.find_component<VehicleControlHub>();
    if (!hub) return {};
    // The scene only holds components, so the cast back always succeeds.
    return HubRef(dynamic_cast<Component*>(hub), hub);
}

}  // namespace talmesa
