/*
 * Builds the pause panel over the city and gives the city's own buttons their keys and pad
 * buttons. The panel is a canvas of its own, with a shade behind a title and three choices. Its
 * texts start empty and go to a PauseMenu together with the canvas, and the choices call back into
 * that menu. The canvas starts hidden.
 */
#include "content/scenes/city_pause.hpp"

#include "content/hud/city_hud.hpp"
#include "content/sounds/game_sounds.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/world/Game_controller.hpp"
#include "game/world/pause_menu.hpp"

namespace talmesa {

namespace {
// Over everything, the fades too: a pause while the city comes up out of black
// (whose fade waits with the rest of the game) still shows its panel clear.
constexpr int kPauseSortOrder = 1100;

RectTransform& rect(GameObject& o) { return *o.get_component<RectTransform>(); }

// Null when the button has no child named "text" or that child has no UiText.
UiText* label_of(Button& b) {
    GameObject* t = b.game_object().child("text");
    return t ? t->get_component<UiText>() : nullptr;
}
}  // namespace

PauseMenu& add_city_pause(Scene& scene, GameObject& garage_object, Game_controller& world) {
    GameObject& canvas = make_canvas(scene, "UI_pause", kPauseSortOrder);
    canvas.get_component<Canvas>()->navigable = true;
    UiImage& shade = make_image(scene, "shade", canvas, {0.0f, 0.0f, 0.0f, 0.6f});
    rect(shade.game_object()).stretch();  // the city's buttons are out of reach while paused

    UiImage& panel = make_image(scene, "pause_panel", canvas, ui_colors::panel, 36.0f);
    panel.color.a = 0.95f;
    rect(panel.game_object()).place(anchors::center, {0, 0}, {720, 600});
    GameObject& p = panel.game_object();
    UiText& title = make_text(scene, "text_pause_title", p, "", 72);
    title.bold = true;
    title.shadow = true;
    rect(title.game_object()).place(anchors::top, {0.5f, 1.0f}, {0, -34}, {640, 100});
    UiImage& rule = make_image(scene, "rule", p, ui_colors::accent, 3.0f);
    rule.raycast_target = false;
    rect(rule.game_object()).place(anchors::top, {0.5f, 1.0f}, {0, -146}, {220, 6});

    // `y` is the top edge of the button, measured down from the top of the panel. At 112 high and
    // 134 apart the buttons leave gaps of 22, and the last ends at 454 + 112 = 566 of the panel's
    // 600.
    auto choice = [&](const char* name, float y, glm::vec4 color) -> Button& {
        Button& b = make_button(scene, name, p, "", color);
        rect(b.game_object()).place(anchors::top, {0.5f, 1.0f}, {0, y}, {540, 112});
        if (UiText* t = label_of(b)) {
            t->font_size = 46;
            t->bold = true;
        }
        return b;
    };
    Button& go_on = choice("button_pause_continue", -186, ui_colors::accent);
    go_on.preferred_focus = true;
    go_on.cancel_rank = 1;  // Esc or B while paused: back to the game
    Button& garage = choice("button_pause_garage", -320, ui_colors::button);
    Button& quit = choice("button_pause_quit", -454, ui_colors::button);

    // The menu sits on an object of its own, because the canvas is switched off below and a
    // component on it would be inactive too.
    GameObject& menu_object = scene.create_object("PauseMenu");
    PauseMenu& menu = menu_object.add_component<PauseMenu>();
    menu.panel = &canvas;
    menu.text_title = &title;
    menu.text_continue = label_of(go_on);
    menu.text_garage = label_of(garage);
    menu.text_quit = label_of(quit);
    menu.continue_button = &go_on;
    menu.world = &world;

    const Handle<PauseMenu> h(&menu);
    go_on.on_click.add([h] {
        if (h) h->resume();
    });
    // The pause ends before the garage is entered. The two handles are checked apart, so without a
    // garage controller the button only resumes.
    garage.on_click.add([h, g = Handle<Garage_controller>(garage_object.get_component<Garage_controller>())] {
        if (h) h->resume();
        if (g) g->button_garage_enter();
    });
    quit.on_click.add([h] {
        if (h) h->quit_to_menu();
    });
    keep_running_while_paused(canvas);
    canvas.set_active(false);
    return menu;
}

// Buttons the HUD does not have are skipped. Pad X is also read by the driving controls, for the
// next car view, but only while the car camera is active.
void add_city_button_keys(CityHud& hud) {
    if (Button* b = hud.garage_button) {
        b->shortcut_key = Key::g;
        b->shortcut_pad = PadButton::back;
    }
    if (Button* b = hud.find_car_button) {
        b->shortcut_key = Key::t;
        b->shortcut_pad = PadButton::left_shoulder;
    }
    if (Button* b = hud.open_parts_button) {
        b->shortcut_key = Key::e;
        b->shortcut_pad = PadButton::x;
    }
}

}  // namespace talmesa
