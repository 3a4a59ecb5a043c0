#pragma once
// A coloured, optionally rounded rectangle filling its object's rect, or a
// picture (an Image in memory, such as an icon) tinted by the colour.
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/ui/icons.hpp"
#include "engine/ui/picture.hpp"
#include "engine/ui/ui_draw_list.hpp"

namespace talmesa {

class UiImage : public Component {
public:
    glm::vec4 color{1.0f};       // straight alpha
    float corner_radius = 0.0f;  // reference pixels; half the height makes a pill, of a square a disc
    bool preserve_aspect = false;  // fit the picture inside the rect, centred, instead of stretching it
    // Takes taps (and blocks what is under it). Decorations over buttons turn it off.
    bool raycast_target = true;

    UiImage() = default;
    explicit UiImage(glm::vec4 c, float radius = 0.0f) : color(c), corner_radius(radius) {}

    void awake() override;

    // A picture that outlives the scene (icons are cached for the program's life).
    void set_sprite(const Image& image);
    // A picture this image shares in owning.
    void set_sprite(std::shared_ptr<const Image> image) { sprite_ = Picture(std::move(image)); }
    // A picture that may be drawn only when it is first shown (picture.hpp).
    void set_sprite(Picture picture) { sprite_ = std::move(picture); }
    // One of the icons, drawn the first time it is shown (and then cached
    // for the program's life): a screen built hidden, or a run without a
    // window, never draws it.
    void set_icon(IconKind kind, int size_px);
    void clear_sprite() { sprite_ = Picture(); }
    // The picture, drawn now if it was not yet.
    const Image* sprite() const { return sprite_.get(); }
    const Picture& picture() const { return sprite_; }

    // Multiplied into `color` when drawn; widgets set it for their state
    // (pressed, disabled), so scenes keep `color` for themselves.
    glm::vec4 tint() const { return tint_; }
    void set_tint(glm::vec4 tint) { tint_ = tint; }
    glm::vec4 drawn_color() const { return color * tint_; }

private:
    Picture sprite_;
    glm::vec4 tint_{1.0f};
};

}  // namespace talmesa
