#pragma once
// A path-following agent on the scene's navigation mesh (one agent of the
// scene's NavCrowd). It steers toward its destination, keeps out of other
// agents' way and, unless told otherwise, moves its object's position and
// turns it to face where it goes.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/nav/nav_mesh.hpp"

namespace talmesa {

class NavCrowd;

class NavMeshAgent final : public Component {
public:
    // --- settings (read when the agent joins the crowd, or set through the setters) ---
    float radius = 0.3f;
    float height = 1.8f;
    float acceleration = 8.0f;
    float stopping_distance = 0.0f;
    bool update_position = true;
    bool update_rotation = true;

    // Query flags of the areas it may walk.
    std::uint16_t area_mask() const { return area_mask_; }
    void set_area_mask(std::uint16_t mask);

    float speed() const { return speed_; }
    void set_speed(float metres_per_second);
    bool is_stopped() const { return stopped_; }
    void set_stopped(bool stopped);

    // False when the point is not near the mesh; the agent then has no
    // destination and its desired velocity falls to zero. A stopped agent
    // plans its path when it is released: until then the path is pending.
    bool set_destination(glm::vec3 target);
    glm::vec3 destination() const { return destination_; }
    // The velocity it steers for (avoidance included), and the one it moves at.
    glm::vec3 desired_velocity() const;
    glm::vec3 velocity() const;
    // Along the path's corners; infinite while the end is not yet in sight.
    float remaining_distance() const;
    bool path_pending() const;
    bool has_path() const;
    // On the crowd (there is a mesh and the agent is enabled).
    bool on_nav_mesh() const { return index_ >= 0; }
    // Puts the agent somewhere at once, keeping its destination.
    bool warp(glm::vec3 position);

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

private:
    friend class NavCrowd;
    void join(NavCrowd& crowd);
    void apply_parameters();
    void moved(glm::vec3 position, glm::vec3 velocity);
    bool request(glm::vec3 target);

    NavCrowd* crowd_ = nullptr;
    int index_ = -1;
    float speed_ = 3.5f;
    std::uint16_t area_mask_ = 0xFFFF;
    bool stopped_ = false;
    bool has_destination_ = false;
    bool deferred_ = false;  // a destination given while stopped, not yet planned
    glm::vec3 destination_{0.0f};
};

}  // namespace talmesa
