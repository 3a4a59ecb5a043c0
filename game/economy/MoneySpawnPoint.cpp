/*
 * Creates a coin at the start, then has a slow routine notice when it is gone and set new_spawn,
 * which lets update count up to the next one.
 */
#include "game/economy/MoneySpawnPoint.hpp"

#include "engine/core/clock.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/transform.hpp"

namespace talmesa {

void MoneySpawnPoint::start() {
    spawn();
    new_spawn = false;
    start_routine(Check_for_new_spawn());
}

void MoneySpawnPoint::update() {
    if (!new_spawn) return;
    if (spawn_clock_.tick_up(new_spawn_timer, respawn_seconds, clock().delta_ns())) {
        spawn();
        // The timer stays; the next check sets it afresh.
        new_spawn = false;
    }
}

Routine MoneySpawnPoint::Check_for_new_spawn() {
    for (;;) {
        co_await wait(random().range(check_min_seconds, check_max_exclusive));
        // The second test keeps a running countdown from being set back by a later check.
        if (!this_money && !new_spawn) {
            new_spawn = true;
            // A head start of 0 to 9 seconds leaves 111 to 120 still to count.
            new_spawn_timer = static_cast<float>(random().range(0, head_start_max_exclusive));
        }
    }
}

void MoneySpawnPoint::spawn() {
    if (!money_pref.build) {
        this_money.reset();
        return;
    }
    this_money = &scene().instantiate(money_pref, transform().position(), transform().rotation());
}

}  // namespace talmesa
