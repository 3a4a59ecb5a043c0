#pragma once
// Animation of one object tree: named parameters the game sets (bools,
// floats, ints, triggers), clips that play keyframed tracks on the object's
// descendants and fire named events at points of their timeline, and an
// optional procedural pose driver (a figure's walk, poses and dances) that
// reads the parameters every frame.
//
// Parameters are kept whatever their name: game code sets what it sets, and a
// figure that has no use for one simply never reads it. Events go to
// listeners bound by name (the game binds operations such as a scene load to
// them); an event nobody listens to is dropped.
//
// Everything is evaluated in late_update, after the behaviours' update has set
// this frame's parameters and before the frame is drawn.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/detail_levels.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class Animator;

// What a listener is told. The parameters are the clip's own for the event
// (a scene number, say); events a driver fires carry what it chose.
struct AnimEvent {
    std::string name;
    std::string clip;  // empty when a driver fired it
    int int_parameter = 0;
    float float_parameter = 0.0f;
    std::string string_parameter;
};

// One event at a point of a clip, in seconds from its start.
struct ClipEvent {
    float time = 0.0f;
    AnimEvent event;  // its clip is filled in when it fires
};

enum class AnimProperty : std::uint8_t { position, euler_angles, scale };

struct AnimKey {
    float time = 0.0f;
    glm::vec3 value{0.0f};
};

// Keys of one property of one object: the animated object's own (empty path)
// or a descendant found by name. Between keys the value is interpolated
// linearly, or eased in and out when `smooth`.
struct AnimTrack {
    std::string path;
    AnimProperty property = AnimProperty::position;
    std::vector<AnimKey> keys;  // in time order
    bool smooth = false;

    glm::vec3 sample(float time) const;
};

struct AnimClip {
    std::string name;
    float length = 1.0f;  // seconds; 0 plays instantly (its events fire at once)
    bool loop = false;
    std::vector<AnimTrack> tracks;
    std::vector<ClipEvent> events;
    // How the clip starts by itself, besides play(): when this bool parameter
    // turns true (stopping when it turns false), when this trigger is set (the
    // trigger is used up), or as soon as the animator starts.
    std::string play_while;
    std::string play_on_trigger;
    bool play_on_start = false;
};

// A figure's procedural animation: called with the animator's parameters,
// after the clips, to pose the joints. It may use up triggers and fire events
// (footsteps) through the animator. How often depends on the distance from
// the eye (DetailLevels): every frame near, every few frames in the middle
// (dt is then all the time since the last pose), not at all far away.
class PoseDriver {
public:
    virtual ~PoseDriver() = default;
    // Once, when the animator starts (or the driver is set on a started one).
    virtual void bind(Animator& /*animator*/) {}
    virtual void evaluate(Animator& animator, float dt) = 0;
    // The band changed; a driver that moves from middle to far shows its
    // stand-in here. Coming back, it has been evaluated first.
    virtual void detail_changed(Animator& /*animator*/, DetailBand /*band*/) {}
    // A bool parameter changed value (set_bool), at the moment it is set.
    virtual void bool_changed(Animator& /*animator*/, std::string_view /*name*/, bool /*value*/) {}
};

class Animator : public Component {
public:
    using ListenerId = std::uint64_t;

    // Playback rate of clips and the driver (0 freezes the figure).
    float speed = 1.0f;

    // --- parameters ---
    void set_bool(std::string_view name, bool value);
    void set_float(std::string_view name, float value);
    void set_int(std::string_view name, int value);
    // Stays set until something uses it up (a clip that starts on it, the
    // driver) or reset_trigger.
    void set_trigger(std::string_view name);
    void reset_trigger(std::string_view name);
    // Unknown names read as false / 0.
    bool get_bool(std::string_view name) const;
    float get_float(std::string_view name) const;
    int get_int(std::string_view name) const;
    bool get_trigger(std::string_view name) const;
    // True once per set: reads the trigger and clears it.
    bool consume_trigger(std::string_view name);
    bool has_parameter(std::string_view name) const;

    // --- clips ---
    // Replaces a clip of the same name. A looping clip needs a length.
    void add_clip(AnimClip clip);
    bool has_clip(std::string_view name) const;
    // Starts (or restarts) a clip from its beginning; false for an unknown
    // name (logged). Several clips may play at once.
    bool play(std::string_view name);
    void stop(std::string_view name);
    void stop_all();
    bool is_playing(std::string_view name) const;
    // Seconds into the clip as it plays now (wrapped for loops), 0 when stopped.
    float clip_time(std::string_view name) const;

    // --- events ---
    ListenerId on_event(std::string name, std::function<void()> listener);
    ListenerId on_event(std::string name, std::function<void(const AnimEvent&)> listener);
    void remove_listener(ListenerId id);
    std::size_t listener_count(std::string_view name) const;
    // Tells the event's listeners now.
    void fire_event(const AnimEvent& event);
    void fire_event(std::string_view name);

    // --- the procedural driver ---
    void set_driver(std::unique_ptr<PoseDriver> driver);
    PoseDriver* driver() const { return driver_.get(); }
    template <class T>
    T* driver_as() const {
        return dynamic_cast<T*>(driver_.get());
    }

    // --- detail by distance ---
    // Always posed every frame, however far from the eye (the player's own figure).
    void set_always_near(bool on) { always_near_ = on; }
    bool always_near() const { return always_near_; }
    DetailBand detail_band() const { return band_; }
    // Which frames a middle driver is posed in, among DetailLevels' interval.
    int detail_slot() const { return slot_; }

    // Advances clips and driver by `dt` seconds of game time now (late_update
    // does this with the frame's time; tests and tools call it directly).
    void advance(float dt);

    void start() override;
    void late_update() override;

private:
    enum class ParamType : std::uint8_t { boolean, number, integer, trigger };
    struct Param {
        ParamType type = ParamType::boolean;
        bool flag = false;  // bool and trigger
        float number = 0.0f;
        int integer = 0;
    };
    struct Playback {
        std::string clip;
        double time = 0.0;  // double: a clip played for minutes still fires on the frame it should
        std::vector<Handle<GameObject>> targets;  // one per track
    };
    struct Listener {
        ListenerId id = 0;
        std::string name;
        std::function<void(const AnimEvent&)> call;
    };

    Param& param(std::string_view name, ParamType type);
    const Param* find_param(std::string_view name) const;
    const AnimClip* find_clip(std::string_view name) const;
    Playback* find_playback(std::string_view name);
    const Playback* find_playback(std::string_view name) const;
    void start_automatic_clips();
    // Moves a playback on, collecting the events it passes; false once a
    // one-shot clip has reached its end.
    bool step_playback(Playback& playback, const AnimClip& clip, double dt, std::vector<AnimEvent>& fired);
    void apply_tracks(const Playback& playback, const AnimClip& clip);
    void drive(float dt);

    std::map<std::string, Param, std::less<>> params_;
    std::map<std::string, AnimClip, std::less<>> clips_;
    std::map<std::string, bool, std::less<>> while_seen_;  // last value of each clip's play_while bool
    std::vector<Playback> playing_;
    std::vector<Listener> listeners_;
    ListenerId next_listener_ = 1;
    std::unique_ptr<PoseDriver> driver_;
    bool bound_ = false;
    DetailLevels* levels_ = nullptr;  // the scene's, found on the first pose
    DetailBand band_ = DetailBand::near;
    int slot_ = 0;
    float unposed_ = 0.0f;  // seconds of driver time not yet posed
    bool always_near_ = false;
};

}  // namespace talmesa
