#pragma once
// Zones where the player may not leave the car (a tunnel, an expressway).
//
// A zone counts the player's car (the one that carries the
// door_no_ext_collision volume) while the player drives it. Traffic,
// passers-by and the parked car going in and out change nothing; getting in
// inside a zone closes the way out again at the next physics step; and a car
// in two zones at once is let out only when it has left both.
//
// Where the car would offer the way out but a zone withholds it (slowed to
// a stop on a clearway), the zone says why with a hint, once each time the
// car comes into the zones; the hint goes when the car leaves them.
#include "engine/core/component.hpp"

namespace talmesa {

class Car_noexit_collider_controll : public Component {
public:
    // Leaving the car is allowed where the car stands now.
    static inline bool outcat_possible = false;

    // How many zones hold the driven car now.
    static int cars_inside() { return inside_; }

    void start() override;
    void on_trigger_enter(GameObject& other) override;
    void on_trigger_stay(GameObject& other) override;
    void on_trigger_exit(GameObject& other) override;
    void on_disable() override;

private:
    // The car `other` belongs to, if it is one that can be driven, and whether it is driven now.
    static GameObject* drivable_car(GameObject& other, bool* driven);
    void hold(const GameObject& car);
    void release();

    static inline int inside_ = 0;
    // The hint was raised since the car last came into the zones.
    static inline bool hinted_ = false;
    bool holds_ = false;
};

}  // namespace talmesa
