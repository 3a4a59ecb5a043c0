/*
 * Floats a pickup's amount over the place where it was earned, by projecting a rising world point
 * onto a screen layer every frame. start picks the cameras and builds the label, update ages it
 * and moves it through place_label, and at the end of its lifetime the object destroys itself and
 * takes the label along.
 */
#include "game/economy/PickupPopup.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/clock.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_text.hpp"

namespace talmesa {

namespace {
constexpr float kReferenceHeight = 1080.0f;
constexpr glm::vec2 kLabelSize{360.0f, 90.0f};
}  // namespace

// Works before or after start: the text and colour are kept for start to build the label with, and
// a label already up is changed at once.
void PickupPopup::show_amount(int amount, bool gold_part) {
    text_ = "+" + std::to_string(amount);
    color_ = gold_part ? kGoldColor : kMoneyColor;
    if (UiText* t = label()) {
        t->text = text_;
        t->color = color_;
    }
    // The burst, in the coin's colour.
    if (auto* sparkle = game_object().get_component_in_children<ParticleSystem>()) {
        sparkle->start_color = glm::mix(color_, glm::vec4(1.0f), 0.35f);
        sparkle->emit(18);
    }
}

UiText* PickupPopup::label() const { return label_ ? label_->get_component<UiText>() : nullptr; }

void PickupPopup::start() {
    std::size_t n = 0;
    // Takes the first four perspective cameras, hidden ones included, since the one shown may
    // change while the number is up.
    for (Camera* c : scene().find_components<Camera>(true))
        if (!c->orthographic && c->viewport.z >= 1.0f && n < cameras_.size()) cameras_[n++] = c;
    if (!layer) layer = scene().find(layer_name);
    if (!layer) return;
    UiText& t = make_text(scene(), "pickup_popup", *layer, text_, font_size);
    t.color = color_;
    t.shadow = true;
    label_ = &t.game_object();
    place_label();
}

void PickupPopup::on_destroy() {
    // The label hangs under the screen layer, not under this object, so it has to be destroyed
    // separately.
    if (GameObject* l = label_.get()) l->destroy();
}

void PickupPopup::place_label() {
    GameObject* l = label_.get();
    if (!l) return;
    // Whichever camera is shown: walking, driving, or a picture's own.
    const Camera* cam = nullptr;
    for (const Handle<Camera>& c : cameras_)
        if (c && c->active_and_enabled()) cam = c.get();
    const glm::ivec2 screen = input().screen_size();
    const float aspect = screen.y > 0 ? static_cast<float>(screen.x) / static_cast<float>(screen.y) : 16.0f / 9.0f;
    const glm::vec3 at = transform().position() + glm::vec3(0.0f, start_height + rise_speed * age_, 0.0f);
    // Without an active camera the point becomes (-1, -1, -1), which fails the test below and
    // hides the label.
    const glm::vec3 p = cam ? cam->world_to_viewport_point(at, aspect) : glm::vec3(-1.0f);
    // A margin of a tenth of the screen lets the number slide over the edge before it is switched
    // off; z must be positive so that points behind the camera don't show.
    const bool seen = p.z > 0.0f && p.x > -0.1f && p.x < 1.1f && p.y > -0.1f && p.y < 1.1f;
    l->set_active(seen);
    if (!seen) return;
    // The layer is laid out by height: its width in reference pixels follows the window's shape.
    const glm::vec2 offset{p.x * kReferenceHeight * aspect, p.y * kReferenceHeight};
    if (auto* rect = l->get_component<RectTransform>()) rect->place(anchors::bottom_left, {0.5f, 0.5f}, offset, kLabelSize);
    if (auto* t = l->get_component<UiText>()) {
        // Quick in, then a long fade.
        const float k = std::clamp(age_ / lifetime, 0.0f, 1.0f);
        // Opaque for the first 55% of the lifetime, 0.66 of 1.2 seconds, then down in a straight
        // line: at k = 0.775 alpha is 0.5.
        const float alpha = k < 0.55f ? 1.0f : 1.0f - (k - 0.55f) / 0.45f;
        t->color = {color_.r, color_.g, color_.b, alpha};
        t->shadow_color.a = 0.6f * alpha;
    }
}

void PickupPopup::update() {
    if (age_clock_.tick_up(age_, lifetime, clock().delta_ns())) {
        game_object().destroy();
        return;
    }
    place_label();
}

}  // namespace talmesa
