#include "content/cars/driving_hud.hpp"

#include <cmath>
#include <string>

#include <glm/gtc/constants.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "kits/vehicle/car_controller.hpp"
#include "kits/vehicle/driving_display.hpp"

namespace talmesa {

namespace {

// Must be at least 2, since the sweep is divided by one less than this.
constexpr int kSegments = 22;
constexpr float kDial = 230.0f;  // reference pixels across

}  // namespace

DrivingDisplay& make_driving_display(Scene& scene, GameObject& canvas, GameObject& car, GameObject& car_camera,
                                     GameObject* get_out_button) {
    DrivingDisplay& display = canvas.add_component<DrivingDisplay>();
    display.car = car.get_component<CarController>();
    display.car_camera = &car_camera;
    display.get_out_button = get_out_button;

    UiImage& dial = make_image(scene, "speedometer", canvas, ui_colors::panel, kDial * 0.5f);
    dial.raycast_target = false;
    // Top middle on a wide screen, but held from the left edge: on a narrower
    // one (4:3) it keeps clear of the counters instead of sliding over them.
    dial.game_object().get_component<RectTransform>()->place(anchors::top_left, {960.0f - kDial * 0.5f, -24.0f},
                                                             {kDial, kDial});
    display.speedometer = &dial.game_object();

    // The ring: from bottom left round the top to bottom right, like a needle's sweep.
    const float radius = kDial * 0.5f - 22.0f;
    for (int i = 0; i < kSegments; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(kSegments - 1);
        const float a = glm::radians(225.0f - 270.0f * t);  // y up: 90 is the top
        UiImage& seg = make_image(scene, "segment_" + std::to_string(i), dial.game_object(), display.segment_dim, 5.0f);
        seg.raycast_target = false;
        const float size = 10.0f + 6.0f * t;  // the high end reads bigger
        seg.game_object().get_component<RectTransform>()->place(
            anchors::center, {radius * std::cos(a), radius * std::sin(a)}, {size, size});
        display.dial_segments.emplace_back(&seg);
    }

    UiText& number = make_text(scene, "speed", dial.game_object(), "0", 68);
    number.bold = true;
    number.shadow = true;
    number.wrap = false;
    number.game_object().get_component<RectTransform>()->place(anchors::center, {0.0f, 8.0f}, {200.0f, 90.0f});
    display.speed_text = &number;
    UiText& unit = make_text(scene, "unit", dial.game_object(), "km/h", 28);
    unit.color = ui_colors::hint;
    unit.wrap = false;
    unit.game_object().get_component<RectTransform>()->place(anchors::center, {0.0f, -48.0f}, {160.0f, 40.0f});

    dial.game_object().set_active(false);
    return display;
}

}  // namespace talmesa
