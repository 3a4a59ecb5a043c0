#include "game/world/pause_menu.hpp"

#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/text/text_catalogue.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/world/Game_controller.hpp"

namespace talmesa {

void PauseMenu::awake() { runs_while_paused = true; }

bool PauseMenu::is_open() const { return panel && panel->active_self(); }

void PauseMenu::update() {
    Engine& e = engine();
    // The window losing the player pauses; their coming back resumes only a
    // pause the window made.
    const bool focused = e.app_focused();
    if (!focused && was_focused_ && !e.paused()) {
        pause();
        paused_by_focus_ = e.paused();
    } else if (focused && !was_focused_ && paused_by_focus_) {
        resume();
    }
    was_focused_ = focused;

    // Esc reaches here only when no screen took it for its back button; Start always does.
    const Input& in = input();
    if (in.key_down(Key::escape) || in.pad_button_down(PadButton::start)) {
        if (e.paused())
            resume();
        else
            pause();
    }
    // Paused from elsewhere (or let go from elsewhere): the panel follows the game.
    if (panel && panel->active_self() != e.paused()) {
        if (e.paused())
            pause();
        else
            panel->set_active(false);
    }
}

void PauseMenu::pause() {
    Engine& e = engine();
    e.set_paused(true);
    if (!e.paused()) return;
    paused_by_focus_ = false;
    write_texts();
    if (panel && !panel->active_self()) panel->set_active(true);
    // Keys and pads land on "continue" at once.
    if (Button* b = continue_button.get()) scene().system<UiSystem>().set_nav_focus(b);
}

void PauseMenu::resume() {
    paused_by_focus_ = false;
    engine().set_paused(false);
    if (panel && panel->active_self()) panel->set_active(false);
}

void PauseMenu::quit_to_menu() {
    if (Game_controller* w = world.get()) w->on_application_quit();
    resume();
    engine().load_scene(kMenuScene);
}

void PauseMenu::write_texts() {
    // The language may have changed in the garage since the last pause.
    const TextCatalogue& texts = TextCatalogue::of(engine());
    auto say = [&texts](const Handle<UiText>& label, std::string_view id) {
        if (UiText* t = label.get()) t->set_text(std::string(texts.text(id)));
    };
    say(text_title, "pause.title");
    say(text_continue, "pause.continue");
    say(text_garage, "pause.garage");
    say(text_quit, "pause.quit_to_menu");
}

}  // namespace talmesa
