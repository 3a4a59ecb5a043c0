#pragma once
// A label: UTF-8 text laid out in its object's rect (alignment, wrapping,
// best fit), in DejaVu Sans regular or bold. Sizes are in reference pixels;
// the canvas scales them like everything else.
#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/text/text_layout.hpp"

namespace talmesa {

class Font;

class UiText : public Component {
public:
    std::string text;
    int font_size = 32;
    bool bold = false;
    glm::vec4 color{1.0f};
    HAlign h_align = HAlign::center;
    VAlign v_align = VAlign::middle;
    bool wrap = true;
    // Shrinks from max_size towards min_size until the text fits its rect
    // (font_size is then not used).
    bool best_fit = false;
    int min_size = 20;
    int max_size = 48;
    float line_spacing = 1.0f;
    // A soft drop shadow, for text over the 3D world. The offset is in
    // reference pixels with y up, like the rect values: (2, -2) is right and down.
    bool shadow = false;
    glm::vec4 shadow_color{0.0f, 0.0f, 0.0f, 0.6f};
    glm::vec2 shadow_offset{2.0f, -2.0f};
    // Labels let taps through to the button under them unless told otherwise.
    bool raycast_target = false;

    UiText() = default;
    explicit UiText(std::string t, int size = 32) : text(std::move(t)), font_size(size) {}

    void awake() override;
    void set_text(std::string t) { text = std::move(t); }

    // --- for text fields ---
    // One line, scrolled so the end stays in view, clipped to the rect.
    void set_single_line_scroll(bool on) { single_line_scroll_ = on; }
    bool single_line_scroll() const { return single_line_scroll_; }
    // A caret drawn after the last character.
    void set_caret_visible(bool on) { caret_visible_ = on; }
    bool caret_visible() const { return caret_visible_; }

    // The layout last made for drawing or measuring, relative to the rect's
    // top-left corner in window pixels (kept while nothing that shapes it changes).
    struct Cached {
        const Font* font = nullptr;
        std::string text;
        int size_px = 0;
        int min_px = 0;
        glm::vec2 box{0.0f};
        HAlign h_align = HAlign::center;
        VAlign v_align = VAlign::middle;
        bool wrap = true;
        bool best_fit = false;
        float line_spacing = 1.0f;
        TextLayout layout;
    };
    const Cached& cached_layout() const { return cache_; }
    bool has_layout() const { return cache_.font != nullptr; }

private:
    friend class UiSystem;  // fills the cache

    bool single_line_scroll_ = false;
    bool caret_visible_ = false;
    mutable Cached cache_;
};

}  // namespace talmesa
