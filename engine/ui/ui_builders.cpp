/*
 * Assembles widgets as small object trees. A builder typically creates an object under the given
 * parent, sizes it, adds its image and widget component, then creates the children. Moving parts
 * and field labels are reached only through the widget's handles, so they are wired before the
 * builder returns. Images of moving parts turn raycast_target off, leaving presses to the widget's
 * own object.
 */
#include "engine/ui/ui_builders.hpp"

#include "engine/core/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/pedal.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text_field.hpp"
#include "engine/ui/touch_stick.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"

namespace talmesa {
namespace {

// Anchors and pivot keep their defaults of 0.5, so the object starts centred in its parent until
// the caller places it.
RectTransform& sized(GameObject& object, glm::vec2 size) {
    RectTransform& rt = object.add_component<RectTransform>();
    rt.size_delta = size;
    return rt;
}

UiText& label(Scene& scene, std::string name, GameObject& parent, std::string text, int size) {
    GameObject& o = scene.create_object(std::move(name), &parent);
    o.add_component<RectTransform>().stretch();
    UiText& t = o.add_component<UiText>(std::move(text), size);
    // The requested size is the upper bound and 28 the lower, so pass at least 28; callers here
    // use 40 and 36.
    t.best_fit = true;
    t.max_size = size;
    t.min_size = 28;
    return t;
}

}  // namespace

GameObject& make_canvas(Scene& scene, std::string name, int sort_order, GameObject* parent) {
    GameObject& o = scene.create_object(std::move(name), parent);
    o.add_component<Canvas>().sort_order = sort_order;
    return o;
}

RectTransform& make_rect(Scene& scene, std::string name, GameObject& parent) {
    return sized(scene.create_object(std::move(name), &parent), {100.0f, 100.0f});
}

UiImage& make_image(Scene& scene, std::string name, GameObject& parent, glm::vec4 color, float corner_radius) {
    GameObject& o = scene.create_object(std::move(name), &parent);
    sized(o, {100.0f, 100.0f});
    return o.add_component<UiImage>(color, corner_radius);
}

UiText& make_text(Scene& scene, std::string name, GameObject& parent, std::string text, int font_size) {
    GameObject& o = scene.create_object(std::move(name), &parent);
    sized(o, {400.0f, 60.0f});
    return o.add_component<UiText>(std::move(text), font_size);
}

Button& make_button(Scene& scene, std::string name, GameObject& parent, std::string text, glm::vec4 color) {
    GameObject& o = scene.create_object(std::move(name), &parent);
    sized(o, {360.0f, 120.0f});
    o.add_component<UiImage>(color, 24.0f);
    Button& b = o.add_component<Button>();
    UiText& t = label(scene, "text", o, std::move(text), 40);
    // Replaces the margin-free stretch from label(), which has already added the component.
    // Margins of 16 and 8 on each side leave 328x104 of the 360x120 button for the text.
    t.game_object().get_component<RectTransform>()->stretch({0, 0}, {1, 1}, {16, 8}, {16, 8});
    return b;
}

Slider& make_slider(Scene& scene, std::string name, GameObject& parent) {
    GameObject& o = scene.create_object(std::move(name), &parent);
    sized(o, {600.0f, 60.0f});
    // The track is the whole slider, so a press anywhere along it counts.
    o.add_component<UiImage>(glm::vec4(1.0f, 1.0f, 1.0f, 0.18f), 30.0f);
    Slider& s = o.add_component<Slider>();

    GameObject& fill = scene.create_object("fill", &o);
    RectTransform& fill_rt = fill.add_component<RectTransform>();
    // Both x anchors start at 0, so the fill has no width until the slider raises anchor_max.x: at
    // 0.25 it covers 150 of 600 pixels. The insets must stay zero, since size_delta is added to
    // that width.
    fill_rt.stretch({0.0f, 0.0f}, {0.0f, 1.0f});
    UiImage& fill_img = fill.add_component<UiImage>(ui_colors::accent, 30.0f);
    fill_img.raycast_target = false;

    GameObject& handle = scene.create_object("handle", &o);
    RectTransform& handle_rt = handle.add_component<RectTransform>();
    // The pivot is the disc's centre, so the centre sits on the value's position and half of the
    // 64 hangs past the track at either end.
    handle_rt.place({0.0f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {64.0f, 64.0f});
    UiImage& handle_img = handle.add_component<UiImage>(ui_colors::text, 32.0f);
    handle_img.raycast_target = false;

    s.fill_rect = &fill_rt;
    s.handle_rect = &handle_rt;
    return s;
}

TextField& make_text_field(Scene& scene, std::string name, GameObject& parent, std::string placeholder) {
    GameObject& o = scene.create_object(std::move(name), &parent);
    sized(o, {640.0f, 110.0f});
    o.add_component<UiImage>(glm::vec4(1.0f, 1.0f, 1.0f, 0.12f), 20.0f);
    TextField& f = o.add_component<TextField>();
    const glm::vec2 inset{24.0f, 10.0f};

    // Both labels get the same inset box, 592x90 of the 640x110 field, so typed text starts where
    // the hint did. The placeholder string is moved from only in the first pass.
    for (int i = 0; i < 2; ++i) {
        GameObject& child = scene.create_object(i == 0 ? "placeholder" : "text", &o);
        child.add_component<RectTransform>().stretch({0, 0}, {1, 1}, inset, inset);
        UiText& t = child.add_component<UiText>(i == 0 ? std::move(placeholder) : std::string(), 40);
        t.h_align = HAlign::left;
        t.wrap = false;
        t.color = i == 0 ? ui_colors::hint : ui_colors::text;
        if (i == 0)
            f.placeholder = &t;
        else
            f.text_component = &t;
    }
    return f;
}

TouchStick& make_touch_stick(Scene& scene, std::string name, GameObject& parent) {
    GameObject& o = scene.create_object(std::move(name), &parent);
    sized(o, {320.0f, 320.0f});
    o.add_component<UiImage>(glm::vec4(1.0f, 1.0f, 1.0f, 0.16f), 160.0f);
    TouchStick& stick = o.add_component<TouchStick>();

    GameObject& knob = scene.create_object("knob", &o);
    RectTransform& knob_rt = knob.add_component<RectTransform>();
    // Anchor and pivot are both the centre, so a zero anchored_position means centred, which is
    // what TouchStick::release() sets.
    knob_rt.place(anchors::center, {0.0f, 0.0f}, {140.0f, 140.0f});
    UiImage& knob_img = knob.add_component<UiImage>(glm::vec4(1.0f, 1.0f, 1.0f, 0.55f), 70.0f);
    knob_img.raycast_target = false;
    stick.knob = &knob_rt;
    return stick;
}

Pedal& make_pedal(Scene& scene, std::string name, GameObject& parent, std::string text, glm::vec4 color) {
    GameObject& o = scene.create_object(std::move(name), &parent);
    sized(o, {200.0f, 260.0f});
    o.add_component<UiImage>(color, 28.0f);
    Pedal& p = o.add_component<Pedal>();
    // Empty text creates no child at all, so code that looks for "text" under a pedal must expect
    // none.
    if (!text.empty()) label(scene, "text", o, std::move(text), 36);
    return p;
}

}  // namespace talmesa
