/*
 * Writes the static members of four classes directly, one assignment each, so a value added to any
 * of them carries over from one run to the next in the same process until it gets a line here.
 */
#include "game/world/class_wide_values.hpp"

#include "game/control/Car_noexit_collider_controll.hpp"
#include "game/control/GameControl.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/prompts/UIGame_promt.hpp"

namespace talmesa {

void reset_class_wide_values() {
    Garage_controller::moneys = 0;
    Garage_controller::gold_parts = 0;
    // Quality starts at 1, unlike the others, which go back to zero, false or empty.
    Garage_controller::game_quality = 1;
    GameControl::manager.reset();
    GameControl::accelFwd = 0.0f;
    GameControl::accelBack = 0.0f;
    GameControl::steerAmount = 0.0f;
    GameControl::shift = false;
    GameControl::brake = false;
    GameControl::driving = false;
    GameControl::jump = false;
    Car_noexit_collider_controll::outcat_possible = false;
    UIGame_promt::prompt_active = false;
    UIGame_promt::prompt_stopactive = false;
    UIGame_promt::prompt_nomber = 0;
    Garage_controller::reclam_video_on = false;
}

}  // namespace talmesa
