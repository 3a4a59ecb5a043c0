/*
 * Moves a scene's agents with one DetourCrowd and hands the results back to them. The crowd's
 * slots hold two kinds of entry: agents, recorded in agents_ by slot, and circles standing in for
 * obstacles, whose slots the obstacles keep themselves. A step places the obstacles, updates the
 * crowd, then reports position and velocity to the agents that are walking. Slot numbers hold for
 * one dtCrowd only, so set_nav_mesh builds a new crowd and enters agents and obstacles again.
 */
#include "engine/nav/nav_crowd.hpp"

#include <DetourCrowd.h>

#include <algorithm>
#include <cmath>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/nav/nav_obstacle.hpp"

namespace talmesa {

// Two rings of five directions plus the centre, sampled in a single pass, give 11 candidate
// velocities per agent, so rings, divisions and depth set the cost of avoidance.
dtObstacleAvoidanceParams pedestrian_avoidance_params() {
    dtObstacleAvoidanceParams p{};
    p.velBias = 0.5f;
    p.weightDesVel = 2.0f;
    p.weightCurVel = 0.75f;
    p.weightSide = 0.75f;
    p.weightToi = 2.5f;
    p.horizTime = 2.5f;
    p.gridSize = 33;
    p.adaptiveDivs = 5;
    p.adaptiveRings = 2;
    p.adaptiveDepth = 1;
    return p;
}

NavCrowd::NavCrowd(Scene& scene) : scene_(scene) {}

NavCrowd::~NavCrowd() {
    // Those still registered hold a pointer to this crowd and slot numbers in it; both are cleared
    // so that nothing reaches the freed crowd later.
    for (NavMeshAgent* a : agents_)
        if (a) {
            a->crowd_ = nullptr;
            a->index_ = -1;
        }
    for (NavMeshAgent* a : waiting_) a->crowd_ = nullptr;
    for (NavObstacle* o : obstacles_) {
        o->crowd_ = nullptr;
        o->count_ = 0;
    }
    if (crowd_) dtFreeCrowd(crowd_);
}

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
    // The old crowd is freed before its mesh can go, because it works on that mesh's Detour data.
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
        agents_.assign(static_cast<std::size_t>(settings.max_agents), nullptr);
    }
    // Agents enter before the obstacles, so when slots run short it is circles that are left out.
    for (NavMeshAgent* a : members) {
        if (crowd_)
            a->join(*this);
        else
            waiting_.push_back(a);
    }
    for (NavObstacle* o : obstacles_) stand_in(*o);
}

void NavCrowd::add_obstacle(NavObstacle& obstacle) {
    obstacle.crowd_ = this;
    obstacles_.push_back(&obstacle);
    stand_in(obstacle);
}

void NavCrowd::remove_obstacle(NavObstacle& obstacle) {
    if (crowd_)
        for (int i = 0; i < obstacle.count_; ++i) crowd_->removeAgent(obstacle.circles_[static_cast<std::size_t>(i)]);
    obstacle.count_ = 0;
    obstacles_.erase(std::remove(obstacles_.begin(), obstacles_.end(), &obstacle), obstacles_.end());
}

void NavCrowd::stand_in(NavObstacle& obstacle) {
    obstacle.count_ = 0;
    obstacle.placed_ = false;
    if (!crowd_) return;
    const float long_side = std::max(obstacle.width, obstacle.length);
    const float short_side = std::max(std::min(obstacle.width, obstacle.length), 0.05f);
    // As many circles as the short side fits into the long one: 4.5 by 2 gives 2.25, less 0.01,
    // rounded up to 3, before the clamp. The 0.01 keeps a ratio just over a whole number, such as
    // 2.005, from costing another circle.
    const int wanted = std::clamp(static_cast<int>(std::ceil(long_side / short_side - 0.01f)), 1, NavObstacle::kMaxCircles);
    obstacle.count_ = wanted;
    const float radius = obstacle.circle_radius();
    int placed = 0;
    for (int i = 0; i < wanted; ++i) {
        dtCrowdAgentParams params{};
        params.radius = radius;
        params.height = obstacle.height;
        params.collisionQueryRange = radius;
        params.pathOptimizationRange = radius;
        const glm::vec3 p = obstacle.circle_center(i);
        const int index = crowd_->addAgent(&p.x, &params);
        // With no free slot left the obstacle keeps the circles it got; count_ is cut to that
        // number below, so remove_obstacle frees only slots that were really taken.
        if (index < 0) break;
        // Not walking: the crowd neither steers, moves nor pushes it, and
        // every walking agent near it counts it as a neighbour to keep off.
        crowd_->getEditableAgent(index)->state = DT_CROWDAGENT_STATE_INVALID;
        obstacle.circles_[static_cast<std::size_t>(placed++)] = index;
    }
    obstacle.count_ = placed;
}

void NavCrowd::place_obstacles(float dt) {
    for (NavObstacle* o : obstacles_) o->place(dt);
}

int NavCrowd::add(NavMeshAgent& agent) {
    if (!crowd_) {
        waiting_.push_back(&agent);
        return -1;
    }
    dtCrowdAgentParams params{};
    params.radius = agent.radius;
    params.height = agent.height;
    params.maxAcceleration = agent.acceleration;
    params.maxSpeed = agent.is_stopped() ? 0.0f : agent.speed();
    params.collisionQueryRange = agent.radius * 12.0f;
    params.pathOptimizationRange = agent.radius * 30.0f;
    params.separationWeight = 1.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    params.obstacleAvoidanceType = 0;
    // Agents walking the same areas share a filter; Detour has a few of them.
    int filter = -1;
    for (std::size_t i = 0; i < filter_masks_.size(); ++i)
        if (filter_masks_[i] == agent.area_mask()) filter = static_cast<int>(i);
    // A new mask takes the next filter and keeps it until the mesh changes. Once the filters run
    // out, an agent with yet another mask is turned away with -1.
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

// An index of -1, an empty slot or one held by an obstacle's circle is ignored, so agent_count_
// falls only for a real agent.
void NavCrowd::remove(int index) {
    if (!crowd_ || index < 0 || index >= static_cast<int>(agents_.size())) return;
    if (!agents_[static_cast<std::size_t>(index)]) return;
    crowd_->removeAgent(index);
    agents_[static_cast<std::size_t>(index)] = nullptr;
    --agent_count_;
}

void NavCrowd::update(float dt) {
    // Written as !(dt > 0) so that a NaN step is refused too. Without agents the obstacles are not
    // placed either.
    if (!crowd_ || agent_count_ == 0 || !(dt > 0.0f)) return;
    place_obstacles(dt);
    crowd_->update(dt, nullptr);
    for (std::size_t i = 0; i < agents_.size(); ++i) {
        NavMeshAgent* a = agents_[i];
        if (!a) continue;
        const dtCrowdAgent* ag = crowd_->getAgent(static_cast<int>(i));
        // An agent the crowd could not put on the mesh is not in the walking state and gets no
        // report.
        if (!ag || !ag->active || ag->state != DT_CROWDAGENT_STATE_WALKING) continue;
        a->moved({ag->npos[0], ag->npos[1], ag->npos[2]}, {ag->vel[0], ag->vel[1], ag->vel[2]});
    }
}

void NavCrowd::late_frame() { update(scene_.engine().clock().delta_time()); }

}  // namespace talmesa
