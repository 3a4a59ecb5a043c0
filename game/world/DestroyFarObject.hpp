#pragma once
// Takes a traffic car or a passer-by away once it is far from the player and
// nobody sees it, and tells the traffic manager its counts are one lower.
// Checks on a timer rather than every frame, since many of these exist at once.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class MeshRenderer;
class TrafficManager;

class DestroyFarObject : public Component {
public:
    float clearDistance = 150.0f;
    Handle<GameObject> myRoot;      // expected to contain this object
    Handle<MeshRenderer> myBody;    // the visible body tested
    bool human = false;
    bool vehicle = false;
    // The manager whose player position and counts are used; found in the
    // scene before the first frame when the builder leaves it empty.
    Handle<TrafficManager> traffic;

    void start() override;

private:
    Routine check_dist();
};

}  // namespace talmesa
