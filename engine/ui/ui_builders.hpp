#pragma once
// Ready-made widget trees, so scenes don't repeat the children each widget
// needs (a slider's fill and handle, a field's labels, a stick's knob). Each
// returns the main component; its object is `.game_object()`, already given
// a RectTransform to place (centred, at the size noted).
#include <string>

#include <glm/glm.hpp>

namespace talmesa {

class Button;
class GameObject;
class Pedal;
class RectTransform;
class Scene;
class Slider;
class TextField;
class TouchStick;
class UiImage;
class UiText;

// The screens' shared colours: dark translucent panels, white text, one accent.
namespace ui_colors {
inline constexpr glm::vec4 panel{0.07f, 0.08f, 0.11f, 0.78f};
inline constexpr glm::vec4 button{0.16f, 0.18f, 0.23f, 0.92f};
inline constexpr glm::vec4 accent{1.0f, 0.55f, 0.12f, 1.0f};
inline constexpr glm::vec4 text{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr glm::vec4 hint{1.0f, 1.0f, 1.0f, 0.45f};
inline constexpr glm::vec4 money{0.30f, 0.80f, 0.35f, 1.0f};
inline constexpr glm::vec4 gold{1.0f, 0.76f, 0.18f, 1.0f};
}  // namespace ui_colors

// A screen layer (full window, 1920x1080 reference, scaled by height).
GameObject& make_canvas(Scene& scene, std::string name, int sort_order = 0, GameObject* parent = nullptr);
// An empty UI object (100x100).
RectTransform& make_rect(Scene& scene, std::string name, GameObject& parent);
// A coloured rect (100x100), rounded by `corner_radius` reference pixels.
UiImage& make_image(Scene& scene, std::string name, GameObject& parent, glm::vec4 color = ui_colors::panel,
                    float corner_radius = 0.0f);
// A label (400x60).
UiText& make_text(Scene& scene, std::string name, GameObject& parent, std::string text, int font_size = 36);
// A rounded button (360x120) with a centred label in a child named "text".
Button& make_button(Scene& scene, std::string name, GameObject& parent, std::string label,
                    glm::vec4 color = ui_colors::button);
// A slider (600x60): the object's image is the track; children "fill" and
// "handle" (a 64 px disc). Range 0..1.
Slider& make_slider(Scene& scene, std::string name, GameObject& parent);
// A text field (640x110): a rounded background; children "text" and "placeholder".
TextField& make_text_field(Scene& scene, std::string name, GameObject& parent, std::string placeholder = {});
// A steering pad (320x320 disc) with a child "knob" (140 px disc).
TouchStick& make_touch_stick(Scene& scene, std::string name, GameObject& parent);
// A pedal (200x260), rounded, with an optional label in a child "text".
Pedal& make_pedal(Scene& scene, std::string name, GameObject& parent, std::string label = {},
                  glm::vec4 color = ui_colors::button);

}  // namespace talmesa
