/*
 * Lets a text field be filled in from keys on the screen. create builds the hidden frame once;
 * open ties it to a field, makes the letter keys for the current language and shows it. Each key
 * rewrites the field's whole text, and the typed text is kept nowhere else: late_update copies it
 * to the preview and derives from it whether capitals are due. The field is held by a handle, so
 * if it goes away the keyboard closes itself.
 */
#include "engine/ui/on_screen_keyboard.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/text/text_catalogue.hpp"
#include "engine/text/utf8.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text_field.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/ui_text.hpp"

namespace talmesa {

namespace {
constexpr float kPanelWidth = 1560.0f;
constexpr float kKeyGap = 14.0f;
constexpr float kKeyHeight = 104.0f;

RectTransform& rect(GameObject& o) { return *o.get_component<RectTransform>(); }

// Turns a catalogue text into rows of keys: '|' starts a new row, while spaces and control
// characters are skipped, so "AB|C D" gives A B and C D. Each code point becomes a key of its own.
// Empty rows are dropped, which build_keys relies on when it subtracts one from a row's size.
std::vector<std::vector<std::u32string>> rows_of(std::string_view text) {
    std::vector<std::vector<std::u32string>> rows(1);
    for (const char32_t cp : utf8::decode(text)) {
        if (cp == U'|') {
            rows.emplace_back();
        } else if (cp > U' ') {
            rows.back().push_back(std::u32string(1, cp));
        }
    }
    std::erase_if(rows, [](const auto& row) { return row.empty(); });
    return rows;
}

std::string utf8_of(const std::u32string& s) {
    std::string out;
    for (const char32_t cp : s) utf8::append(out, cp);
    return out;
}

// Finds the label by the child name "text"; null when the button has no such child, which callers
// check for.
UiText* label_of(Button& b) {
    GameObject* t = b.game_object().child("text");
    return t ? t->get_component<UiText>() : nullptr;
}
}  // namespace

OnScreenKeyboard& OnScreenKeyboard::create(Scene& scene) {
    GameObject& canvas = make_canvas(scene, "UI_on_screen_keyboard", kSortOrder);
    canvas.get_component<Canvas>()->navigable = true;
    OnScreenKeyboard& k = canvas.add_component<OnScreenKeyboard>();
    UiImage& shade = make_image(scene, "shade", canvas, {0.0f, 0.0f, 0.0f, 0.5f});
    rect(shade.game_object()).stretch();  // the screen behind is out of reach while it is open

    UiImage& panel = make_image(scene, "keyboard_panel", canvas, ui_colors::panel, 36.0f);
    panel.color.a = 0.96f;
    rect(panel.game_object()).place(anchors::bottom, {0.5f, 0.0f}, {0, 40}, {kPanelWidth, 700});
    GameObject& p = panel.game_object();

    UiImage& line = make_image(scene, "preview_line", p, ui_colors::button, 24.0f);
    line.raycast_target = false;
    rect(line.game_object()).place(anchors::top, {0.5f, 1.0f}, {0, -30}, {900, 110});
    UiText& preview = make_text(scene, "preview", line.game_object(), "", 56);
    preview.bold = true;
    rect(preview.game_object()).stretch({0, 0}, {1, 1}, {30, 0}, {30, 0});
    k.preview_ = &preview;

    GameObject& rows = make_rect(scene, "keys", p).game_object();
    // The insets keep the keys clear of the preview above (30 + 110 = 140) and the wide keys below
    // (36 + 104 = 140). Of the panel's 700 that leaves 370, and three rows of keys take 340.
    rect(rows).stretch({0, 0}, {1, 1}, {40, 160}, {40, 170});
    k.rows_ = &rows;

    // The click handlers hold a handle and test it, so a click that outlives the keyboard does
    // nothing.
    const Handle<OnScreenKeyboard> h(&k);
    // Makes a bottom-row key and stores its label through `text`, so that open can write it in the
    // current language. With centres at -520, 0 and 520 and widths of 360, 600 and 360, the gaps
    // between the keys are 40.
    auto wide = [&](const char* name, float x, float width, glm::vec4 color, Handle<UiText>& text) -> Button& {
        Button& b = make_button(scene, name, p, "", color);
        rect(b.game_object()).place(anchors::bottom, {0.5f, 0.0f}, {x, 36}, {width, kKeyHeight});
        if (UiText* t = label_of(b)) {
            t->font_size = 40;
            t->bold = true;
            text = t;
        }
        return b;
    };
    Button& erase = wide("key_erase", -520, 360, ui_colors::button, k.erase_text_);
    erase.on_click.add([h] {
        if (h) h->erase();
    });
    Button& space = wide("key_space", 0, 600, ui_colors::button, k.space_text_);
    space.on_click.add([h] {
        if (h) h->space();
    });
    Button& done = wide("key_done", 520, 360, ui_colors::accent, k.done_text_);
    done.cancel_rank = 100;
    done.on_click.add([h] {
        if (h) h->close();
    });
    canvas.set_active(false);
    return k;
}

// Also false once the field is gone, even before late_update has hidden the canvas.
bool OnScreenKeyboard::is_open() const { return game_object().active_self() && field_; }

void OnScreenKeyboard::open(TextField& field) {
    field_ = &field;
    field.end_edit();
    const TextCatalogue& texts = TextCatalogue::of(engine());
    const std::string language(texts.language());
    // Keys are kept from one opening to the next and rebuilt only for the first one or after a
    // change of language.
    if (keys_.empty() || language != language_) {
        language_ = language;
        upper_ = rows_of(texts.text("keyboard.upper"));
        lower_ = rows_of(texts.text("keyboard.lower"));
        // Rows of another shape than the capitals' are not used.
        bool same = lower_.size() == upper_.size();
        // Both sets must have the same shape because the keys are built from upper_, and a key's
        // row and column then index either set. On a mismatch capitals serve for both. The size
        // check before the loop keeps lower_[r] in range.
        for (std::size_t r = 0; same && r < upper_.size(); ++r) same = lower_[r].size() == upper_[r].size();
        if (!same) lower_ = upper_;
        build_keys();
    }
    if (UiText* t = erase_text_.get()) t->set_text(std::string(texts.text("keyboard.erase")));
    if (UiText* t = space_text_.get()) t->set_text(std::string(texts.text("keyboard.space")));
    if (UiText* t = done_text_.get()) t->set_text(std::string(texts.text("keyboard.done")));
    game_object().set_active(true);
    // New keys are made with blank labels, and a kept set may show the wrong case for this field's
    // text.
    refresh_labels();
    // Run at once so the preview and the canvas scale are already right when the keyboard appears.
    late_update();
}

void OnScreenKeyboard::close() {
    TextField* f = field_.get();
    game_object().set_active(false);
    field_.reset();
    // The highlight goes back to the field, so the next press down reaches what follows it.
    if (f) scene().system<UiSystem>().set_nav_focus(f);
}

void OnScreenKeyboard::build_keys() {
    for (auto& row : keys_)
        for (auto& key : row)
            if (key) scene().destroy(key->game_object());
    keys_.clear();
    GameObject* rows = rows_.get();
    if (!rows) return;
    // Starts at 1 so that the division below is defined when there are no rows.
    std::size_t longest = 1;
    for (const auto& row : upper_) longest = std::max(longest, row.size());
    const float inner = kPanelWidth - 80.0f;
    // One width for all rows, set by the longest and capped at 130. Of the 1480 available, ten
    // keys would get 135.4 and are cut to 130, while twelve get (1480 - 154) / 12 = 110.5.
    const float width = std::min(130.0f, (inner - kKeyGap * static_cast<float>(longest - 1)) / static_cast<float>(longest));
    const Handle<OnScreenKeyboard> h(this);
    for (std::size_t r = 0; r < upper_.size(); ++r) {
        keys_.emplace_back();
        const auto& row = upper_[r];
        const float span = static_cast<float>(row.size()) * width + static_cast<float>(row.size() - 1) * kKeyGap;
        for (std::size_t c = 0; c < row.size(); ++c) {
            Button& b = make_button(scene(), "key_" + std::to_string(r) + "_" + std::to_string(c), *rows, "");
            // The x of the key's centre, with the row centred on 0: two keys of 130 span 274 and
            // land at -72 and 72.
            const float x = -span * 0.5f + width * 0.5f + static_cast<float>(c) * (width + kKeyGap);
            const float y = -static_cast<float>(r) * (kKeyHeight + kKeyGap);
            rect(b.game_object()).place(anchors::top, {0.5f, 1.0f}, {x, y}, {width, kKeyHeight});
            if (UiText* t = label_of(b)) {
                t->font_size = 46;
                t->bold = true;
                t->wrap = false;
            }
            if (r == 0 && c == 0) b.preferred_focus = true;
            // The handler keeps the position and not the letter, so one key can type either case.
            b.on_click.add([h, r, c] {
                if (h) h->type_key(r, c);
            });
            keys_.back().push_back(Handle<Button>(&b));
        }
    }
}

// Capitals are due at the start, and after a space or hyphen: "Anna" goes on in small letters,
// "Anna-" with a capital. Looking at the last byte is enough, as UTF-8 never uses these two values
// inside a longer character.
bool OnScreenKeyboard::capital_next() const {
    const TextField* f = field_.get();
    if (!f || f->text().empty()) return true;
    const char last = f->text().back();
    return last == ' ' || last == '-';
}

void OnScreenKeyboard::refresh_labels() {
    capital_shown_ = capital_next();
    const auto& letters = capital_shown_ ? upper_ : lower_;
    for (std::size_t r = 0; r < keys_.size() && r < letters.size(); ++r)
        for (std::size_t c = 0; c < keys_[r].size() && c < letters[r].size(); ++c)
            if (Button* b = keys_[r][c].get())
                if (UiText* t = label_of(*b)) t->set_text(utf8_of(letters[r][c]));
}

void OnScreenKeyboard::type_key(std::size_t row, std::size_t column) {
    TextField* f = field_.get();
    // Asks capital_next again instead of trusting the labels, which change only in late_update;
    // two quick presses on an empty field therefore give "Ab" and not "AB".
    const auto& letters = capital_next() ? upper_ : lower_;
    if (!f || row >= letters.size() || column >= letters[row].size()) return;
    f->set_text(f->text() + utf8_of(letters[row][column]));
}

void OnScreenKeyboard::erase() {
    TextField* f = field_.get();
    if (!f) return;
    std::string text = f->text();
    // Removes a whole code point, so a letter of two bytes goes in one press; an empty text stays
    // empty.
    utf8::pop_back(text);
    f->set_text(std::move(text));
}

void OnScreenKeyboard::space() {
    TextField* f = field_.get();
    // Refuses a space at the start or after another one.
    if (!f || f->text().empty() || f->text().back() == ' ') return;
    f->set_text(f->text() + " ");
}

void OnScreenKeyboard::late_update() {
    // Matched to the height its keys are laid out for 16:9 and wider; on a
    // narrower screen (a 4:3 tablet) to the width, so its sides stay on it.
    if (Canvas* c = game_object().get_component<Canvas>()) {
        const glm::ivec2 s = input().screen_size();
        // Compares the ratio with 16:9 in whole numbers: 1024x768 gives 9216 < 12288 and matches
        // the width, while 1920x1080 gives 17280 on both sides and matches the height.
        const float match = s.y > 0 && s.x * 9 < s.y * 16 ? 0.0f : 1.0f;
        if (c->match != match) c->match = match;
    }
    const TextField* f = field_.get();
    if (!f) {
        if (game_object().active_self()) game_object().set_active(false);
        return;
    }
    // Compared each time, so changes to the field made by other means than these keys show up too.
    if (UiText* p = preview_.get(); p && p->text != f->text()) p->set_text(f->text());
    if (UiText* p = preview_.get()) p->set_caret_visible(true);
    if (capital_shown_ != capital_next()) refresh_labels();
}

}  // namespace talmesa
