// Focus navigation: the UI by arrows, D-pad, stick, Enter/A and Esc/B.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.hpp"
#include "engine/ui/on_screen_keyboard.hpp"
#include "engine/ui/text_field.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_system.hpp"

namespace talmesa {

namespace {
constexpr Key kNavKeys[] = {Key::up, Key::down, Key::left, Key::right, Key::enter, Key::tab};
// The player's own keys and buttons a menu holds back too, so nobody walks,
// jumps, crouches, drives, gets in or out, honks or turns the view behind it.
constexpr Key kWalkKeys[] = {Key::w, Key::a, Key::s, Key::d, Key::space, Key::c, Key::left_ctrl,
                             Key::f, Key::h, Key::v};
constexpr PadButton kWalkPads[] = {PadButton::x, PadButton::y, PadButton::right_shoulder};
constexpr PadButton kNavPads[] = {PadButton::dpad_up, PadButton::dpad_down, PadButton::dpad_left,
                                  PadButton::dpad_right, PadButton::a, PadButton::b};

// How far `to` is from `from` going `direction` (a unit axis): the distance
// along it plus three times the gap across it. A widget in line (overlapping
// across the move) always wins over one off to the side, however near: on a
// keyboard's staggered rows "right" stays on the row. Infinite when `to` is
// not that way at all.
float nav_distance(const UiRect& from, const UiRect& to, glm::vec2 direction) {
    const glm::vec2 d = to.center() - from.center();
    const float along = glm::dot(d, direction);
    if (along <= 1.0f) return std::numeric_limits<float>::infinity();
    const bool horizontal = direction.x != 0.0f;
    const float gap = horizontal ? std::max({0.0f, to.min.y - from.max.y, from.min.y - to.max.y})
                                 : std::max({0.0f, to.min.x - from.max.x, from.min.x - to.max.x});
    const float across = std::abs(horizontal ? d.y : d.x);
    constexpr float kOutOfLine = 1.0e6f;
    return (gap > 0.0f ? kOutOfLine : 0.0f) + along + 3.0f * gap + 0.1f * across;
}
}  // namespace

void UiSystem::set_nav_focus(UiWidget* widget) {
    nav_focus_ = widget;
    if (widget) nav_active_ = true;
}

const UiSystem::Node* UiSystem::reachable(const UiWidget& widget) const {
    if (!widget.active_and_enabled() || !widget.focusable()) return nullptr;
    const Node* n = node_of(widget.game_object());
    if (!n) return nullptr;
    const Node* top = hit(frame_nodes_, n->rect.center());
    return top && top->owner == &widget ? n : nullptr;
}

void UiSystem::collect_nav_candidates() {
    nav_widgets_.clear();
    nav_nodes_.clear();
    nav_passing_ = true;
    bool any = false;
    for (const Node& n : frame_nodes_) any = any || n.navigable;
    if (!any) return;
    for (std::uint32_t i = 0; i < frame_nodes_.size(); ++i) {
        const Node& n = frame_nodes_[i];
        UiWidget* w = entries_[n.entry].widget;
        if (!n.navigable || !w || n.owner != w || !w->enabled() || !w->focusable()) continue;
        if (n.rect.width() <= 0.0f || n.rect.height() <= 0.0f) continue;
        const Node* top = hit(frame_nodes_, n.rect.center());
        if (!top || top->owner != w) continue;
        nav_widgets_.push_back(w);
        nav_nodes_.push_back(i);
        nav_passing_ = nav_passing_ && n.passing;
    }
}

UiWidget* UiSystem::nav_default() const {
    for (UiWidget* w : nav_widgets_)
        if (w->preferred_focus) return w;
    return nav_widgets_.empty() ? nullptr : nav_widgets_.front();
}

UiWidget* UiSystem::nav_step(const UiWidget& from, glm::vec2 direction) const {
    const auto at = std::find(nav_widgets_.begin(), nav_widgets_.end(), &from);
    if (at == nav_widgets_.end()) return nullptr;
    const UiRect& origin = frame_nodes_[nav_nodes_[static_cast<std::size_t>(at - nav_widgets_.begin())]].rect;
    UiWidget* best = nullptr;
    float best_distance = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < nav_widgets_.size(); ++i) {
        if (nav_widgets_[i] == &from) continue;
        const float d = nav_distance(origin, frame_nodes_[nav_nodes_[i]].rect, direction);
        if (d < best_distance) {
            best_distance = d;
            best = nav_widgets_[i];
        }
    }
    return best;
}

void UiSystem::nav_press(UiWidget& widget, Key key, std::optional<PadButton> pad) {
    const Node* n = reachable(widget);
    if (!n) return;
    nav_press_ = NavPress{Handle<UiWidget>(&widget), key, pad};
    const glm::vec2 at = n->rect.center();
    widget.pointer_down(event_for(widget, *n, kNavPointer, at, at, false));
}

void UiSystem::nav_follow_press(Input& input) {
    if (!nav_press_) return;
    NavPress& press = *nav_press_;
    if (press.key != Key::unknown) input.claim_key(press.key);
    if (press.pad) input.claim_pad_button(*press.pad);
    const bool held = press.key != Key::unknown ? input.raw_key(press.key) : press.pad && input.raw_pad_button(*press.pad);
    UiWidget* w = press.widget.get();
    if (!w) {
        nav_press_.reset();
        return;
    }
    const Node* n = reachable(*w);
    if (held && n) return;
    nav_press_.reset();
    if (n) {
        // Let go over the widget: what a finger lifting there does.
        const glm::vec2 at = n->rect.center();
        w->pointer_up(event_for(*w, *n, kNavPointer, at, at, false));
    } else {
        UiPointerEvent e;
        e.pointer_id = kNavPointer;
        e.cancelled = true;
        w->pointer_up(e);
    }
}

void UiSystem::run_shortcuts(Input& input) {
    if (nav_press_) return;
    for (const std::uint32_t i : shortcut_entries_) {
        if (i >= entries_.size()) continue;
        UiWidget* w = entries_[i].widget;
        if (!w) continue;
        const bool by_key = w->shortcut_key != Key::unknown && input.key_down(w->shortcut_key);
        const bool by_pad = w->shortcut_pad && input.pad_button_down(*w->shortcut_pad);
        if ((!by_key && !by_pad) || !reachable(*w)) continue;
        nav_press(*w, by_key ? w->shortcut_key : Key::unknown,
                  by_key ? std::nullopt : w->shortcut_pad);
        if (by_key) input.claim_key(w->shortcut_key);
        if (by_pad) input.claim_pad_button(*w->shortcut_pad);
        return;
    }
}

void UiSystem::navigate(Input& input) {
    collect_nav_candidates();
    if (UiWidget* f = nav_focus_.get(); f && std::find(nav_widgets_.begin(), nav_widgets_.end(), f) == nav_widgets_.end())
        nav_focus_.reset();
    // After the check: a release that opens a screen may put the highlight on it.
    nav_follow_press(input);
    if (nav_widgets_.empty()) {
        // No menu up: the keys are the game's, but buttons with shortcuts still answer them.
        run_shortcuts(input);
        return;
    }
    // A field being typed in keeps its keys; Esc ends the edit.
    if (focused_) {
        if (input.raw_key_down(Key::escape)) {
            input.claim_key(Key::escape);
            clear_focus();
        }
        return;
    }
    // A new screen with keys in use: the highlight goes to its first choice.
    if (!nav_focus_ && nav_active_) nav_focus_ = nav_default();

    // The stick moves the highlight once per push past the middle of its travel.
    const glm::vec2 stick(input.raw_pad_axis(PadAxis::left_x), input.raw_pad_axis(PadAxis::left_y));
    glm::vec2 stick_move(0.0f);
    if (!stick_engaged_ && std::max(std::abs(stick.x), std::abs(stick.y)) >= kStickPress) {
        stick_engaged_ = true;
        stick_move = std::abs(stick.x) >= std::abs(stick.y) ? glm::vec2(stick.x > 0 ? 1 : -1, 0)
                                                            : glm::vec2(0, stick.y > 0 ? 1 : -1);
    } else if (stick_engaged_ && std::max(std::abs(stick.x), std::abs(stick.y)) < kStickRelease) {
        stick_engaged_ = false;
    }
    // Walking past a screen, the arrows and the stick walk, and B and Esc are the game's.
    const bool walking = nav_passing_;
    const bool arrows = !walking;
    glm::vec2 move(0.0f);
    if ((arrows && input.raw_key_down(Key::up)) || input.raw_pad_button_down(PadButton::dpad_up)) move = {0, -1};
    if ((arrows && input.raw_key_down(Key::down)) || input.raw_pad_button_down(PadButton::dpad_down)) move = {0, 1};
    if ((arrows && input.raw_key_down(Key::left)) || input.raw_pad_button_down(PadButton::dpad_left)) move = {-1, 0};
    if ((arrows && input.raw_key_down(Key::right)) || input.raw_pad_button_down(PadButton::dpad_right)) move = {1, 0};
    if (move == glm::vec2(0.0f) && arrows) move = stick_move;
    const bool tab = input.raw_key_down(Key::tab);
    const bool back_tab = tab && (input.raw_key(Key::left_shift) || input.raw_key(Key::right_shift));

    const bool enter = input.raw_key_down(Key::enter) && input.key_down(Key::enter);
    const bool pad_a = input.raw_pad_button_down(PadButton::a) && (!walking || (nav_active_ && nav_focus_));
    const bool escape = !walking && input.raw_key_down(Key::escape);
    const bool pad_b = !walking && input.raw_pad_button_down(PadButton::b);

    // The menu's keys are not the game's while it is up.
    if (walking) {
        for (const PadButton b : {PadButton::dpad_up, PadButton::dpad_down, PadButton::dpad_left, PadButton::dpad_right})
            input.claim_pad_button(b);
        input.claim_key(Key::enter);
        input.claim_key(Key::tab);
        if (pad_a) input.claim_pad_button(PadButton::a);
    } else {
        for (const Key k : kNavKeys) input.claim_key(k);
        for (const Key k : kWalkKeys) input.claim_key(k);
        for (const PadButton b : kWalkPads) input.claim_pad_button(b);
        for (const PadButton b : kNavPads) input.claim_pad_button(b);
        input.claim_left_stick();
    }

    // Tab goes through them in order, Shift+Tab back, round at the ends.
    if (tab) {
        const auto at = std::find(nav_widgets_.begin(), nav_widgets_.end(), nav_focus_.get());
        if (!nav_active_ || at == nav_widgets_.end()) {
            nav_focus_ = nav_default();
        } else {
            const auto n = static_cast<std::ptrdiff_t>(nav_widgets_.size());
            const std::ptrdiff_t i = ((at - nav_widgets_.begin()) + (back_tab ? n - 1 : 1)) % n;
            nav_focus_ = nav_widgets_[static_cast<std::size_t>(i)];
        }
        nav_active_ = true;
    }

    if (move != glm::vec2(0.0f)) {
        if (!nav_active_ || !nav_focus_) {
            nav_active_ = true;
            if (!nav_focus_) nav_focus_ = nav_default();
        } else if (!nav_focus_->nudge(move.y == 0.0f ? static_cast<int>(move.x) : 0) || move.x == 0.0f) {
            if (UiWidget* next = nav_step(*nav_focus_, move)) nav_focus_ = next;
        }
    }
    if ((enter || pad_a) && !nav_press_) {
        if (!nav_active_ || !nav_focus_) {
            // The first press shows where the highlight is rather than pressing blind.
            nav_active_ = true;
            if (!nav_focus_) nav_focus_ = nav_default();
        } else if (UiWidget* f = nav_focus_.get(); pad_a && f->takes_text()) {
            if (auto* field = dynamic_cast<TextField*>(f)) open_keyboard(*field);
        } else {
            nav_press(*f, enter ? Key::enter : Key::unknown, enter ? std::nullopt : std::optional(PadButton::a));
        }
    }
    if ((escape || pad_b) && !nav_press_) {
        UiWidget* back = nullptr;
        for (UiWidget* w : nav_widgets_)
            if (w->cancel_rank > 0 && (!back || w->cancel_rank > back->cancel_rank)) back = w;
        if (back) {
            if (escape) input.claim_key(Key::escape);
            nav_active_ = nav_active_ || pad_b;
            nav_press(*back, escape ? Key::escape : Key::unknown, escape ? std::nullopt : std::optional(PadButton::b));
        }
    }
    run_shortcuts(input);
}

void UiSystem::open_keyboard(TextField& field) {
    if (!keyboard_) keyboard_ = &OnScreenKeyboard::create(scene_);
    keyboard_->open(field);
    nav_active_ = true;
    nav_focus_.reset();
}

void UiSystem::draw_focus_ring(const Node& node, UiDrawList& out) const {
    const Entry& e = entries_[node.entry];
    const float scale = node.scale.y;
    const float radius = e.image ? e.image->corner_radius * scale : 0.0f;
    // A soft halo under a crisp ring in the accent colour, just outside the widget.
    auto ring = [&](float outset, float width, float alpha) {
        UiQuad q;
        q.min = node.rect.min - glm::vec2(outset * scale);
        q.max = node.rect.max + glm::vec2(outset * scale);
        q.color = ui_colors::accent;
        q.color.a = alpha;
        q.corner_radius = std::min(radius + outset * scale, std::min(q.max.x - q.min.x, q.max.y - q.min.y) * 0.5f);
        q.border = std::max(1.0f, width * scale);
        out.quads.push_back(q);
    };
    ring(16.0f, 10.0f, 0.22f);
    ring(9.0f, 6.0f, 1.0f);
}

}  // namespace talmesa
