#include "engine/audio/audio_scene.hpp"

#include <algorithm>

#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"

namespace talmesa {

AudioScene::AudioScene(Scene& scene) : scene_(scene), service_(scene.engine().service<AudioSystem>()) {}

AudioScene::~AudioScene() = default;

AudioSystem& AudioScene::audio() {
    if (AudioSystem* s = service_.get()) return *s;
    // Provided after this scene began? Take it, as long as nothing has played on our own.
    if (!own_) service_ = scene_.engine().service<AudioSystem>();
    if (AudioSystem* s = service_.get()) return *s;
    if (!own_) {
        scene_.engine().log().line("sound: no audio service, this scene runs silent");
        own_ = std::make_unique<AudioSystem>(scene_.engine().log(), std::make_unique<SilentOutput>());
    }
    return *own_;
}

void AudioScene::add(AudioSource& source) { sources_.emplace_back(&source); }

void AudioScene::add(AudioListener& listener) { listeners_.emplace_back(&listener); }

AudioListener* AudioScene::active_listener() const {
    for (const auto& l : listeners_) {
        AudioListener* p = l.get();
        if (!p || p->destroy_pending() || !p->active_and_enabled()) continue;
        // An ear on a camera hears only while that camera is the one shown:
        // the walking camera stays up while its view is off for driving.
        if (const Camera* cam = p->game_object().get_component<Camera>(); cam && !cam->enabled()) continue;
        return p;
    }
    return nullptr;
}

void AudioScene::begin_frame() {
    audio().set_held(scene_.engine().held());
    audio().begin_frame(scene_.engine().clock().time_ns());
}

void AudioScene::late_frame() {
    AudioSystem& a = audio();
    const Nanos now = scene_.engine().clock().time_ns();
    if (AudioListener* l = active_listener()) a.set_listener(l->transform().position(), l->transform().rotation());
    std::erase_if(sources_, [](const Handle<AudioSource>& h) { return !h; });
    std::erase_if(listeners_, [](const Handle<AudioListener>& h) { return !h; });
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        AudioSource* s = sources_[i].get();
        if (s && !s->destroy_pending() && s->active_and_enabled()) s->sync(a, now);
    }
}

}  // namespace talmesa
