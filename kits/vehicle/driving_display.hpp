#pragma once
// The driving screen's live parts: the speedometer (a number and a dial of
// segments that light up with speed, or a bar), the get-out button, and the
// car's door_no_ext_collision volume.
//
// "Driving" here is the car-follow camera being enabled (its object shown).
// Then the speedometer shows; the get-out button shows while the car goes
// slower than 20 km/h where the hub allows leaving the car; and
// door_no_ext_collision is shown every frame. Otherwise all three are
// hidden. Put this on an object that stays shown (the HUD canvas).
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "kits/vehicle/control_hub.hpp"

namespace talmesa {

class CarController;
class RectTransform;
class UiImage;
class UiText;

class DrivingDisplay : public Component {
public:
    Handle<CarController> car;
    Handle<GameObject> car_camera;
    HubRef hub;  // found in the scene when not given

    Handle<GameObject> speedometer;  // the panel
    Handle<UiText> speed_text;       // the number, in km/h
    // Lit one by one as the speed climbs to dial_full_kmh.
    std::vector<Handle<UiImage>> dial_segments;
    glm::vec4 segment_lit{1.0f, 0.55f, 0.12f, 1.0f};
    glm::vec4 segment_dim{1.0f, 1.0f, 1.0f, 0.18f};
    float dial_full_kmh = 220.0f;
    // A bar whose width grows with speed, as an alternative to the dial.
    Handle<RectTransform> speed_bar;
    float bar_full_width = 320.0f;

    Handle<GameObject> get_out_button;
    // Slower than this the car offers the way out (where leaving it is allowed).
    static constexpr float kGetOutBelowKmh = 20.0f;
    float get_out_below_kmh = kGetOutBelowKmh;
    // Found on the car by name when not given.
    Handle<GameObject> door_no_ext_collision;

    bool driving_view() const;

    void start() override;
    void late_update() override;

private:
    int lit_ = -1;
    int shown_speed_ = -1;
};

}  // namespace talmesa
