#pragma once
// Puts a coin at its own place when the scene starts and, once that coin is
// gone (taken, or removed by its own roll), a new one about two minutes later.
// It looks for its coin only every 6 to 10 seconds; an idle frame is one flag test.
#include "engine/core/component.hpp"
#include "engine/core/countdown.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"

namespace talmesa {

class MoneySpawnPoint : public Component {
public:
    // Seconds between looks at the coin, and the countdown's head start, upper ends excluded.
    static constexpr int check_min_seconds = 6;
    static constexpr int check_max_exclusive = 11;
    static constexpr int head_start_max_exclusive = 10;
    static constexpr float respawn_seconds = 120.0f;

    // The coin to create: an object with moneta and its trigger volume.
    Template money_pref;

    GameObject* current_coin() const { return this_money.get(); }
    bool counting_down() const { return new_spawn; }
    float countdown() const { return new_spawn_timer; }

    void start() override;
    void update() override;
    Routine Check_for_new_spawn();

private:
    void spawn();

    Handle<GameObject> this_money;
    float new_spawn_timer = 0.0f;
    Countdown spawn_clock_;  // new_spawn_timer in whole nanoseconds
    bool new_spawn = false;
};

}  // namespace talmesa
