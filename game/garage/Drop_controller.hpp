#pragma once
// Holds the city's five part drops, so the scene has them in one place. It
// does nothing of its own: each drop looks after itself.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class Drop_controller : public Component {
public:
    Handle<GameObject> drop_wheel03, drop_wheel04, drop_wheel05, drop_spoiler02, drop_spoiler03;
};

}  // namespace talmesa
