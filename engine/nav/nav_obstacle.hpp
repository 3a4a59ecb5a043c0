#pragma once
// Something that stands in the crowd's way without walking the mesh: a parked
// car, say. While its object stands still it is a row of circles among the
// crowd's agents, which people steer round and are pushed out of as they are
// of each other, so nobody walks through it; a moving one steps out of their
// reckoning (a car under way is met on other terms). It never moves its
// object, and the circles never move on their own.
#include <array>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"

namespace talmesa {

class NavCrowd;

class NavObstacle final : public Component {
public:
    static constexpr int kMaxCircles = 4;

    // The footprint in the object's frame: `width` along x, `length` along z,
    // round `center`; circles go along the longer side.
    glm::vec3 center{0.0f};
    float width = 1.0f;
    float length = 1.0f;
    float height = 2.0f;
    // Going faster than this (m/s) over the ground, it is out of the crowd's way.
    float still_speed = 0.5f;

    // In the crowd's reckoning now (standing still, with a crowd to stand in).
    bool in_the_way() const { return in_the_way_; }
    int circle_count() const { return count_; }
    float circle_radius() const;
    // The middle of circle i on the ground, in the world.
    glm::vec3 circle_center(int i) const;

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

private:
    friend class NavCrowd;
    // The crowd lays the circles out before each of its steps.
    void place(float dt);

    NavCrowd* crowd_ = nullptr;
    std::array<int, kMaxCircles> circles_{-1, -1, -1, -1};  // the stand-ins' crowd indices
    int count_ = 0;
    bool in_the_way_ = false;
    bool placed_ = false;
    glm::vec3 last_position_{0.0f};
};

}  // namespace talmesa
