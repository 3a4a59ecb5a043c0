/*
 * Each talker is placed from its own template draw, so both may come from the same one. The two
 * are then given talk mode and one shared time, and the spot destroys itself.
 */
#include "game/city/AICharacters_talk.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "game/city/AICharacterControl.hpp"

namespace talmesa {

// The list must not be empty, which start() checks first; an empty entry yields null, and that
// place stays vacant.
GameObject* AICharacters_talk::place(const GameObject& point) {
    const int n = static_cast<int>(humansTemplates.size());
    const std::shared_ptr<const Template>& recipe = humansTemplates[static_cast<std::size_t>(random().range(0, n))];
    if (!recipe) return nullptr;
    return &scene().instantiate(*recipe, point.transform().position(), point.transform().rotation());
}

void AICharacters_talk::start() {
    const GameObject* p1 = AI_1_point.get();
    const GameObject* p2 = AI_2_point.get();
    // A spot set up without people or places has nobody to put there.
    if (!humansTemplates.empty() && p1 && p2) {
        AI_human_1 = Handle<GameObject>(place(*p1));
        AI_human_2 = Handle<GameObject>(place(*p2));
        AICharacterControl* c1 = AI_human_1 ? AI_human_1->get_component<AICharacterControl>() : nullptr;
        AICharacterControl* c2 = AI_human_2 ? AI_human_2->get_component<AICharacterControl>() : nullptr;
        if (c1) c1->talk_mode = true;
        if (c2) c2->talk_mode = true;
        // Drawn once for both, so neither is given a longer talk; if one is missing, the other
        // still gets the time.
        talk_timer_random = static_cast<float>(random().range(12, 45));
        if (c1) c1->talk_timer = talk_timer_random;
        if (c2) c2->talk_timer = talk_timer_random;
    }
    game_object().destroy();
}

}  // namespace talmesa
