/*
 * Shows the car's speed and switches the get-out button and door volume, all depending on whether
 * the follow camera's object is active. start() fills in references left empty; late_update() then
 * works from one speed reading per frame. The number and dial are rewritten only when their
 * rounded value changes, while the bar is resized every driving frame.
 */
#include "kits/vehicle/driving_display.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "kits/vehicle/car_controller.hpp"
#include "kits/vehicle/car_names.hpp"

namespace talmesa {

void DrivingDisplay::start() {
    if (!hub) hub = HubRef::find(scene());
    if (!door_no_ext_collision && car)
        door_no_ext_collision = car->game_object().find_descendant(car_names::door_no_ext_collision);
}

bool DrivingDisplay::driving_view() const {
    const GameObject* cam = car_camera.get();
    return cam && cam->active();
}

void DrivingDisplay::late_update() {
    const bool driving = driving_view();
    const float speed = car ? car->speed() : 0.0f;

    if (GameObject* panel = speedometer.get(); panel && panel->active_self() != driving) panel->set_active(driving);
    if (driving) {
        const int shown = static_cast<int>(std::lround(speed));
        // The remembered number changes only once a label has taken it, so a label assigned later
        // still gets its text.
        if (UiText* text = speed_text.get(); text && shown != shown_speed_) {
            text->set_text(std::to_string(shown));
            shown_speed_ = shown;
        }
        const float fill = dial_full_kmh > 0.0f ? std::clamp(speed / dial_full_kmh, 0.0f, 1.0f) : 0.0f;
        // Any started segment lights: with 10 segments and 220 full, 110 gives 5 and 111 gives 6.
        // The small subtraction absorbs float error at exact steps, and zero speed still gives 0.
        const int lit = static_cast<int>(std::ceil(fill * static_cast<float>(dial_segments.size()) - 1e-4f));
        if (lit != lit_) {
            for (std::size_t i = 0; i < dial_segments.size(); ++i)
                if (UiImage* seg = dial_segments[i].get())
                    seg->color = static_cast<int>(i) < lit ? segment_lit : segment_dim;
            lit_ = lit;
        }
        if (RectTransform* bar = speed_bar.get()) bar->size_delta.x = bar_full_width * fill;
    }

    if (GameObject* button = get_out_button.get()) {
        const VehicleControlHub* h = hub.get();
        // Without a hub, only the camera and speed decide.
        const bool allowed = !h || h->outcat_possible();
        const bool shown = driving && speed < get_out_below_kmh && allowed;
        if (button->active_self() != shown) button->set_active(shown);
    }
    if (GameObject* volume = door_no_ext_collision.get(); volume && volume->active_self() != driving)
        volume->set_active(driving);
}

}  // namespace talmesa
