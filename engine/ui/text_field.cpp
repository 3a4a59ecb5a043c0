/*
 * Edits one line of UTF-8 text from typed input and mirrors it into the two labels. A tap asks the
 * UI system for focus; focus_gained and focus_lost switch the editing state, and typed does
 * nothing while the field is unfocused. on_end_edit fires from focus_lost, so Enter needs no
 * separate report.
 */
#include "engine/ui/text_field.hpp"

#include <cmath>

#include "engine/core/clock.hpp"
#include "engine/input/input.hpp"
#include "engine/text/utf8.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/ui_text.hpp"

namespace talmesa {

bool TextField::fits(const std::string& text) const {
    return limit_ <= 0 || utf8::utf16_length(text) <= static_cast<std::size_t>(limit_);
}

// Cuts whole code points off the end until the text fits: a limit of 4 turns three letters and an
// emoji, 5 units, into the three letters.
void TextField::enforce_limit() {
    while (!fits(text_)) utf8::pop_back(text_);
}

void TextField::set_text_without_notify(std::string text) {
    // New text starts unselected, or the next letter typed would wipe it.
    select_all(false);
    text_ = std::move(text);
    enforce_limit();
    refresh();
}

void TextField::set_text(std::string text) {
    const std::string before = text_;
    set_text_without_notify(std::move(text));
    if (text_ != before) on_value_changed.invoke(text_);
}

void TextField::set_placeholder(std::string text) {
    if (UiText* p = placeholder.get()) p->text = std::move(text);
}

void TextField::set_character_limit(int limit) {
    limit_ = limit;
    // Setting the same text again cuts it to the new limit and fires only if that shortened it.
    set_text(text_);
}

void TextField::focus() {
    if (interactable) ui().set_focus(this);
}

void TextField::end_edit() {
    if (focused_) ui().clear_focus();
}

void TextField::focus_gained() {
    focused_ = true;
    focus_time_ = clock().time();
    select_all(select_all_on_focus && !text_.empty());
    refresh();
}

void TextField::focus_lost() {
    focused_ = false;
    select_all(false);
    refresh();
    on_end_edit.invoke(text_);
}

void TextField::pointer_down(const UiPointerEvent& e) {
    if (!interactable || pressed_) return;
    pressed_ = true;
    pressing_ = e.pointer_id;
}

void TextField::pointer_up(const UiPointerEvent& e) {
    if (!pressed_ || e.pointer_id != pressing_) return;
    pressed_ = false;
    // A tap: press and release on the field.
    if (e.inside && !e.cancelled) focus();
}

void TextField::typed(const Input& input) {
    if (!focused_ || !interactable) return;
    const std::string before = text_;
    bool enter = input.key_down(Key::enter);
    bool replaced = false;
    for (const char32_t cp : utf8::decode(input.text())) {
        // A script may type a line break for Enter; other control characters are not text.
        if (cp == U'\n' || cp == U'\r') {
            enter = true;
            break;
        }
        if (cp < 0x20 || cp == 0x7F) continue;
        // The first letter typed over a selected text replaces it.
        if (all_selected_) {
            text_.clear();
            select_all(false);
            replaced = true;
        }
        std::string next = text_;
        utf8::append(next, cp);
        // A character that does not fit is dropped but the loop goes on: with one unit left, an
        // emoji is refused and a plain letter after it still gets in.
        if (fits(next)) text_ = std::move(next);
    }
    // Backspace is ignored in the frame that replaced a selection, so it cannot eat the new
    // letter.
    if (input.backspace_pressed() && !replaced) {
        if (all_selected_) {
            text_.clear();
            select_all(false);
        } else {
            utf8::pop_back(text_);
        }
    }
    if (text_ != before) {
        // Typing shows the caret at once rather than mid-blink.
        focus_time_ = clock().time();
        refresh();
        on_value_changed.invoke(text_);
    }
    // Ending comes last, so letters typed before Enter in the same frame are stored and announced
    // first.
    if (enter) end_edit();
}

void TextField::late_update() {
    if (UiText* t = text_component.get()) {
        const double since = clock().time() - focus_time_;
        t->set_caret_visible(focused_ && !all_selected_ && std::fmod(since, kBlinkPeriod) < kBlinkPeriod * 0.5);
    }
}

void TextField::select_all(bool selected) {
    // Without this return, selecting twice would save the selection colour as the label's own.
    if (selected == all_selected_) return;
    all_selected_ = selected;
    if (UiText* t = text_component.get()) {
        if (selected) {
            text_color_ = t->color;
            t->color = selection_color;
        } else {
            t->color = text_color_;
        }
    }
}

void TextField::refresh() {
    if (UiText* t = text_component.get()) {
        t->text = text_;
        t->set_single_line_scroll(true);
        t->set_caret_visible(focused_);
    }
    if (UiText* p = placeholder.get()) {
        const bool show = text_.empty();
        if (p->enabled() != show) p->set_enabled(show);
    }
}

}  // namespace talmesa
