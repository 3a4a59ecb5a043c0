#pragma once
// Puts the rating terminal at one of its places when the city starts, unless
// the player has already rated, opened the store page or removed it.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/scene.hpp"

namespace talmesa {

class Rating_terminal_spawn : public Component {
public:
    Template rate_terminal_template;
    std::vector<Handle<GameObject>> spawn_terminal_points;

    void start() override;

    // The terminal placed this time, if any.
    GameObject* terminal() const { return terminal_.get(); }

private:
    Handle<GameObject> spawn_point;
    Handle<GameObject> terminal_;
};

}  // namespace talmesa
