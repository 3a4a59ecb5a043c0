/*
 * Builds the start menu as layers on one canvas: the main page, the choice of character, the
 * naming panel and the question before a new game. Each builder fills its part of a shared
 * MenuScreens, whose pointers let other code write captions, attach actions and switch layers.
 * Apart from the game's title and the two character names, the texts start empty. Only the
 * question is hidden here, so the caller must choose which of the other layers shows.
 */
#include "content/menu/menu_set.hpp"

#include "engine/core/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/icons.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text_field.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/ui_text.hpp"

namespace talmesa {

namespace {
// Longer names would not fit the city's labels.
constexpr int kNameLimit = 16;
// Marks the less prominent choice: the continue button starts in it, and build_menu_screens hands
// it out as second_choice_color.
constexpr glm::vec4 kDimButton{0.11f, 0.12f, 0.15f, 0.95f};

RectTransform& rect(GameObject& o) { return *o.get_component<RectTransform>(); }
RectTransform& rect(Component& c) { return rect(c.game_object()); }

// An empty rectangle stretched over the canvas, so that switching this one object shows or hides a
// whole page.
GameObject& layer(Scene& scene, const char* name, GameObject& canvas) {
    RectTransform& r = make_rect(scene, name, canvas);
    r.stretch();
    return r.game_object();
}

UiImage& panel(Scene& scene, const char* name, GameObject& parent) {
    UiImage& p = make_image(scene, name, parent, ui_colors::panel, 36.0f);
    return p;
}

// Returns null when the button has no text child or that child has no UiText, so callers check
// before styling it.
UiText* label_of(Button& b) {
    GameObject* t = b.game_object().child("text");
    return t ? t->get_component<UiText>() : nullptr;
}

// y is the distance of the button's top edge from the parent's top, counted negative. The main
// page steps it by 124 for buttons 112 high, leaving 12 between them.
Button& menu_button(Scene& scene, const char* name, GameObject& parent, glm::vec4 color, float y) {
    Button& b = make_button(scene, name, parent, "", color);
    rect(b).place(anchors::top, {0.5f, 1.0f}, {0, y}, {540, 112});
    if (UiText* t = label_of(b)) {
        t->font_size = 46;
        t->bold = true;
    }
    return b;
}

void build_main(Scene& scene, GameObject& canvas, MenuScreens& s) {
    GameObject& main = layer(scene, "UI_main_start", canvas);
    s.main_start = &main;

    UiImage& right = panel(scene, "right_panel_main", main);
    // The contents are stacked from the top by fixed offsets: the last button starts at -506 and
    // ends at -618, leaving 22 of the 640. Another button needs a taller panel.
    rect(right).place(anchors::top_right, {1.0f, 1.0f}, {-90, -60}, {620, 640});
    s.right_panel_main = &right.game_object();

    UiImage& emblem = make_image(scene, "emblem", right.game_object(), ui_colors::accent);
    emblem.set_icon(IconKind::car, 256);
    emblem.preserve_aspect = true;
    emblem.raycast_target = false;
    rect(emblem).place(anchors::top, {0.5f, 1.0f}, {0, -24}, {120, 84});
    s.game_name = &make_text(scene, "text_game_name", right.game_object(), "Talmesa", 104);
    s.game_name->bold = true;
    s.game_name->shadow = true;
    // The title's box runs from -96 to -222; the rule follows at -232 and the first button at
    // -258.
    rect(*s.game_name).place(anchors::top, {0.5f, 1.0f}, {0, -96}, {580, 126});
    UiImage& rule = make_image(scene, "rule", right.game_object(), ui_colors::accent, 3.0f);
    rule.raycast_target = false;
    rect(rule).place(anchors::top, {0.5f, 1.0f}, {0, -232}, {260, 6});

    // Continue starts dim and new game in the accent colour. Both colours are also returned in the
    // struct, so the emphasis can be swapped later.
    s.continue_button = &menu_button(scene, "button_continue", right.game_object(), kDimButton, -258);
    s.new_game_button = &menu_button(scene, "button_newgame", right.game_object(), ui_colors::accent, -382);
    s.other_games_button = &menu_button(scene, "button_othergames", right.game_object(), ui_colors::button, -506);
    s.continue_text = label_of(*s.continue_button);
    s.new_game_text = label_of(*s.new_game_button);
    s.other_games_text = label_of(*s.other_games_button);

    UiImage& tips = panel(scene, "right_panel_advice", main);
    rect(tips).place(anchors::bottom_right, {1.0f, 0.0f}, {-90, 50}, {620, 220});
    s.right_panel_advice = &tips.game_object();
    UiImage& mark = make_image(scene, "tip_mark", tips.game_object(), ui_colors::accent, 4.0f);
    mark.raycast_target = false;
    rect(mark).place(anchors::left, {0.0f, 0.5f}, {26, 0}, {8, 160});
    s.advice = &make_text(scene, "text_advice", tips.game_object(), "", 32);
    s.advice->h_align = HAlign::left;
    // Tips differ in length, so the size is fitted between 28 and 34 instead of staying at the 32
    // given above.
    s.advice->best_fit = true;
    s.advice->min_size = 28;
    s.advice->max_size = 34;
    // The insets keep the words clear of their neighbours: the mark ends at 26 + 8 = 34 and the
    // text starts at 54, while the button takes 22 + 112 = 134 on the right and the text stops at
    // 146.
    rect(*s.advice).stretch({0, 0}, {1, 1}, {54, 22}, {146, 22});

    Button& next = make_button(scene, "button_next_advice", tips.game_object(), "");
    rect(next).place(anchors::right, {1.0f, 0.5f}, {-22, 0}, {112, 112});
    // The arrow stands in for a caption, so the button's own label is switched off.
    if (GameObject* t = next.game_object().child("text")) t->set_active(false);
    UiImage& arrow = make_image(scene, "icon", next.game_object(), glm::vec4(1.0f));
    arrow.set_icon(IconKind::arrow, 128);
    arrow.raycast_target = false;
    rect(arrow).stretch({0, 0}, {1, 1}, {24, 24}, {24, 24});
    s.next_advice_button = &next;
}

// One card framing a figure, x being its centre measured from the middle of the screen. The fill
// is almost clear, with an alpha of 0.07, so the figure behind it can be seen.
Button& character_button(Scene& scene, const char* name, GameObject& parent, float x, const char* shown_name) {
    Button& b = make_button(scene, name, parent, "", {1.0f, 1.0f, 1.0f, 0.07f});
    // From over the head to below the feet, with room under them for the name:
    // the focus ring goes round the card, never through the name.
    rect(b).place(anchors::center, {x, -10}, {360, 720});
    b.game_object().get_component<UiImage>()->corner_radius = 40.0f;
    b.tint.pressed = {1.0f, 0.7f, 0.4f, 2.5f};  // a held frame lights up warm
    if (GameObject* t = b.game_object().child("text")) t->set_active(false);
    UiImage& tag = make_image(scene, "name_tag", b.game_object(), ui_colors::panel, 28.0f);
    tag.raycast_target = false;
    // The tag lies inside the card, from 18 to 82 above its lower edge.
    rect(tag).place(anchors::bottom, {0.5f, 0.0f}, {0, 18}, {220, 64});
    UiText& n = make_text(scene, "text", tag.game_object(), shown_name, 36);
    n.bold = true;
    rect(n).stretch();
    return b;
}

void build_choice(Scene& scene, GameObject& canvas, MenuScreens& s) {
    GameObject& choice = layer(scene, "UI_choose_character", canvas);
    s.choose_character = &choice;
    UiImage& header = panel(scene, "header", choice);
    header.color.a = 0.9f;  // over the lit windows of the backdrop
    rect(header).place(anchors::top, {0, -56}, {780, 112});
    s.choose_header = &make_text(scene, "text_choose_character", header.game_object(), "", 52);
    s.choose_header->bold = true;
    rect(*s.choose_header).stretch({0, 0}, {1, 1}, {20, 0}, {20, 0});
    // Over the figures as the choice viewpoint frames them (the man on the left).
    s.man_button = &character_button(scene, "button_choose_man", choice, -242, "Max");
    // The cards mirror each other. At 242 from the middle and 360 wide, their inner edges are 62
    // from it, which leaves 124 between them.
    s.woman_button = &character_button(scene, "button_choose_woman", choice, 242, "Jane");
}

void build_name(Scene& scene, GameObject& canvas, MenuScreens& s) {
    GameObject& naming = layer(scene, "UI_choose_character_name", canvas);
    s.choose_name = &naming;
    UiImage& p = panel(scene, "name_panel", naming);
    p.color.a = 1.0f;  // the other figure often stands behind it: it must not show through
    rect(p).place(anchors::right, {1.0f, 0.5f}, {-110, 0}, {700, 560});
    s.name_header = &make_text(scene, "text_header_choose_name", p.game_object(), "", 56);
    s.name_header->bold = true;
    rect(*s.name_header).place(anchors::top, {0.5f, 1.0f}, {0, -40}, {640, 100});

    TextField& field = make_text_field(scene, "name_field", p.game_object());
    // Measured from the panel's middle, the field covers 95 down to -15, the error line -28 to
    // -80, and the button begins at -112, so an error can appear without moving anything.
    rect(field).place(anchors::center, {0, 40}, {600, 110});
    // Applied to the field itself, so a name is held to the limit while it is being typed.
    field.set_character_limit(kNameLimit);
    if (field.text_component) field.text_component->font_size = 48;
    s.name_field = &field;
    // Typed on a keyboard while the panel is up, the name goes in without a click first.
    scene.system<UiSystem>().set_typing_field(&field);

    s.error_name = &make_text(scene, "input_error_text", p.game_object(), "", 34);
    s.error_name->bold = true;
    s.error_name->color = {1.0f, 0.43f, 0.43f, 1.0f};
    rect(*s.error_name).place(anchors::center, {0, -54}, {600, 52});
    // The object is kept beside the text so that the message can be shown or hidden as well as
    // worded.
    s.input_error_text = &s.error_name->game_object();

    Button& select = make_button(scene, "button_name_select", p.game_object(), "", ui_colors::accent);
    rect(select).place(anchors::bottom, {0.5f, 0.0f}, {0, 48}, {600, 120});
    s.select_text = label_of(select);
    if (s.select_text) {
        s.select_text->font_size = 48;
        s.select_text->bold = true;
    }
    // The suggested name stands in the field: accepting it is one press away.
    select.preferred_focus = true;
    // The button is returned even when its label is missing; select_text is then null and has to
    // be checked by its users.
    s.select_button = &select;
}
}  // namespace

// Asked over the main menu before a new game wipes a saved one.
void build_confirm(Scene& scene, GameObject& canvas, MenuScreens& s) {
    GameObject& confirm = layer(scene, "UI_confirm_new_game", canvas);
    s.confirm_new_game = &confirm;
    // Made before the panel, so that the panel and its answers lie over it and can still be
    // pressed.
    UiImage& shade = make_image(scene, "shade", confirm, {0.0f, 0.0f, 0.0f, 0.55f});
    rect(shade).stretch();  // takes every tap outside the question
    UiImage& p = panel(scene, "confirm_panel", confirm);
    p.color.a = 0.96f;
    rect(p).place(anchors::center, {0, 0}, {900, 420});
    s.confirm_text = &make_text(scene, "text_confirm_new_game", p.game_object(), "", 46);
    s.confirm_text->bold = true;
    // The question can run long, so it may shrink from 46 to 32 to fit its 800 by 190 box.
    s.confirm_text->best_fit = true;
    s.confirm_text->min_size = 32;
    s.confirm_text->max_size = 46;
    rect(*s.confirm_text).place(anchors::top, {0.5f, 1.0f}, {0, -40}, {800, 190});
    // Makes one answer and writes its button and label into the struct through the reference
    // parameters. At 200 either side of the middle and 360 wide, the two answers have 40 between
    // them.
    auto answer = [&](const char* name, glm::vec4 color, float x, Button*& button, UiText*& text) {
        Button& b = make_button(scene, name, p.game_object(), "", color);
        rect(b).place(anchors::bottom, {0.5f, 0.0f}, {x, 48}, {360, 120});
        text = label_of(b);
        if (text) {
            text->font_size = 46;
            text->bold = true;
        }
        button = &b;
    };
    answer("button_newgame_yes", ui_colors::button, -200, s.confirm_yes_button, s.confirm_yes_text);
    answer("button_newgame_no", ui_colors::accent, 200, s.confirm_no_button, s.confirm_no_text);
    // Keys land on "no", and Esc or B answer it: a saved game is not wiped by a slip.
    s.confirm_no_button->preferred_focus = true;
    s.confirm_no_button->cancel_rank = 2;
    // Hidden until a new game is asked for, since its shade would otherwise cover the whole menu.
    confirm.set_active(false);
}

void build_back(Scene& scene, MenuScreens& s) {
    // A child of the character page, so it comes and goes with that layer. choose_character is
    // dereferenced here, so build_choice must have run first.
    Button& back = make_button(scene, "button_back_to_menu", *s.choose_character, "", ui_colors::button);
    rect(back).place(anchors::top_left, {0.0f, 1.0f}, {60, -56}, {260, 112});
    s.back_text = label_of(back);
    if (s.back_text) {
        s.back_text->font_size = 44;
        s.back_text->bold = true;
    }
    // A lower rank than the 2 on the question's "no" button, which also answers cancel.
    back.cancel_rank = 1;
    s.back_button = &back;
}

// Order matters: build_back needs the page made by build_choice, and the question is built last
// because it is asked over the others. The returned struct holds plain pointers to objects in the
// scene, so it must not be used after they are gone.
MenuScreens build_menu_screens(Scene& scene) {
    MenuScreens s;
    GameObject& canvas = make_canvas(scene, "menu_canvas");
    // Lets keys and gamepads move the focus through this canvas, which the preferred_focus and
    // cancel_rank settings above depend on.
    canvas.get_component<Canvas>()->navigable = true;
    build_main(scene, canvas, s);
    build_choice(scene, canvas, s);
    build_name(scene, canvas, s);
    build_back(scene, s);
    build_confirm(scene, canvas, s);
    s.main_choice_color = ui_colors::accent;
    s.second_choice_color = kDimButton;
    return s;
}

}  // namespace talmesa
