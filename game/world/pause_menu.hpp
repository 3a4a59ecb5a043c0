#pragma once
// Pausing the city: Esc or the gamepad's Start, or the window losing the
// player (another window on top, minimised) stops the game's time and its
// sound and shows a small panel: continue, the garage, or back to the menu.
// Coming back to a window the game left by itself resumes it; a pause the
// player asked for waits for them. The panel and this behaviour run while
// the game is paused; a run that may not pause (headless) never opens it.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class Button;
class Game_controller;
class UiText;

class PauseMenu : public Component {
public:
    static constexpr int kMenuScene = 1;

    Handle<GameObject> panel;  // the pause canvas, hidden while playing
    Handle<UiText> text_title;
    Handle<UiText> text_continue;
    Handle<UiText> text_garage;
    Handle<UiText> text_quit;
    Handle<Button> continue_button;
    // Saved before going back to the menu, as on quitting.
    Handle<Game_controller> world;

    void awake() override;
    void update() override;

    void pause();
    void resume();
    // Saves what the world controller saves on quitting and opens the menu.
    void quit_to_menu();
    bool is_open() const;
    // The pause came from the window losing the player, not from them.
    bool paused_by_focus() const { return paused_by_focus_; }

private:
    void write_texts();

    bool paused_by_focus_ = false;
    bool was_focused_ = true;
};

}  // namespace talmesa
