/*
 * Measures each lane's polyline once, then answers questions put in metres along it. The
 * constructor rejects bad lanes, stores the running distance to each point and lays out the spawn
 * slots. Both queries rest on that table: point_at searches it for the segment, and direction_at
 * subtracts two point_at samples.
 */
#include "kits/vehicle/traffic_network.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace talmesa {

TrafficNetwork::TrafficNetwork(std::vector<TrafficLane> lanes, float slot_spacing) : lanes_(std::move(lanes)) {
    if (slot_spacing <= 0.0f) throw std::invalid_argument("traffic slot spacing must be positive");
    lengths_.reserve(lanes_.size());
    for (std::size_t i = 0; i < lanes_.size(); ++i) {
        const TrafficLane& l = lanes_[i];
        if (l.points.size() < 2) throw std::invalid_argument("traffic lane " + std::to_string(i) + " has under two points");
        for (int n : l.next)
            if (n < 0 || n >= static_cast<int>(lanes_.size()))
                throw std::invalid_argument("traffic lane " + std::to_string(i) + " continues into no lane");
        std::vector<float> acc{0.0f};
        for (std::size_t p = 1; p < l.points.size(); ++p) acc.push_back(acc.back() + glm::distance(l.points[p - 1], l.points[p]));
        // Stored before the slot loop because point_at reads this lane's entry in lengths_.
        lengths_.push_back(std::move(acc));
        const float len = lengths_.back().back();
        // Starts half a spacing in: a 20 m lane at spacing 8 gets slots at 4 and 12, and one of 4
        // m or less gets none.
        for (float s = 0.5f * slot_spacing; s < len; s += slot_spacing)
            slots_.push_back({static_cast<int>(i), s, point_at(static_cast<int>(i), s)});
    }
}

glm::vec2 TrafficNetwork::point_at(int lane, float s) const {
    const std::vector<float>& acc = lengths_[static_cast<std::size_t>(lane)];
    const std::vector<glm::vec2>& pts = lanes_[static_cast<std::size_t>(lane)].points;
    if (s <= 0.0f) return pts.front();
    if (s >= acc.back()) return pts.back();
    // Finds the first point beyond s: distances 0, 5, 11 and s = 8 give j = 2 and t = 3 / 6 = 0.5.
    const auto it = std::upper_bound(acc.begin(), acc.end(), s);
    const std::size_t j = static_cast<std::size_t>(it - acc.begin());  // 1..size-1
    const float seg = acc[j] - acc[j - 1];
    const float t = seg > 0.0f ? (s - acc[j - 1]) / seg : 0.0f;
    return glm::mix(pts[j - 1], pts[j], t);
}

glm::vec2 TrafficNetwork::direction_at(int lane, float s) const {
    constexpr float kHalfWindow = 1.0f;
    const float len = length(lane);
    const float a = std::clamp(s - kHalfWindow, 0.0f, len);
    const float b = std::clamp(s + kHalfWindow, 0.0f, len);
    glm::vec2 d = point_at(lane, b) - point_at(lane, a);
    // The samples coincide on a lane of no length or one that doubles back here, so the chord
    // between its ends is used instead.
    if (glm::dot(d, d) < 1e-8f) {
        const std::vector<glm::vec2>& pts = lanes_[static_cast<std::size_t>(lane)].points;
        d = pts.back() - pts.front();
    }
    const float n = glm::length(d);
    return n > 1e-6f ? d / n : glm::vec2(0.0f, 1.0f);
}

}  // namespace talmesa
