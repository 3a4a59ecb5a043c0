/*
 * Builds small icons from signed distance functions and turns them into RGBA images. Each shape
 * function returns a distance function, negative inside and positive outside, with the box that
 * bounds it, in units where 1 is the full side of the square raster. Fill and erase both go
 * through cover, which turns distance into edge coverage and lets them change the shared
 * premultiplied float pixels, so later calls act on what earlier ones left. The final export
 * converts those pixels to straight-alpha bytes and leaves the raster unchanged.
 */
#include "engine/ui/vector_raster.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace talmesa {
namespace shapes {
namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

// Projects p onto the segment and clamps to its ends. When a equals b the length is zero, so t
// stays 0 instead of dividing by it, and a capsule of two equal points becomes a dot.
float segment_distance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

}  // namespace

VectorShape circle(glm::vec2 center, float radius) {
    return {[=](glm::vec2 p) { return glm::length(p - center) - radius; }, center - radius, center + radius};
}

// The width straddles the radius: radius 0.4 and width 0.1 paint from 0.35 to 0.45.
VectorShape ring(glm::vec2 center, float radius, float width) {
    const float half = width * 0.5f;
    return {[=](glm::vec2 p) { return std::abs(glm::length(p - center) - radius) - half; }, center - (radius + half),
            center + (radius + half)};
}

VectorShape rounded_rect(glm::vec2 min, glm::vec2 max, float radius) {
    const glm::vec2 center = (min + max) * 0.5f;
    const glm::vec2 half = (max - min) * 0.5f;
    // A radius over half the shorter side would turn the straight edges inside out, so it stops
    // there and gives a pill shape.
    const float r = std::clamp(radius, 0.0f, std::min(half.x, half.y));
    return {[=](glm::vec2 p) {
                // q is measured from the centre of the corner's arc. Outside, the length term
                // counts; inside, the larger of the two negative components does. With half (0.5,
                // 0.25) and r 0.1, the centre gives q (-0.4, -0.15) and a distance of -0.15 - 0.1
                // = -0.25, the way to the nearest edge.
                const glm::vec2 q = glm::abs(p - center) - half + r;
                return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
            },
            min, max};
}

VectorShape polygon(std::vector<glm::vec2> points) {
    if (points.size() < 3) throw std::invalid_argument("a polygon needs at least three points");
    glm::vec2 lo = points[0];
    glm::vec2 hi = points[0];
    for (const glm::vec2 p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {[pts = std::move(points)](glm::vec2 p) {
                float d2 = glm::dot(p - pts[0], p - pts[0]);
                bool inside = false;
                // j trails i by one and starts at the last point, so the outline closes without
                // repeating its first point.
                for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                    const glm::vec2 e = pts[j] - pts[i];
                    const glm::vec2 w = p - pts[i];
                    const glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
                    d2 = std::min(d2, glm::dot(b, b));
                    // Crossings of a ray towards +x: even-odd.
                    if ((pts[i].y > p.y) != (pts[j].y > p.y) &&
                        p.x < (pts[j].x - pts[i].x) * (p.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
                        inside = !inside;
                }
                // Squared distances are compared in the loop, so one root at the end is enough.
                const float d = std::sqrt(d2);
                return inside ? -d : d;
            },
            lo, hi};
}

VectorShape capsule(glm::vec2 a, glm::vec2 b, float width) {
    const float half = width * 0.5f;
    return {[=](glm::vec2 p) { return segment_distance(p, a, b) - half; }, glm::min(a, b) - half,
            glm::max(a, b) + half};
}

VectorShape arc(glm::vec2 center, float radius, float a0, float a1, float width) {
    const float half = width * 0.5f;
    // A sweep of a full turn or more becomes a closed ring, as every wrapped angle is then within
    // the span.
    const float span = std::min(a1 - a0, kTwoPi);
    const glm::vec2 end0 = center + radius * glm::vec2(std::cos(a0), std::sin(a0));
    const glm::vec2 end1 = center + radius * glm::vec2(std::cos(a0 + span), std::sin(a0 + span));
    return {[=](glm::vec2 p) {
                const glm::vec2 d = p - center;
                float along = std::atan2(d.y, d.x) - a0;
                // Wraps the angle from a0 into one turn; the second fmod is needed because the
                // first keeps a negative sign. With a0 at 4.71 and a point at angle 0, -4.71
                // becomes 1.57.
                along = std::fmod(std::fmod(along, kTwoPi) + kTwoPi, kTwoPi);
                if (along <= span) return std::abs(glm::length(d) - radius) - half;
                // Beyond the sweep the nearer end point decides, which gives the stroke round
                // caps.
                return std::min(glm::length(p - end0), glm::length(p - end1)) - half;
            },
            center - (radius + half), center + (radius + half)};
}

VectorShape gear(glm::vec2 center, int teeth, float outer_radius, float inner_radius) {
    std::vector<glm::vec2> points;
    const int n = std::max(teeth, 3);
    const float step = kTwoPi / static_cast<float>(n);
    auto at = [&](float angle, float r) { return center + r * glm::vec2(std::cos(angle), std::sin(angle)); };
    for (int i = 0; i < n; ++i) {
        // Each tooth: wider at the root than at the tip, about half the pitch.
        const float a = step * static_cast<float>(i);
        // The root takes 0.60 of the pitch and the tip 0.34. With 8 teeth the pitch is 45 degrees,
        // so they span 27 and 15.3 degrees.
        points.push_back(at(a - step * 0.30f, inner_radius));
        points.push_back(at(a - step * 0.17f, outer_radius));
        points.push_back(at(a + step * 0.17f, outer_radius));
        points.push_back(at(a + step * 0.30f, inner_radius));
    }
    return polygon(std::move(points));
}

}  // namespace shapes

// The pixel buffer is sized from size_, not the argument, so size_ must stay declared before
// pixels_.
VectorRaster::VectorRaster(int size)
    : size_(std::max(size, 1)),
      pixels_(static_cast<std::size_t>(size_) * static_cast<std::size_t>(size_), glm::vec4(0.0f)) {}

template <class F>
void VectorRaster::cover(const VectorShape& shape, F&& paint) {
    const float s = static_cast<float>(size_);
    // Only the pixels the shape's box (and its soft edge) can reach.
    const int x0 = std::max(0, static_cast<int>(std::floor(shape.min.x * s)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(shape.min.y * s)) - 1);
    const int x1 = std::min(size_ - 1, static_cast<int>(std::ceil(shape.max.x * s)) + 1);
    const int y1 = std::min(size_ - 1, static_cast<int>(std::ceil(shape.max.y * s)) + 1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const glm::vec2 p((static_cast<float>(x) + 0.5f) / s, (static_cast<float>(y) + 0.5f) / s);
            // Distance times s is in pixels, so the edge fades over one pixel: a centre on the
            // outline gets 0.5, half a pixel inside 1, half a pixel outside 0.
            const float coverage = std::clamp(0.5f - shape.distance(p) * s, 0.0f, 1.0f);
            if (coverage > 0.0f) paint(pixels_[index(x, y)], coverage);
        }
    }
}

void VectorRaster::fill(const VectorShape& shape, glm::vec4 color) {
    const glm::vec4 pre(glm::vec3(color) * color.a, color.a);
    // Source-over blending in premultiplied form; coverage scales colour and alpha alike.
    cover(shape, [&](glm::vec4& dst, float coverage) { dst = pre * coverage + dst * (1.0f - pre.a * coverage); });
}

void VectorRaster::erase(const VectorShape& shape) {
    // Scaling all four channels keeps the colour under a partly erased edge the same once alpha is
    // divided out.
    cover(shape, [](glm::vec4& dst, float coverage) { dst *= 1.0f - coverage; });
}

Image VectorRaster::image() const {
    Image out;
    out.width = size_;
    out.height = size_;
    out.rgba.resize(pixels_.size() * 4u);
    // Rounded to nearest (the value is never negative, so adding a half and cutting is rounding).
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
        const glm::vec4 p = pixels_[i];
        const glm::vec3 straight = p.a > 0.0f ? glm::vec3(p) / p.a : glm::vec3(0.0f);
        out.rgba[i * 4 + 0] = byte(straight.r);
        out.rgba[i * 4 + 1] = byte(straight.g);
        out.rgba[i * 4 + 2] = byte(straight.b);
        out.rgba[i * 4 + 3] = byte(p.a);
    }
    // Empty pixels take their painted neighbours' colour, so a renderer that
    // filters straight alpha shows no dark fringe round a white icon.
    const std::vector<std::uint8_t> painted = out.rgba;
    for (int y = 0; y < size_; ++y) {
        for (int x = 0; x < size_; ++x) {
            const std::size_t at = index(x, y) * 4u;
            if (painted[at + 3] != 0) continue;
            int sum[3] = {0, 0, 0};
            int count = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= size_ || ny >= size_) continue;
                    const std::size_t n = index(nx, ny) * 4u;
                    if (painted[n + 3] == 0) continue;
                    for (int c = 0; c < 3; ++c) sum[c] += painted[n + static_cast<std::size_t>(c)];
                    ++count;
                }
            }
            if (count == 0) continue;
            // Alpha stays 0, so the pixel remains invisible.
            for (int c = 0; c < 3; ++c) out.rgba[at + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(sum[c] / count);
        }
    }
    return out;
}

}  // namespace talmesa
