#pragma once
// A passer-by's mind: walks from one random point of the city's navigation
// mesh to the next, hands the agent's steering to the character kit's walker,
// and runs the countdowns through which stops (beside a car, on the phone,
// after a fall) and conversations end. Its timed routines decide when those
// stops begin.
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

    // The nearest object carrying the tag (kept in near_auto); null when none does.
    GameObject* findNearObject(std::string_view tagName);

    void start() override;
    void update() override;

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

private:
    // action_timer and talk_timer, counted in whole nanoseconds of frame time.
    Countdown action_clock_, talk_clock_;
    glm::vec3 GetRandomTargetPoint();
    void set_agent(NavMeshAgent* a);
    void set_character(CharacterWalker* c);

    Handle<NavMeshAgent> agent_;
    Handle<CharacterWalker> character_;
};

}  // namespace talmesa
