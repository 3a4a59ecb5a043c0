// The main menu: the stage with the two figures, the panels, and the one
// behaviour that runs it all.
#include "content/menu/menu_set.hpp"
#include "content/menu/menu_tips.hpp"
#include "content/menu/scene_fade.hpp"
#include "content/scenes/scenes.hpp"
#include "content/sounds/game_sounds.hpp"
#include "content/sounds/sound_bank.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/text/text_catalogue.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text_field.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/menu/Start_game.hpp"
#include "game/menu/UI_ratio_size_startmenu.hpp"

namespace talmesa {

namespace {
// Adds a click listener that forwards to the menu. The listener keeps its own copies of the handle
// and the call, so it needs nothing from build_menu_scene once that returns. The handle is tested
// on each click, and a click after the menu is gone does nothing.
template <class F>
void bind(Button* button, Handle<Start_game> menu, F call) {
    // A missing button is skipped, so the bind calls below need no tests of their own.
    if (!button) return;
    button->on_click.add([menu, call] {
        if (menu) call(*menu);
    });
}
}  // namespace

// The stage and the screens come first because the menu is then filled with pointers into them.
// The assignments follow add_component, so none of these fields is set yet while Start_game is
// being constructed.
void build_menu_scene(Scene& scene) {
    const MenuStage stage = build_menu_stage(scene);
    const MenuScreens ui = build_menu_screens(scene);

    GameObject& menu_object = scene.create_object("Start_game");
    // No menu field is pointed at this source here; it shares the object with Start_game and is
    // already there when that component is added. It is not spatial, so the click sounds equally
    // loud wherever the camera stands.
    AudioSource& click = menu_object.add_component<AudioSource>();
    click.set_spatial(false);
    Start_game& menu = menu_object.add_component<Start_game>();
    menu.Main_camera = stage.camera;
    menu.MainCharacter_man = stage.man;
    menu.MainCharacter_woman = stage.woman;
    menu.AnimController_man = stage.man_animator;
    menu.AnimController_woman = stage.woman_animator;
    menu.camera_default_point0 = stage.default_point0;
    menu.camera_default_point1 = stage.default_point1;
    menu.camera_choosemenu_point = stage.choose_point;
    menu.camera_man_point = stage.man_point;
    menu.camera_woman_point = stage.woman_point;
    menu.UI_main_start = ui.main_start;
    menu.UI_choose_character = ui.choose_character;
    menu.UI_choose_character_name = ui.choose_name;
    menu.input_error_text = ui.input_error_text;
    menu.name_field = ui.name_field;
    menu.text_game_name = ui.game_name;
    menu.text_button_continue = ui.continue_text;
    menu.text_button_newgame = ui.new_game_text;
    menu.text_button_othergames = ui.other_games_text;
    menu.text_advice = ui.advice;
    menu.text_choose_character = ui.choose_header;
    menu.text_error_name = ui.error_name;
    menu.text_header_choose_name = ui.name_header;
    menu.text_button_name_select = ui.select_text;
    menu.UI_confirm_new_game = ui.confirm_new_game;
    menu.text_confirm_new_game = ui.confirm_text;
    menu.text_button_confirm_yes = ui.confirm_yes_text;
    menu.text_button_confirm_no = ui.confirm_no_text;
    menu.text_button_back = ui.back_text;
    // The image sits on the button's own object. A null button yields a null image here in place
    // of a dereference, matching the null that button_continue then receives.
    menu.image_button_continue = ui.continue_button ? ui.continue_button->game_object().get_component<UiImage>() : nullptr;
    menu.image_button_newgame = ui.new_game_button ? ui.new_game_button->game_object().get_component<UiImage>() : nullptr;
    menu.button_continue = ui.continue_button;
    menu.button_newgame = ui.new_game_button;
    menu.main_choice_color = ui.main_choice_color;
    menu.second_choice_color = ui.second_choice_color;
    const TextCatalogue& texts = TextCatalogue::of(scene.engine());
    // Both lists are filled whatever language is in use, so the menu has either at hand.
    menu.ru_advices = menu_tips(texts, "ru");
    menu.en_advices = menu_tips(texts, "en");
    menu.click_sound = game_sounds().get(sound::ui_click);

    const Handle<Start_game> h(&menu);
    bind(ui.continue_button, h, [](Start_game& m) { m.ButtonContinueGame(); });
    // This button calls the asking step; ButtonNewGame itself hangs on the yes button of the
    // confirm panel.
    bind(ui.new_game_button, h, [](Start_game& m) { m.ButtonNewGameAsk(); });
    bind(ui.confirm_yes_button, h, [](Start_game& m) { m.ButtonNewGame(); });
    bind(ui.confirm_no_button, h, [](Start_game& m) { m.ButtonNewGameNo(); });
    bind(ui.back_button, h, [](Start_game& m) { m.ButtonBackToMenu(); });
    bind(ui.other_games_button, h, [](Start_game& m) { m.ButtonOtherGames(); });
    bind(ui.next_advice_button, h, [](Start_game& m) { m.ButtonNextAdvice(); });
    // The argument tells the two figures apart: 1 for the man's button, 2 for the woman's.
    bind(ui.man_button, h, [](Start_game& m) { m.ButtonChoose(1); });
    bind(ui.woman_button, h, [](Start_game& m) { m.ButtonChoose(2); });
    bind(ui.select_button, h, [](Start_game& m) { m.ButtonStartGame(); });

    GameObject& layout_object = scene.create_object("UI_ratio_size_startmenu");
    UI_ratio_size_startmenu& layout = layout_object.add_component<UI_ratio_size_startmenu>();
    layout.right_panel_main = ui.right_panel_main;
    layout.right_panel_advice = ui.right_panel_advice;

    make_scene_fade(scene);
}

}  // namespace talmesa
