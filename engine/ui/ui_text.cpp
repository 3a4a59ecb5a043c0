/*
 * Waking a label makes sure its scene has a UiSystem.
 */
#include "engine/ui/ui_text.hpp"

#include "engine/core/scene.hpp"
#include "engine/ui/ui_system.hpp"

namespace talmesa {

void UiText::awake() { scene().system<UiSystem>(); }

}  // namespace talmesa
