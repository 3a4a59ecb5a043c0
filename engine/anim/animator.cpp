/*
 * Moves an object's animation on by one frame at a time. late_update passes the frame's time to
 * advance, which starts clips from the parameters, steps each playback, writes the sampled tracks
 * into the target transforms and then lets the pose driver work on top of them. Events passed on
 * the way are gathered in a list and reach listeners only at the end. A playback holds its clip's
 * name and looks the clip up every frame instead of keeping a pointer. Parameters are the state
 * game code, clips and driver share, and a trigger stays set until it is consumed or reset.
 */
#include "engine/anim/animator.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/core/clock.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"

namespace talmesa {

// Relies on keys being in time order, which add_clip sees to by sorting. Times before the first
// key or after the last hold that key's value.
glm::vec3 AnimTrack::sample(float time) const {
    if (keys.empty()) return glm::vec3(0.0f);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key strictly later than `time`. The early returns above guarantee that it
    // exists and has a predecessor. With keys at 0, 1 and 3 and a time of 1.5, prev is the key at
    // 1, next the one at 3 and u is 0.25, which `smooth` eases to 0.15625.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const AnimKey& k) { return t < k.time; });
    auto prev = next - 1;
    const float span = next->time - prev->time;
    float u = span > 0.0f ? (time - prev->time) / span : 1.0f;
    if (smooth) u = u * u * (3.0f - 2.0f * u);
    return glm::mix(prev->value, next->value, u);
}

// --- parameters ---

Animator::Param& Animator::param(std::string_view name, ParamType type) {
    auto it = params_.find(name);
    if (it == params_.end()) it = params_.emplace(std::string(name), Param{}).first;
    // A name takes the type of its last write, as the game's own code expects.
    it->second.type = type;
    return it->second;
}

const Animator::Param* Animator::find_param(std::string_view name) const {
    auto it = params_.find(name);
    return it == params_.end() ? nullptr : &it->second;
}

void Animator::set_bool(std::string_view name, bool value) {
    Param& p = param(name, ParamType::boolean);
    // The driver hears of changes only. A new name starts as false, so setting it to false first
    // creates the parameter without telling the driver.
    if (p.flag == value) return;
    p.flag = value;
    // Told at once, whatever the detail band: a short cue between two poses is not lost.
    if (driver_) driver_->bool_changed(*this, name, value);
}
void Animator::set_float(std::string_view name, float value) { param(name, ParamType::number).number = value; }
void Animator::set_int(std::string_view name, int value) { param(name, ParamType::integer).integer = value; }
void Animator::set_trigger(std::string_view name) { param(name, ParamType::trigger).flag = true; }

void Animator::reset_trigger(std::string_view name) {
    auto it = params_.find(name);
    // Bools and triggers share `flag`, so the type check keeps this from clearing a bool of the
    // same name.
    if (it != params_.end() && it->second.type == ParamType::trigger) it->second.flag = false;
}

bool Animator::get_bool(std::string_view name) const {
    const Param* p = find_param(name);
    return p && p->type == ParamType::boolean && p->flag;
}

float Animator::get_float(std::string_view name) const {
    const Param* p = find_param(name);
    if (!p) return 0.0f;
    if (p->type == ParamType::number) return p->number;
    // Integers can be read as floats, but not the reverse: get_int gives 0 for a name last written
    // by set_float.
    if (p->type == ParamType::integer) return static_cast<float>(p->integer);
    return 0.0f;
}

int Animator::get_int(std::string_view name) const {
    const Param* p = find_param(name);
    return p && p->type == ParamType::integer ? p->integer : 0;
}

bool Animator::get_trigger(std::string_view name) const {
    const Param* p = find_param(name);
    return p && p->type == ParamType::trigger && p->flag;
}

bool Animator::consume_trigger(std::string_view name) {
    auto it = params_.find(name);
    if (it == params_.end() || it->second.type != ParamType::trigger || !it->second.flag) return false;
    it->second.flag = false;
    return true;
}

bool Animator::has_parameter(std::string_view name) const { return find_param(name) != nullptr; }

// --- clips ---

void Animator::add_clip(AnimClip clip) {
    if (clip.name.empty()) throw std::invalid_argument("an animation clip needs a name");
    if (clip.loop && clip.length <= 0.0f)
        throw std::invalid_argument("looping clip '" + clip.name + "' needs a length");
    // Both sorts matter: sample searches the keys by halves, and step_playback stops at the first
    // event past its range. Being stable, they keep the given order for equal times, so events at
    // the same moment fire in the order they were listed.
    for (auto& track : clip.tracks)
        std::stable_sort(track.keys.begin(), track.keys.end(),
                         [](const AnimKey& a, const AnimKey& b) { return a.time < b.time; });
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    // Read before the clip is moved into the map, as is its name.
    const bool autoplay = clip.play_on_start;
    std::string name = clip.name;
    clips_.insert_or_assign(name, std::move(clip));
    // On an animator that has not started yet, start() plays the clip instead.
    if (autoplay && started()) play(name);
}

bool Animator::has_clip(std::string_view name) const { return find_clip(name) != nullptr; }

const AnimClip* Animator::find_clip(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second;
}

Animator::Playback* Animator::find_playback(std::string_view name) {
    for (auto& p : playing_)
        if (p.clip == name) return &p;
    return nullptr;
}

const Animator::Playback* Animator::find_playback(std::string_view name) const {
    for (const auto& p : playing_)
        if (p.clip == name) return &p;
    return nullptr;
}

bool Animator::play(std::string_view name) {
    const AnimClip* clip = find_clip(name);
    if (!clip) {
        log().line("Animator on '" + game_object().name() + "': no clip named '" + std::string(name) + "'");
        return false;
    }
    Playback fresh;
    fresh.clip = clip->name;
    for (const auto& track : clip->tracks) {
        // Targets are looked up once, here, and not every frame. A missing one still takes its
        // place in the list, so that targets and tracks share the same index.
        GameObject* target = track.path.empty() ? &game_object() : game_object().find_descendant(track.path);
        if (!target)
            log().line("Animator on '" + game_object().name() + "': clip '" + clip->name + "' animates missing '" +
                       track.path + "'");
        fresh.targets.emplace_back(target);
    }
    // A restart keeps the clip's place in playing_. Tracks are applied in that order, so where two
    // clips move the same property the later one wins.
    if (Playback* existing = find_playback(name))
        *existing = std::move(fresh);
    else
        playing_.push_back(std::move(fresh));
    return true;
}

// The targets stay as the last sample left them, and events not yet reached do not fire.
void Animator::stop(std::string_view name) {
    std::erase_if(playing_, [&](const Playback& p) { return p.clip == name; });
}

void Animator::stop_all() { playing_.clear(); }

bool Animator::is_playing(std::string_view name) const { return find_playback(name) != nullptr; }

float Animator::clip_time(std::string_view name) const {
    const Playback* p = find_playback(name);
    return p ? static_cast<float>(p->time) : 0.0f;
}

// --- events ---

Animator::ListenerId Animator::on_event(std::string name, std::function<void()> listener) {
    // Checked before wrapping, because the lambda below is never empty and would pass the other
    // overload's check.
    if (!listener) throw std::invalid_argument("empty listener for animation event '" + name + "'");
    return on_event(std::move(name), [call = std::move(listener)](const AnimEvent&) { call(); });
}

Animator::ListenerId Animator::on_event(std::string name, std::function<void(const AnimEvent&)> listener) {
    if (!listener) throw std::invalid_argument("empty listener for animation event '" + name + "'");
    const ListenerId id = next_listener_++;
    listeners_.push_back({id, std::move(name), std::move(listener)});
    return id;
}

void Animator::remove_listener(ListenerId id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

std::size_t Animator::listener_count(std::string_view name) const {
    return static_cast<std::size_t>(
        std::count_if(listeners_.begin(), listeners_.end(), [&](const Listener& l) { return l.name == name; }));
}

void Animator::fire_event(const AnimEvent& event) {
    // Copied first: a listener may bind or remove listeners, or destroy us.
    std::vector<std::function<void(const AnimEvent&)>> calls;
    // Listeners are called in the order they were bound. One removed during the round still gets
    // this event, and one added has to wait for the next.
    for (const auto& l : listeners_)
        if (l.name == event.name) calls.push_back(l.call);
    for (const auto& call : calls) call(event);
}

void Animator::fire_event(std::string_view name) {
    AnimEvent e;
    e.name = std::string(name);
    fire_event(e);
}

// --- driver ---

void Animator::set_driver(std::unique_ptr<PoseDriver> driver) {
    driver_ = std::move(driver);
    // The new driver needs its own bind. If the animator has not started, start() or the first
    // advance does it.
    bound_ = false;
    if (driver_ && started()) {
        driver_->bind(*this);
        bound_ = true;
    }
}

// --- the frame ---

void Animator::start() {
    for (const auto& [name, clip] : clips_)
        if (clip.play_on_start) play(name);
    if (driver_ && !bound_) {
        driver_->bind(*this);
        bound_ = true;
    }
}

void Animator::late_update() { advance(clock().delta_time()); }

void Animator::start_automatic_clips() {
    for (const auto& [name, clip] : clips_) {
        // The first clip in name order uses the trigger up, so a second clip waiting for the same
        // one does not start.
        if (!clip.play_on_trigger.empty() && consume_trigger(clip.play_on_trigger)) play(name);
        if (!clip.play_while.empty()) {
            // Acts on changes since the last look, not on the value itself: a one-shot that ends
            // while the bool is still true does not start again until the bool has been seen
            // false.
            const bool now = get_bool(clip.play_while);
            bool& before = while_seen_[name];
            if (now && !before) play(name);
            if (!now && before) stop(name);
            before = now;
        }
    }
}

bool Animator::step_playback(Playback& playback, const AnimClip& clip, double dt, std::vector<AnimEvent>& fired) {
    // Ranges leave out their end so that an event on a frame boundary fires once. With steps of
    // 0.25, an event at 0.5 is passed over by the step from 0.25 to 0.5 and fires in the next.
    // `include_end` is for a clip's last step, which has no next.
    auto collect = [&](double from, double to, bool include_end) {
        for (const auto& e : clip.events) {
            const double t = e.time;
            if (t < from) continue;
            if (t > to || (!include_end && t == to)) break;
            AnimEvent out = e.event;
            out.clip = clip.name;
            fired.push_back(std::move(out));
        }
    };
    const double length = clip.length;
    if (length <= 0.0) {
        collect(-1e300, 1e300, true);
        playback.time = 0.0;
        return false;
    }
    double from = playback.time;
    double to = from + dt;
    if (!clip.loop) {
        if (to >= length) {
            collect(from, length, true);
            // Pinned to the end so that apply_tracks, which runs before the playback is removed,
            // leaves the exact final pose.
            playback.time = length;
            return false;
        }
        collect(from, to, false);
        playback.time = to;
        return true;
    }
    // A long frame can pass the loop point more than once; each pass fires.
    while (to >= length) {
        // With length 1, time 0.75 and a step of 1.5, `to` is 2.25: this fires 0.75 to 1, then all
        // of 0 to 1, and the last collect covers 0 to 0.25.
        collect(from, length, false);
        from = 0.0;
        to -= length;
    }
    collect(from, to, false);
    playback.time = to;
    return true;
}

void Animator::apply_tracks(const Playback& playback, const AnimClip& clip) {
    for (std::size_t i = 0; i < clip.tracks.size() && i < playback.targets.size(); ++i) {
        GameObject* target = playback.targets[i].get();
        if (!target) continue;
        const AnimTrack& track = clip.tracks[i];
        // An empty track samples as zero, which would move the object to its parent's origin or
        // scale it to nothing.
        if (track.keys.empty()) continue;
        const glm::vec3 v = track.sample(static_cast<float>(playback.time));
        Transform& t = target->transform();
        switch (track.property) {
            case AnimProperty::position: t.set_local_position(v); break;
            case AnimProperty::euler_angles: t.set_local_euler_angles(v); break;
            case AnimProperty::scale: t.set_local_scale(v); break;
        }
    }
}

void Animator::drive(float dt) {
    if (!levels_) {
        levels_ = &scene().system<DetailLevels>();
        slot_ = levels_->next_slot();
    }
    // Grows on frames without a pose, so the next evaluate gets all the time since the last one:
    // posed every fourth frame at 0.02 s, it gets 0.08.
    unposed_ += dt;
    const DetailBand band = always_near_ ? DetailBand::near : levels_->band(transform().position(), band_);
    // Compared before band_ is overwritten below.
    const bool changed = band != band_;
    band_ = band;
    // A figure coming closer is posed on the frame it does, whatever its slot.
    const bool pose = band == DetailBand::near || (band == DetailBand::middle && (changed || levels_->middle_turn(slot_)));
    if (pose) {
        driver_->evaluate(*this, unposed_);
        unposed_ = 0.0f;
    }
    if (changed) driver_->detail_changed(*this, band);
}

void Animator::advance(float dt) {
    // A negative speed does not play backwards: the driver's step and the clips' step are both
    // held at zero.
    const float step = std::max(0.0f, dt * speed);
    const double clip_step = static_cast<double>(dt) * static_cast<double>(speed);
    // Comes before the loop so that a clip started now is stepped and posed in this same frame,
    // and ahead of the driver's turn at the triggers.
    start_automatic_clips();

    std::vector<AnimEvent> fired;
    for (std::size_t i = 0; i < playing_.size();) {
        Playback& p = playing_[i];
        const AnimClip* clip = find_clip(p.clip);
        if (!clip) {
            playing_.erase(playing_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const bool goes_on = step_playback(p, *clip, std::max(0.0, clip_step), fired);
        // Applied even when the step has just ended the clip, or its last pose would never show.
        apply_tracks(p, *clip);
        if (goes_on)
            ++i;
        else
            playing_.erase(playing_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (driver_) {
        // Covers an advance called directly before start(), which then finds the driver already
        // bound.
        if (!bound_) {
            driver_->bind(*this);
            bound_ = true;
        }
        drive(step);
    }
    // Listeners run last, once the pose of this frame is in place: they may
    // play or stop clips, or load another scene.
    for (const auto& e : fired) fire_event(e);
}

}  // namespace talmesa
