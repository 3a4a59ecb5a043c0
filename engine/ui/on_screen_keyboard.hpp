#pragma once
// A keyboard of buttons for typing with a gamepad: the letters of the
// current language (the catalogue's "keyboard.upper" / "keyboard.lower"
// rows, split by '|'), erase, space and done, over a shade that keeps the
// screen behind it out of reach. The arrows and the D-pad walk its keys like
// any navigable screen; Esc or B, or "done", closes it. A word starts with a
// capital letter and goes on in small ones, and the keys show which comes next.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class Button;
class Scene;
class TextField;
class UiText;

class OnScreenKeyboard : public Component {
public:
    static constexpr int kSortOrder = 900;

    // Builds the keyboard's canvas, closed, in `scene`.
    static OnScreenKeyboard& create(Scene& scene);

    void open(TextField& field);
    void close();
    bool is_open() const;
    TextField* field() const { return field_.get(); }

    // What its keys do.
    void type_key(std::size_t row, std::size_t column);
    void erase();
    void space();

    // The letter keys, row by row (for tests and scripts).
    const std::vector<std::vector<Handle<Button>>>& letter_keys() const { return keys_; }

    void late_update() override;

private:
    void build_keys();
    void refresh_labels();
    bool capital_next() const;

    Handle<TextField> field_;
    Handle<GameObject> rows_;
    Handle<UiText> preview_;
    Handle<UiText> erase_text_, space_text_, done_text_;
    std::string language_;  // the catalogue language the keys were made for
    std::vector<std::vector<std::u32string>> upper_, lower_;
    std::vector<std::vector<Handle<Button>>> keys_;
    bool capital_shown_ = true;
};

}  // namespace talmesa
