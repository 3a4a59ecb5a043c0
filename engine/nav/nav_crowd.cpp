/*
 * Keeps a Detour crowd and the scene's agents in step. An agent in the crowd stands in agents_ at
 * its Detour index, and one added while there is no crowd stands in waiting_; set_nav_mesh
 * rebuilds both lists when the mesh changes. After each crowd step, update hands position and
 * velocity back to the agents that are walking.
 */
#include "engine/nav/nav_crowd.hpp"

#include <DetourCrowd.h>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/nav/nav_mesh_agent.hpp"

namespace talmesa {

dtObstacleAvoidanceParams pedestrian_avoidance_params() {
    dtObstacleAvoidanceParams p{};
    p.velBias = 0.5f;
    p.weightDesVel = 2.0f;
    p.weightCurVel = 0.75f;
    p.weightSide = 0.75f;
    p.weightToi = 2.5f;
    p.horizTime = 2.5f;
    p.gridSize = 33;
    // Detour's adaptive sampling tries 5 x 2 directions plus the centre, 11 velocities per pass,
    // and a depth of 1 means one pass.
    p.adaptiveDivs = 5;
    p.adaptiveRings = 2;
    p.adaptiveDepth = 1;
    return p;
}

NavCrowd::NavCrowd(Scene& scene) : scene_(scene) {}

// Agents hold a raw pointer back to this crowd, so it is cleared in both lists before the crowd
// goes.
NavCrowd::~NavCrowd() {
    for (NavMeshAgent* a : agents_)
        if (a) {
            a->crowd_ = nullptr;
            a->index_ = -1;
        }
    for (NavMeshAgent* a : waiting_) a->crowd_ = nullptr;
    if (crowd_) dtFreeCrowd(crowd_);
}

// The order matters: agents leave the old crowd while it still exists, and it is freed before
// mesh_ changes because it points into the old mesh. If no crowd can be made, everyone ends up in
// waiting_.
void NavCrowd::set_nav_mesh(std::shared_ptr<NavMesh> mesh, const NavCrowdSettings& settings) {
    std::vector<NavMeshAgent*> members;
    for (NavMeshAgent* a : agents_)
        if (a) members.push_back(a);
    for (NavMeshAgent* a : members) {
        crowd_->removeAgent(a->index_);
        a->index_ = -1;
    }
    agents_.clear();
    filter_masks_.clear();
    agent_count_ = 0;
    if (crowd_) dtFreeCrowd(crowd_);
    crowd_ = nullptr;
    mesh_ = std::move(mesh);
    members.insert(members.end(), waiting_.begin(), waiting_.end());
    waiting_.clear();
    if (mesh_ && mesh_->detour()) {
        crowd_ = dtAllocCrowd();
        if (!crowd_->init(settings.max_agents, settings.max_agent_radius, mesh_->detour())) {
            dtFreeCrowd(crowd_);
            crowd_ = nullptr;
        }
    }
    if (crowd_) {
        const dtObstacleAvoidanceParams p = pedestrian_avoidance_params();
        crowd_->setObstacleAvoidanceParams(0, &p);
        // One entry per Detour slot, so add can use the index from addAgent directly.
        agents_.assign(static_cast<std::size_t>(settings.max_agents), nullptr);
    }
    for (NavMeshAgent* a : members) {
        if (crowd_)
            a->join(*this);
        else
            waiting_.push_back(a);
    }
}

// Returns the Detour index, or -1 when the agent has to wait, no query filter is left or the crowd
// is full.
int NavCrowd::add(NavMeshAgent& agent) {
    if (!crowd_) {
        waiting_.push_back(&agent);
        return -1;
    }
    dtCrowdAgentParams params{};
    params.radius = agent.radius;
    params.height = agent.height;
    params.maxAcceleration = agent.acceleration;
    // A stopped agent stays in the crowd with no speed, so others still steer around it.
    params.maxSpeed = agent.is_stopped() ? 0.0f : agent.speed();
    // A radius of 0.3 looks 3.6 around for neighbours and 9 ahead for path shortcuts.
    params.collisionQueryRange = agent.radius * 12.0f;
    params.pathOptimizationRange = agent.radius * 30.0f;
    params.separationWeight = 1.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    params.obstacleAvoidanceType = 0;
    // Agents walking the same areas share a filter; Detour has a few of them.
    int filter = -1;
    // Masks 1, 3, 1 arriving in turn get filters 0, 1, 0. A filter stays taken until set_nav_mesh
    // clears the list.
    for (std::size_t i = 0; i < filter_masks_.size(); ++i)
        if (filter_masks_[i] == agent.area_mask()) filter = static_cast<int>(i);
    if (filter < 0 && static_cast<int>(filter_masks_.size()) < DT_CROWD_MAX_QUERY_FILTER_TYPE) {
        filter = static_cast<int>(filter_masks_.size());
        filter_masks_.push_back(agent.area_mask());
        crowd_->getEditableFilter(filter)->setIncludeFlags(agent.area_mask());
    }
    if (filter < 0) return -1;
    params.queryFilterType = static_cast<unsigned char>(filter);
    const glm::vec3 p = agent.transform().position();
    const int index = crowd_->addAgent(&p.x, &params);
    if (index < 0) return -1;
    agents_[static_cast<std::size_t>(index)] = &agent;
    ++agent_count_;
    return index;
}

// An index of -1 or an empty slot is ignored, so agent_count_ drops once per agent.
void NavCrowd::remove(int index) {
    if (!crowd_ || index < 0 || index >= static_cast<int>(agents_.size())) return;
    if (!agents_[static_cast<std::size_t>(index)]) return;
    crowd_->removeAgent(index);
    agents_[static_cast<std::size_t>(index)] = nullptr;
    --agent_count_;
}

void NavCrowd::update(float dt) {
    // Written as a negation so that a NaN step is refused along with zero and negative ones.
    if (!crowd_ || agent_count_ == 0 || !(dt > 0.0f)) return;
    crowd_->update(dt, nullptr);
    for (std::size_t i = 0; i < agents_.size(); ++i) {
        NavMeshAgent* a = agents_[i];
        if (!a) continue;
        const dtCrowdAgent* ag = crowd_->getAgent(static_cast<int>(i));
        // Agents off the mesh or on an off-mesh link are not walking and get no new position here.
        if (!ag || !ag->active || ag->state != DT_CROWDAGENT_STATE_WALKING) continue;
        a->moved({ag->npos[0], ag->npos[1], ag->npos[2]}, {ag->vel[0], ag->vel[1], ag->vel[2]});
    }
}

void NavCrowd::late_frame() { update(scene_.engine().clock().delta_time()); }

}  // namespace talmesa
