#pragma once
// The UI of one scene: the fonts and their glyph atlas, pointers turned into
// widget events, and the draw list. Made on first use
// (`scene.system<UiSystem>()`); every UI component makes sure it exists.
//
// Each frame, before the fixed steps and updates, begin_frame lays out the
// shown canvases and hands this frame's pointers to widgets: a pointer that
// goes down is claimed by the topmost widget under it (the first widget found
// walking up from the topmost raycast target), and that widget alone gets the
// pointer's drags and its release. Typing goes to the focused text field.
//
// All of it works without a renderer: layout, hit tests and events need no GL.
//
// The tree under the canvases (which objects, which UI components each has)
// is read from the scene only when it changed (GameObject::tree_version); a frame
// then works out the rects from it into storage kept from frame to frame, so
// a steady frame allocates nothing and looks up no components.
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/handle.hpp"
#include "engine/core/scene.hpp"
#include "engine/input/input.hpp"
#include "engine/text/font.hpp"
#include "engine/text/glyph_atlas.hpp"
#include "engine/text/text_layout.hpp"
#include "engine/ui/ui_draw_list.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/ui/ui_widget.hpp"

namespace talmesa {

class Canvas;
class OnScreenKeyboard;
class RectTransform;
class TextField;
class UiImage;
class UiText;

class UiSystem : public SceneSystem {
public:
    static constexpr int kAtlasPageSize = 2048;
    static constexpr int kAtlasPages = 4;

    explicit UiSystem(Scene& scene);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    void begin_frame() override;

    // Every shown canvas in sort order, each one's shown objects in hierarchy
    // order (an object's image under its text, parents under children).
    // Appends to `out`, and points out.atlas at the glyph atlas.
    void build_draw_list(UiDrawList& out, glm::ivec2 screen_size);

    // The object's rect in window pixels for the current screen size (the
    // input's), or nothing when it is not under a canvas. It does not look at
    // whether the object is shown.
    std::optional<UiRect> screen_rect(const GameObject& object) const;
    std::optional<UiRect> screen_rect(const GameObject& object, glm::ivec2 screen_size) const;

    // What a pointer going down at `point` would reach: the widget's object
    // (a button, not its label), or the topmost raycast target that has no
    // widget (it blocks the tap), or null when the point is over no UI.
    GameObject* find_widget_at(glm::vec2 point) const;
    UiWidget* widget_at(glm::vec2 point) const;
    bool over_ui(glm::vec2 point) const { return find_widget_at(point) != nullptr; }

    // Whether this pointer went down on the UI (so camera drags and the like
    // leave it alone). Still true in the frame it lifts.
    bool pointer_on_ui(int pointer_id) const;
    // The widget that holds this pointer, if any.
    UiWidget* pointer_owner(int pointer_id) const;

    // --- keyboard focus (text fields) ---
    UiWidget* focused() const { return focused_.get(); }
    void set_focus(UiWidget* widget);
    void clear_focus();
    // The field a real keyboard types into while it is shown and nothing has
    // the focus (a form's one field): the first letter typed, or Backspace,
    // focuses it and goes in. Where listening would open an on-screen
    // keyboard, the platform does not listen, so nothing pops up unasked.
    void set_typing_field(TextField* field);

    // --- focus navigation ---
    // On the shown navigable canvases the arrows, the D-pad and the left stick
    // move a highlight between the widgets a tap could reach (spatially: to
    // the nearest one that way), Enter or A presses the highlighted one and
    // Esc or B the screen's back button, through the same pointer events a tap
    // sends, so every button does what a tap on it does. While a menu is up
    // the keys and pad buttons it uses are claimed, and the player's own with
    // them (W A S D, Space, C, Left Ctrl, F, H, V; X, Y, the right shoulder),
    // so nobody walks, drives or gets in or out behind it. A pointer hides the highlight until keys are used again.
    static constexpr int kNavPointer = -2;  // the pointer id of presses by keys and pads
    static constexpr float kStickPress = 0.5f;    // stick travel that moves the highlight once
    static constexpr float kStickRelease = 0.3f;  // and back under which it may again

    UiWidget* nav_focus() const { return nav_focus_.get(); }
    void set_nav_focus(UiWidget* widget);
    // Keys or a pad drive the UI now, and the highlight is drawn.
    bool nav_highlight_shown() const { return nav_active_ && nav_focus_; }
    // What the arrows reach as of this frame's start, in hierarchy order.
    const std::vector<UiWidget*>& nav_candidates() const { return nav_widgets_; }
    // A gamepad's way to type: a keyboard of buttons over everything, for `field`.
    void open_keyboard(TextField& field);
    OnScreenKeyboard* keyboard() const { return keyboard_.get(); }

    // --- text ---
    // Null when the font file could not be loaded (logged once; text then
    // draws nothing and measures as empty).
    Font* font(bool bold) const { return bold ? bold_.get() : regular_.get(); }
    const std::shared_ptr<GlyphAtlas>& atlas() const { return atlas_; }
    // The layout of a label in a box of `box` window pixels, at `scale` window
    // pixels per reference pixel; cached in the label. Null without a font.
    const TextLayout* layout_text(const UiText& text, glm::vec2 box, float scale);

    Scene& scene() const { return scene_; }

    // Canvases sign in when they wake, so the frame never scans the scene for them.
    void add_canvas(Canvas& canvas);

private:
    // One object under a canvas, as the scene's tree has it, with its UI components.
    struct Entry {
        GameObject* object = nullptr;
        const RectTransform* rect = nullptr;  // null: a grouping object, laid out in its parent's rect
        const Canvas* canvas = nullptr;       // its own Canvas (a canvas of its own while enabled)
        UiWidget* widget = nullptr;
        const UiImage* image = nullptr;
        const UiText* text = nullptr;
        std::uint32_t parent = 0;  // entry index; the canvas root is its own
        std::uint32_t end = 0;     // one past its last descendant
    };
    struct Span {
        Canvas* canvas = nullptr;
        std::uint32_t begin = 0, end = 0;
        std::uint64_t version = 0;  // its root's tree version when read
    };
    struct Node {
        GameObject* object = nullptr;
        UiRect rect;
        glm::vec2 scale{1.0f};
        UiWidget* owner = nullptr;  // this object's widget or the nearest one above it
        bool raycast = false;
        float hit_radius = 0.0f;  // rounded corners of the image that takes the taps
        bool navigable = false;   // on a navigable canvas
        bool passing = false;     // on one navigable while walking
        std::uint32_t entry = 0;  // its object's place in entries_
    };
    struct Claim {
        Handle<UiWidget> widget;
        bool on_ui = false;
        bool ended = false;  // lifted; forgotten at the next begin_frame
    };

    // The shown canvases' nodes for this screen size, into `out` (emptied first).
    void layout(glm::ivec2 screen_size, std::vector<Node>& out) const;
    void refresh_tree() const;
    void add_subtree(GameObject& object, std::uint32_t parent) const;
    void canvases_in_order() const;
    const Node* hit(const std::vector<Node>& nodes, glm::vec2 point) const;
    const Node* node_of(const GameObject& object) const;
    UiPointerEvent event_for(const UiWidget& widget, const Node& node, int id, glm::vec2 position, glm::vec2 start,
                             bool cancelled) const;
    void cancel_claim(int pointer_id, Claim& claim);
    void draw_node(const Node& node, UiDrawList& out);
    void draw_text(const UiText& text, const Node& node, UiDrawList& out);

    // Focus navigation (ui_navigation.cpp).
    struct NavPress {
        Handle<UiWidget> widget;
        Key key = Key::unknown;
        std::optional<PadButton> pad;
    };
    void navigate(Input& input);
    void collect_nav_candidates();
    const Node* reachable(const UiWidget& widget) const;
    UiWidget* nav_default() const;
    UiWidget* nav_step(const UiWidget& from, glm::vec2 direction) const;
    void nav_press(UiWidget& widget, Key key, std::optional<PadButton> pad);
    void nav_follow_press(Input& input);
    void run_shortcuts(Input& input);
    void draw_focus_ring(const Node& node, UiDrawList& out) const;

    Scene& scene_;
    std::shared_ptr<GlyphAtlas> atlas_;
    std::unique_ptr<Font> regular_;
    std::unique_ptr<Font> bold_;
    mutable std::vector<Handle<Canvas>> canvases_;  // creation order; emptied handles pruned as met
    std::map<int, Claim> claims_;
    Handle<UiWidget> focused_;
    // This frame's layout, for the events of begin_frame.
    std::vector<Node> frame_nodes_;
    // The trees under the canvases, as their roots' tree versions were when read.
    mutable std::vector<Entry> entries_;
    mutable std::vector<Span> spans_;
    mutable bool tree_dirty_ = true;
    // Scratch kept for its storage.
    mutable std::vector<const Span*> ordered_;
    mutable std::vector<Node> entry_nodes_;  // per entry while laying out: its rect, scale and widget
    mutable std::vector<Node> query_nodes_;  // layouts made outside begin_frame
    std::vector<Pointer> pointers_;
    // Focus navigation.
    Handle<UiWidget> nav_focus_;
    bool nav_active_ = false;
    std::optional<NavPress> nav_press_;
    std::vector<UiWidget*> nav_widgets_;         // this frame's candidates
    std::vector<std::uint32_t> nav_nodes_;       // their places in frame_nodes_
    bool nav_passing_ = false;                   // every candidate is on a screen walked past
    mutable std::vector<std::uint32_t> shortcut_entries_;  // entries whose widget has a shortcut
    glm::vec2 stick_{0.0f};
    bool stick_engaged_ = false;
    Handle<OnScreenKeyboard> keyboard_;
    Handle<TextField> typing_field_;
    bool typing_field_shown() const;
};

}  // namespace talmesa
