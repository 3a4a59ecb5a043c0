#include "engine/nav/nav_obstacle.hpp"

#include <DetourCrowd.h>

#include <algorithm>
#include <cmath>

#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/nav_crowd.hpp"

namespace talmesa {

namespace {
// Where a circle goes while its obstacle is out of the way: far under the
// city, past any agent's height window, so nobody counts it as a neighbour.
constexpr float kOutOfTheWay = -10000.0f;
}  // namespace

float NavObstacle::circle_radius() const {
    const float long_side = std::max(width, length), short_side = std::min(width, length);
    const float n = static_cast<float>(std::max(count_, 1));
    // Each circle covers its share of the footprint nearly to the corners:
    // a little short of the share's half-diagonal, so the long sides are not
    // padded much wider than they are.
    return 0.92f * std::hypot(0.5f * long_side / n, 0.5f * short_side);
}

glm::vec3 NavObstacle::circle_center(int i) const {
    const float long_side = std::max(width, length);
    const float n = static_cast<float>(std::max(count_, 1));
    const float along = (static_cast<float>(i) + 0.5f) * long_side / n - 0.5f * long_side;
    const glm::vec3 local = center + (length >= width ? glm::vec3(0.0f, 0.0f, along) : glm::vec3(along, 0.0f, 0.0f));
    return transform().transform_point(local);
}

void NavObstacle::on_enable() {
    if (crowd_) return;
    scene().system<NavCrowd>().add_obstacle(*this);
}

void NavObstacle::on_disable() {
    if (crowd_) crowd_->remove_obstacle(*this);
    crowd_ = nullptr;
    in_the_way_ = false;
    placed_ = false;
}

void NavObstacle::on_destroy() { on_disable(); }

void NavObstacle::place(float dt) {
    dtCrowd* c = crowd_ ? crowd_->detour() : nullptr;
    if (!c || count_ == 0) return;
    const glm::vec3 at = transform().position();
    const glm::vec2 moved{at.x - last_position_.x, at.z - last_position_.z};
    const bool still = placed_ && glm::length(moved) <= still_speed * dt;
    last_position_ = at;
    placed_ = true;
    in_the_way_ = still;
    for (int i = 0; i < count_; ++i) {
        dtCrowdAgent* ag = c->getEditableAgent(circles_[static_cast<std::size_t>(i)]);
        if (!ag || !ag->active) continue;
        const glm::vec3 p = circle_center(i);
        ag->npos[0] = p.x;
        ag->npos[1] = still ? p.y : kOutOfTheWay;
        ag->npos[2] = p.z;
    }
}

}  // namespace talmesa
