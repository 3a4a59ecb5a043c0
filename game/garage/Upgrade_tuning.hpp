#pragma once
// The car's looks in the garage: wheels, paint, tint, suspension, spoiler.
// It lives on the garage controller's object; the two refresh each other.
// For now it only offers the operations the garage calls.
#include "engine/core/component.hpp"

namespace talmesa {

class Upgrade_tuning : public Component {
public:
    // Re-labels and re-marks the tuning screen for the language and the looks.
    void InsertAllParametrs();
    // Opens the wheel page of the tuning screen.
    void button_select_menu_changewheels();
    // Lifts the display car a little after a purchase.
    void DapCar();
};

}  // namespace talmesa
