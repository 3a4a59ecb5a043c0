#pragma once
// The lanes traffic drives, as the kit sees them: directed centre lines on the
// ground with the lanes a car may take at the end of each. Whoever owns the
// map (the city) builds one; the kit knows nothing of streets or junctions.
#include <vector>

#include <glm/glm.hpp>

namespace talmesa {

struct TrafficLane {
    std::vector<glm::vec2> points;  // x, world z; at least two
    std::vector<int> next;          // lanes that continue this one
    float speed = 11.0f;            // metres per second cars aim for on it
    float height = 0.0f;            // world y of the road surface
};

// A place on a lane where a car could be put down.
struct TrafficSlot {
    int lane = 0;
    float s = 0.0f;  // metres along the lane
    glm::vec2 position{0.0f};
};

class TrafficNetwork {
public:
    // Lanes with fewer than two points, or `next` entries that name no lane,
    // are programmer errors and fail loudly.
    explicit TrafficNetwork(std::vector<TrafficLane> lanes, float slot_spacing = 8.0f);

    int size() const { return static_cast<int>(lanes_.size()); }
    const TrafficLane& lane(int i) const { return lanes_[static_cast<std::size_t>(i)]; }
    float length(int i) const { return lengths_[static_cast<std::size_t>(i)].back(); }

    // The centre line point `s` metres along the lane (clamped to its ends).
    glm::vec2 point_at(int lane, float s) const;
    // The unit direction of travel there, averaged over a short stretch so a
    // car turns smoothly through the corners of the polyline.
    glm::vec2 direction_at(int lane, float s) const;

    // Evenly spaced places along every lane, for spawning.
    const std::vector<TrafficSlot>& slots() const { return slots_; }

private:
    std::vector<TrafficLane> lanes_;
    std::vector<std::vector<float>> lengths_;  // per lane: distance to each point
    std::vector<TrafficSlot> slots_;
};

}  // namespace talmesa
