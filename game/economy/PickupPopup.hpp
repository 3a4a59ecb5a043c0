#pragma once
// What a picked coin says: "+N" in money green (or "+1" in gold for a gold
// part) rising from where the coin was and fading, over a small burst of
// sparkles. It lives on its own object at the coin's place, draws its
// number on the city's screen layer and removes itself when done.
#include <array>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/core/countdown.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class Camera;
class UiText;

class PickupPopup : public Component {
public:
    static constexpr glm::vec4 kMoneyColor{0.45f, 0.92f, 0.42f, 1.0f};
    static constexpr glm::vec4 kGoldColor{1.0f, 0.78f, 0.22f, 1.0f};

    // The screen layer the number is drawn on (found by name when not given).
    Handle<GameObject> layer;
    std::string layer_name = "UI_game";
    float lifetime = 1.2f;      // seconds
    float rise_speed = 1.3f;    // metres a second
    float start_height = 0.9f;  // above the coin's foot
    int font_size = 54;

    // Says what the coin paid: money, or one gold part.
    void show_amount(int amount, bool gold_part);
    const std::string& text() const { return text_; }
    glm::vec4 color() const { return color_; }
    float age() const { return age_; }
    // The number on the screen, or null before it is up (or off screen).
    UiText* label() const;

    void start() override;
    void update() override;
    void on_destroy() override;

private:
    void place_label();

    std::string text_;
    glm::vec4 color_ = kMoneyColor;
    float age_ = 0.0f;
    Countdown age_clock_;
    Handle<GameObject> label_;
    // The perspective cameras that may be shown while it is up, looked for once.
    std::array<Handle<Camera>, 4> cameras_;
};

}  // namespace talmesa
