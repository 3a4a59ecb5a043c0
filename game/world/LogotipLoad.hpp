#pragma once
// The logo scene's loader: the logo animation calls its events to load the
// next scene and to remove the logo.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class LogotipLoad : public Component {
public:
    // The "loading" text, shown once the next scene is on its way.
    Handle<GameObject> text_load;

    void start() override;

    // Animation events.
    void LoadScene_event(int scene_nomber);
    void DeleteObject_event();
};

}  // namespace talmesa
