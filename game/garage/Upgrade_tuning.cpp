#include "game/garage/Upgrade_tuning.hpp"

namespace talmesa {

// The tuning screen has no pages or looks of its own yet, so there is nothing to write.
void Upgrade_tuning::InsertAllParametrs() {}
void Upgrade_tuning::button_select_menu_changewheels() {}
void Upgrade_tuning::DapCar() {}

}  // namespace talmesa
