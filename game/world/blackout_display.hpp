#pragma once
// Fades a scene in from black: the black full-screen image on this object
// starts to clear after 0.1 s and is gone in under two seconds, then the
// object removes itself.
#include "engine/core/component.hpp"
#include "engine/core/countdown.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class UiImage;

class blackout_display : public Component {
public:
    Handle<UiImage> _guiTexture;
    float globaltime = 0.0f;
    bool startload = false;  // kept for the scene's wiring; nothing reads it

    void start() override;
    void update() override;

private:
    Countdown globaltime_clock_;  // globaltime in whole nanoseconds
};

}  // namespace talmesa
