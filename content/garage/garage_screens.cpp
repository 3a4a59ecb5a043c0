/*
 * Builds the garage layer's whole UI in code and ties it to the game logic. add_city_garage makes
 * the showroom, finds or adds the controller and tuning components, then builds one block per
 * screen, storing a handle to each text, panel and picture in the controller's fields. Clicks go
 * back the other way: bind attaches controller methods to the buttons. The order of the blocks
 * matters, since later siblings draw over earlier ones and some blocks read handles that earlier
 * ones have set. The small components at the top run in late_update and adjust visibility to
 * whichever screen is up.
 */
#include "content/garage/garage_screens.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "content/garage/garage_room.hpp"
#include "content/garage/tuning_screens.hpp"
#include "content/hud/city_hud.hpp"
#include "content/sounds/game_sounds.hpp"
#include "content/sounds/sound_bank.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/camera.hpp"
#include "engine/text/text_catalogue.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/icons.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/ads/reclam_controller.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/garage/UI_ratio_size.hpp"
#include "game/garage/Upgrade_tuning.hpp"
#include "game/shared/names.hpp"
#include "kits/vehicle/car_look.hpp"

namespace talmesa {

namespace {

constexpr glm::vec4 kCard{0.14f, 0.16f, 0.21f, 0.85f};
constexpr glm::vec4 kTrack{0.22f, 0.24f, 0.29f, 1.0f};
constexpr glm::vec4 kBackdrop{0.0f, 0.0f, 0.0f, 0.55f};
// The shared panel colour with its alpha replaced by 1, so it follows a change of ui_colors::panel
// but stays opaque whatever alpha that colour has.
constexpr glm::vec4 kOverlayPanel{ui_colors::panel.x, ui_colors::panel.y, ui_colors::panel.z, 1.0f};

// Dereferences without a check, so it may only be given objects that carry a RectTransform, as
// those made through the UI builders here do.
RectTransform& rect(GameObject& o) { return *o.get_component<RectTransform>(); }
RectTransform& rect(Component& c) { return rect(c.game_object()); }

// The offset runs from the anchor point of the parent to the pivot of the rect, with y upwards.
// With a top anchor and pivot y of 1, an offset of -36 therefore puts the top edge 36 units below
// the parent's top.
void place(Component& c, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 offset, glm::vec2 size) {
    rect(c).place(anchor, pivot, offset, size);
}

UiImage& panel(Scene& scene, const char* name, GameObject& parent, glm::vec4 color = ui_colors::panel,
               float radius = 28.0f) {
    return make_image(scene, name, parent, color, radius);
}

// An empty full-screen rect: a screen that only groups its panels.
GameObject& screen(Scene& scene, const char* name, GameObject& parent) {
    RectTransform& r = make_rect(scene, name, parent);
    r.stretch();
    return r.game_object();
}

// Starts as a single unwrapped line. Most callers pass an empty text and keep a handle, so the
// words can be set later; a caller that wants two lines or shrinking text changes wrap or best_fit
// on the returned reference.
UiText& label(Scene& scene, const char* name, GameObject& parent, std::string text, int size, HAlign align,
              bool bold = false) {
    UiText& t = make_text(scene, name, parent, std::move(text), size);
    t.h_align = align;
    t.bold = bold;
    t.wrap = false;
    return t;
}

// Icons lie on top of buttons and cards, so they are taken out of hit testing; otherwise a press
// on the icon would not reach the button under it. The aspect is kept so a rect that is not square
// does not distort the drawing.
UiImage& picture(Scene& scene, const char* name, GameObject& parent, IconKind kind, glm::vec4 tint = glm::vec4(1.0f)) {
    UiImage& image = make_image(scene, name, parent, tint);
    image.set_icon(kind, 160);
    image.preserve_aspect = true;
    image.raycast_target = false;
    return image;
}

// The lambda captures the kind by value because it may run after this function has returned. The
// shared_ptr has a deleter that does nothing: dropping the last reference must not free an image
// that belongs to the icon cache.
Picture icon_picture(IconKind kind) {
    // The cached icon outlives every scene; share it without owning it.
    return Picture::drawn_later([kind] { return std::shared_ptr<const Image>(&icon(kind, 160), [](const Image*) {}); });
}

// A button whose caption is the child "text".
struct Labelled {
    Button* button;
    UiText* text;
};
// Depends on make_button giving its caption a child called "text". Both pointers in the result are
// non-owning and meant for use while the screen is being built; what has to last goes into a
// Handle.
Labelled button(Scene& scene, const char* name, GameObject& parent, std::string caption, glm::vec4 color = ui_colors::button,
                int font_size = 40) {
    Button& b = make_button(scene, name, parent, std::move(caption), color);
    UiText* t = b.game_object().child("text")->get_component<UiText>();
    t->font_size = font_size;
    t->bold = true;
    t->wrap = false;
    return {&b, t};
}

// Binds an operation that takes no arguments. The callback keeps a Handle and tests it at every
// click instead of holding a raw reference, so a button that outlives the controller does nothing
// when pressed.
template <class Op>
void bind(Button& b, Garage_controller& controller, Op op) {
    b.on_click.add([g = Handle<Garage_controller>(&controller), op] {
        if (g) ((*g).*op)();
    });
}
// A button whose operation takes the whole number set on it.
void bind(Button& b, Garage_controller& controller, void (Garage_controller::*op)(int), int argument) {
    // The argument is copied into the callback when the button is built and never changes
    // afterwards. Two buttons can so share one operation, as the quality pair does with 2 and 1.
    b.on_click.add([g = Handle<Garage_controller>(&controller), op, argument] {
        if (g) ((*g).*op)(argument);
    });
}

// A portrait for the player's card: a disc with a head and shoulders; the
// woman's with long hair. Drawn once per scene, owned by the controller.
std::shared_ptr<const Image> portrait(bool woman) {
    constexpr int n = 192;
    auto image = std::make_shared<Image>();
    image->width = image->height = n;
    // Filling with zeros makes every pixel transparent to begin with. The loop below skips pixels
    // outside the disc, so the corners keep this value.
    image->rgba.assign(static_cast<std::size_t>(n * n * 4), 0);
    const glm::vec3 back = woman ? glm::vec3(0.62f, 0.36f, 0.52f) : glm::vec3(0.25f, 0.42f, 0.66f);
    const glm::vec3 skin{0.93f, 0.76f, 0.62f};
    const glm::vec3 hair = woman ? glm::vec3(0.42f, 0.22f, 0.12f) : glm::vec3(0.20f, 0.14f, 0.10f);
    const glm::vec3 shirt = woman ? glm::vec3(0.95f, 0.93f, 0.90f) : glm::vec3(0.95f, 0.55f, 0.15f);
    // Turns a signed distance, negative inside the shape, into coverage with a soft edge one pixel
    // wide: -0.5 or less gives 1, 0 gives 0.5, and 0.5 or more gives 0.
    auto cover = [](float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); };  // d in pixels from the edge
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const glm::vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            const glm::vec2 c{n * 0.5f, n * 0.5f};
            // The radius is 96 - 1 = 95, so the soft edge ends at 95.5 and is not cut off by the
            // image border. The corner pixel lies about 135 from the centre, which makes d about
            // 40 and the coverage 0.
            const float disc = cover(glm::length(p - c) - n * 0.5f + 1.0f);
            if (disc <= 0.0f) continue;
            glm::vec3 col = back;
            // Paints a shape over what is already there, so the order of the calls below is the
            // depth order: hair behind, shoulders, neck, head, top hair and last the eyes.
            auto over = [&col](glm::vec3 v, float a) { col = glm::mix(col, v, a); };
            // Long hair behind the head.
            if (woman) {
                // Dividing by the two radii makes the ellipse's edge lie at length 1. Multiplying
                // the remainder by 50 brings it back to roughly pixels for cover. At 50 by 62 it
                // reaches past the 36 by 42 head on all sides, so a rim of hair stays visible.
                const glm::vec2 q = (p - glm::vec2(c.x, 92.0f)) / glm::vec2(50.0f, 62.0f);
                over(hair, cover((glm::length(q) - 1.0f) * 50.0f));
            }
            // Shoulders: a wide ellipse at the bottom.
            const glm::vec2 s = (p - glm::vec2(c.x, 196.0f)) / glm::vec2(74.0f, 58.0f);
            // The centre at y 196 lies below the 192-pixel image, so only the upper part of the
            // ellipse shows, with its top at 196 - 58 = 138. The neck is painted afterwards and
            // runs down to 146, which joins head and shirt without a gap.
            over(shirt, cover((glm::length(s) - 1.0f) * 60.0f));
            // Neck and head.
            if (std::abs(p.x - c.x) < 15.0f && p.y > 100.0f && p.y < 146.0f) over(skin, 1.0f);
            const glm::vec2 h = (p - glm::vec2(c.x, 88.0f)) / glm::vec2(36.0f, 42.0f);
            over(skin, cover((glm::length(h) - 1.0f) * 38.0f));
            // Hair on top.
            const glm::vec2 t = (p - glm::vec2(c.x, 70.0f)) / glm::vec2(40.0f, 30.0f);
            // The ellipse alone would reach down to y 100 and cover the eyes at 90. Cutting it at
            // 78 leaves the face free and gives a straight fringe.
            if (p.y < 78.0f) over(hair, cover((glm::length(t) - 1.0f) * 34.0f));
            // Eyes.
            for (float ex : {-13.0f, 13.0f}) {
                over(glm::vec3(0.15f), cover(glm::length(p - glm::vec2(c.x + ex, 90.0f)) - 4.0f));
            }
            // Four bytes per pixel, rows from the top down: y grows towards the shoulders. Pixel x
            // 96 in row 1 starts at (192 + 96) * 4 = 1152.
            const std::size_t i = static_cast<std::size_t>((y * n + x) * 4);
            image->rgba[i + 0] = static_cast<std::uint8_t>(col.r * 255.0f);
            image->rgba[i + 1] = static_cast<std::uint8_t>(col.g * 255.0f);
            image->rgba[i + 2] = static_cast<std::uint8_t>(col.b * 255.0f);
            // Only the alpha carries the disc's soft edge. The colour is stored at full strength,
            // not multiplied by alpha, so whoever draws the image has to blend it as straight
            // alpha.
            image->rgba[i + 3] = static_cast<std::uint8_t>(disc * 255.0f);
        }
    }
    return image;
}

// A pill with an icon and a number, like the city's counters.
UiText& counter(Scene& scene, GameObject& parent, const char* name, IconKind kind, glm::vec4 color, glm::vec2 at,
                float width) {
    // The radius of 55 is half the height of 110, which rounds the ends into a pill. A different
    // height needs a different radius to keep that shape.
    UiImage& pill = panel(scene, name, parent, ui_colors::panel, 55.0f);
    place(pill, anchors::top_right, {1.0f, 1.0f}, at, {width, 110});
    pill.raycast_target = false;
    UiImage& i = picture(scene, "icon", pill.game_object(), kind);
    place(i, anchors::left, {0.0f, 0.5f}, {18, 0}, {74, 74});
    UiText& value = label(scene, "value", pill.game_object(), "0", 46, HAlign::left, true);
    value.color = color;
    // The number fills the pill from 106 on the left to 20 from the right. The icon ends at 18 +
    // 74 = 92, so 14 units stay free between them, and a wider pill gives the whole gain to the
    // number.
    rect(value).stretch({0, 0}, {1, 1}, {106, 0}, {20, 0});
    return value;
}

// One bar of the feature panel: name, number and a track with its fill.
void feature_row(Scene& scene, GameObject& parent, float top, const char* name, Handle<UiText>& name_text,
                 Handle<UiText>& value_text, Handle<GameObject>& line) {
    // 38 is the smallest that stays readable at a wide phone's 0.75.
    UiText& n = label(scene, name, parent, "", 38, HAlign::left);
    place(n, anchors::top_left, {0.0f, 1.0f}, {32, top}, {330, 52});
    // The handles are references to the controller's own fields, so building the row is also what
    // wires it; there is nothing to copy afterwards.
    name_text = &n;
    UiText& v = label(scene, "value", parent, "", 40, HAlign::right, true);
    place(v, anchors::top_right, {1.0f, 1.0f}, {-32, top}, {170, 52});
    value_text = &v;
    UiImage& track = panel(scene, "track", parent, kTrack, 12.0f);
    // The track hangs 62 below the row's top: 52 for the text line and 10 of space. Its width of
    // 496 leaves 32 on both sides of the 560-wide panel, so it has to change together with the
    // panel.
    place(track, anchors::top_left, {0.0f, 1.0f}, {32, top - 62}, {496, 24});
    track.raycast_target = false;
    UiImage& fill = panel(scene, "line", track.game_object(), ui_colors::accent, 12.0f);
    rect(fill).stretch();
    // With the pivot on the left edge, scaling the fill horizontally keeps its start at the left
    // end of the track and moves only the right end. With a centred pivot the bar would shrink
    // from both sides.
    rect(fill).pivot = {0.0f, 0.5f};
    fill.raycast_target = false;
    line = &fill.game_object();
}

// One upgrade card: the name, six level segments and the buy button with
// its cost display or max-level caption.
struct UpgradeCard {
    // The parts of one card, handed back so the caller can copy them into the controller's
    // separate fields for power and speed. The handles last beyond the build; the raw buy pointer
    // is only used to bind the click.
    Handle<UiText> name;
    std::array<Handle<GameObject>, Garage_controller::kMaxLevel> green;
    Handle<GameObject> cost_panel, maxlvl_object;
    Handle<UiText> money_cost, parts_cost, maxlvl_text;
    Button* buy = nullptr;
};
// The name goes into the object names, so "power" gives "button_upgrade_power". The cost row and
// the max-level caption are both stretched over the same button, so only one of them may be active
// at a time; the card starts with the cost.
UpgradeCard upgrade_card(Scene& scene, GameObject& parent, const char* name, IconKind kind, float top) {
    UpgradeCard card;
    UiImage& bg = panel(scene, name, parent, kCard, 24.0f);
    place(bg, anchors::top, {0.5f, 1.0f}, {0, top}, {616, 330});
    GameObject& o = bg.game_object();
    UiImage& i = picture(scene, "icon", o, kind, ui_colors::accent);
    place(i, anchors::top_right, {1.0f, 1.0f}, {-26, -20}, {76, 76});
    UiText& title = label(scene, "name", o, "", 44, HAlign::left, true);
    place(title, anchors::top_left, {0.0f, 1.0f}, {28, -26}, {460, 64});
    card.name = &title;
    for (int s = 0; s < Garage_controller::kMaxLevel; ++s) {
        UiImage& slot = panel(scene, "segment", o, kTrack, 8.0f);
        // Segments are 83 wide at a step of 95, which leaves gaps of 12. The first starts at 28
        // and the sixth at 28 + 5 * 95 = 503, ending at 586 inside the 616-wide card; more levels
        // would need a smaller step.
        place(slot, anchors::top_left, {0.0f, 1.0f}, {28.0f + static_cast<float>(s) * 95.0f, -112}, {83, 30});
        UiImage& green = panel(scene, ("green_" + std::to_string(s + 1)).c_str(), slot.game_object(), ui_colors::money, 8.0f);
        // The green piece covers its whole slot, so a level is shown or taken away by switching
        // this child, and the grey track appears beneath it. Object names count from 1 while the
        // array counts from 0.
        rect(green).stretch();
        card.green[static_cast<std::size_t>(s)] = &green.game_object();
    }
    Labelled buy = button(scene, (std::string("button_upgrade_") + name).c_str(), o, "", ui_colors::accent);
    place(*buy.button, anchors::bottom, {0.5f, 0.0f}, {0, 26}, {560, 130});
    // The cost row and the max-level caption take the place of the button's own caption, which is
    // switched off so it cannot lie under them.
    buy.text->game_object().set_active(false);
    card.buy = buy.button;
    GameObject& cost = make_rect(scene, "cost", buy.button->game_object()).game_object();
    rect(cost).stretch();
    card.cost_panel = &cost;
    UiImage& coin = picture(scene, "coin", cost, IconKind::coin);
    place(coin, anchors::left, {0.0f, 0.5f}, {36, 0}, {70, 70});
    UiText& money = label(scene, "money_cost", cost, "", 46, HAlign::left, true);
    place(money, anchors::left, {0.0f, 0.5f}, {116, 0}, {180, 64});
    money.shadow = true;
    card.money_cost = &money;
    UiImage& part = picture(scene, "gold_part", cost, IconKind::gold_part);
    place(part, anchors::left, {0.0f, 0.5f}, {316, 0}, {70, 70});
    UiText& parts = label(scene, "goldpart_cost", cost, "", 46, HAlign::left, true);
    place(parts, anchors::left, {0.0f, 0.5f}, {396, 0}, {130, 64});
    parts.shadow = true;
    card.parts_cost = &parts;
    GameObject& max = make_rect(scene, "maxlvl", buy.button->game_object()).game_object();
    rect(max).stretch();
    UiText& max_text = label(scene, "text", max, "", 46, HAlign::center, true);
    rect(max_text).stretch();
    card.maxlvl_object = &max;
    card.maxlvl_text = &max_text;
    max.set_active(false);
    return card;
}

// A dimmed full-screen backdrop with a centred panel, for the shop and settings.
GameObject& overlay(Scene& scene, const char* name, GameObject& parent, glm::vec2 size, GameObject*& body) {
    UiImage& dim = make_image(scene, name, parent, kBackdrop);
    rect(dim).stretch();
    // Solid: the screen under the shade must not show through its rows.
    UiImage& p = panel(scene, "panel", dim.game_object(), kOverlayPanel);
    // Raised by 40 from the centre to leave more room below, where the shop and the settings put
    // their back button. That button is a child of the returned backdrop, not of the panel handed
    // out through body.
    place(p, anchors::center, {0.5f, 0.5f}, {0, 40}, size);
    body = &p.game_object();
    return dim.game_object();
}

// The city's minimap camera draws into its frame whether or not the city
// layer is up; while the garage layer is shown, keep it off.
constexpr std::string_view kMinimapCameraName = "Minimap Camera";
class MinimapOffInGarage : public Component {
public:
    // May be set in advance by whoever adds the component. If it is empty, hide looks the camera
    // up by name, and tries again on the next frame when there is none yet.
    Handle<GameObject> minimap_camera;
    void on_enable() override { hide(); }
    // Once at enabling is not enough if something else switches the camera on while the garage is
    // up, so it is repeated each frame. The component only switches off; it never brings the
    // minimap back.
    void late_update() override { hide(); }

private:
    void hide() {
        if (!minimap_camera) minimap_camera = scene().find(kMinimapCameraName);
        if (minimap_camera) minimap_camera->set_active(false);
    }
};

// The player's card stands where the tuning screen's tabs begin: it makes
// way for them while that screen is up, so that on a wide phone, short of
// height, the tabs need not shrink their words below a readable size.
class CardMakesWayForTuning : public Component {
public:
    Handle<GameObject> card;
    Handle<GameObject> tuning;
    void late_update() override {
        if (!card || !tuning) return;
        // Reads the tuning screen's own flag and derives the card's state from it each frame, so
        // no code that opens or closes the tuning screen has to know about the card. Writing only
        // on a change avoids needless set_active calls.
        const bool shown = !tuning->active_self();
        if (card->active_self() != shown) card->set_active(shown);
    }
};

// The gear opens the settings from any garage screen and stays in sight over
// them; on the settings themselves a press would only click, so there it
// rests, drawn as not to be pressed.
class GearRestsOnTheSettings : public Component {
public:
    Handle<Button> gear;
    Handle<UiImage> icon;
    Handle<GameObject> settings;
    void late_update() override {
        if (!gear || !settings) return;
        // The button's interactable flag doubles as the memory of the last state: when it already
        // matches, nothing is touched. The icon's alpha is therefore only written when the
        // settings open or close.
        const bool live = !settings->active_self();
        if (gear->interactable == live) return;
        gear->interactable = live;
        if (icon) icon->color.a = live ? 1.0f : 0.35f;
    }
};

}  // namespace

// Called once while the city scene is built; the objects belong to the scene and the result only
// points at them. A null layout falls back to the default site, and HUD parts that are missing are
// skipped. The car may lack a CarLook, in which case the display car does not share the player's
// paint.
GarageScreens add_city_garage(Scene& scene, const CityHud& hud, GameObject& car, GameObject& main_camera,
                              const CityLayout* layout) {
    GarageScreens out;
    const GarageSite site = layout ? layout->garage : default_garage_site();
    const GarageRoom room = make_garage_room(scene, site, car.get_component<CarLook>());
    out.room = room.room;
    out.display_car = room.display_car;
    out.camera = room.camera;

    // A controller object already in the scene is reused, along with any controller or tuning
    // component it carries, so what is set on them beforehand is kept and there are not two
    // controllers answering the same buttons.
    GameObject* holder = scene.find(names::garage_controller);
    if (!holder) holder = &scene.create_object(std::string(names::garage_controller));
    Garage_controller* found = holder->get_component<Garage_controller>();
    Garage_controller& g = found ? *found : holder->add_component<Garage_controller>();
    Upgrade_tuning* found_tuning = holder->get_component<Upgrade_tuning>();
    Upgrade_tuning& tuning = found_tuning ? *found_tuning : holder->add_component<Upgrade_tuning>();
    wire_tuning_cars(tuning, car, room.display_car);
    AudioSource& click = holder->add_component<AudioSource>();
    // Not positioned in the world, so the click sounds the same wherever the listener happens to
    // be.
    click.set_spatial(false);
    g.click_sound = game_sounds().get(sound::ui_click);
    out.controller = &g;
    out.controller_object = holder;

    g.main_car = &car;
    g.main_camera = &main_camera;
    g.garage_camera = room.camera;
    g.ui_game = hud.layer;
    g.text_money_ingame = hud.money_text;
    g.text_gold_parts_ingame = hud.gold_text;
    if (hud.garage_button) bind(*hud.garage_button, g, &Garage_controller::button_garage_enter);

    // The pictures have to be set before the screens are built: the player's card takes avatar_man
    // and the part-found panel takes wheel03sprite at the moment they are made.
    g.avatar_man = Picture::drawn_later([] { return portrait(false); });
    g.avatar_woman = Picture::drawn_later([] { return portrait(true); });
    g.maingarage_icon = icon_picture(IconKind::car);
    g.upgrademenu_icon = icon_picture(IconKind::speedometer);
    g.tuningmenu_icon = icon_picture(IconKind::paint_can);
    g.wheel03sprite = g.wheel04sprite = g.wheel05sprite = icon_picture(IconKind::wheel);
    g.spoiler02sprite = g.spoiler03sprite = icon_picture(IconKind::spoiler);

    GameObject& layer = make_canvas(scene, "UI_garage", 5);
    // Laid out by the screen's width; UI_ratio_size then fits the panels to the height that leaves.
    layer.get_component<Canvas>()->match = 0.0f;
    layer.get_component<Canvas>()->navigable = true;
    out.layer = &layer;
    UI_ratio_size& ratio = scene.create_object("UI_ratio_size").add_component<UI_ratio_size>();
    // The fitting component sits on an object of its own and reaches the panels through the fields
    // filled in below. A new panel that should be fitted to the height must be registered there
    // too.
    ratio.layer = layer.get_component<Canvas>();
    MinimapOffInGarage& minimap_off = layer.add_component<MinimapOffInGarage>();
    if (hud.minimap_camera) minimap_off.minimap_camera = &hud.minimap_camera->game_object();
    g.ui_garage = &layer;

    // --- the feature panel, left ---
    {
        UiImage& p = panel(scene, "ui_leftfeaturepanel", layer);
        place(p, anchors::left, {0.0f, 0.5f}, {40, -20}, {560, 420});
        g.ui_leftfeaturepanel = &p.game_object();
        ratio.Panel_left_feature = &p.game_object();
        // The rows are 130 apart. The last one starts at -294, and its track ends at -294 - 62 -
        // 24 = -380, which leaves 40 at the bottom of the 420-high panel.
        feature_row(scene, p.game_object(), -34, "power", g.text_feature_power, g.text_feature_power_float,
                    g.feature_power_line);
        feature_row(scene, p.game_object(), -164, "speed", g.text_feature_speed, g.text_feature_speed_float,
                    g.feature_speed_line);
        feature_row(scene, p.game_object(), -294, "control", g.text_feature_control, g.text_feature_control_float,
                    g.feature_control_line);
    }

    // --- the main garage screen: upgrades, tuning, shop ---
    {
        GameObject& s = screen(scene, "ui_mainpanel", layer);
        g.ui_mainpanel = &s;
        UiImage& p = panel(scene, "panel", s);
        place(p, anchors::right, {1.0f, 0.5f}, {-40, -20}, {620, 560});
        GameObject& o = p.game_object();
        ratio.Panel_buttons_group = &o;
        // Makes one line of the menu and returns it as parent for its button. Cards are 156 high
        // with gaps of 24, hence tops of -22, -202 and -382; the last ends at -538, leaving the
        // same 22 below as above in the 560-high panel.
        auto row = [&](float top, IconKind kind) -> GameObject& {
            UiImage& card = panel(scene, "card", o, kCard, 24.0f);
            place(card, anchors::top, {0.5f, 1.0f}, {0, top}, {576, 156});
            UiImage& i = picture(scene, "icon", card.game_object(), kind, kind == IconKind::coin ? glm::vec4(1.0f) : ui_colors::accent);
            place(i, anchors::left, {0.0f, 0.5f}, {24, 0}, {96, 96});
            return card.game_object();
        };
        GameObject& up = row(-22, IconKind::speedometer);
        Labelled b_up = button(scene, "button_upgrades", up, "", ui_colors::accent);
        place(*b_up.button, anchors::right, {1.0f, 0.5f}, {-22, 0}, {400, 120});
        g.text_button_menuupgrades = b_up.text;
        bind(*b_up.button, g, &Garage_controller::button_upgrade_enter);

        GameObject& tu = row(-202, IconKind::paint_can);
        UiText& tuning_name = label(scene, "name", tu, "", 40, HAlign::left, true);
        // Up to the button beside it, and a little smaller should a language need it ("Тюнинг" did).
        place(tuning_name, anchors::left, {0.0f, 0.5f}, {136, 0}, {182, 64});
        // The label ends at 136 + 182 = 318 and the button begins at 576 - 22 - 230 = 324. With
        // only 6 units between them a longer word has to shrink, or it would run under the button.
        tuning_name.best_fit = true;
        tuning_name.max_size = 40;
        tuning_name.min_size = 32;
        g.text_upgrade_tuning_name = &tuning_name;
        Labelled b_tu = button(scene, "button_tuning", tu, "", ui_colors::button, 36);
        place(*b_tu.button, anchors::right, {1.0f, 0.5f}, {-22, 0}, {230, 120});
        g.text_button_menutuning = b_tu.text;
        bind(*b_tu.button, g, &Garage_controller::button_tuning_enter);

        GameObject& sh = row(-382, IconKind::coin);
        Labelled b_sh = button(scene, "button_shop", sh, "");
        place(*b_sh.button, anchors::right, {1.0f, 0.5f}, {-22, 0}, {400, 120});
        g.text_button_menushop = b_sh.text;
        bind(*b_sh.button, g, &Garage_controller::button_shop_enter);
    }

    // --- the upgrade screen ---
    {
        GameObject& s = screen(scene, "ui_upgradepanel", layer);
        g.ui_upgradepanel = &s;
        UiImage& p = panel(scene, "panel", s);
        place(p, anchors::right, {1.0f, 0.5f}, {-40, 10}, {660, 720});
        ratio.Panel_upgrade_elements = &p.game_object();
        // Two cards of 330 with 20 above, between and below fill the panel's 720 exactly, so a
        // change to the card's height must be carried into the second offset and the panel's size.
        UpgradeCard power = upgrade_card(scene, p.game_object(), "power", IconKind::gear, -20);
        UpgradeCard speed = upgrade_card(scene, p.game_object(), "speed", IconKind::speedometer, -370);
        g.text_upgrade_powerengine_name = power.name;
        g.green_powerengine_lvl = power.green;
        g.buttonpanel_cost_powerupgrade = power.cost_panel;
        g.textobj_button_upgrade_power_maxlvl = power.maxlvl_object;
        g.text_button_upgrade_power_money_cost = power.money_cost;
        g.text_button_upgrade_power_goldpart_cost = power.parts_cost;
        g.text_button_upgrade_power_maxlvl = power.maxlvl_text;
        bind(*power.buy, g, &Garage_controller::button_upgrade_powerengine);
        g.text_upgrade_maxspeed_name = speed.name;
        g.green_maxspeed_lvl = speed.green;
        g.buttonpanel_cost_speedupgrade = speed.cost_panel;
        g.textobj_button_upgrade_speed_maxlvl = speed.maxlvl_object;
        g.text_button_upgrade_speed_money_cost = speed.money_cost;
        g.text_button_upgrade_speed_goldpart_cost = speed.parts_cost;
        g.text_button_upgrade_speed_maxlvl = speed.maxlvl_text;
        bind(*speed.buy, g, &Garage_controller::button_upgrade_maxspeed);
        Labelled back = button(scene, "button_back_to_maingarage", s, "");
        place(*back.button, anchors::bottom_right, {1.0f, 0.0f}, {-40, 40}, {300, 120});
        g.text_button_back_to_maingarage = back.text;
        // Ranks rise with depth: 1 leaves the garage, 2 leaves the upgrade or tuning screen, 3
        // closes the shop or settings. Several such buttons can be showing at once, since the way
        // back to the city stays up on every screen, and the rank tells them apart.
        back.button->cancel_rank = 2;
        bind(*back.button, g, &Garage_controller::button_upgrade_exit_to_maingarage);
        s.set_active(false);
    }

    // --- the tuning screen: tabs and pages of its own ---
    {
        GameObject& s = screen(scene, "ui_tuningpanel", layer);
        g.ui_tuningpanel = &s;
        const TuningFits fits = add_tuning_screen(scene, s, g, tuning);
        // The tabs and the pages are fitted as two separate pieces, unlike the other screens,
        // which hand over a single panel.
        ratio.fitted = {fits.tabs, fits.pages};
        Labelled back = button(scene, "button_back_to_menuupgrades", s, "");
        place(*back.button, anchors::bottom_right, {1.0f, 0.0f}, {-40, 40}, {300, 120});
        g.text_button_back_to_menuupgrades = back.text;
        back.button->cancel_rank = 2;
        bind(*back.button, g, &Garage_controller::button_tuning_exit_to_upgrademenu);
        s.set_active(false);
    }

    // Back to the city, under the left thumb, on every garage screen, in the garage's lower band.
    {
        RectTransform& band = make_rect(scene, "Panel_DOWN_mainpanel_garage", layer);
        band.stretch({0, 0}, {1, 0}, {0, 0}, {0, 0});
        // Both vertical anchors are at the bottom edge, so the stretch gives the band its width
        // but no height; size_delta supplies the 200. The pivot on the lower edge makes it grow
        // upwards from the screen's bottom. The button's top, at 40 + 120 = 160, fits inside.
        band.size_delta.y = 200.0f;
        band.pivot = {0.5f, 0.0f};
        ratio.Panel_DOWN_mainpanel_garage = &band.game_object();
        Labelled b = button(scene, "button_back_to_game", band.game_object(), "", ui_colors::accent, 44);
        place(*b.button, anchors::bottom_left, {0.0f, 0.0f}, {40, 40}, {380, 120});
        g.text_button_back_to_game = b.text;
        b.button->cancel_rank = 1;
        bind(*b.button, g, &Garage_controller::button_garage_exit);
    }

    // The player's card, under the overlays.
    {
        UiImage& card = panel(scene, "player_card", layer, ui_colors::panel, 55.0f);
        // The header above ends at -36 - 110 = -146, so this card begins 14 below it, with the
        // same width and left edge.
        place(card, anchors::top_left, {0.0f, 1.0f}, {40, -160}, {560, 110});
        card.raycast_target = false;
        UiImage& face = make_image(scene, "avatar_image", card.game_object(), glm::vec4(1.0f));
        face.set_sprite(g.avatar_man);
        face.raycast_target = false;
        place(face, anchors::left, {0.0f, 0.5f}, {14, 0}, {88, 88});
        g.avatar_image = &face;
        UiText& name = label(scene, "text_player_name", card.game_object(), "", 40, HAlign::left);
        rect(name).stretch({0, 0}, {1, 1}, {120, 0}, {24, 0});
        g.text_player_name = &name;
        // Placed on the layer, not on the card it hides, so that hiding the card does not also
        // stop the component that has to show it again. The tuning panel's handle is already set,
        // because its block comes earlier.
        CardMakesWayForTuning& way = layer.add_component<CardMakesWayForTuning>();
        way.card = &card.game_object();
        way.tuning = g.ui_tuningpanel;

    }

    // --- the shop, over the main screen ---
    {
        GameObject* body = nullptr;
        GameObject& dim = overlay(scene, "ui_shoppanel", layer, {1340, 620}, body);
        g.ui_shoppanel = &dim;
        ratio.int_shop_panel = body;
        // One line of the table below. The last three members point at the controller's handle
        // fields, so the loop can build all slots alike and still fill each one's own fields.
        struct Slot {
            IconKind kind;
            const char* prize;
            glm::vec4 prize_color;
            Handle<UiText>*name, *prize_text, *caption;
        };
        // The prize strings are only what the card shows. What a slot really pays is decided by
        // the controller operation bound to it, so a changed amount has to be changed in both
        // places.
        const Slot slots[] = {
            {IconKind::phone, "+400", ui_colors::money, &g.text_shop_slot1_name, &g.text_shop_slot1_prize_money_count,
             &g.text_shop_slot1_button},
            {IconKind::coin, "+500", ui_colors::money, &g.text_shop_slot2_name, &g.text_shop_slot2_prize_money_count,
             &g.text_shop_slot2_button},
            {IconKind::gold_part, "+1", ui_colors::gold, &g.text_shop_slot3_name, &g.text_shop_slot3_prize_part_count,
             &g.text_shop_slot3_button}};
        for (int i = 0; i < 3; ++i) {
            const Slot& slot = slots[i];
            UiImage& card = panel(scene, ("shop_slot" + std::to_string(i + 1)).c_str(), *body, kCard, 24.0f);
            // Offsets are -440, 0 and 440. With a width of 410 the gaps are 30, and the outer
            // cards end 645 from the centre, inside the panel's half width of 670.
            place(card, anchors::center, {0.5f, 0.5f}, {static_cast<float>(i - 1) * 440.0f, 0}, {410, 560});
            GameObject& c = card.game_object();
            UiText& name = label(scene, "name", c, "", 40, HAlign::center, true);
            place(name, anchors::top, {0.5f, 1.0f}, {0, -26}, {380, 56});
            *slot.name = &name;
            UiImage& pic = picture(scene, "icon", c, slot.kind, slot.kind == IconKind::phone ? ui_colors::accent : glm::vec4(1.0f));
            place(pic, anchors::center, {0.5f, 0.5f}, {0, 70}, {170, 170});
            UiText& prize = label(scene, "prize", c, slot.prize, 52, HAlign::center, true);
            prize.color = slot.prize_color;
            place(prize, anchors::center, {0.5f, 0.5f}, {0, -70}, {360, 70});
            *slot.prize_text = &prize;
            Labelled b = button(scene, ("button_shop_slot" + std::to_string(i + 1)).c_str(), c, "", ui_colors::accent, 42);
            constexpr float kSlotButtonWidth = 380.0f;
            place(*b.button, anchors::bottom, {0.5f, 0.0f}, {0, 26}, {kSlotButtonWidth, 120});
            *slot.caption = b.text;
            // The advert's caption may take two lines ("Смотреть рекламу"), which
            // keeps it big enough to read on a wide phone's smaller shop.
            if (i == 0) b.text->wrap = true;
            if (i > 0) {
                // Slot 2 is paid in gold parts, slot 3 in money: the price sits by its currency.
                b.text->h_align = HAlign::left;
                // Price and icon meet around the button's middle at 190: the text starts at 196
                // and the icon, anchored there with its right edge 10 to the left, covers 114 to
                // 180. The left alignment set above keeps short prices next to the icon.
                rect(*b.text).stretch({0, 0}, {1, 1}, {kSlotButtonWidth * 0.5f + 6.0f, 0}, {10, 0});
                UiImage& cur = picture(scene, "currency", b.button->game_object(),
                                       i == 1 ? IconKind::gold_part : IconKind::coin);
                place(cur, anchors::center, {1.0f, 0.5f}, {-10, 0}, {66, 66});
            }
            // Picked by the slot's index, so the order here must match the table of slots;
            // swapping entries in one only would put a button's action under another slot's
            // caption.
            constexpr void (Garage_controller::*kSlotOps[])() = {&Garage_controller::button_shop_watch_free_ads,
                                                                  &Garage_controller::button_shop_change_parts_to_money,
                                                                  &Garage_controller::button_shop_change_money_to_parts};
            bind(*b.button, g, kSlotOps[i]);
        }
        // Why an advert paid nothing, under the slots for a few seconds.
        UiText& notice = label(scene, "text_advert_notice", dim, "", 38, HAlign::center, true);
        notice.color = ui_colors::accent;
        notice.shadow = true;
        place(notice, anchors::bottom, {0.5f, 0.0f}, {0, 190}, {1500, 60});
        notice.game_object().set_active(false);

        // The advert controller serves the first slot's button and writes its caption.
        GameObject& adverts_object = scene.create_object("reclam_controller");
        reclam_controller& adverts = adverts_object.add_component<reclam_controller>();
        adverts.garage_controller = holder;
        // Has to come after the loop, which is what fills the handle of the first slot's caption;
        // copied earlier it would be empty.
        adverts.text_whatchvideo = g.text_shop_slot1_button;
        adverts.text_advert_notice = &notice;
        out.adverts = &adverts;

        Labelled back = button(scene, "button_shop_back", dim, "");
        place(*back.button, anchors::bottom, {0.5f, 0.0f}, {0, 40}, {320, 120});
        g.text_shop_button_back = back.text;
        back.button->cancel_rank = 3;
        bind(*back.button, g, &Garage_controller::button_shop_exit);
        dim.set_active(false);
    }

    // --- settings, over the main screen ---
    {
        GameObject* body = nullptr;
        GameObject& dim = overlay(scene, "ui_settingpanel", layer, {1260, 640}, body);
        g.ui_settingpanel = &dim;
        ratio.int_setting_panel = body;
        auto row_label = [&](const char* name, float top, Handle<UiText>& field) {
            UiText& t = label(scene, name, *body, "", 40, HAlign::left);
            place(t, anchors::top_left, {0.0f, 1.0f}, {50, top}, {440, 120});
            field = &t;
        };
        // Two buttons share a row, with x as the distance of their right edge from the panel's.
        // The right one covers 50 to 360 and the left one 380 to 690, which leaves a gap of 20.
        auto pair_button = [&](const char* name, float top, float x, Handle<UiText>& field,
                               void (Garage_controller::*op)(int), int argument) {
            Labelled b = button(scene, name, *body, "", ui_colors::button, 34);
            place(*b.button, anchors::top_right, {1.0f, 1.0f}, {x, top}, {310, 116});
            field = b.text;
            bind(*b.button, g, op, argument);
        };
        row_label("quality", -40, g.text_quality_graphic);
        // The numbers are the codes the controller's operation expects and do not rise with
        // quality: 2 goes with the low button, 1 with the high one.
        pair_button("button_quality_low", -42, -380, g.text_button_quality_low, &Garage_controller::button_quality, 2);
        pair_button("button_quality_high", -42, -50, g.text_button_quality_high, &Garage_controller::button_quality, 1);
        row_label("language", -180, g.text_language_game);
        pair_button("button_language_en", -182, -380, g.text_button_language_en, &Garage_controller::button_language, 0);
        pair_button("button_language_ru", -182, -50, g.text_button_language_ru, &Garage_controller::button_language, 1);
        row_label("volume", -320, g.text_sound_volume);
        Slider& slider = make_slider(scene, "ui_settings_sound_slider", *body);
        // Begins 30 lower than its label because it is only 60 high against the label's 120; both
        // are so centred on -380.
        place(slider, anchors::top_right, {1.0f, 1.0f}, {-50, -350}, {620, 60});
        g.ui_settings_sound_slider = &slider.game_object();
        // The new value is not passed on, since ChangeVol takes no argument. The slider's object
        // is stored in the controller just before this, so it is there by the first change.
        slider.on_value_changed.add([h = Handle<Garage_controller>(&g)](float) {
            if (h) h->ChangeVol();
        });
        Labelled privacy = button(scene, "button_privacy_policy", *body, "", ui_colors::button, 36);
        place(*privacy.button, anchors::bottom, {0.5f, 0.0f}, {0, 40}, {760, 116});
        g.text_privacypolicy = privacy.text;
        bind(*privacy.button, g, &Garage_controller::button_privacy_policy);
        Labelled back = button(scene, "button_settings_back", dim, "");
        place(*back.button, anchors::bottom, {0.5f, 0.0f}, {0, 40}, {320, 120});
        g.text_button_settings_back = back.text;
        back.button->cancel_rank = 3;
        bind(*back.button, g, &Garage_controller::button_setting_exit);
        dim.set_active(false);
    }

    // --- the header, the player's card and the counters, over everything ---
    {
        UiImage& head = panel(scene, "header", layer, ui_colors::panel, 55.0f);
        place(head, anchors::top_left, {0.0f, 1.0f}, {40, -36}, {560, 110});
        head.raycast_target = false;
        GameObject& h = head.game_object();
        // All three titles are stretched over the same place in the header, so only one may be
        // active at a time. Each is stored twice, as text for its words and as object for
        // switching it on and off.
        auto caption = [&](const char* name, Handle<UiText>& field, Handle<GameObject>& object) {
            UiText& t = label(scene, name, h, "", 50, HAlign::left, true);
            rect(t).stretch({0, 0}, {1, 1}, {120, 0}, {24, 0});
            t.shadow = true;
            field = &t;
            object = &t.game_object();
        };
        caption("my_garage_text", g.text_menugarage_name, g.my_garage_text);
        caption("shop_text", g.text_menugarage_name_shop, g.shop_text);
        caption("setting_text", g.text_menugarage_name_setting, g.setting_text);
        // Only the main title gets its words here, straight from the catalogue; the shop and
        // settings titles are created empty. The line needs the caption calls above, which set the
        // handle it dereferences.
        g.text_menugarage_name->set_text(std::string(TextCatalogue::of(scene.engine()).text("garage.title.main")));
        auto avatar = [&](const char* name, IconKind kind, glm::vec4 tint) -> UiImage& {
            UiImage& i = picture(scene, name, h, kind, tint);
            place(i, anchors::left, {0.0f, 0.5f}, {26, 0}, {78, 78});
            return i;
        };
        UiImage& main_icon = avatar("my_garage_avatar", IconKind::car, ui_colors::accent);
        g.my_garage_avatar = &main_icon.game_object();
        // The same icon is kept as an object, to be switched with the other two, and as an image,
        // so its picture can be exchanged without touching the object.
        g.maingarage_image = &main_icon;
        g.shop_avatar = &avatar("shop_avatar", IconKind::coin, glm::vec4(1.0f)).game_object();
        g.setting_avatar = &avatar("setting_avatar", IconKind::gear, ui_colors::accent).game_object();
        g.shop_text->set_active(false);
        g.setting_text->set_active(false);
        g.shop_avatar->set_active(false);
        g.setting_avatar->set_active(false);

        // The counters and the gear share the top right corner. The gear reaches from 40 to 156
        // from the edge, the money from 180 to 500 and the gold parts from 520 to 760, so widening
        // one means moving those to its left.
        g.text_money = &counter(scene, layer, "money", IconKind::coin, ui_colors::money, {-180, -36}, 320);
        g.text_gold_parts = &counter(scene, layer, "gold_parts", IconKind::gold_part, ui_colors::gold, {-520, -36}, 240);
        // Created after the shop and settings overlays so it is drawn above their shade; moved
        // before them, it would disappear under the settings it opens.
        Labelled gear = button(scene, "button_settings", layer, "");
        place(*gear.button, anchors::top_right, {1.0f, 1.0f}, {-40, -36}, {116, 116});
        gear.text->game_object().set_active(false);
        UiImage& gi = picture(scene, "icon", gear.button->game_object(), IconKind::gear);
        rect(gi).stretch({0, 0}, {1, 1}, {20, 20}, {20, 20});
        bind(*gear.button, g, &Garage_controller::button_setting_enter);
        GearRestsOnTheSettings& rests = layer.add_component<GearRestsOnTheSettings>();
        rests.gear = gear.button;
        rests.icon = &gi;
        rests.settings = g.ui_settingpanel;
    }

    // --- the part-found panel ---
    {
        // Drops are found in the city, so the panel shows over the city's layer.
        UiImage& p = panel(scene, "ui_panel_find_drop", hud.layer ? *hud.layer : layer);
        // Wide enough for the longest caption ("Разблокировано!") at its size.
        place(p, anchors::top, {0.5f, 1.0f}, {0, -300}, {760, 200});
        // The panel lies over the city's layer while the player drives, so it must not take
        // presses meant for the controls beneath it.
        p.raycast_target = false;
        UiImage& pic = make_image(scene, "image_drop_panel", p.game_object(), glm::vec4(1.0f));
        pic.set_sprite(g.wheel03sprite);
        pic.preserve_aspect = true;
        pic.raycast_target = false;
        place(pic, anchors::left, {0.0f, 0.5f}, {30, 0}, {150, 150});
        g.image_drop_panel = &pic;
        UiText& t = label(scene, "text_drop_unlock", p.game_object(), "", 48, HAlign::left, true);
        t.best_fit = true;
        // The text has 760 - 210 - 20 = 530 units beside the picture, and best_fit lets a caption
        // that needs more go down from 48 to 32.
        t.max_size = 48;
        t.min_size = 32;
        t.color = ui_colors::accent;
        rect(t).stretch({0, 0}, {1, 1}, {210, 0}, {20, 0});
        g.text_drop_unlock = &t;
        g.ui_panel_find_drop = &p.game_object();
    }

    // The fades, last so they cover each layer.
    auto blackout = [&](const char* name, GameObject& on) -> GameObject& {
        UiImage& b = make_image(scene, name, on, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
        rect(b).stretch();
        // The image covers the whole layer, so as a press target it would swallow every press on
        // the buttons below, even when faded to nothing.
        b.raycast_target = false;
        return b.game_object();
    };
    g.blackout_garage = &blackout("blackout_garage", layer);
    if (hud.layer) g.blackout_game = &blackout("blackout_game", *hud.layer);

    // Hidden only after everything is built, so the scene starts in the city; the HUD's garage
    // button, bound above to button_garage_enter, is the way in.
    layer.set_active(false);
    return out;
}

}  // namespace talmesa
