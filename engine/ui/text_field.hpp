#pragma once
// A one-line text entry. A tap focuses it; while focused it takes what the
// player types (input().text()), Backspace removes one character (one code
// point, so one Cyrillic letter, not one byte), and it asks the platform for
// text input (the on-screen keyboard on a phone). Enter, or a tap anywhere
// else, ends the edit.
//
// The shown text and the placeholder are two child labels; the placeholder
// is shown while the text is empty. A caret blinks after the last character
// while focused. Focused with text in it (a suggested name), the whole text is
// selected, drawn in the selection colour: the first letter typed replaces it
// and Backspace clears it, as in any text box.
#include <string>

#include <glm/vec4.hpp>

#include "engine/core/handle.hpp"
#include "engine/ui/ui_event.hpp"
#include "engine/ui/ui_widget.hpp"

namespace talmesa {

class UiText;

class TextField : public UiWidget {
public:
    static constexpr double kBlinkPeriod = 1.0;  // seconds: on for the first half

    Handle<UiText> text_component;
    Handle<UiText> placeholder;
    bool select_all_on_focus = true;
    glm::vec4 selection_color{1.0f, 0.62f, 0.2f, 1.0f};
    // Fired once per frame in which typing changed the text, and by set_text.
    UiEvent<const std::string&> on_value_changed;
    // Fired when an edit ends (Enter, a tap elsewhere, the field hidden).
    UiEvent<const std::string&> on_end_edit;

    const std::string& text() const { return text_; }
    // Cut to the limit when too long.
    void set_text(std::string text);
    void set_text_without_notify(std::string text);
    void set_placeholder(std::string text);

    // In UTF-16 code units, as the name rules count (an emoji is two); 0 = no limit.
    int character_limit() const { return limit_; }
    void set_character_limit(int limit);

    bool focused() const { return focused_; }
    bool all_selected() const { return all_selected_; }
    void focus();
    void end_edit();

    bool focusable() const override { return interactable; }
    bool takes_text() const override { return true; }

    void start() override { refresh(); }
    void late_update() override;
    void pointer_down(const UiPointerEvent& e) override;
    void pointer_up(const UiPointerEvent& e) override;
    void focus_gained() override;
    void focus_lost() override;
    void typed(const Input& input) override;

private:
    bool fits(const std::string& text) const;
    void enforce_limit();
    void refresh();
    void select_all(bool selected);

    std::string text_;
    int limit_ = 0;
    bool focused_ = false;
    double focus_time_ = 0.0;
    int pressing_ = 0;
    bool pressed_ = false;
    bool all_selected_ = false;
    glm::vec4 text_color_{1.0f};  // the label's own colour, kept while the selection colour shows
};

}  // namespace talmesa
