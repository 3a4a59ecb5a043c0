#pragma once
// A coin in the city. It decides once, before its first frame, whether it is
// money, a gold part or nothing (then it removes itself); it spins in place,
// and the player on foot or in their car takes it by touching its trigger
// (traffic passes through).
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/scene.hpp"

namespace talmesa {

class moneta : public Component {
public:
    enum class Kind { nothing, money, gold_part };

    // The roll is a whole number from 1 to 98: up to 20 is nothing, 97 and 98
    // a gold part, everything between money (76 in 98).
    static constexpr int roll_min = 1;
    static constexpr int roll_max_exclusive = 99;
    static Kind kind_for_roll(int roll);
    // What money pays, the upper end excluded.
    static constexpr int money_min = 20;
    static constexpr int money_max_exclusive = 60;
    static constexpr float spin_degrees_per_second = 50.0f;

    Handle<GameObject> moneymodel;
    Handle<GameObject> goldpartmodel;
    Handle<GameObject> moneyLight;
    Handle<GameObject> goldpartLight;
    // Left behind where the coin was taken; carries money_ring_destroy and a sound source.
    Template ring_sound_destroy;
    // The gold part's own ring, when it has one; otherwise it leaves ring_sound_destroy too.
    Template goldpart_ring_sound_destroy;
    // Left where the coin was taken too: carries PickupPopup, which shows what it paid.
    Template pickup_popup;

    // The roll, held as a float; whatever the scene put here is overwritten before the first frame.
    float random_chance = 0.0f;

    bool is_money() const { return money_change; }
    bool is_gold_part() const { return crystal_change; }
    float turned_degrees() const { return rotate_y; }

    void start() override;
    void update() override;
    void on_trigger_enter(GameObject& other) override;

private:
    // Never wrapped: the rotation is rebuilt from it every frame.
    float rotate_y = 0.0f;
    bool crystal_change = false;
    bool money_change = false;
};

}  // namespace talmesa
