#include "engine/ui/ui_system.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "engine/ui/ui_widget.hpp"

namespace talmesa {
namespace {

std::unique_ptr<Font> load_font(std::string_view path, const std::shared_ptr<GlyphAtlas>& atlas, Log& log) {
    FontLoadResult loaded = Font::load(std::string(path), atlas);
    if (!loaded) {
        log.line("ui: " + loaded.error + "; text will not be drawn");
        return nullptr;
    }
    return std::move(loaded.font);
}

Canvas* own_canvas(const GameObject& object) {
    Canvas* c = object.get_component<Canvas>();
    return c && c->enabled() ? c : nullptr;
}

UiWidget* own_widget(const GameObject& object) {
    UiWidget* w = object.get_component<UiWidget>();
    return w && w->enabled() ? w : nullptr;
}

// Whether the object takes taps, and the corner radius of the shape that does:
// a round pad takes none in the corners of its square.
bool takes_rays(const GameObject& object, const UiRect& rect, glm::vec2 scale, float* radius) {
    *radius = 0.0f;
    if (const UiImage* img = object.get_component<UiImage>(); img && img->enabled() && img->raycast_target) {
        *radius = std::clamp(img->corner_radius * scale.y, 0.0f, std::min(rect.width(), rect.height()) * 0.5f);
        return true;
    }
    if (own_widget(object)) return true;
    const UiText* text = object.get_component<UiText>();
    return text && text->enabled() && text->raycast_target;
}

bool rounded_contains(const UiRect& rect, float radius, glm::vec2 p) {
    if (!rect.contains(p)) return false;
    if (radius <= 0.0f) return true;
    const glm::vec2 q = glm::abs(p - rect.center()) - (rect.size() * 0.5f - radius);
    return q.x <= 0.0f || q.y <= 0.0f || glm::dot(q, q) <= radius * radius;
}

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
    const float space = font.glyph(U' ', layout.size_px).advance;
    for (std::size_t i = last.byte_end; i < text.text.size(); ++i)
        if (text.text[i] == ' ' || text.text[i] == '\t') x += space;
    return x;
}

}  // namespace

UiSystem::UiSystem(Scene& scene)
    : scene_(scene), atlas_(std::make_shared<GlyphAtlas>(kAtlasPageSize, kAtlasPages)) {
    Log& log = scene_.engine().log();
    regular_ = load_font(Font::default_regular_path, atlas_, log);
    bold_ = load_font(Font::default_bold_path, atlas_, log);
}

UiSystem::~UiSystem() {
    // The platform stops text input when no field wants it; a scene that goes
    // away with a field focused must not leave it on.
    if (focused_) scene_.engine().input().set_text_input_wanted(false);
}

// --- layout ---

void UiSystem::add_canvas(Canvas& canvas) { canvases_.emplace_back(&canvas); }

std::vector<Canvas*> UiSystem::canvases_in_order() const {
    std::erase_if(canvases_, [](const Handle<Canvas>& c) { return !c; });
    std::vector<Canvas*> canvases;
    canvases.reserve(canvases_.size());
    for (const Handle<Canvas>& c : canvases_)
        if (c->enabled() && !c->destroy_pending() && c->game_object().active()) canvases.push_back(c.get());
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sort_order < b->sort_order; });
    return canvases;
}

void UiSystem::layout_children(const GameObject& parent, const UiRect& rect, glm::vec2 scale, UiWidget* owner,
                               std::vector<Node>& out) const {
    for (GameObject* child : parent.children()) {
        if (!child->active_self() || own_canvas(*child)) continue;  // hidden, or a canvas of its own
        Node node;
        node.object = child;
        node.rect = rect_of_child(*child, rect, scale, &node.scale);
        UiWidget* mine = own_widget(*child);
        node.owner = mine ? mine : owner;
        node.raycast = takes_rays(*child, node.rect, node.scale, &node.hit_radius);
        out.push_back(node);
        layout_children(*child, node.rect, node.scale, node.owner, out);
    }
}

std::vector<UiSystem::Node> UiSystem::layout(glm::ivec2 screen_size) const {
    std::vector<Node> nodes;
    const UiRect screen{{0.0f, 0.0f}, glm::vec2(screen_size)};
    for (Canvas* canvas : canvases_in_order()) {
        GameObject& root = canvas->game_object();
        Node node;
        node.object = &root;
        node.rect = screen;
        node.scale = glm::vec2(canvas->scale_factor(screen_size));
        node.owner = own_widget(root);
        node.raycast = takes_rays(root, node.rect, node.scale, &node.hit_radius);
        nodes.push_back(node);
        layout_children(root, node.rect, node.scale, node.owner, nodes);
    }
    return nodes;
}

std::optional<UiRect> UiSystem::screen_rect(const GameObject& object) const {
    return screen_rect(object, scene_.engine().input().screen_size());
}

std::optional<UiRect> UiSystem::screen_rect(const GameObject& object, glm::ivec2 screen_size) const {
    std::vector<const GameObject*> chain;
    const Canvas* canvas = nullptr;
    for (const GameObject* o = &object; o; o = o->parent()) {
        if ((canvas = own_canvas(*o))) break;
        chain.push_back(o);
    }
    if (!canvas) return std::nullopt;
    UiRect rect{{0.0f, 0.0f}, glm::vec2(screen_size)};
    glm::vec2 scale(canvas->scale_factor(screen_size));
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) rect = rect_of_child(**it, rect, scale, &scale);
    return rect;
}

// --- hit tests ---

const UiSystem::Node* UiSystem::hit(const std::vector<Node>& nodes, glm::vec2 point) const {
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if (it->raycast && rounded_contains(it->rect, it->hit_radius, point)) return &*it;
    return nullptr;
}

const UiSystem::Node* UiSystem::node_of(const GameObject& object) const {
    auto it = frame_index_.find(&object);
    return it == frame_index_.end() ? nullptr : &frame_nodes_[it->second];
}

GameObject* UiSystem::find_widget_at(glm::vec2 point) const {
    const std::vector<Node> nodes = layout(scene_.engine().input().screen_size());
    const Node* n = hit(nodes, point);
    if (!n) return nullptr;
    return n->owner ? &n->owner->game_object() : n->object;
}

UiWidget* UiSystem::widget_at(glm::vec2 point) const {
    const std::vector<Node> nodes = layout(scene_.engine().input().screen_size());
    const Node* n = hit(nodes, point);
    return n ? n->owner : nullptr;
}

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
    clear_focus();
    if (!widget) return;
    focused_ = widget;
    scene_.engine().input().set_text_input_wanted(true);
    widget->focus_gained();
}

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
    if (!cancelled) {
        const Node* over = hit(frame_nodes_, position);
        e.inside = over && over->owner == &widget;
    }
    return e;
}

void UiSystem::cancel_claim(int pointer_id, Claim& claim) {
    UiWidget* widget = claim.widget.get();
    claim.widget.reset();
    if (!widget) return;
    UiPointerEvent e;
    e.pointer_id = pointer_id;
    e.cancelled = true;
    if (const Node* n = node_of(widget->game_object())) {
        e.rect = n->rect;
        e.scale = n->scale;
    }
    widget->pointer_up(e);
}

void UiSystem::begin_frame() {
    Input& input = scene_.engine().input();
    frame_nodes_ = layout(input.screen_size());
    frame_index_.clear();
    for (std::size_t i = 0; i < frame_nodes_.size(); ++i) frame_index_[frame_nodes_[i].object] = i;

    std::erase_if(claims_, [](const auto& entry) { return entry.second.ended; });
    // A held widget that was hidden, disabled or destroyed lets its pointers go.
    for (auto& [id, claim] : claims_) {
        const UiWidget* w = claim.widget.get();
        if (w && (!w->active_and_enabled() || !node_of(w->game_object()))) cancel_claim(id, claim);
    }
    if (UiWidget* f = focused_.get(); f && (!f->active_and_enabled() || !node_of(f->game_object()))) clear_focus();

    // Typing before taps: what was typed went to the field focused when it was typed.
    if (UiWidget* f = focused_.get()) f->typed(input);

    // Handlers may feed input (scripts); work on this frame's copy.
    const std::vector<Pointer> pointers = input.pointers();
    for (const Pointer& p : pointers) {
        if (p.began) {
            if (auto old = claims_.find(p.id); old != claims_.end()) cancel_claim(p.id, old->second);
            const Node* target = hit(frame_nodes_, p.start);
            UiWidget* widget = target ? target->owner : nullptr;
            Claim& claim = claims_[p.id];
            claim = Claim{Handle<UiWidget>(widget), target != nullptr, false};
            // Touching anything but the focused field ends its edit.
            if (focused_ && focused_.get() != widget) clear_focus();
            if (widget) {
                if (const Node* n = node_of(widget->game_object()))
                    widget->pointer_down(event_for(*widget, *n, p.id, p.start, p.start, false));
            }
        }
        auto it = claims_.find(p.id);
        if (it == claims_.end() || it->second.ended) continue;
        UiWidget* widget = it->second.widget.get();
        const Node* n = widget ? node_of(widget->game_object()) : nullptr;
        const bool moved = p.began ? p.position != p.start : p.delta != glm::vec2(0.0f);
        if (widget && n && moved)
            widget->pointer_drag(event_for(*widget, *n, p.id, p.position, p.start, false));
        if (p.ended) {
            if (widget && n) {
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
    input.set_text_input_wanted(focused_.get() != nullptr);
}

// --- text ---

const TextLayout* UiSystem::layout_text(const UiText& text, glm::vec2 box, float scale) {
    Font* f = font(text.bold);
    if (!f) return nullptr;
    const bool single = text.single_line_scroll();
    const bool fit = text.best_fit && !single;
    const int size = std::max(1, static_cast<int>(std::lround(static_cast<float>(fit ? text.max_size : text.font_size) * scale)));
    const int min_px = std::max(1, static_cast<int>(std::lround(static_cast<float>(text.min_size) * scale)));
    const bool wrap = text.wrap && !single;
    UiText::Cached& c = text.cache_;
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
    out.atlas = atlas_.get();
    for (const Node& node : layout(screen_size)) draw_node(node, out);
}

void UiSystem::draw_node(const Node& node, UiDrawList& out) {
    const GameObject& object = *node.object;
    if (const UiImage* img = object.get_component<UiImage>(); img && img->enabled()) {
        const glm::vec4 color = img->drawn_color();
        if (color.a > 0.0f && node.rect.width() > 0.0f && node.rect.height() > 0.0f) {
            UiQuad q;
            q.min = node.rect.min;
            q.max = node.rect.max;
            q.color = color;
            const Image* sprite = img->sprite();
            const bool usable = sprite && sprite->width > 0 && sprite->height > 0 &&
                                sprite->rgba.size() >= static_cast<std::size_t>(sprite->width) *
                                                           static_cast<std::size_t>(sprite->height) * 4u;
            if (usable) {
                q.fill = UiQuad::Fill::image;
                q.image = sprite;
                if (img->preserve_aspect) {
                    const float aspect = static_cast<float>(sprite->width) / static_cast<float>(sprite->height);
                    glm::vec2 size = node.rect.size();
                    if (size.x / size.y > aspect)
                        size.x = size.y * aspect;
                    else
                        size.y = size.x / aspect;
                    q.min = node.rect.center() - size * 0.5f;
                    q.max = q.min + size;
                }
            }
            const glm::vec2 drawn = q.max - q.min;
            q.corner_radius = std::clamp(img->corner_radius * node.scale.y, 0.0f, std::min(drawn.x, drawn.y) * 0.5f);
            out.quads.push_back(q);
        }
    }
    if (const UiText* text = object.get_component<UiText>(); text && text->enabled()) draw_text(*text, node, out);
}

void UiSystem::draw_text(const UiText& text, const Node& node, UiDrawList& out) {
    const UiRect& r = node.rect;
    const float scale = node.scale.y;
    const TextLayout* layout = layout_text(text, r.size(), scale);
    if (!layout) return;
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
        if (over > 0.0f) shift = -std::ceil(over);
    }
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
    if (text.shadow && text.shadow_color.a > 0.0f) {
        // Soft: a core copy under four spread ones, lighter each.
        const glm::vec2 offset = glm::round(glm::vec2(text.shadow_offset.x, -text.shadow_offset.y) * scale);
        const float spread = std::max(1.0f, std::round(scale));
        glm::vec4 core = text.shadow_color;
        core.a *= 0.45f;
        glm::vec4 halo = text.shadow_color;
        halo.a *= 0.2f;
        glyphs(core, offset);
        for (const glm::vec2 d : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(1, 1)})
            glyphs(halo, offset + d * spread);
    }
    glyphs(text.color, glm::vec2(0.0f));
    if (text.caret_visible() && !layout->lines.empty()) {
        const FontMetrics m = f.metrics(layout->size_px);
        const float baseline = layout->lines.back().baseline;
        UiQuad q;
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
