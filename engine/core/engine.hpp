#pragma once
// The engine: owns the current scene, the clock, the random source and the
// services, and runs the frame in its fixed order:
//   1. input events            (frame hooks)
//   2. start of new, shown behaviours, in creation order; systems' begin_frame (UI events)
//   3. fixed steps that are due: fixed_update, then the scene systems (physics)
//   4. update
//   5. routines and delayed calls that are due, in start order
//   6. late_update, then the systems' late work
//   7. deferred destroys
//   8. draw and mix sound      (frame hooks; nothing headless)
// A scene load asked for during a frame happens after it.
#include <functional>
#include <map>
#include <mutex>
#include <vector>
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "engine/core/clock.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene.hpp"
#include "engine/input/input.hpp"

namespace talmesa {

class Log;
class PrefStore;
class Engine;

using SceneBuilder = std::function<void(Scene&)>;

// What the platform layer plugs into the frame: input before, drawing after.
class FrameHooks {
public:
    virtual ~FrameHooks() = default;
    virtual void begin_frame(Engine& /*engine*/) {}
    virtual void end_frame(Engine& /*engine*/, Scene& /*scene*/) {}
    // A new scene replaced the old one.
    virtual void scene_loaded(Engine& /*engine*/, Scene& /*scene*/) {}
};

class Engine {
public:
    static constexpr int kMaxFixedStepsPerFrame = 8;

    Engine(PrefStore& prefs, Log& log, std::uint64_t seed = 1);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- scenes ---
    void register_scene(int number, SceneBuilder builder);
    bool has_scene(int number) const { return builders_.count(number) != 0; }
    // Replaces the current scene: at once between frames, at the end of the
    // frame when called from inside one. An unknown number is logged and ignored.
    void load_scene(int number);
    // Builds a scene from `builder` in place of the current one (tests, fixtures).
    Scene& load_scene(SceneBuilder builder, int number = -1);
    Scene* scene() const { return scene_.get(); }
    int pending_scene() const { return pending_scene_; }

    // --- the frame ---
    void step(double dt_seconds) { step_ns(to_nanos(dt_seconds)); }
    void step_ns(Nanos dt);
    bool in_frame() const { return in_frame_; }

    // Runs every shown behaviour's on_application_quit once.
    void quit();
    bool has_quit() const { return quit_done_; }
    // Asks the run loop to stop after the current frame (window closed, a signal).
    void request_quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }

    // --- pause ---
    // A paused game's time stands still: no fixed steps, no routines or
    // delayed calls, and only behaviours that run while paused (the pause
    // panel) update; the UI still takes taps and keys, sound is held and the
    // frame is still drawn. A new scene starts unpaused. Refused unless
    // pausing is allowed: a headless run never pauses.
    void set_paused(bool paused);
    bool paused() const { return paused_; }
    void set_pausing_allowed(bool allowed);
    bool pausing_allowed() const { return pausing_allowed_; }
    // Whether the window has the player: the platform says when it lost the
    // focus or was minimised, and when it is back.
    void set_app_focused(bool focused) { app_focused_ = focused; }
    bool app_focused() const { return app_focused_; }
    // Game time and sound stand still: paused, or, where pausing is allowed,
    // the window has lost the player (a scene with no pause panel, the menu,
    // holds too; one with it pauses itself).
    bool held() const { return paused_ || (pausing_allowed_ && !app_focused_); }

    // --- what behaviours reach through their scene ---
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    Random& random() { return random_; }
    Input& input() { return input_; }
    const Input& input() const { return input_; }
    Log& log() const { return log_; }
    PrefStore& prefs() const { return prefs_; }

    // Work finished on another thread (a web reply) comes back through here and
    // runs on the main thread at the start of the next frame. Safe from any thread.
    void post_to_main(std::function<void()> task);
    // Runs what was posted; the engine does it at the top of each frame.
    void run_posted();

    void set_frame_hooks(FrameHooks* hooks) { hooks_ = hooks; }
    FrameHooks* frame_hooks() const { return hooks_; }

    // Services by type: the platform provides real ones, tests scripted ones.
    template <class T>
    void provide(T& service) {
        services_[std::type_index(typeid(T))] = &service;
    }
    template <class T>
    void withdraw() {
        services_.erase(std::type_index(typeid(T)));
    }
    template <class T>
    T* service() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }

private:
    void replace_scene(int number, const SceneBuilder& builder);

    PrefStore& prefs_;
    Log& log_;
    Clock clock_;
    Random random_;
    Input input_;
    std::map<int, SceneBuilder> builders_;
    std::unique_ptr<Scene> scene_;
    std::unordered_map<std::type_index, void*> services_;
    FrameHooks* hooks_ = nullptr;
    std::mutex posted_mutex_;
    std::vector<std::function<void()>> posted_;
    Nanos fixed_accumulator_ = 0;
    int pending_scene_ = -1;
    bool in_frame_ = false;
    bool quit_done_ = false;
    bool quit_requested_ = false;
    bool paused_ = false;
    bool pausing_allowed_ = false;
    bool app_focused_ = true;
};

// Marks every component now on `root` and below it to update while the game is paused.
void keep_running_while_paused(GameObject& root);

}  // namespace talmesa
