#include "game/city/AICharacterControl.hpp"

#include <array>
#include <cmath>
#include <string>

#include "engine/anim/animator.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/nav_crowd.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "kits/character/character_walker.hpp"

namespace talmesa {

namespace {
// Seconds left at which a stop ends, a talk gives its cue and ends.
constexpr double kStopEnds = 0.1;
constexpr double kTalkCue = 0.2;
constexpr double kTalkEnds = 0.1;
constexpr float kSteerShare = 0.5f;
constexpr float kIdleVelocity = 0.1f;
constexpr std::uint16_t kTargetAreaMask = 1;

constexpr std::array<std::string_view, 8> kTalkGestures = {"talk_anim01", "talk_anim02", "talk_anim03", "talk_anim04",
                                                           "talk_anim05", "talk_anim06", "talk_anim07", "talk_anim08"};
}  // namespace

void AICharacterControl::set_agent(NavMeshAgent* a) { agent_ = Handle<NavMeshAgent>(a); }
void AICharacterControl::set_character(CharacterWalker* c) { character_ = Handle<CharacterWalker>(c); }

void AICharacterControl::start() {
    set_agent(game_object().get_component_in_children<NavMeshAgent>());
    set_character(game_object().get_component<CharacterWalker>());
    m_AnimController = Handle<Animator>(game_object().get_component<Animator>());
    if (!m_AnimController) m_AnimController = Handle<Animator>(game_object().get_component_in_children<Animator>());
    // The walker turns the body; the agent only carries it along.
    if (NavMeshAgent* a = agent()) {
        a->update_rotation = false;
        a->update_position = true;
    }
    near_car = false;
    start_routine(Check_near_objects());
    start_routine(Random_agent_action());
    start_routine(Random_agent_action_podbor());
    action_timer = 0.0f;
    weakness = false;
    if (talk_mode) {
        if (NavMeshAgent* a = agent()) {
            a->set_stopped(true);
            a->set_speed(0.0f);
        }
        start_routine(Talk_mode_active());
    }
    human_action = false;
}

void AICharacterControl::update() {
    const float dt = clock().delta_time();
    NavMeshAgent* a = agent();
    Animator* anim = m_AnimController.get();

    if (action_timer > 0.0f) {
        action_clock_.tick(action_timer, clock().delta_ns());
        if (near_car) {
            // Kept upright: only the heading follows the car.
            if (GameObject* car = near_auto.get()) {
                const glm::vec3 to = car->transform().position() - transform().position();
                if (to.x * to.x + to.z * to.z > 1e-6f)
                    transform().set_rotation(glm::angleAxis(std::atan2(to.x, to.z), glm::vec3(0, 1, 0)));
            }
        }
        if (action_clock_.nanos() <= to_nanos(kStopEnds)) {
            if (a) {
                a->set_stopped(false);
                a->set_speed(fear ? kRunSpeed : kWalkSpeed);
            }
            if (anim) anim->set_bool("phone_look", false);
            if (GameObject* phone = this_my_phone.get()) phone->destroy();
            this_my_phone = {};
            human_action = false;
            near_car = false;
            action_timer = 0.0f;
        }
    }

    if (talk_timer > 0.0f) {
        talk_clock_.tick(talk_timer, clock().delta_ns());
        if (talk_clock_.nanos() <= to_nanos(kTalkCue)) {
            if (a) {
                a->set_stopped(false);
                a->set_speed(kWalkSpeed);
            }
            if (anim) anim->set_bool("talk_stop", true);
            if (talk_clock_.nanos() <= to_nanos(kTalkEnds)) {
                if (anim) anim->set_bool("talk_stop", false);
                talk_timer = 0.0f;
                talk_mode = false;
            }
        }
    }

    if (reaction_pause_timer > 0.0f) reaction_pause_timer -= dt;

    if (!a || !a->active_and_enabled()) return;
    if (a->path_pending()) return;

    MuckAbout();

    if (CharacterWalker* walker = character()) {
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

glm::vec3 AICharacterControl::GetRandomTargetPoint() {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const NavCrowd* crowd = scene().find_system<NavCrowd>();
    const NavMesh* mesh = crowd ? crowd->nav_mesh() : nullptr;
    if (!mesh) return glm::vec3(inf);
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
    const glm::vec3 p{r.range(minBoundsPoint.x, maxBoundsPoint.x), r.range(minBoundsPoint.y, maxBoundsPoint.y),
                      r.range(minBoundsPoint.z, maxBoundsPoint.z)};
    // Not examined: a miss leaves the agent without a destination, and a
    // later frame draws again.
    return mesh->nearest_point(p, boundsSize / 100.0f, kTargetAreaMask).value_or(glm::vec3(inf));
}

GameObject* AICharacterControl::findNearObject(std::string_view tagName) {
    GameObject* result = nullptr;
    float best = std::numeric_limits<float>::infinity();
    const glm::vec3 here = transform().position();
    for (GameObject* o : scene().find_all_with_tag(tagName)) {
        const float d = glm::distance(here, o->transform().position());
        if (d < best) {
            best = d;
            near_auto = Handle<GameObject>(o);
            result = o;
        }
    }
    return result;
}

// The reactions to cars, phone calls, drinks and pick-ups come with the next
// round of work; until then these routines keep their rhythm and do nothing.
Routine AICharacterControl::Check_near_objects() {
    for (;;) co_await wait(fear ? 1.0 : 2.5);
}

Routine AICharacterControl::Random_agent_action() {
    for (;;) co_await wait(6.5);
}

Routine AICharacterControl::Random_agent_action_podbor() {
    for (;;) co_await wait(11.0);
}

Routine AICharacterControl::Talk_mode_active() {
    co_await wait(0.1);
    const std::string_view gesture = kTalkGestures[static_cast<std::size_t>(random().range(0, 8))];
    if (Animator* anim = m_AnimController.get()) anim->set_bool(gesture, true);
    co_await wait(0.3);
    if (Animator* anim = m_AnimController.get()) anim->set_bool(gesture, false);
}

}  // namespace talmesa
