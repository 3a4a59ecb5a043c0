#pragma once
// Where an on-screen jump button leaves its press: the game's control hub
// keeps the request until the character takes it, so each press gives one
// jump, even one made on a frame in which the character could not take it
// (getting into the car, say: the request waits for the walk that follows).
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class Scene;

class JumpRequests {
public:
    virtual ~JumpRequests() = default;
    // True once per request: taking it clears it.
    virtual bool take_jump() = 0;
};

// A weak reference to whatever keeps the requests (it goes away with its scene).
class JumpRequestsRef {
public:
    JumpRequestsRef() = default;
    JumpRequests* get() const { return owner_ ? requests_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    // The first shown component of the scene that keeps them, or empty.
    static JumpRequestsRef find(const Scene& scene);

private:
    Handle<Component> owner_;
    JumpRequests* requests_ = nullptr;
};

}  // namespace talmesa
