#pragma once
// The scene's crowd: every NavMeshAgent of the scene is an agent of one
// DetourCrowd on the scene's navigation mesh, moved by one crowd update a
// frame (after the late updates), with avoidance between agents. Without a
// mesh the crowd is empty and agents stand where they are.
#include <cstdint>
#include <memory>
#include <vector>

#include <DetourObstacleAvoidance.h>

#include "engine/core/scene.hpp"

class dtCrowd;

namespace talmesa {

class NavMesh;
class NavMeshAgent;
class NavObstacle;

struct NavCrowdSettings {
    int max_agents = 1024;
    float max_agent_radius = 0.6f;
};

// The crowd's avoidance: cheap, since a person only needs to miss the few
// people near them. The benchmarks' bare crowd uses the same.
dtObstacleAvoidanceParams pedestrian_avoidance_params();

class NavCrowd final : public SceneSystem {
public:
    explicit NavCrowd(Scene& scene);
    ~NavCrowd() override;

    // Replaces the mesh; agents already there join the new crowd.
    void set_nav_mesh(std::shared_ptr<NavMesh> mesh, const NavCrowdSettings& settings = {});
    NavMesh* nav_mesh() const { return mesh_.get(); }
    const std::shared_ptr<NavMesh>& shared_nav_mesh() const { return mesh_; }
    dtCrowd* detour() const { return crowd_; }

    // One step of every agent; late_frame calls it with the frame's time.
    void update(float dt);
    void late_frame() override;

    int agent_count() const { return agent_count_; }

    // Agents come and go through these (NavMeshAgent calls them).
    int add(NavMeshAgent& agent);
    void remove(int index);
    // ... and obstacles through these (NavObstacle calls them).
    void add_obstacle(NavObstacle& obstacle);
    void remove_obstacle(NavObstacle& obstacle);
    std::size_t obstacle_count() const { return obstacles_.size(); }

private:
    Scene& scene_;
    std::shared_ptr<NavMesh> mesh_;
    dtCrowd* crowd_ = nullptr;
    std::vector<NavMeshAgent*> agents_;  // by crowd index
    std::vector<NavMeshAgent*> waiting_;  // enabled before a mesh came
    std::vector<NavObstacle*> obstacles_;
    std::vector<std::uint16_t> filter_masks_;  // the area mask of each query filter in use
    int agent_count_ = 0;
    friend class NavMeshAgent;

    void stand_in(NavObstacle& obstacle);
    void place_obstacles(float dt);
};

}  // namespace talmesa
