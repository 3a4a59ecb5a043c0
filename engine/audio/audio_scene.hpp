#pragma once
// The scene's side of sound: it knows the scene's sources and listeners and,
// each frame, brings voices up to the frame's time (begin_frame) and moves
// the listener and the 3D sources to where their objects are (late_frame).
#include <memory>
#include <vector>

#include "engine/audio/audio_system.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/scene.hpp"

namespace talmesa {

class AudioSource;
class AudioListener;

class AudioScene : public SceneSystem {
public:
    explicit AudioScene(Scene& scene);
    ~AudioScene() override;

    // The engine's AudioSystem service; without one, a silent one of this
    // scene's own (said once in the log), so scenes behave the same in tests.
    AudioSystem& audio();

    void add(AudioSource& source);
    void add(AudioListener& listener);
    // The ear: the first enabled listener on a shown object, or null.
    AudioListener* active_listener() const;

    void begin_frame() override;
    void late_frame() override;

private:
    Scene& scene_;
    Handle<AudioSystem> service_;
    std::unique_ptr<AudioSystem> own_;
    std::vector<Handle<AudioSource>> sources_;
    std::vector<Handle<AudioListener>> listeners_;
};

}  // namespace talmesa
