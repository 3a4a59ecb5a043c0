#pragma once
// What the vehicle kit needs from the game's control hub (the game's
// GameControl implements it). The kit never reaches above itself: it finds
// the hub as a component of the scene that also derives from this interface.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class GameObject;
class Scene;

class VehicleControlHub {
public:
    virtual ~VehicleControlHub() = default;

    static constexpr int kKeyboard = 1;  // keys, gamepad; F gets in and out
    static constexpr int kTouch = 2;     // on-screen pedals and steering

    virtual int control_mode() const = 0;
    // Pedal amounts, 0..1.
    virtual float accel_forward() const = 0;
    virtual float accel_back() const = 0;
    // -1 (left) .. 1 (right).
    virtual float steer_amount() const = 0;
    virtual bool hand_brake() const = 0;
    virtual bool shift() const = 0;
    // The player is in the car, or has asked to get in.
    virtual bool driving() const = 0;
    // Asks to get in (true) or out (false); the hub applies its own rules.
    virtual void set_driving(bool on) = 0;
    // Leaving the car is allowed where it stands.
    virtual bool outcat_possible() const = 0;
    // A car part (door, bonnet, boot) is swinging.
    virtual bool open_element() const = 0;
    // Which car volume the character stands in: 0 none, 1..5 the parts, 6 the driver's door handle.
    virtual void set_trigger_number(int n) = 0;
    virtual GameObject* get_in_button() const = 0;
};

// A weak reference to the hub: the component that implements it may go away
// with its scene, and the interface alone has no lifetime to watch.
class HubRef {
public:
    HubRef() = default;
    template <class T>
    explicit HubRef(T& hub) : owner_(static_cast<Component*>(&hub)), hub_(&hub) {}

    VehicleControlHub* get() const { return owner_ ? hub_ : nullptr; }
    VehicleControlHub* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

    // The first shown component of the scene that implements the hub, or empty.
    static HubRef find(const Scene& scene);

private:
    HubRef(Component* owner, VehicleControlHub* hub) : owner_(owner), hub_(hub) {}
    Handle<Component> owner_;
    VehicleControlHub* hub_ = nullptr;
};

}  // namespace talmesa
