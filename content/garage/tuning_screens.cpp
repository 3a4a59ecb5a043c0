/*
 * Builds the tuning screen's tabs and option pages and connects Upgrade_tuning to the cars it
 * changes. wire_tuning_cars looks up wheels, spoilers, materials and sounds by name and stores
 * them in Upgrade_tuning; add_tuning_screen makes the widgets and stores handles to them there,
 * with a few in Garage_controller too. Control flows back through bind(), which makes a button's
 * click call a method of Upgrade_tuning. The code here sets only the starting state, such as
 * hidden ticks and locks, and leaves price amounts and captions empty for the code that holds the
 * handles.
 */
#include "content/garage/tuning_screens.hpp"

#include <functional>

#include "content/garage/tuning_pictures.hpp"
#include "content/sounds/game_sounds.hpp"
#include "content/sounds/sound_bank.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/text/text_catalogue.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/icons.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/garage/DisplayCarStand.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/garage/Upgrade_tuning.hpp"
#include "kits/vehicle/car_look.hpp"

namespace talmesa {

namespace {

namespace pictures = tuning_pictures;
using Picture = pictures::Picture;

constexpr glm::vec4 kCard{0.14f, 0.16f, 0.21f, 0.85f};

// The screen's grid, in reference pixels: tabs under the player's card on
// the left, options under the counters on the right, each a thumb tall.
constexpr float kTabsLeft = 40.0f;
// Offsets from the top edge are negative going down, so this is 170 pixels below it.
constexpr float kTabsTop = -170.0f;  // under the screen's title; the player's card makes way
constexpr glm::vec2 kTabSize{460.0f, 112.0f};
constexpr float kTabGap = 12.0f;
constexpr float kPageTop = -170.0f;
// Five cards take 5 * 130 + 4 * 12 = 698 pixels, which fits the height of 730; a sixth would not.
constexpr glm::vec2 kPageSize{600.0f, 730.0f};
constexpr float kCardHeight = 130.0f;
constexpr float kCardGap = 12.0f;
constexpr glm::vec2 kOptionButton{290.0f, 110.0f};
// What the garage keeps along the foot of the screen ("to game", "back": 40 up, 120 tall) and a gap.
constexpr float kBottomButtons = 40.0f + 120.0f + 16.0f;

// The object must already carry a RectTransform, as the result is dereferenced without a test. The
// objects passed here come from the make_ builders.
RectTransform& rect(GameObject& o) { return *o.get_component<RectTransform>(); }
RectTransform& rect(Component& c) { return rect(c.game_object()); }
void place(Component& c, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 offset, glm::vec2 size) {
    rect(c).place(anchor, pivot, offset, size);
}

// Pictures do not take part in hit tests, so one that lies on a button, such as the coin, does not
// catch the click meant for the button.
UiImage& picture(Scene& scene, const char* name, GameObject& parent, const Picture& image, glm::vec4 tint = glm::vec4(1.0f)) {
    UiImage& i = make_image(scene, name, parent, tint);
    i.set_sprite(image);
    i.preserve_aspect = true;
    i.raycast_target = false;
    return i;
}

// The text starts empty and on a single line; a caller that needs more lines turns wrap back on,
// as the lock's hint does.
UiText& label(Scene& scene, const char* name, GameObject& parent, int size, HAlign align, bool bold) {
    UiText& t = make_text(scene, name, parent, "", size);
    t.h_align = align;
    t.bold = bold;
    t.wrap = false;
    return t;
}

// Adds a click listener that passes the tuning object to `call`. The listener holds a Handle and
// tests it at each click, so with no live object behind it the click does nothing.
template <class F>
void bind(Button& b, Upgrade_tuning& tuning, F call) {
    b.on_click.add([t = Handle<Upgrade_tuning>(&tuning), call] {
        if (t) call(*t);
    });
}

// One option of a page: the card with its picture, the button that fits it,
// the tick shown once it is fitted and, for parts found in the city, the lock.
struct Option {
    GameObject* card = nullptr;
    GameObject* button = nullptr;
    UiText* caption = nullptr;     // on the button
    // Parent of the coin and the amount, so both are shown or hidden as one.
    GameObject* price = nullptr;   // on the button: coin and price
    UiText* price_text = nullptr;
    GameObject* tick = nullptr;
    // This and lock_text stay null unless the option was made lockable, so callers test before
    // use.
    GameObject* lock = nullptr;
    UiText* lock_text = nullptr;
};

// Made once per screen and passed to each option, so that all cards share the same coin, tick and
// padlock.
struct Pictures {
    // icon() returns a reference to an image owned elsewhere, so the shared_ptr gets a deleter
    // that does nothing; the default one would free an image that is not ours.
    Picture coin = Picture::drawn_later([] { return std::shared_ptr<const Image>(&icon(IconKind::coin, 96), [](const Image*) {}); });
    Picture tick = pictures::tick();
    Picture padlock = pictures::padlock();
};

// Makes one card at place `row`, counted from 0 at the top, and returns plain pointers to its
// parts. The click is not connected here: the caller does that with bind() and hands the parts to
// Upgrade_tuning.
Option option(Scene& scene, GameObject& page, int row, const std::string& button_name, const Picture& image,
              glm::vec4 tint, bool lockable, const Pictures& shared) {
    Option o;
    UiImage& card = make_image(scene, "option_" + std::to_string(row + 1), page, kCard, 24.0f);
    // Each row lies 130 + 12 = 142 pixels below the one before: row 2 starts at -284.
    place(card, anchors::top, {0.5f, 1.0f}, {0.0f, -static_cast<float>(row) * (kCardHeight + kCardGap)},
          {kPageSize.x, kCardHeight});
    card.raycast_target = false;
    o.card = &card.game_object();
    UiImage& pic = picture(scene, "picture", card.game_object(), image, tint);
    place(pic, anchors::left, {0.0f, 0.5f}, {18, 0}, {112, 112});

    Button& b = make_button(scene, button_name, card.game_object(), "", ui_colors::button);
    place(b, anchors::right, {1.0f, 0.5f}, {-12, 0}, kOptionButton);
    o.button = &b.game_object();
    // The button is made with an empty label, and its child "text" serves as the caption. The
    // price lies over the same button, so the caption and the price share one space.
    o.caption = b.game_object().child("text")->get_component<UiText>();
    o.caption->font_size = 38;
    o.caption->bold = true;
    o.caption->wrap = false;
    GameObject& price = make_rect(scene, "cost", b.game_object()).game_object();
    rect(price).stretch();
    o.price = &price;
    UiImage& coin = picture(scene, "coin", price, shared.coin);
    place(coin, anchors::left, {0.0f, 0.5f}, {30, 0}, {64, 64});
    UiText& amount = label(scene, "price", price, 44, HAlign::left, true);
    amount.color = ui_colors::money;
    // The amount starts at 108, just past the coin, which ends at 30 + 64 = 94.
    rect(amount).stretch({0, 0}, {1, 1}, {108, 0}, {12, 0});
    o.price_text = &amount;

    UiImage& tick = picture(scene, "tick", card.game_object(), shared.tick);
    // The button's right edge is 12 from the card's and its half width is 145, so -157 puts the
    // tick's centre on the button's centre.
    place(tick, anchors::right, {0.5f, 0.5f}, {-12.0f - kOptionButton.x * 0.5f, 0}, {92, 92});
    tick.game_object().set_active(false);
    o.tick = &tick.game_object();

    if (lockable) {
        GameObject& lock = make_rect(scene, "lock", card.game_object()).game_object();
        // The lock starts at 150, past the picture's end at 18 + 112 = 130, and runs over the
        // button's place, which begins at 600 - 12 - 290 = 298. It starts hidden, so the button
        // shows until the lock is switched on.
        rect(lock).stretch({0, 0}, {1, 1}, {150, 0}, {12, 0});
        UiImage& pad = picture(scene, "padlock", lock, shared.padlock);
        place(pad, anchors::left, {0.0f, 0.5f}, {0, 0}, {76, 76});
        // Big enough to read once a wide phone's page is fitted to its height,
        // on two lines where it needs them.
        UiText& hint = label(scene, "text", lock, 38, HAlign::left, false);
        hint.wrap = true;
        hint.color = ui_colors::gold;
        rect(hint).stretch({0, 0}, {1, 1}, {92, 0}, {0, 0});
        o.lock = &lock;
        o.lock_text = &hint;
        lock.set_active(false);
    }
    return o;
}

// A page fills the pages' frame, which a wide screen shrinks towards its top right.
GameObject& page(Scene& scene, GameObject& pages, const char* name) {
    RectTransform& r = make_rect(scene, name, pages);
    r.stretch();
    return r.game_object();
}

// The order gives the second index of game_wheel: "_BL" is corner 2. Each entry is added to the
// set's name, as in "wheels_1_FR".
const char* corner_names[4] = {"_FL", "_FR", "_BL", "_BR"};

}  // namespace

// The language is an argument rather than the current setting, so a caller can fetch both versions
// of a text. The result is a copy in a string of its own.
std::string tuning_text(const Engine& engine, std::string_view id, bool russian) {
    return std::string(TextCatalogue::of(engine).text_in(russian ? "ru" : "en", id));
}

// Without a display car the main car's parts and the sounds are still set, and the garage fields
// keep what they had. Without a CarLook on the main car, the two materials keep what they had.
void wire_tuning_cars(Upgrade_tuning& t, GameObject& car, GameObject* display_car) {
    t.main_game_car = &car;
    for (int set = 0; set < Upgrade_tuning::kWheelSets; ++set) {
        const std::string name = "wheels_" + std::to_string(set + 1);
        for (int corner = 0; corner < 4; ++corner) {
            t.game_wheel[static_cast<std::size_t>(set)][static_cast<std::size_t>(corner)] =
                car.find_descendant(name + corner_names[corner]);
        }
    }
    for (int s = 0; s < Upgrade_tuning::kSpoilers; ++s) {
        // Slot 0 holds "spoiler_1". The option arrays of the spoiler page count differently: there
        // index 0 is no spoiler and index 1 is the first one.
        t.game_car_spoiler[static_cast<std::size_t>(s)] = car.find_descendant("spoiler_" + std::to_string(s + 1));
    }
    if (const CarLook* look = car.get_component<CarLook>()) {
        // The display car's panels and windows share these, so one change shows on both.
        t.car_body = look->paint_material();
        t.car_glass = look->glass_material();
    }
    // The sounds are set before the early return, so they do not depend on a display car.
    t.click_sound = game_sounds().get(sound::ui_click);
    t.purchased_sound = game_sounds().get(sound::purchase);
    t.install_sound = game_sounds().get(sound::install);
    t.painting_sound = game_sounds().get(sound::spray_paint);
    if (!display_car) return;
    t.garage_car = display_car;
    // Read at the moment of wiring, so the display car has to stand in its normal place by then.
    t.garage_car_start_position = display_car->transform().local_position();
    t.garage_car_body = display_car->child("garage_car_body");
    for (int set = 0; set < Upgrade_tuning::kWheelSets; ++set) {
        // The display car has one object for each whole wheel set, where the main car has one for
        // each corner.
        t.garage_group_wheels[static_cast<std::size_t>(set)] = display_car->child("wheels_" + std::to_string(set + 1));
    }
    for (int s = 0; s < Upgrade_tuning::kSpoilers; ++s) {
        t.garage_car_spoiler[static_cast<std::size_t>(s)] =
            display_car->find_descendant("spoiler_" + std::to_string(s + 1));
    }
    // A stand already on the car is reused, so wiring the same car again does not add a second
    // one.
    DisplayCarStand* stand = display_car->get_component<DisplayCarStand>();
    if (!stand) stand = &display_car->add_component<DisplayCarStand>();
    t.garage_car_stand = stand;
}

// Returns the two frames with the measures needed to fit them to a screen. t.car_color must be
// filled before the call, as the paint chips take their colours from it once, here.
TuningFits add_tuning_screen(Scene& scene, GameObject& screen, Garage_controller& g, Upgrade_tuning& t) {
    const Pictures shared;
    const Engine& engine = scene.engine();
    // Both languages are stored together, so the tuning code can switch between them without
    // asking the catalogue again.
    t.select_text_eng = tuning_text(engine, "tuning.select", false);
    t.select_text_rus = tuning_text(engine, "tuning.select", true);
    t.nospoiler_text_eng = tuning_text(engine, "tuning.spoiler.demount", false);
    t.nospoiler_text_rus = tuning_text(engine, "tuning.spoiler.demount", true);
    t.locked_text_eng = tuning_text(engine, "tuning.locked", false);
    t.locked_text_rus = tuning_text(engine, "tuning.locked", true);

    // The parts' own pictures, also for the part-found panel.
    std::array<Picture, Upgrade_tuning::kWheelSets> rims;
    for (int i = 0; i < Upgrade_tuning::kWheelSets; ++i) rims[static_cast<std::size_t>(i)] = pictures::rim(i);
    std::array<Picture, Upgrade_tuning::kSpoilerChoices> spoilers;
    for (int i = 0; i < Upgrade_tuning::kSpoilerChoices; ++i) spoilers[static_cast<std::size_t>(i)] = pictures::spoiler(i);
    // Wheels are numbered from 1 but rims from 0, so wheel 03 is rims[2]; spoiler 0 is the bare
    // lid, so spoiler 02 is spoilers[2]. These five parts are the same ones that get a lock on the
    // pages below.
    g.wheel03sprite = rims[2];
    g.wheel04sprite = rims[3];
    g.wheel05sprite = rims[4];
    g.spoiler02sprite = spoilers[2];
    g.spoiler03sprite = spoilers[3];

    // --- the tabs ---
    struct Tab {
        const char* name;
        IconKind icon;
        // This and the next two point at handle fields inside `t` and `g`, which the loop below
        // fills. One caption goes to both objects, so either can change its text.
        Handle<UiImage>* tab_icon;
        Handle<UiText>* tab_text;
        Handle<UiText>* garage_text;
        void (Upgrade_tuning::*open)();
    };
    const Tab tabs[] = {
        {"button_select_menu_changewheels", IconKind::wheel, &t.icon_wheel_select, &t.text_change_wheels,
         &g.text_changewheels, &Upgrade_tuning::button_select_menu_changewheels},
        {"button_select_menu_changecolors", IconKind::paint_can, &t.icon_color_select, &t.text_change_color,
         &g.text_changecolors, &Upgrade_tuning::button_select_menu_changecolors},
        {"button_select_menu_changetinted", IconKind::car, &t.icon_tinted_select, &t.text_change_tinted,
         &g.text_changetinted, &Upgrade_tuning::button_select_menu_changetinted},
        {"button_select_menu_changesuspens", IconKind::wrench, &t.icon_suspens_select, &t.text_change_suspens,
         &g.text_changesuspension, &Upgrade_tuning::button_select_menu_changesuspens},
        {"button_select_menu_changespoiler", IconKind::spoiler, &t.icon_spoiler_select, &t.text_change_spoiler,
         &g.text_changespoiler, &Upgrade_tuning::button_select_menu_changespoiler},
    };
    // The tabs in a frame of their own, which a wide screen shrinks towards its top left.
    const float tabs_height = static_cast<float>(std::size(tabs)) * (kTabSize.y + kTabGap) - kTabGap;
    RectTransform& tab_frame = make_rect(scene, "tuning_tabs", screen);
    tab_frame.place(anchors::top_left, {0.0f, 1.0f}, {kTabsLeft, kTabsTop}, {kTabSize.x, tabs_height});
    RectTransform& pages = make_rect(scene, "tuning_pages", screen);
    pages.place(anchors::top_right, {1.0f, 1.0f}, {-40.0f, kPageTop}, kPageSize);
    TuningFits fits;
    // The tops are negated to give distances from the upper edge. Five tabs take 5 * (112 + 12) -
    // 12 = 608 pixels, so with 170 above and 176 below they need 954 in height; the pages need 170
    // + 730 + 176 = 1076.
    fits.tabs = {&tab_frame.game_object(), -kTabsTop, tabs_height, kBottomButtons};
    fits.pages = {&pages.game_object(), -kPageTop, kPageSize.y, kBottomButtons};
    for (std::size_t i = 0; i < std::size(tabs); ++i) {
        const Tab& tab = tabs[i];
        Button& b = make_button(scene, tab.name, tab_frame.game_object(), "", ui_colors::panel);
        place(b, anchors::top_left, {0.0f, 1.0f}, {0.0f, -static_cast<float>(i) * (kTabSize.y + kTabGap)}, kTabSize);
        UiText& caption = *b.game_object().child("text")->get_component<UiText>();
        caption.font_size = 34;
        caption.bold = true;
        caption.wrap = false;
        caption.h_align = HAlign::left;
        // The caption starts at 118 to clear the icon, which ends at 24 + 76 = 100.
        rect(caption).stretch({0, 0}, {1, 1}, {118, 0}, {16, 0});
        UiImage& i_img = make_image(scene, "icon", b.game_object(), glm::vec4(1.0f));
        i_img.set_icon(IconKind(tab.icon), 160);
        i_img.preserve_aspect = true;
        i_img.raycast_target = false;
        place(i_img, anchors::left, {0.0f, 0.5f}, {24, 0}, {76, 76});
        *tab.tab_icon = &i_img;
        *tab.tab_text = &caption;
        *tab.garage_text = &caption;
        // The method pointer is copied into the lambda, because `tabs` is a local array and is
        // gone by the time a click comes.
        bind(b, t, [open = tab.open](Upgrade_tuning& u) { (u.*open)(); });
    }

    // --- wheels ---
    {
        GameObject& p = page(scene, pages.game_object(), "Panel_wheelpanels");
        // This page is left active while the other four are switched off once built, so the wheels
        // are what shows first.
        t.Panel_wheelpanels = &p;
        const char* names[] = {"button_select_wheel_01", "button_select_wheel_02", "button_select_wheel_03",
                               "button_select_wheel_04", "button_select_wheel_05"};
        void (Upgrade_tuning::*ops[])() = {&Upgrade_tuning::button_select_wheel_01, &Upgrade_tuning::button_select_wheel_02,
                                           &Upgrade_tuning::button_select_wheel_03, &Upgrade_tuning::button_select_wheel_04,
                                           &Upgrade_tuning::button_select_wheel_05};
        // Counts the lockable wheels, sets 3 to 5, which take hint slots 0 to 2. The spoilers
        // carry on from slot 3.
        int hint = 0;
        // `names` and `ops` are indexed by i, so both need an entry for every wheel set.
        for (int i = 0; i < Upgrade_tuning::kWheelSets; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const Option o = option(scene, p, i, names[i], rims[k], glm::vec4(1.0f), i >= 2, shared);
            t.Button_select_wheel[k] = o.button;
            t.Image_ok_corner_wheel[k] = o.tick;
            t.text_wheel_select[k] = o.caption;
            // The first wheel set has no price: its coin and amount are hidden and no handle is
            // stored for them.
            if (i >= 1) {
                t.panel_cost_in_wheel[k] = o.price;
                t.text_cost_moneys_wheel[k] = o.price_text;
            } else {
                o.price->set_active(false);
            }
            if (o.lock) {
                t.Image_block_corner_wheel[k] = o.lock;
                t.text_locked_hints[static_cast<std::size_t>(hint++)] = o.lock_text;
            }
            bind(*o.button->get_component<Button>(), t, [op = ops[i]](Upgrade_tuning& u) { (u.*op)(); });
        }
    }

    // --- paint ---
    {
        GameObject& p = page(scene, pages.game_object(), "Panel_colorpanels");
        t.Panel_colorpanels = &p;
        // One white chip serves all the paints; only the tint given to option() differs.
        const Picture chip = pictures::paint_chip();
        for (int i = 0; i < Upgrade_tuning::kPaints; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const Option o = option(scene, p, i, "button_select_color_" + std::to_string(i + 1), chip,
                                    pictures::screen_color(t.car_color[k]), false, shared);
            t.Button_select_color[k] = o.button;
            t.Image_ok_corner_color[k] = o.tick;
            // Only the amount is handed on, not the group around it, as every paint keeps its
            // price in view. The tint and suspension pages do the same.
            t.text_cost_moneys_color[k] = o.price_text;
            // The method counts paints from 1, so the first card, i = 0, sends 1.
            bind(*o.button->get_component<Button>(), t, [n = i + 1](Upgrade_tuning& u) { u.button_select_color(n); });
        }
        // The random paint takes the row right under the last paint. Its name is fixed, so it
        // stays distinct from the paints' names only while kPaints is at most 4. Its tick stays
        // hidden, as option() left it, and is not handed on.
        const Option random = option(scene, p, Upgrade_tuning::kPaints, "button_select_color_5",
                                     pictures::random_paint_chip(), glm::vec4(1.0f), false, shared);
        t.Button_select_colorrandom = random.button;
        t.text_cost_moneys_colorrandom = random.price_text;
        bind(*random.button->get_component<Button>(), t,
             [](Upgrade_tuning& u) { u.button_select_color(Upgrade_tuning::kRandomPaint); });
        p.set_active(false);
    }

    // --- window tint ---
    {
        GameObject& p = page(scene, pages.game_object(), "Panel_tintedpanels");
        t.Panel_tintedpanels = &p;
        for (int i = 0; i < Upgrade_tuning::kTints; ++i) {
            const auto k = static_cast<std::size_t>(i);
            // The preview is darkened with the tuning's own kTintAlpha, so the picture follows if
            // those values change.
            const Option o = option(scene, p, i, "button_select_tinted_" + std::to_string(i + 1),
                                    pictures::window(Upgrade_tuning::kTintAlpha[k]), glm::vec4(1.0f), false, shared);
            t.Button_select_tinted[k] = o.button;
            t.Image_ok_corner_tinted[k] = o.tick;
            t.text_cost_moneys_tinted[k] = o.price_text;
            bind(*o.button->get_component<Button>(), t, [n = i + 1](Upgrade_tuning& u) { u.button_select_tinted(n); });
        }
        p.set_active(false);
    }

    // --- suspension ---
    {
        GameObject& p = page(scene, pages.game_object(), "Panel_suspenspanels");
        t.Panel_suspenspanels = &p;
        for (int i = 0; i < Upgrade_tuning::kSuspensions; ++i) {
            const auto k = static_cast<std::size_t>(i);
            // One number, i + 1, names the button, picks the drawing and goes to the tuning
            // method, so the arrow on the card has to agree with what that method does for 1, 2
            // and 3.
            const Option o = option(scene, p, i, "button_select_suspension_" + std::to_string(i + 1),
                                    pictures::ride_height(i + 1), glm::vec4(1.0f), false, shared);
            t.Button_select_suspens[k] = o.button;
            t.Image_ok_corner_suspens[k] = o.tick;
            t.text_cost_moneys_suspens[k] = o.price_text;
            bind(*o.button->get_component<Button>(), t,
                 [n = i + 1](Upgrade_tuning& u) { u.button_select_suspension(n); });
        }
        p.set_active(false);
    }

    // --- spoilers ---
    {
        GameObject& p = page(scene, pages.game_object(), "Panel_spoilerpanels");
        t.Panel_spoilerpanels = &p;
        const char* names[] = {"button_select_no_spoiler", "button_select_spoiler_1", "button_select_spoiler_2",
                               "button_select_spoiler_3"};
        void (Upgrade_tuning::*ops[])() = {&Upgrade_tuning::button_select_no_spoiler, &Upgrade_tuning::button_select_spoiler_1,
                                           &Upgrade_tuning::button_select_spoiler_2, &Upgrade_tuning::button_select_spoiler_3};
        // Slots 0 to 2 belong to the wheels, so the two lockable spoilers take 3 and 4. With
        // another number of lockable wheels this start has to move too.
        int hint = 3;
        for (int i = 0; i < Upgrade_tuning::kSpoilerChoices; ++i) {
            const auto k = static_cast<std::size_t>(i);
            // Index 0 removes the spoiler and index 1 is the first one; both come without a lock,
            // so only i = 2 and 3 reach the lock branch below.
            const Option o = option(scene, p, i, names[i], spoilers[k], glm::vec4(1.0f), i >= 2, shared);
            t.Button_select_spoiler[k] = o.button;
            t.Image_ok_corner_spoiler[k] = o.tick;
            t.text_spoiler_select[k] = o.caption;
            if (i >= 1) {
                t.panel_cost_in_spoiler[k] = o.price;
                t.text_cost_moneys_spoiler[k] = o.price_text;
            } else {
                // Taking the spoiler off has no price, so the coin and amount are hidden and only
                // the caption is left on the button.
                o.price->set_active(false);
            }
            if (o.lock) {
                t.Image_block_corner_spoiler[k] = o.lock;
                t.text_locked_hints[static_cast<std::size_t>(hint++)] = o.lock_text;
            }
            bind(*o.button->get_component<Button>(), t, [op = ops[i]](Upgrade_tuning& u) { (u.*op)(); });
        }
        p.set_active(false);
    }
    return fits;
}

}  // namespace talmesa
