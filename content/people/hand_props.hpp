#pragma once
// What passers-by hold in the right hand: the phone for a call and the
// bottle for a drink, as templates the behaviour copies into the hand and
// places at the hand's own offsets. Each model sits inside its template so
// that at those offsets it lands in the figure's palm.
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/scene.hpp"

namespace talmesa {

// `local_position` and `local_angles` are where the behaviour will put the
// copy in the hand (degrees, as Transform's Euler angles).
std::shared_ptr<const Template> phone_in_hand_template(glm::vec3 local_position, glm::vec3 local_angles);
std::shared_ptr<const Template> bottle_in_hand_template(glm::vec3 local_position, glm::vec3 local_angles);

}  // namespace talmesa
