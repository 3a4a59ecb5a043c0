/*
 * Flattens the scene's canvases into a list of entries, lays these out as nodes in window pixels,
 * and uses the nodes for hit tests, input and drawing. begin_frame fills frame_nodes_ and runs
 * typing, navigation and pointers against it, while build_draw_list and the point queries lay out
 * into query_nodes_ and leave the frame's nodes alone. Nodes refer to entries by index, and the
 * entries are rebuilt when a canvas or its tree version changes. A claim ties a pointer to the
 * widget it went down on until it lifts, is cancelled or vanishes.
 */
#include "engine/ui/ui_system.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/text/font_files.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text_field.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "engine/ui/ui_widget.hpp"

namespace talmesa {
namespace {

// A failed load is logged and gives null; layout_text returns null when it gets no font, and
// draw_text then emits nothing for that label.
std::unique_ptr<Font> load_font(std::string_view path, const std::shared_ptr<GlyphAtlas>& atlas, Log& log) {
    FontLoadResult loaded = Font::load(std::string(path), atlas);
    if (!loaded) {
        log.line("ui: " + loaded.error + "; text will not be drawn");
        return nullptr;
    }
    // A member of a local is not moved implicitly on return, so the unique_ptr needs the explicit
    // move.
    return std::move(loaded.font);
}

// A disabled canvas counts as none: its object is then placed inside its parent like any other, as
// in layout().
Canvas* own_canvas(const GameObject& object) {
    Canvas* c = object.get_component<Canvas>();
    return c && c->enabled() ? c : nullptr;
}

// q is how far the point lies past the centre of the nearest corner's circle on each axis. Zero or
// less on either axis means the straight part of the rect; the radius decides only when both are
// positive. In a 100x100 rect with radius 20, a point 2 px in from both edges gives q = (18, 18),
// and 648 > 400 is a miss.
bool rounded_contains(const UiRect& rect, float radius, glm::vec2 p) {
    if (!rect.contains(p)) return false;
    if (radius <= 0.0f) return true;
    const glm::vec2 q = glm::abs(p - rect.center()) - (rect.size() * 0.5f - radius);
    return q.x <= 0.0f || q.y <= 0.0f || glm::dot(q, q) <= radius * radius;
}

// parent_scale is a copy, so rect_under_canvas can pass one variable as both the incoming scale
// and the result.
UiRect rect_of_child(const GameObject& child, const UiRect& parent, glm::vec2 parent_scale, glm::vec2* scale) {
    const RectTransform* rt = child.get_component<RectTransform>();
    if (!rt) {
        // A plain grouping object: its children lay out in the parent's rect.
        *scale = parent_scale;
        return parent;
    }
    return compute_child_rect(parent, parent_scale, *rt, glm::vec2(child.transform().local_scale()), scale);
}

// Pen position after the last character of the last line, trailing spaces
// included (line breaking leaves them out of the line's width).
float caret_x(Font& font, const UiText& text, const TextLayout& layout) {
    if (layout.lines.empty()) return 0.0f;
    const TextLine& last = layout.lines.back();
    float x = last.x + last.width;
    // Whatever follows byte_end is the trailing part the line left out; a tab counts as one space.
    // With x 10, width 50 and a space of 8, two trailing spaces put the caret at 76.
    const float space = font.glyph(U' ', layout.size_px).advance;
    for (std::size_t i = last.byte_end; i < text.text.size(); ++i)
        if (text.text[i] == ' ' || text.text[i] == '\t') x += space;
    return x;
}

}  // namespace

// Both weights share one atlas, so a draw list names a single atlas and a glyph quad needs only
// its page.
UiSystem::UiSystem(Scene& scene)
    : scene_(scene), atlas_(std::make_shared<GlyphAtlas>(kAtlasPageSize, kAtlasPages)) {
    Log& log = scene_.engine().log();
    regular_ = load_font(ui_font_file(FontWeight::regular).string(), atlas_, log);
    bold_ = load_font(ui_font_file(FontWeight::bold).string(), atlas_, log);
}

UiSystem::~UiSystem() {
    // The platform stops text input when no field wants it; a scene that goes
    // away with a field focused must not leave it on.
    if (focused_) scene_.engine().input().set_text_input_wanted(false);
    // This request is made while nothing is focused, so it is dropped whether or not a field holds
    // the focus.
    scene_.engine().input().set_keyboard_typing_wanted(false);
}

// --- layout ---

void UiSystem::add_canvas(Canvas& canvas) {
    // Kept as a handle: a destroyed canvas reads as null, and the next rebuild drops it.
    canvases_.emplace_back(&canvas);
    tree_dirty_ = true;
}

// Appends the object, then its children depth first, so a subtree is the unbroken range from its
// own entry up to `end`. layout() jumps to `end` to skip a hidden object, and build_draw_list uses
// it to tell what lies on the focused widget. The component pointers are cached raw, so they hold
// only as long as tree changes show in the tree version.
void UiSystem::add_subtree(GameObject& object, std::uint32_t parent) const {
    const auto index = static_cast<std::uint32_t>(entries_.size());
    Entry e;
    e.object = &object;
    e.rect = object.get_component<RectTransform>();
    e.canvas = object.get_component<Canvas>();
    e.widget = object.get_component<UiWidget>();
    e.image = object.get_component<UiImage>();
    e.text = object.get_component<UiText>();
    e.parent = parent;
    entries_.push_back(e);
    for (GameObject* child : object.children()) add_subtree(*child, index);
    // Indexed afresh, because the recursion may have reallocated the vector and a reference taken
    // before it would dangle.
    entries_[index].end = static_cast<std::uint32_t>(entries_.size());
}

// Const because the queries call it too: what it rebuilds are caches of the canvases' trees.
void UiSystem::refresh_tree() const {
    if (!tree_dirty_) {
        // Unchanged while every canvas is there with the tree it had.
        bool same = spans_.size() <= canvases_.size();
        for (std::size_t i = 0; same && i < canvases_.size(); ++i)
            same = canvases_[i] && !canvases_[i]->destroy_pending();
        // Runs only if the loop above found every canvas alive: spans hold raw Canvas pointers,
        // which must not be read otherwise.
        for (std::size_t i = 0; same && i < spans_.size(); ++i)
            same = spans_[i].version == spans_[i].canvas->game_object().tree_version();
        if (same && spans_.size() == canvases_.size()) return;
    }
    tree_dirty_ = false;
    std::erase_if(canvases_, [](const Handle<Canvas>& c) { return !c; });
    entries_.clear();
    spans_.clear();
    shortcut_entries_.clear();
    for (const Handle<Canvas>& c : canvases_) {
        // It gets no span but stays in canvases_, so the check above fails and each call rebuilds
        // until its handle goes null.
        if (c->destroy_pending()) continue;
        Span span;
        span.canvas = c.get();
        span.version = c->game_object().tree_version();
        span.begin = static_cast<std::uint32_t>(entries_.size());
        // The root is given its own index as parent; layout() handles it apart and never looks
        // that parent up.
        add_subtree(c->game_object(), span.begin);
        span.end = static_cast<std::uint32_t>(entries_.size());
        // Gathered here so that run_shortcuts need not scan every entry. A widget given its first
        // shortcut later joins the list at the next rebuild.
        for (std::uint32_t i = span.begin; i < span.end; ++i)
            if (const UiWidget* w = entries_[i].widget; w && (w->shortcut_key != Key::unknown || w->shortcut_pad))
                shortcut_entries_.push_back(i);
        spans_.push_back(span);
    }
}

// ordered_ points into spans_, so it must be refilled after refresh_tree and not used past the
// next rebuild. The strict comparison in the sort keeps equals in place: orders 5, 0, 5, 1 become
// 0, 1, 5, 5 with the earlier 5 still first.
void UiSystem::canvases_in_order() const {
    ordered_.clear();
    for (const Span& span : spans_) {
        const Canvas* c = span.canvas;
        if (c->enabled() && c->game_object().active()) ordered_.push_back(&span);
    }
    // By sort order, ties in creation order (an insertion sort: it is stable and needs no scratch).
    for (std::size_t i = 1; i < ordered_.size(); ++i)
        for (std::size_t j = i; j > 0 && ordered_[j]->canvas->sort_order < ordered_[j - 1]->canvas->sort_order; --j)
            std::swap(ordered_[j], ordered_[j - 1]);
}

// Writes nodes in drawing order: canvases from the lowest sort order up, and in each one parents
// before children. Later nodes therefore lie on top, which hit() relies on when it scans
// backwards.
void UiSystem::layout(glm::ivec2 screen_size, std::vector<Node>& out) const {
    out.clear();
    refresh_tree();
    canvases_in_order();
    // Indexed by entry, so a child finds its parent's node directly. Slots of skipped objects keep
    // old values, but nothing reads them, since everything below a skipped object is skipped too.
    entry_nodes_.resize(entries_.size());
    const UiRect screen{{0.0f, 0.0f}, glm::vec2(screen_size)};
    auto enabled_widget = [](const Entry& e) { return e.widget && e.widget->enabled() ? e.widget : nullptr; };
    // The image is asked first because it sets the hit shape. Its radius is scaled and limited to
    // half the shorter side, so a radius of 80 at scale 0.5 on a 200x60 rect is cut from 40 to 30.
    // A widget without such an image takes taps over its whole rect.
    auto takes_rays = [](const Entry& e, const UiRect& rect, glm::vec2 scale, UiWidget* widget, float* radius) {
        *radius = 0.0f;
        if (e.image && e.image->enabled() && e.image->raycast_target) {
            *radius = std::clamp(e.image->corner_radius * scale.y, 0.0f, std::min(rect.width(), rect.height()) * 0.5f);
            return true;
        }
        if (widget) return true;
        return e.text && e.text->enabled() && e.text->raycast_target;
    };
    for (const Span* span : ordered_) {
        const Entry& root = entries_[span->begin];
        Node node;
        node.object = root.object;
        // A canvas covers the whole window whatever RectTransform its object has, and one scale
        // factor serves both axes.
        node.rect = screen;
        node.scale = glm::vec2(span->canvas->scale_factor(screen_size));
        node.owner = enabled_widget(root);
        node.raycast = takes_rays(root, node.rect, node.scale, node.owner, &node.hit_radius);
        node.entry = span->begin;
        node.navigable = span->canvas->navigable;
        node.passing = span->canvas->navigable_while_walking;
        entry_nodes_[span->begin] = node;
        out.push_back(node);
        // The objects below it in hierarchy order; a hidden one, or one that is a
        // canvas of its own, is left out with everything under it.
        for (std::uint32_t i = span->begin + 1; i < span->end;) {
            const Entry& e = entries_[i];
            // Looking at the object's own flag is enough: a hidden ancestor has already skipped
            // this entry, and canvases_in_order checked the root.
            if (!e.object->active_self() || (e.canvas && e.canvas->enabled())) {
                i = e.end;
                continue;
            }
            const Node& parent = entry_nodes_[e.parent];
            Node n;
            n.object = e.object;
            if (e.rect)
                n.rect = compute_child_rect(parent.rect, parent.scale, *e.rect,
                                            glm::vec2(e.object->transform().local_scale()), &n.scale);
            else {
                // A plain grouping object: its children lay out in the parent's rect.
                n.rect = parent.rect;
                n.scale = parent.scale;
            }
            // The nearest enabled widget upwards owns the node, so a tap on a button's label
            // belongs to the button, and a disabled widget leaves its taps to the one above it.
            UiWidget* mine = enabled_widget(e);
            n.owner = mine ? mine : parent.owner;
            // Asked with `mine`, not the inherited owner: a bare child adds no hit area just
            // because it sits under a widget.
            n.raycast = takes_rays(e, n.rect, n.scale, mine, &n.hit_radius);
            n.entry = i;
            n.navigable = parent.navigable;
            n.passing = parent.passing;
            entry_nodes_[i] = n;
            out.push_back(n);
            ++i;
        }
    }
}

std::optional<UiRect> UiSystem::screen_rect(const GameObject& object) const {
    return screen_rect(object, scene_.engine().input().screen_size());
}

namespace {
// The object's rect, worked out from its canvas down (no list of the chain needed).
std::optional<UiRect> rect_under_canvas(const GameObject& o, glm::ivec2 screen_size, glm::vec2* scale) {
    // The recursion climbs to the nearest enabled canvas, and `scale` then holds the factor of the
    // level last unwound. Nothing here checks whether objects are active, so a hidden one gets a
    // rect too, unlike in layout().
    if (const Canvas* canvas = own_canvas(o)) {
        *scale = glm::vec2(canvas->scale_factor(screen_size));
        return UiRect{{0.0f, 0.0f}, glm::vec2(screen_size)};
    }
    // No enabled canvas up to the top: the empty result passes down through every level.
    if (!o.parent()) return std::nullopt;
    const std::optional<UiRect> parent = rect_under_canvas(*o.parent(), screen_size, scale);
    if (!parent) return std::nullopt;
    return rect_of_child(o, *parent, *scale, scale);
}
}  // namespace

std::optional<UiRect> UiSystem::screen_rect(const GameObject& object, glm::ivec2 screen_size) const {
    glm::vec2 scale(1.0f);
    return rect_under_canvas(object, screen_size, &scale);
}

// --- hit tests ---

const UiSystem::Node* UiSystem::hit(const std::vector<Node>& nodes, glm::vec2 point) const {
    // The first match from the back is the topmost. It may have no owner: a plain panel still
    // blocks what is under it.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if (it->raycast && rounded_contains(it->rect, it->hit_radius, point)) return &*it;
    return nullptr;
}

// Few widgets hold a pointer or the focus at a time: a scan of this frame's
// nodes finds theirs (the last, should an object be laid out twice).
const UiSystem::Node* UiSystem::node_of(const GameObject& object) const {
    for (auto it = frame_nodes_.rbegin(); it != frame_nodes_.rend(); ++it)
        if (it->object == &object) return &*it;
    return nullptr;
}

// Lays out afresh, so it sees changes made since begin_frame. When the topmost node has no widget,
// the answer is the blocking object itself.
GameObject* UiSystem::find_widget_at(glm::vec2 point) const {
    layout(scene_.engine().input().screen_size(), query_nodes_);
    const Node* n = hit(query_nodes_, point);
    if (!n) return nullptr;
    return n->owner ? &n->owner->game_object() : n->object;
}

// Null both over empty space and over a panel without a widget; find_widget_at tells the two
// apart.
UiWidget* UiSystem::widget_at(glm::vec2 point) const {
    layout(scene_.engine().input().screen_size(), query_nodes_);
    const Node* n = hit(query_nodes_, point);
    return n ? n->owner : nullptr;
}

// Stays true after the widget has let go, and for a pointer that landed on a bare panel.
// pointer_owner gives null in both cases.
bool UiSystem::pointer_on_ui(int pointer_id) const {
    auto it = claims_.find(pointer_id);
    return it != claims_.end() && it->second.on_ui;
}

UiWidget* UiSystem::pointer_owner(int pointer_id) const {
    auto it = claims_.find(pointer_id);
    return it == claims_.end() ? nullptr : it->second.widget.get();
}

// --- focus ---

void UiSystem::set_focus(UiWidget* widget) {
    if (focused_.get() == widget) return;
    // The old widget hears focus_lost before the new one takes over. This also turns text input
    // off, so the request below has to come after it.
    clear_focus();
    if (!widget) return;
    focused_ = widget;
    scene_.engine().input().set_text_input_wanted(true);
    widget->focus_gained();
}

// Only remembers the field; begin_frame moves the focus there once a letter is typed with nothing
// focused.
void UiSystem::set_typing_field(TextField* field) { typing_field_ = field; }

bool UiSystem::typing_field_shown() const {
    const TextField* f = typing_field_.get();
    return f && f->interactable && f->active_and_enabled() && node_of(f->game_object());
}

// focused_ is emptied before the callback, so focus_lost already sees no focus, and a focus it
// sets itself is not wiped afterwards.
void UiSystem::clear_focus() {
    UiWidget* was = focused_.get();
    focused_.reset();
    scene_.engine().input().set_text_input_wanted(false);
    if (was) was->focus_lost();
}

// --- events ---

UiPointerEvent UiSystem::event_for(const UiWidget& widget, const Node& node, int id, glm::vec2 position,
                                   glm::vec2 start, bool cancelled) const {
    UiPointerEvent e;
    e.pointer_id = id;
    e.position = position;
    e.start = start;
    e.rect = node.rect;
    e.scale = node.scale;
    e.cancelled = cancelled;
    // Inside means that the topmost node at the position belongs to the widget, so a finger over a
    // panel covering a button is not inside the button. A cancelled event skips the test.
    if (!cancelled) {
        const Node* over = hit(frame_nodes_, position);
        e.inside = over && over->owner == &widget;
    }
    return e;
}

// The claim lets go before the handler runs, so the widget gets one closing pointer_up for this
// pointer, whatever the handler sets off.
void UiSystem::cancel_claim(int pointer_id, Claim& claim) {
    UiWidget* widget = claim.widget.get();
    claim.widget.reset();
    if (!widget) return;
    UiPointerEvent e;
    e.pointer_id = pointer_id;
    e.cancelled = true;
    // A widget that is no longer laid out has no node, and its event keeps the default rect and
    // scale.
    if (const Node* n = node_of(widget->game_object())) {
        e.rect = n->rect;
        e.scale = n->scale;
    }
    widget->pointer_up(e);
}

// The order matters: lay out, drop claims and focus that no longer hold, then typing, keys and
// pointers. All of them use the layout made here, so a screen opened by a handler is first
// hit-tested in the next frame.
void UiSystem::begin_frame() {
    Input& input = scene_.engine().input();
    layout(input.screen_size(), frame_nodes_);

    // Ended claims are kept until now so that pointer_on_ui still answers for a lifted pointer
    // during the rest of its last frame.
    std::erase_if(claims_, [](const auto& entry) { return entry.second.ended; });
    // A held widget that was hidden, disabled or destroyed lets its pointers go.
    for (auto& [id, claim] : claims_) {
        const UiWidget* w = claim.widget.get();
        if (w && (!w->active_and_enabled() || !node_of(w->game_object()))) cancel_claim(id, claim);
    }
    if (UiWidget* f = focused_.get(); f && (!f->active_and_enabled() || !node_of(f->game_object()))) clear_focus();

    // Typed with nothing focused: a letter (not a lone space, nor a control
    // character) or Backspace, into the form's field.
    if (!focused_ && typing_field_shown()) {
        bool letter = input.backspace_pressed();
        for (const char c : input.text()) {
            // Without the cast, a byte such as 0xC3, which opens an accented letter in UTF-8,
            // could be negative and fail the test.
            const auto byte = static_cast<unsigned char>(c);
            letter = letter || (byte > 0x20 && byte != 0x7F);
        }
        if (letter) {
            set_focus(typing_field_.get());
            // Keys drive the form now: the Enter after the one that ends the edit presses the lit button.
            nav_active_ = true;
        }
    }
    // Typing before taps: what was typed went to the field focused when it was typed.
    const bool was_editing = focused_.get() != nullptr;
    // Comes after the focus change above, so the letter that opened the field is also typed into
    // it in the same frame.
    if (UiWidget* f = focused_.get()) f->typed(input);

    // Keys and pads before pointers, on the layout the frame started with;
    // the Enter that ended an edit is not also a press on the field.
    if (was_editing && !focused_) input.claim_key(Key::enter);
    navigate(input);

    // Handlers may feed input (scripts); work on this frame's copy.
    pointers_ = input.pointers();
    const std::vector<Pointer>& pointers = pointers_;
    for (const Pointer& p : pointers) {
        if (p.began) {
            // Pointing hides the keys' highlight until they are used again.
            nav_active_ = false;
            // An id may begin again while its old claim stands; the earlier widget is told of the
            // cancel before the claim is overwritten.
            if (auto old = claims_.find(p.id); old != claims_.end()) cancel_claim(p.id, old->second);
            // Tested where the pointer landed, not where it is now: a quick finger may have left
            // the widget within the same frame.
            const Node* target = hit(frame_nodes_, p.start);
            UiWidget* widget = target ? target->owner : nullptr;
            Claim& claim = claims_[p.id];
            // Stored before any handler runs, so one that asks about this pointer gets the new
            // answer. A hit without a widget still counts as on the UI.
            claim = Claim{Handle<UiWidget>(widget), target != nullptr, false};
            // Touching anything but the focused field ends its edit.
            if (focused_ && focused_.get() != widget) clear_focus();
            if (widget) {
                if (const Node* n = node_of(widget->game_object()))
                    widget->pointer_down(event_for(*widget, *n, p.id, p.start, p.start, false));
            }
        }
        auto it = claims_.find(p.id);
        // A pointer whose start was not seen here has no claim and is ignored until it begins
        // again.
        if (it == claims_.end() || it->second.ended) continue;
        UiWidget* widget = it->second.widget.get();
        const Node* n = widget ? node_of(widget->game_object()) : nullptr;
        // In its first frame a pointer is compared with its start, later by its delta. One that
        // lands, moves and lifts within a frame thus gives down, drag and up, in that order.
        const bool moved = p.began ? p.position != p.start : p.delta != glm::vec2(0.0f);
        if (widget && n && moved)
            widget->pointer_drag(event_for(*widget, *n, p.id, p.position, p.start, false));
        if (p.ended) {
            if (widget && n) {
                // Let go before the call, as in cancel_claim, so the claim is already empty while
                // the handler runs.
                it->second.widget.reset();
                widget->pointer_up(event_for(*widget, *n, p.id, p.position, p.start, false));
            } else {
                cancel_claim(p.id, it->second);
            }
            it->second.ended = true;
        }
    }
    // Pointers that vanished without lifting (the input was reset).
    for (auto& [id, claim] : claims_) {
        if (claim.ended) continue;
        const bool present = std::any_of(pointers.begin(), pointers.end(), [&](const Pointer& p) { return p.id == id; });
        if (!present) {
            cancel_claim(id, claim);
            claim.ended = true;
        }
    }
    // Set from the state the handlers left behind. The two requests are never on together: the
    // first needs a focus, the second needs none.
    input.set_text_input_wanted(focused_.get() != nullptr);
    input.set_keyboard_typing_wanted(!focused_ && typing_field_shown());
}

// --- text ---

const TextLayout* UiSystem::layout_text(const UiText& text, glm::vec2 box, float scale) {
    // The layout is cached in the text itself and reused while all that shapes it stays the same.
    // The returned pointer refers to that cache, so the next call for this text may change what it
    // shows.
    Font* f = font(text.bold);
    if (!f) return nullptr;
    // A scrolling line neither wraps nor shrinks to fit; draw_text shifts and clips it instead.
    const bool single = text.single_line_scroll();
    const bool fit = text.best_fit && !single;
    // Scaled sizes are rounded to whole pixels and kept at 1 or more: 36 at scale 0.75 gives 27.
    // Best fit starts from max_size, with min_px as its lower limit.
    const int size = std::max(1, static_cast<int>(std::lround(static_cast<float>(fit ? text.max_size : text.font_size) * scale)));
    const int min_px = std::max(1, static_cast<int>(std::lround(static_cast<float>(text.min_size) * scale)));
    const bool wrap = text.wrap && !single;
    UiText::Cached& c = text.cache_;
    // Anything new that affects the layout must be both compared here and stored below, or a stale
    // layout would be returned. The string is compared last, after the cheap fields.
    if (c.font == f && c.size_px == size && c.min_px == min_px && c.box == box && c.h_align == text.h_align &&
        c.v_align == text.v_align && c.wrap == wrap && c.best_fit == fit && c.line_spacing == text.line_spacing &&
        c.text == text.text)
        return &c.layout;
    TextStyle style;
    style.size_px = size;
    style.box_width = box.x;
    style.box_height = box.y;
    style.h_align = text.h_align;
    style.v_align = text.v_align;
    style.wrap = wrap;
    style.best_fit = fit;
    style.min_size_px = min_px;
    style.line_spacing = text.line_spacing;
    // Qualified because the member of the same name would otherwise hide the free function.
    c.layout = ::talmesa::layout_text(*f, text.text, style);
    c.font = f;
    c.text = text.text;
    c.size_px = size;
    c.min_px = min_px;
    c.box = box;
    c.h_align = text.h_align;
    c.v_align = text.v_align;
    c.wrap = wrap;
    c.best_fit = fit;
    c.line_spacing = text.line_spacing;
    return &c.layout;
}

// --- drawing ---

void UiSystem::build_draw_list(UiDrawList& out, glm::ivec2 screen_size) {
    // Lays out again for the given size, so what this frame's handlers changed is drawn at once.
    out.atlas = atlas_.get();
    layout(screen_size, query_nodes_);
    // The focus ring goes right over the focused widget and everything on it,
    // under whatever is drawn later (a fade covers it too).
    const UiWidget* focus = nav_highlight_shown() ? nav_focus_.get() : nullptr;
    const Node* ring = nullptr;
    std::uint32_t ring_end = 0;
    for (const Node& node : query_nodes_) {
        // A subtree is an unbroken range of entries, so the first node outside it ends the widget.
        // For a widget at entry 10 with end 14, the ring goes out before node 14, or before a node
        // under 10 from a canvas drawn later.
        if (ring && (node.entry < ring->entry || node.entry >= ring_end)) {
            draw_focus_ring(*ring, out);
            ring = nullptr;
        }
        draw_node(node, out);
        if (focus && !ring && node.object == &focus->game_object()) {
            ring = &node;
            ring_end = entries_[node.entry].end;
            focus = nullptr;
        }
    }
    // The focused widget was the last thing drawn, so no later node set off its ring.
    if (ring) draw_focus_ring(*ring, out);
}

void UiSystem::draw_node(const Node& node, UiDrawList& out) {
    const Entry& entry = entries_[node.entry];
    if (const UiImage* img = entry.image; img && img->enabled()) {
        const glm::vec4 color = img->drawn_color();
        // An empty rect is skipped here, which also keeps the aspect division below from dividing
        // by zero.
        if (color.a > 0.0f && node.rect.width() > 0.0f && node.rect.height() > 0.0f) {
            UiQuad q;
            q.min = node.rect.min;
            q.max = node.rect.max;
            q.color = color;
            // Asked for only once the image is known to show, since this call may draw a picture
            // that was put off.
            const Image* sprite = img->sprite();
            // A picture whose pixels fall short of its stated size is not passed on; the quad
            // stays a solid fill.
            const bool usable = sprite && sprite->width > 0 && sprite->height > 0 &&
                                sprite->rgba.size() >= static_cast<std::size_t>(sprite->width) *
                                                           static_cast<std::size_t>(sprite->height) * 4u;
            if (usable) {
                q.fill = UiQuad::Fill::image;
                q.image = sprite;
                if (img->preserve_aspect) {
                    const float aspect = static_cast<float>(sprite->width) / static_cast<float>(sprite->height);
                    glm::vec2 size = node.rect.size();
                    // Shrinks whichever side is too long for the picture. A 200x100 picture in a
                    // 300x300 rect has aspect 2 against 1, so the height becomes 150 and the quad
                    // is centred.
                    if (size.x / size.y > aspect)
                        size.x = size.y * aspect;
                    else
                        size.y = size.x / aspect;
                    q.min = node.rect.center() - size * 0.5f;
                    q.max = q.min + size;
                }
            }
            // The radius limit uses the fitted size, which may be smaller than the node's rect.
            const glm::vec2 drawn = q.max - q.min;
            q.corner_radius = std::clamp(img->corner_radius * node.scale.y, 0.0f, std::min(drawn.x, drawn.y) * 0.5f);
            out.quads.push_back(q);
        }
    }
    // After the image, so an object with both shows its text on top.
    if (const UiText* text = entry.text; text && text->enabled()) draw_text(*text, node, out);
}

void UiSystem::draw_text(const UiText& text, const Node& node, UiDrawList& out) {
    const UiRect& r = node.rect;
    const float scale = node.scale.y;
    const TextLayout* layout = layout_text(text, r.size(), scale);
    if (!layout) return;
    // Not null: layout_text has just succeeded with the same weight.
    Font& f = *font(text.bold);
    // Whole pixels keep glyph texels 1:1 with the screen.
    const glm::vec2 origin = glm::round(r.min);
    const bool clip = text.single_line_scroll();
    const float caret_w = std::max(2.0f, std::round(2.0f * scale));
    float shift = 0.0f;
    float caret = 0.0f;
    if (clip || text.caret_visible()) caret = caret_x(f, text, *layout);
    if (clip) {
        // Keep the end of what is typed in view.
        const float over = caret + caret_w - r.width();
        // With the caret at 190, 2 px wide, in a 180 px box, the excess is 12 and everything moves
        // 12 px left. Rounding up keeps the shift whole and the caret inside.
        if (over > 0.0f) shift = -std::ceil(over);
    }
    // Emits the whole text once in one colour. A label with a shadow goes through here six times:
    // the core, four halos and the text itself.
    auto glyphs = [&](glm::vec4 color, glm::vec2 offset) {
        if (color.a <= 0.0f) return;
        for (const GlyphQuad& g : layout->quads) {
            UiQuad q;
            q.min = origin + glm::vec2(g.rect.left + shift, g.rect.top) + offset;
            q.max = origin + glm::vec2(g.rect.right + shift, g.rect.bottom) + offset;
            q.uv_min = {g.uv.left, g.uv.top};
            q.uv_max = {g.uv.right, g.uv.bottom};
            q.color = color;
            q.fill = UiQuad::Fill::glyph;
            q.page = g.page;
            if (clip) {
                q.clip_min = r.min;
                q.clip_max = r.max;
            }
            out.quads.push_back(q);
        }
    };
    // The shadow's offset has y up while the window's runs down, hence the changed sign: (2, -2)
    // at scale 1.5 becomes (3, 3).
    if (text.shadow && text.shadow_color.a > 0.0f) {
        // Soft: a core copy under four spread ones, lighter each.
        const glm::vec2 offset = glm::round(glm::vec2(text.shadow_offset.x, -text.shadow_offset.y) * scale);
        const float spread = std::max(1.0f, std::round(scale));
        glm::vec4 core = text.shadow_color;
        // A shadow alpha of 0.5 gives a core of 0.225 and halos of 0.1 each, which add up where
        // they overlap.
        core.a *= 0.45f;
        glm::vec4 halo = text.shadow_color;
        halo.a *= 0.2f;
        glyphs(core, offset);
        for (const glm::vec2 d : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(1, 1)})
            glyphs(halo, offset + d * spread);
    }
    glyphs(text.color, glm::vec2(0.0f));
    // The caret stands on the last line's baseline, so without a line there is no place to put it.
    if (text.caret_visible() && !layout->lines.empty()) {
        const FontMetrics m = f.metrics(layout->size_px);
        const float baseline = layout->lines.back().baseline;
        UiQuad q;
        // Its height comes from the font, not from the letters typed. An ascender of 28 and a
        // descender of -8 make it start 28 px above the baseline and stand 36 px high.
        q.min = origin + glm::vec2(std::round(caret + shift), baseline - m.ascender);
        q.max = q.min + glm::vec2(caret_w, m.ascender - m.descender);
        q.color = text.color;
        if (clip) {
            q.clip_min = r.min;
            q.clip_max = r.max;
        }
        out.quads.push_back(q);
    }
}

}  // namespace talmesa
