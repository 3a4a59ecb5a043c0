/*
 * Waking a widget makes sure the scene's UiSystem exists; ui() fetches that system.
 */
#include "engine/ui/ui_widget.hpp"

#include "engine/core/scene.hpp"
#include "engine/ui/ui_system.hpp"

namespace talmesa {

void UiWidget::awake() { scene().system<UiSystem>(); }

UiSystem& UiWidget::ui() const { return scene().system<UiSystem>(); }

}  // namespace talmesa
