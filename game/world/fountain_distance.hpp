#pragma once
// The park fountain's water runs only while the camera is near: a check every
// two seconds starts the spray within 52 metres and stops it farther away.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/render/particle_system.hpp"

namespace talmesa {

class fountain_distance : public Component {
public:
    static constexpr float kRunDistance = 52.0f;
    static constexpr double kCheckSeconds = 2.0;

    Handle<GameObject> main_camera;
    // What carries its own spray: its object, taken before the first frame.
    // (A particle system's own `lifetime` setting hides the one handles
    // watch, so the spray is reached through its object.)
    Handle<GameObject> particleObject;
    ParticleSystem* particles() const;

    void start() override;

private:
    Routine Check_player_distance();
};

}  // namespace talmesa
