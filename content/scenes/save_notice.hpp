#pragma once
// The notice that progress is not being saved (a full disk, a file that
// refuses writes), over the city and the garage, in the player's language.
// It comes up when a write fails, stays while the trouble lasts, and goes
// as soon as a write reaches the disk again.
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/prefs/pref_store.hpp"

namespace talmesa {

class Scene;
class UiText;

class SaveNotice : public Component {
public:
    Handle<GameObject> panel;  // shown while the notice is up
    Handle<UiText> text;
    Handle<GameObject> garage_controller;  // whose language the notice follows

    void update() override;

    // The message id for a problem; empty for none.
    static std::string_view text_id(SaveProblem problem);

private:
    SaveProblem shown_ = SaveProblem::none;
    std::string_view shown_language_;
};

// The notice's own screen layer, over the city's and the garage's, hidden until needed.
SaveNotice& make_save_notice(Scene& scene, GameObject& garage_controller);

}  // namespace talmesa
