/*
 * Turns the player's presence in a volume into a hint request, passed on through shared fields of
 * UIGame_promt that its update picks up. The stored flag is written with the request, not when the
 * window appears, and the volume then removes itself.
 */
#include "game/prompts/Prompts_trigger_controller.hpp"

#include "engine/core/game_object.hpp"
#include "game/prompts/UIGame_promt.hpp"
#include "game/shared/names.hpp"
#include "game/shared/save_keys.hpp"

namespace talmesa {

void Prompts_trigger_controller::start() {
    const PrefStore& store = prefs();
    if ((prompt_nomber == kStartGame && is_set(store, keys::startPrompt_save)) ||
        (prompt_nomber == kNearCar && is_set(store, keys::nearcarPrompt_save)))
        game_object().destroy();
}

void Prompts_trigger_controller::on_trigger_stay(GameObject& other) {
    if (!other.compare_tag(names::tag_player)) return;
    // A volume already marked for removal can still be reported as touched, and must not act
    // twice.
    if (game_object().destroy_pending()) return;
    PrefStore& store = prefs();
    if (prompt_nomber == kStartGame) {
        if (!is_set(store, keys::startPrompt_save)) {
            set_flag(store, keys::startPrompt_save);
            UIGame_promt::prompt_active = true;
            UIGame_promt::prompt_nomber = UIGame_promt::kStartGame;
        }
        game_object().destroy();
    } else if (prompt_nomber == kNearCar) {
        if (!is_set(store, keys::nearcarPrompt_save)) {
            set_flag(store, keys::nearcarPrompt_save);
            UIGame_promt::prompt_active = true;
            // The car hint also asks for a stop, so it replaces a hint that is waiting or on
            // screen instead of queueing behind it.
            UIGame_promt::prompt_stopactive = true;
            UIGame_promt::prompt_nomber = UIGame_promt::kFirstNearCar;
        }
        game_object().destroy();
    }
}

}  // namespace talmesa
