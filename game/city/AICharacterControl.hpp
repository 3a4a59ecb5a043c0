#pragma once
// A passer-by's mind: walks from one random point of the city's navigation
// mesh to the next, hands the agent's steering to the character kit's walker,
// and runs the countdowns through which stops (beside a car, on the phone,
// after a fall) and conversations end. Its timed routines decide when those
// stops begin: a look round for cars every few seconds (a gesture at one that
// comes close), now and then a phone call, a drink or something picked up, a
// talk gesture for one of a pair; and a car that runs into it knocks it over,
// or, hard enough (or soon after a fall), kills it: the figure goes limp as a
// ragdoll, a death cry plays, and the body is taken away ten seconds later.
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/countdown.hpp"
#include "engine/core/handle.hpp"
#include "engine/physics/physics_world.hpp"

namespace talmesa {

class Animator;
class CharacterWalker;
class NavMeshAgent;
struct Template;

class AICharacterControl : public Component {
public:
    // Speeds given to the agent when a stop or a conversation ends.
    static constexpr float kWalkSpeed = 1.35f;
    static constexpr float kRunSpeed = 5.0f;

    NavMeshAgent* agent() const { return agent_.get(); }
    CharacterWalker* character() const { return character_.get(); }

    Handle<GameObject> playerRoot;
    std::vector<ClipPtr> deathSoundClips;
    glm::vec3 minBoundsPoint{0.0f};
    glm::vec3 maxBoundsPoint{0.0f};
    float boundsSize = -std::numeric_limits<float>::infinity();
    bool findTarget = false;
    Handle<Animator> m_AnimController;

    // Set right after creation by whoever makes a talking pair.
    bool talk_mode = false;
    float talk_timer = 0.0f;

    RaycastHit beamHit;
    Handle<GameObject> my_right_hand;
    Handle<GameObject> my_left_hand;
    std::shared_ptr<const Template> bootle_pref;
    std::shared_ptr<const Template> phone_pref;
    // Our own: one of these is cried out when a car knocks the pedestrian over.
    std::vector<ClipPtr> fall_cry_clips;

    // Where the phone and the bottle sit in the right hand.
    static constexpr glm::vec3 kPhoneLocalPosition{-0.155f, -0.07f, -0.02f};
    static constexpr glm::vec3 kPhoneLocalAngles{106.64f, -39.765f, 70.457f};
    static constexpr glm::vec3 kBottleLocalPosition{-0.124f, 0.056f, 0.205f};
    static constexpr glm::vec3 kBottleLocalAngles{144.65f, -5.481f, -14.55f};

    // The nearest object carrying the tag (kept in near_auto); null when none does.
    GameObject* findNearObject(std::string_view tagName);

    void start() override;
    void update() override;
    // A car running into the pedestrian: through its trigger capsule (the
    // city's people) or a solid collider.
    void on_trigger_enter(GameObject& other) override;
    void on_collision_enter(const Collision& collision) override;

protected:
    // Gives the agent a new random destination when it has (almost) nowhere to go.
    virtual void MuckAbout();

    // Written by the routines that begin stops; the stop countdown ends them.
    bool near_car = false;
    Handle<GameObject> near_auto;
    float action_timer = 0.0f;
    float reaction_pause_timer = 0.0f;
    bool fear = false;
    bool weakness = false;
    bool human_action = false;
    Handle<GameObject> this_my_bootle;
    Handle<GameObject> this_my_phone;

    // The timed routines begun before the first frame.
    Routine Check_near_objects();
    Routine Random_agent_action();
    Routine Random_agent_action_podbor();
    Routine Talk_mode_active();
    Routine agent_padenie_car();
    Routine padenie_weakness();

    // Something with this tag and velocity ran into the pedestrian (from
    // `from`, when known).
    void hit_by(std::string_view tag, glm::vec3 velocity, const GameObject* from = nullptr);
    // Our own: knocked over, the pedestrian is thrown out of the car's way
    // over a few frames, its back to where it goes, so it falls away from
    // the car rather than under it.
    Routine thrown_aside(glm::vec3 push);

private:
    // action_timer, talk_timer and reaction_pause_timer, counted in whole
    // nanoseconds of frame time.
    Countdown action_clock_, talk_clock_, reaction_clock_;

    // Switches the ragdoll under playerRoot: limp under physics when true.
    void DisableRagdoll(bool active);
    void stop_agent();
    void pulse_cue(std::string_view name, bool on);
    void die(glm::vec3 velocity);
    void play_clip(const std::vector<ClipPtr>& clips, bool one_shot);
    GameObject* hold_in_right_hand(const Template& recipe, glm::vec3 local_position, glm::vec3 local_angles);

    glm::vec3 GetRandomTargetPoint();
    void set_agent(NavMeshAgent* a);
    void set_character(CharacterWalker* c);

    Handle<NavMeshAgent> agent_;
    Handle<CharacterWalker> character_;
    // The hit that kills, for the ragdoll to fly with.
    glm::vec3 hit_velocity_{0.0f};
};

}  // namespace talmesa
