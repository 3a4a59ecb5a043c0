#pragma once
// A part drop in the city: a glowing, spinning wheel or spoiler that unlocks
// its part in the tuning screen for good when the player walks or drives
// into it (traffic passes through). It tells the garage controller, leaves its pickup sound where it
// was, and is gone.
#include <array>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/scene.hpp"
#include "game/shared/save_keys.hpp"

namespace talmesa {

class Upgrade_tuning;

// What each drop identifier unlocks: the key it stores, the tuning lock it
// lifts and the scene object the drop is, so the world controller can take
// away drops already found.
struct DropPart {
    int idetificator;
    FlagKey key;
    bool Upgrade_tuning::*lock;
    std::string_view object_name;
};
extern const std::array<DropPart, 5> kDropParts;
// Null outside 1..5.
const DropPart* find_drop_part(int idetificator);

class Drop_object : public Component {
public:
    static constexpr float spin_degrees_per_second = 90.0f;
    static constexpr float bob_height = 0.15f;       // up and down while it spins
    static constexpr float bob_seconds = 2.0f;

    Handle<GameObject> GarageControllerScene;  // its own, found before the first frame
    int idetificator = 0;
    Template ring_sound_destroy;
    // The spinning look, a child; the root stays put so the trigger does not move.
    Handle<GameObject> model;

    void start() override;
    void update() override;
    void on_trigger_enter(GameObject& other) override;

private:
    float turned_ = 0.0f;
    float bob_time_ = 0.0f;
    float model_height_ = 0.0f;
};

}  // namespace talmesa
