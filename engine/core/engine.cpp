/*
 * Runs the game frame by frame and swaps its scenes. step_ns() advances the clock, runs posted
 * tasks, then takes the scene through starts, fixed steps, updates, routines and late updates. A
 * scene asked for by number meanwhile waits in pending_scene_ until the frame is over, so the
 * scene being stepped is not destroyed under its own calls. Both load_scene() forms end in
 * replace_scene().
 */
#include "engine/core/engine.hpp"

#include <string>

#include "engine/core/log.hpp"

namespace talmesa {

Engine::Engine(PrefStore& prefs, Log& log, std::uint64_t seed) : prefs_(prefs), log_(log), random_(seed) {}

// Ends the scene while the other members still exist; services_, declared after scene_, would
// otherwise be destroyed before it.
Engine::~Engine() { scene_.reset(); }

void Engine::register_scene(int number, SceneBuilder builder) { builders_[number] = std::move(builder); }

void Engine::load_scene(int number) {
    if (!has_scene(number)) {
        log_.line("scene " + std::to_string(number) + " is not registered");
        return;
    }
    if (in_frame_) {
        pending_scene_ = number;
        return;
    }
    replace_scene(number, builders_.at(number));
}

Scene& Engine::load_scene(SceneBuilder builder, int number) {
    replace_scene(number, builder);
    return *scene_;
}

void Engine::replace_scene(int number, const SceneBuilder& builder) {
    // The old scene goes first: one physics world, one set of sounds at a time.
    scene_.reset();
    fixed_accumulator_ = 0;
    paused_ = false;
    // Nothing held over from the old scene's buttons.
    input_.release_all();
    input_.next_frame();
    scene_ = std::make_unique<Scene>(*this, number);
    scene_->begin_build();
    builder(*scene_);
    scene_->end_build();
    if (hooks_) hooks_->scene_loaded(*this, *scene_);
}

void Engine::set_paused(bool paused) {
    // Only pausing can be refused. Resuming goes through, which set_pausing_allowed(false) relies
    // on to lift a pause.
    if (paused && !pausing_allowed_) return;
    if (paused == paused_) return;
    paused_ = paused;
    log_.line(paused ? "game paused" : "game resumed");
}

void Engine::set_pausing_allowed(bool allowed) {
    pausing_allowed_ = allowed;
    if (!allowed) set_paused(false);
}

void keep_running_while_paused(GameObject& root) {
    for (const auto& c : root.components()) c->runs_while_paused = true;
    for (GameObject* child : root.children()) keep_running_while_paused(*child);
}

void Engine::step_ns(Nanos dt) {
    in_frame_ = true;
    // Read once for the whole frame: a pause set during the updates still lets this frame's
    // routines run.
    const bool paused = held();
    clock_.advance(dt, paused);
    if (hooks_) hooks_->begin_frame(*this);
    run_posted();
    if (scene_) {
        Scene& s = *scene_;
        s.run_starts();
        s.run_begin_systems();
        fixed_accumulator_ += paused ? 0 : dt;
        const Nanos fixed = clock_.fixed_delta_ns();
        int steps = 0;
        // A microsecond of slack: frame times in whole nanoseconds round, and two
        // rounded 1/60 steps must still fit in one rounded 1/30 frame.
        constexpr Nanos kSlack = 1000;
        // A 1/30 s frame is 33 333 333 ns and two steps take 33 333 334, so without the slack the
        // second step would wait a frame. The accumulator may therefore end at -1.
        while (fixed_accumulator_ + kSlack >= fixed && steps < kMaxFixedStepsPerFrame) {
            clock_.set_in_fixed_step(true);
            s.run_fixed_updates();
            s.run_fixed_systems(to_seconds(fixed));
            clock_.set_in_fixed_step(false);
            fixed_accumulator_ -= fixed;
            ++steps;
        }
        // A long stall is not made up step by step; the world just moves on.
        if (steps == kMaxFixedStepsPerFrame && fixed_accumulator_ > fixed) fixed_accumulator_ = 0;
        s.run_updates(paused);
        if (!paused) s.run_routines();
        s.run_late_updates(paused);
        s.end_frame();
        if (hooks_) hooks_->end_frame(*this, s);
    }
    input_.next_frame();
    in_frame_ = false;
    if (pending_scene_ >= 0) {
        const int number = pending_scene_;
        pending_scene_ = -1;
        replace_scene(number, builders_.at(number));
    }
}

void Engine::post_to_main(std::function<void()> task) {
    std::lock_guard lock(posted_mutex_);
    posted_.push_back(std::move(task));
}

void Engine::run_posted() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(posted_mutex_);
        // Swapped out so that tasks run without the lock: one that posts another does not
        // deadlock, and the new one waits for the next run_posted().
        tasks.swap(posted_);
    }
    for (auto& task : tasks) task();
}

void Engine::quit() {
    if (quit_done_) return;
    // Set before the scene is told, so a quit() from inside on_application_quit returns at once.
    quit_done_ = true;
    if (scene_) scene_->application_quit();
}

}  // namespace talmesa
