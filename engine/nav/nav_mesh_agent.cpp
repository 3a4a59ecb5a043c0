/*
 * Ties a game object to one slot in the shared Detour crowd. Enabling asks for a slot, kept in
 * index_; while that is negative, destinations are only remembered, and join sends the last one
 * on. Setters store their value first and reach Detour only if there is a slot. A destination goes
 * through set_destination to request, which snaps it to the mesh; for a stopped agent that waits
 * until release.
 */
#include "engine/nav/nav_mesh_agent.hpp"

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/nav_crowd.hpp"

namespace talmesa {

namespace {
// Detour reuses its slots, so an index in range can name a free one; that gives null, like no
// crowd.
const dtCrowdAgent* crowd_agent(const NavCrowd* crowd, int index) {
    if (!crowd || index < 0 || !crowd->detour()) return nullptr;
    const dtCrowdAgent* ag = crowd->detour()->getAgent(index);
    return ag && ag->active ? ag : nullptr;
}
glm::vec3 vec(const float* v) { return {v[0], v[1], v[2]}; }
}  // namespace

void NavMeshAgent::on_enable() {
    if (index_ >= 0) return;
    join(scene().system<NavCrowd>());
}

void NavMeshAgent::on_disable() {
    if (crowd_) {
        if (index_ >= 0) {
            crowd_->remove(index_);
        } else {
            // Without a slot the agent may still be queued here as a raw pointer, which must not
            // outlive it.
            auto& w = crowd_->waiting_;
            w.erase(std::remove(w.begin(), w.end(), this), w.end());
        }
    }
    index_ = -1;
    crowd_ = nullptr;
}

void NavMeshAgent::on_destroy() { on_disable(); }

void NavMeshAgent::join(NavCrowd& crowd) {
    crowd_ = &crowd;
    index_ = crowd.add(*this);
    // A new slot has no target, so the remembered one is sent again; this carries a destination
    // through disabling, warping and a new area mask.
    if (index_ >= 0 && has_destination_) set_destination(destination_);
}

void NavMeshAgent::apply_parameters() {
    if (!crowd_agent(crowd_, index_)) return;
    dtCrowd* c = crowd_->detour();
    // Starts from a copy because the update replaces the whole set, and fields not touched here
    // must keep their values.
    dtCrowdAgentParams p = c->getAgent(index_)->params;
    p.maxSpeed = stopped_ ? 0.0f : speed_;
    p.maxAcceleration = acceleration;
    p.radius = radius;
    p.height = height;
    c->updateAgentParameters(index_, &p);
}

void NavMeshAgent::set_speed(float metres_per_second) {
    speed_ = std::max(0.0f, metres_per_second);
    apply_parameters();
}

void NavMeshAgent::set_area_mask(std::uint16_t mask) {
    if (mask == area_mask_) return;
    area_mask_ = mask;
    // The crowd gives the filter when the agent joins: join again.
    if (crowd_ && index_ >= 0) {
        NavCrowd* c = crowd_;
        c->remove(index_);
        index_ = -1;
        join(*c);
    }
}

void NavMeshAgent::set_stopped(bool stopped) {
    stopped_ = stopped;
    apply_parameters();
    if (!stopped && deferred_) {
        deferred_ = false;
        if (crowd_agent(crowd_, index_)) request(destination_);
    }
}

bool NavMeshAgent::set_destination(glm::vec3 target) {
    destination_ = target;
    has_destination_ = true;
    deferred_ = false;
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) {
        has_destination_ = false;
        if (crowd_agent(crowd_, index_)) crowd_->detour()->resetMoveTarget(index_);
        return false;
    }
    // Without a slot, true means remembered, not reachable: the mesh has not been asked yet.
    if (!crowd_agent(crowd_, index_)) return crowd_ == nullptr || index_ < 0;  // asked again once it joins
    // Planning costs a search over the mesh; someone standing still may be
    // given many destinations before walking on, and only the last counts.
    if (stopped_) {
        deferred_ = true;
        crowd_->detour()->resetMoveTarget(index_);
        return true;
    }
    return request(target);
}

// Needs an active slot, which both callers check. With a search extent of 2 on x, a target at x =
// 10 whose nearest point is at 12.5 is refused. Refusal also clears has_destination_, so a later
// join does not retry it.
bool NavMeshAgent::request(glm::vec3 target) {
    dtCrowd* c = crowd_->detour();
    const dtQueryFilter* filter = c->getFilter(c->getAgent(index_)->params.queryFilterType);
    dtPolyRef ref = 0;
    float nearest[3];
    const float* ext = c->getQueryExtents();
    c->getNavMeshQuery()->findNearestPoly(&target.x, ext, filter, &ref, nearest);
    // Detour answers with the nearest polygon whose box meets the search box,
    // however far its nearest point is.
    const bool near = ref && std::abs(nearest[0] - target.x) <= ext[0] && std::abs(nearest[1] - target.y) <= ext[1] &&
                      std::abs(nearest[2] - target.z) <= ext[2];
    if (!near) {
        has_destination_ = false;
        c->resetMoveTarget(index_);
        return false;
    }
    return c->requestMoveTarget(index_, ref, nearest);
}

glm::vec3 NavMeshAgent::desired_velocity() const {
    const dtCrowdAgent* ag = crowd_agent(crowd_, index_);
    return ag ? vec(ag->nvel) : glm::vec3(0.0f);
}

glm::vec3 NavMeshAgent::velocity() const {
    const dtCrowdAgent* ag = crowd_agent(crowd_, index_);
    return ag ? vec(ag->vel) : glm::vec3(0.0f);
}

bool NavMeshAgent::path_pending() const {
    const dtCrowdAgent* ag = crowd_agent(crowd_, index_);
    if (!ag) return false;
    if (deferred_) return true;
    return ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavMeshAgent::has_path() const {
    const dtCrowdAgent* ag = crowd_agent(crowd_, index_);
    return ag && ag->targetState == DT_CROWDAGENT_TARGET_VALID;
}

// From (0, 0, 0) by (3, 0, 0) to (3, 0, 4) gives 3 + 4 = 7. Detour holds only the next few
// corners, so unless the last is flagged as the end, the sum is too short to report. Zero can also
// mean no valid path: ask has_path before reading it as arrival.
float NavMeshAgent::remaining_distance() const {
    const dtCrowdAgent* ag = crowd_agent(crowd_, index_);
    if (!ag || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return 0.0f;
    if (ag->ncorners == 0) return 0.0f;
    float d = 0.0f;
    glm::vec3 at = vec(ag->npos);
    for (int i = 0; i < ag->ncorners; ++i) {
        const glm::vec3 c = vec(&ag->cornerVerts[i * 3]);
        d += glm::distance(at, c);
        at = c;
    }
    if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) return std::numeric_limits<float>::infinity();
    return d;
}

// The object moves even when this returns false for want of a slot.
bool NavMeshAgent::warp(glm::vec3 position) {
    transform().set_position(position);
    if (!crowd_ || index_ < 0) return false;
    NavCrowd* c = crowd_;
    c->remove(index_);
    index_ = -1;
    join(*c);
    return index_ >= 0;
}

void NavMeshAgent::moved(glm::vec3 position, glm::vec3 v) {
    if (update_position) transform().set_position(position);
    // The limit is a squared speed: at 0.1 or less the last heading stays, as so small a velocity
    // gives no steady direction. Zero yaw faces +z; velocity (1, 0, 0) gives atan2(1, 0), a
    // quarter turn about y.
    if (update_rotation && v.x * v.x + v.z * v.z > 0.01f)
        transform().set_rotation(glm::angleAxis(std::atan2(v.x, v.z), glm::vec3(0, 1, 0)));
}

}  // namespace talmesa
