/*
 * Drives a pedestrian who wanders between random points of the navigation mesh, stops for cars,
 * phones, drinks, picks things up or talks, and falls or dies when a vehicle hits. Looping
 * routines choose the actions: they stop the agent and set action_timer, and update counts it down
 * and sets the agent going again. The flags fear, talk_mode and human_action hold back actions
 * that would not fit the moment. Hits arrive through the trigger and collision callbacks, meet in
 * hit_by, and end in a fall with a push aside or in die, which hands the body to the ragdoll.
 */
#include "game/city/AICharacterControl.hpp"

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object_pool.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/nav_crowd.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/ragdoll.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/shared/names.hpp"
#include "kits/character/character_walker.hpp"

namespace talmesa {

namespace {
// Seconds left at which a stop ends, a talk gives its cue and ends.
constexpr double kStopEnds = 0.1;
constexpr double kTalkCue = 0.2;
constexpr double kTalkEnds = 0.1;
constexpr float kSteerShare = 0.5f;
// A desired speed below this counts as having nowhere to go, and MuckAbout draws a new target.
constexpr float kIdleVelocity = 0.1f;
constexpr std::uint16_t kTargetAreaMask = 1;

// Looking round for cars.
constexpr double kCheckCalm = 2.5;
constexpr double kCheckAfraid = 1.0;
constexpr float kStopDistanceCalm = 4.0f;
constexpr float kStopDistanceAfraid = 2.3f;
constexpr float kAfraidStop = 0.3f;
constexpr int kGestureFrom = 71;  // of 0..99
constexpr float kGestureStopMin = 3.5f;
constexpr float kGestureStopMax = 5.0f;
constexpr float kGesturePause = 10.0f;
constexpr float kGlanceMin = 0.2f;
constexpr float kGlanceMax = 0.5f;
// Phone calls and drinks.
constexpr double kActionWait = 6.5;
constexpr int kActionUpTo = 11;  // of 0..99
constexpr int kCallMin = 4;
constexpr int kCallMax = 19;
constexpr float kDrinkStop = 5.0f;
constexpr double kBottleAfter = 0.1;
constexpr double kBottleKept = 4.5;
// Picking something up.
constexpr double kPickUpWait = 11.0;
constexpr int kPickUpUpTo = 6;  // of 0..99
constexpr float kPickUpMin = 1.7f;
constexpr float kPickUpMax = 4.0f;
// How long each cue is held.
constexpr double kCarGesturePulse = 0.1;
constexpr double kDrinkPulse = 0.1;
constexpr double kPickUpPulse = 0.2;
constexpr double kFallPulse = 0.2;
constexpr double kTalkPulse = 0.3;
constexpr double kTalkDelay = 0.1;
// Hits by cars.
constexpr float kKnockOverSpeed = 2.0f;
constexpr float kKillSpeed = 10.0f;
constexpr float kKillSpeedWeak = 1.5f;
constexpr float kFallStop = 3.0f;
constexpr double kWeaknessFrom = 0.4;
constexpr double kWeaknessFor = 2.3;
constexpr double kBodyRemovedAfter = 10.0;
// Thrown out of the way when knocked over: metres aside, by the car's speed.
constexpr float kThrowBase = 0.9f;
constexpr float kThrowPerSpeed = 0.06f;
constexpr float kThrowMost = 1.6f;
constexpr float kThrowOn = 0.3f;
constexpr int kThrowFrames = 12;

constexpr std::array<std::string_view, 4> kCarGestures = {"hello_anim01", "talk_no_anim", "angry1_anim",
                                                          "angry2_anim"};
constexpr std::string_view kPhoneLook = "phone_look";
constexpr std::string_view kDrink = "drink";
constexpr std::string_view kPickUp = "podbor";
constexpr std::string_view kFall = "padenie";
constexpr std::string_view kTalkStop = "talk_stop";

constexpr std::array<std::string_view, 8> kTalkGestures = {"talk_anim01", "talk_anim02", "talk_anim03", "talk_anim04",
                                                           "talk_anim05", "talk_anim06", "talk_anim07", "talk_anim08"};
}  // namespace

void AICharacterControl::set_agent(NavMeshAgent* a) { agent_ = Handle<NavMeshAgent>(a); }
void AICharacterControl::set_character(CharacterWalker* c) { character_ = Handle<CharacterWalker>(c); }

void AICharacterControl::start() {
    set_agent(game_object().get_component_in_children<NavMeshAgent>());
    set_character(game_object().get_component<CharacterWalker>());
    // An animator on the object itself goes before one on a child.
    m_AnimController = Handle<Animator>(game_object().get_component<Animator>());
    if (!m_AnimController) m_AnimController = Handle<Animator>(game_object().get_component_in_children<Animator>());
    // Every cue is known to the animator from the start, so the first phone
    // call of a long walk does not have to make room for its name.
    if (Animator* anim = m_AnimController.get()) {
        auto known = [anim](std::string_view name) {
            if (!anim->has_parameter(name)) anim->set_bool(name, false);
        };
        for (std::string_view n : kCarGestures) known(n);
        for (std::string_view n : kTalkGestures) known(n);
        for (std::string_view n : {kPhoneLook, kDrink, kPickUp, kFall, kTalkStop}) known(n);
    }
    // The walker turns the body; the agent only carries it along.
    if (NavMeshAgent* a = agent()) {
        a->update_rotation = false;
        a->update_position = true;
    }
    near_car = false;
    // These three loops wait before they act, so the resets below are in place by the time one of
    // them does something.
    start_routine(Check_near_objects());
    start_routine(Random_agent_action());
    start_routine(Random_agent_action_podbor());
    action_timer = 0.0f;
    weakness = false;
    // A talker stands still from the start; update sets the agent walking when talk_timer has run
    // down to its cue.
    if (talk_mode) {
        if (NavMeshAgent* a = agent()) {
            a->set_stopped(true);
            a->set_speed(0.0f);
        }
        start_routine(Talk_mode_active());
    }
    human_action = false;
}

// Timers come first and navigation last, because the early returns further down may skip only the
// steering: a stop has to run out even while the agent is disabled or waiting for a path.
void AICharacterControl::update() {
    NavMeshAgent* a = agent();
    Animator* anim = m_AnimController.get();

    if (action_timer > 0.0f) {
        action_clock_.tick(action_timer, clock().delta_ns());
        if (near_car) {
            // Kept upright: only the heading follows the car.
            if (GameObject* car = near_auto.get()) {
                const glm::vec3 to = car->transform().position() - transform().position();
                // atan2(x, z) measures the heading from +z, so a car straight along +x gives a
                // quarter turn. Below a horizontal distance of 0.001 there is no direction to
                // speak of and the old heading stays.
                if (to.x * to.x + to.z * to.z > 1e-6f)
                    transform().set_rotation(glm::angleAxis(std::atan2(to.x, to.z), glm::vec3(0, 1, 0)));
            }
        }
        // The common end of a stop, whichever routine set the timer. It comes with 0.1 s left, so
        // a drink's 5 s hold the agent for about 4.9 s. Someone afraid goes on at running speed.
        if (action_clock_.nanos() <= to_nanos(kStopEnds)) {
            if (a) {
                a->set_stopped(false);
                a->set_speed(fear ? kRunSpeed : kWalkSpeed);
            }
            if (anim) anim->set_bool(kPhoneLook, false);
            // The phone belongs to the pool, so it is given back rather than destroyed, and the
            // handle is emptied so that the next stop does not return it again.
            if (GameObject* phone = this_my_phone.get()) scene().system<ObjectPool>().give_back(*phone);
            this_my_phone = {};
            human_action = false;
            near_car = false;
            action_timer = 0.0f;
        }
    }

    if (talk_timer > 0.0f) {
        talk_clock_.tick(talk_timer, clock().delta_ns());
        // With 0.2 s left the agent walks off and the stop cue goes on; with 0.1 s left the cue
        // goes off and talk mode ends. The second test sits inside the first because its limit is
        // the lower one.
        if (talk_clock_.nanos() <= to_nanos(kTalkCue)) {
            if (a) {
                a->set_stopped(false);
                a->set_speed(kWalkSpeed);
            }
            if (anim) anim->set_bool(kTalkStop, true);
            if (talk_clock_.nanos() <= to_nanos(kTalkEnds)) {
                if (anim) anim->set_bool(kTalkStop, false);
                talk_timer = 0.0f;
                talk_mode = false;
            }
        }
    }

    // It may end a little below 0: what the frame that ended it overshot.
    if (reaction_pause_timer > 0.0f) reaction_clock_.tick_past(reaction_pause_timer, clock().delta_ns());

    if (!a || !a->active_and_enabled()) return;
    // While a path is being worked out no new target is drawn, so MuckAbout cannot replace a
    // request that is still open.
    if (a->path_pending()) return;

    MuckAbout();

    if (CharacterWalker* walker = character()) {
        // Within the stopping distance the walker is still called, with no movement, so that it is
        // told to stand instead of keeping its last order.
        if (a->remaining_distance() > a->stopping_distance)
            walker->move(a->desired_velocity() * kSteerShare, false, false);
        else
            walker->move(glm::vec3(0.0f), false, false);
    }
}

void AICharacterControl::MuckAbout() {
    NavMeshAgent* a = agent();
    if (a && glm::length(a->desired_velocity()) < kIdleVelocity) a->set_destination(GetRandomTargetPoint());
}

// Returns a random point on the walkable mesh, or infinity when there is no mesh or nothing lies
// near the drawn point.
glm::vec3 AICharacterControl::GetRandomTargetPoint() {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const NavCrowd* crowd = scene().find_system<NavCrowd>();
    const NavMesh* mesh = crowd ? crowd->nav_mesh() : nullptr;
    if (!mesh) return glm::vec3(inf);
    // A negative size means the box has not been measured yet. The pass over the mesh's vertices
    // is then done once and the result kept; the infinities make the first vertex set both
    // corners.
    if (boundsSize < 0.0f) {
        minBoundsPoint = glm::vec3(inf);
        maxBoundsPoint = glm::vec3(-inf);
        for (const glm::vec3& v : mesh->vertices()) {
            minBoundsPoint = glm::min(minBoundsPoint, v);
            maxBoundsPoint = glm::max(maxBoundsPoint, v);
        }
        boundsSize = glm::distance(minBoundsPoint, maxBoundsPoint);
    }
    Random& r = random();
    // The draw covers the whole box, height included, so it seldom needs to be exact: the mesh is
    // searched within a hundredth of the box's diagonal, 5 units for a diagonal of 500.
    const glm::vec3 p{r.range(minBoundsPoint.x, maxBoundsPoint.x), r.range(minBoundsPoint.y, maxBoundsPoint.y),
                      r.range(minBoundsPoint.z, maxBoundsPoint.z)};
    // Not examined: a miss leaves the agent without a destination, and a
    // later frame draws again.
    return mesh->nearest_point(p, boundsSize / 100.0f, kTargetAreaMask).value_or(glm::vec3(inf));
}

// Compares the distance to the objects with the tag; of two equally near ones the first visited
// wins. near_auto changes only on a find, so a null result can go with a car still remembered
// there.
GameObject* AICharacterControl::findNearObject(std::string_view tagName) {
    GameObject* result = nullptr;
    float best = std::numeric_limits<float>::infinity();
    const glm::vec3 here = transform().position();
    scene().for_each_with_tag(tagName, [&](GameObject& o) {
        const float d = glm::distance(here, o.transform().position());
        if (d < best) {
            best = d;
            result = &o;
        }
    });
    if (result) near_auto = Handle<GameObject>(result);
    return result;
}

// Whoever calls this during play must also set action_timer: the agent is released only in update,
// when a timer runs out.
void AICharacterControl::stop_agent() {
    if (NavMeshAgent* a = agent()) {
        a->set_stopped(true);
        a->set_speed(0.0f);
    }
}

// Sets one side of the pulse only. The caller switches the cue on, waits and switches it off, so
// that the animator has time to see it.
void AICharacterControl::pulse_cue(std::string_view name, bool on) {
    if (Animator* anim = m_AnimController.get()) anim->set_bool(name, on);
}

// Looks for cars in two tempers: calm, every 2.5 s with a stop within 4 units; afraid, every
// second with a stop within 2.3 units and no gesture.
Routine AICharacterControl::Check_near_objects() {
    for (;;) {
        // The branch is the one chosen before the wait, even if a fall comes meanwhile.
        const bool afraid = fear;
        co_await wait(afraid ? kCheckAfraid : kCheckCalm);
        // A talk or a call is not interrupted, since a new action_timer would overwrite the one
        // that is running.
        if (!afraid && (talk_mode || human_action)) continue;
        findNearObject(names::tag_vehicle);
        // Measured against the last car found: a search that finds none keeps it.
        const GameObject* car = near_auto.get();
        if (!car) continue;
        const float d = glm::distance(transform().position(), car->transform().position());
        if (afraid) {
            if (d < kStopDistanceAfraid) {
                stop_agent();
                // Ends in update with 0.1 s left, so the halt lasts about 0.2 s.
                action_timer = kAfraidStop;
            }
            continue;
        }
        if (d >= kStopDistanceCalm) continue;
        stop_agent();
        // Makes update turn the body to the car for as long as the stop lasts.
        near_car = true;
        // The draw is 0 to 99, so 71 and above is 29 chances in 100. fear is asked again because a
        // fall may have come during the wait, after the calm branch was chosen.
        if (random().range(0, 100) >= kGestureFrom && reaction_pause_timer <= 0.0f && !fear) {
            // The range gives 1 to 4, which becomes index 0 to 3.
            const std::string_view gesture = kCarGestures[static_cast<std::size_t>(random().range(1, 5) - 1)];
            pulse_cue(gesture, true);
            co_await wait(kCarGesturePulse);
            pulse_cue(gesture, false);
            action_timer = random().range(kGestureStopMin, kGestureStopMax);
            // For these 10 s further cars get only the short glance below.
            reaction_pause_timer = kGesturePause;
        } else {
            action_timer = random().range(kGlanceMin, kGlanceMax);
        }
    }
}

// Returns null when the hand is gone. The local offsets are set after the take because they are
// relative to the hand. The caller keeps the object and has to give it back to the pool.
GameObject* AICharacterControl::hold_in_right_hand(const Template& recipe, glm::vec3 local_position,
                                                    glm::vec3 local_angles) {
    GameObject* hand = my_right_hand.get();
    if (!hand) return nullptr;
    // Taken from the scene's kept copies: calls and drinks come all day long.
    GameObject& held =
        scene().system<ObjectPool>().take(recipe, hand->transform().position(), hand->transform().rotation(), hand);
    held.transform().set_local_position(local_position);
    held.transform().set_local_euler_angles(local_angles);
    return &held;
}

Routine AICharacterControl::Random_agent_action() {
    for (;;) {
        co_await wait(kActionWait);
        // Draws of 0 to 11 go on, 12 in 100 at each 6.5 s turn. human_action, set next, is cleared
        // by update when the stop ends.
        if (random().range(0, 100) > kActionUpTo || fear || talk_mode || human_action) continue;
        human_action = true;
        // Of the draws 1, 2 and 3 the first two make a call and the third a drink.
        if (random().range(1, 4) <= 2) {
            // A call: it lasts as long as the stop, which takes the phone away.
            stop_agent();
            // The upper bound is exclusive, hence the + 1: a call is set to 4 to 19 whole seconds.
            action_timer = static_cast<float>(random().range(kCallMin, kCallMax + 1));
            pulse_cue(kPhoneLook, true);
            if (phone_pref)
                this_my_phone = Handle<GameObject>(hold_in_right_hand(*phone_pref, kPhoneLocalPosition, kPhoneLocalAngles));
        } else {
            stop_agent();
            // The bottle comes after the 0.1 s cue and is kept for 4.5 s, so it is gone at about
            // 4.6 s, before the agent walks on at about 4.9 s.
            action_timer = kDrinkStop;
            pulse_cue(kDrink, true);
            co_await wait(kDrinkPulse);
            pulse_cue(kDrink, false);
            if (bootle_pref)
                this_my_bootle =
                    Handle<GameObject>(hold_in_right_hand(*bootle_pref, kBottleLocalPosition, kBottleLocalAngles));
            co_await wait(kBottleKept);
            if (GameObject* bottle = this_my_bootle.get()) scene().system<ObjectPool>().give_back(*bottle);
            this_my_bootle = {};
        }
    }
}

Routine AICharacterControl::Random_agent_action_podbor() {
    for (;;) {
        co_await wait(kPickUpWait);
        // Draws of 0 to 6 go on, 7 in 100 at each 11 s turn.
        if (random().range(0, 100) > kPickUpUpTo || fear || talk_mode) continue;
        stop_agent();
        action_timer = random().range(kPickUpMin, kPickUpMax);
        pulse_cue(kPickUp, true);
        co_await wait(kPickUpPulse);
        pulse_cue(kPickUp, false);
    }
}

Routine AICharacterControl::Talk_mode_active() {
    co_await wait(kTalkDelay);
    // One gesture for the whole talk: 1 to 8 becomes index 0 to 7.
    const std::string_view gesture = kTalkGestures[static_cast<std::size_t>(random().range(1, 9) - 1)];
    pulse_cue(gesture, true);
    co_await wait(kTalkPulse);
    pulse_cue(gesture, false);
}

// From here on fear makes the character run after its stops, look for cars more often and skip
// calls, drinks and picking up. Only the phone cue ends here; the phone itself goes when the 3 s
// stop runs out in update.
Routine AICharacterControl::agent_padenie_car() {
    stop_agent();
    action_timer = kFallStop;
    fear = true;
    start_routine(padenie_weakness());
    pulse_cue(kPhoneLook, false);
    pulse_cue(kFall, true);
    play_clip(fall_cry_clips, true);
    co_await wait(kFallPulse);
    pulse_cue(kFall, false);
}

// The window in which a much slower hit kills: it opens 0.4 s after the fall begins and closes at
// about 2.7 s.
Routine AICharacterControl::padenie_weakness() {
    co_await wait(kWeaknessFrom);
    weakness = true;
    co_await wait(kWeaknessFor);
    weakness = false;
}

// The speed comes from the rigid body above the collider; without one it stays zero, which is too
// slow for hit_by to act on.
void AICharacterControl::on_trigger_enter(GameObject& other) {
    glm::vec3 velocity{0.0f};
    if (const Rigidbody* body = other.get_component_in_parent<Rigidbody>()) velocity = body->velocity();
    hit_by(other.tag(), velocity, &other);
}

void AICharacterControl::on_collision_enter(const Collision& collision) {
    hit_by(collision.other_tag, collision.other_velocity, collision.other);
}

void AICharacterControl::hit_by(std::string_view tag, glm::vec3 velocity, const GameObject* from) {
    // Dead already (two cars in one step): once is enough.
    if (destroy_pending() || tag != names::tag_vehicle) return;
    const float speed = glm::length(velocity);
    const bool falls = speed > kKnockOverSpeed;
    if (falls) start_routine(agent_padenie_car());
    // Still the window as it was before this hit: the fall just begun opens its own later.
    const bool weak = weakness;
    // At speed 5 a healthy pedestrian falls and lives, and at 12 dies. Inside the weak window even
    // 1.8 kills, though it would be too slow to knock anyone over.
    if ((weak && speed > kKillSpeedWeak) || (!weak && speed > kKillSpeed)) {
        die(velocity);
        return;
    }
    if (!falls) return;
    // Aside, to the side of the car's path the pedestrian stands on, and a little on.
    const glm::vec2 along = glm::normalize(glm::vec2(velocity.x, velocity.z));
    // The car's direction turned by a quarter, in x and z: (0, 1) gives (-1, 0). The sign of the
    // pedestrian's offset along it tells which side to push to; with no known source it stays
    // positive.
    const glm::vec2 across{-along.y, along.x};
    float side = 1.0f;
    if (from) {
        const glm::vec3 rel = transform().position() - from->transform().position();
        if (glm::dot(glm::vec2(rel.x, rel.z), across) < 0.0f) side = -1.0f;
    }
    // Speed 5 throws 0.9 + 0.3 = 1.2 aside and 0.3 along the car's path; speed 10, the most that
    // can be survived, throws 1.5 aside.
    const glm::vec2 push = across * side * std::min(kThrowMost, kThrowBase + kThrowPerSpeed * speed) + along * kThrowOn;
    start_routine(thrown_aside(glm::vec3(push.x, 0.0f, push.y)));
}

Routine AICharacterControl::thrown_aside(glm::vec3 push) {
    // Its back to where it goes: the fall goes over backwards.
    transform().set_rotation(glm::angleAxis(std::atan2(-push.x, -push.z), glm::vec3(0, 1, 0)));
    // Spread over 12 frames, so the body slides instead of jumping: a push of 1.2 moves 0.1 a
    // frame.
    const glm::vec3 step = push / static_cast<float>(kThrowFrames);
    for (int i = 0; i < kThrowFrames; ++i) {
        // Fetched anew in each pass, since the agent may be destroyed between two frames.
        NavMeshAgent* a = agent();
        const NavCrowd* crowd = scene().find_system<NavCrowd>();
        const NavMesh* mesh = crowd ? crowd->nav_mesh() : nullptr;
        if (!a || !mesh || !a->on_nav_mesh()) break;
        // Kept on the walkable ground: a push into a wall or off the kerb stops there.
        const glm::vec3 to = transform().position() + step;
        const std::optional<glm::vec3> on = mesh->nearest_point(to, 0.5f, a->area_mask());
        // Only the horizontal shift counts, so a change of height does not end the push. More than
        // 0.05 means that the wanted spot lies off the walkable ground.
        if (!on || glm::length(glm::vec2(on->x - to.x, on->z - to.z)) > 0.05f) break;
        // Moved through the agent, because update_position lets it carry the body along.
        a->warp(*on);
        co_await next_frame();
    }
}

// destroy comes first, so that destroy_pending turns a second hit in the same step away at the top
// of hit_by. The animator is switched off before the ragdoll starts, or both would pose the same
// bones, and hit_velocity_ has to be set before DisableRagdoll reads it. The object itself stays
// for 10 s as the body.
void AICharacterControl::die(glm::vec3 velocity) {
    destroy();
    GameObject& self = game_object();
    // A kinematic body is no longer moved by forces and a trigger pushes nothing back, so the
    // standing shape does not get in the way of the ragdoll or of cars.
    if (Rigidbody* body = self.get_component<Rigidbody>()) body->set_kinematic(true);
    if (Collider* collider = self.get_component<Collider>()) collider->set_trigger(true);
    if (Animator* anim = m_AnimController.get()) anim->set_enabled(false);
    if (NavMeshAgent* a = agent()) scene().destroy(*a);
    if (CharacterWalker* walker = character()) walker->set_enabled(false);
    hit_velocity_ = velocity;
    DisableRagdoll(true);
    play_clip(deathSoundClips, false);
    self.destroy(kBodyRemovedAfter);
}

// Picks one of the clips at random; an empty list or an empty entry stays silent. One-shot
// playback leaves the source's own clip alone, the other way replaces it.
void AICharacterControl::play_clip(const std::vector<ClipPtr>& clips, bool one_shot) {
    if (clips.empty()) return;
    const ClipPtr& clip = clips[static_cast<std::size_t>(random().range(0, static_cast<int>(clips.size())))];
    if (!clip) return;
    // Most people never make a sound: their source comes with the first one.
    AudioSource* source = game_object().get_component<AudioSource>();
    if (!source) source = &game_object().add_component<AudioSource>();
    if (one_shot) {
        source->play_one_shot(clip);
    } else {
        source->set_clip(clip);
        source->play();
    }
}

// With true the ragdolls under playerRoot start with hit_velocity_, so that must be set
// beforehand; with false they are deactivated. Without a root nothing happens.
void AICharacterControl::DisableRagdoll(bool active) {
    GameObject* root = playerRoot.get();
    if (!root) return;
    for (Ragdoll* ragdoll : root->get_components_in_children<Ragdoll>()) {
        if (active)
            ragdoll->activate(hit_velocity_);
        else
            ragdoll->deactivate();
    }
}

}  // namespace talmesa
