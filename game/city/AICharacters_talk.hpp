#pragma once
// A spot where two passers-by stand talking: before its first frame it puts
// two people from its templates on its two points, makes them talk for the
// same random time and removes itself; the two then walk on as anyone else.
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

struct Template;

class AICharacters_talk : public Component {
public:
    std::vector<std::shared_ptr<const Template>> humansTemplates;
    Handle<GameObject> AI_1_point;
    Handle<GameObject> AI_2_point;

    void start() override;

    GameObject* first_talker() const { return AI_human_1.get(); }
    GameObject* second_talker() const { return AI_human_2.get(); }
    float conversation_length() const { return talk_timer_random; }

private:
    GameObject* place(const GameObject& point);

    Handle<GameObject> AI_human_1;
    Handle<GameObject> AI_human_2;
    float talk_timer_random = 0.0f;
};

}  // namespace talmesa
