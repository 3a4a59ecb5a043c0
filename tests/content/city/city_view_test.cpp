// A street-level picture of the built city, for looking at facades by eye:
// TALMESA_CITY_VIEW=out.png (and optionally TALMESA_CITY_VIEW_EYE=x,y,z,yaw,pitch).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "content/city/city_map.hpp"
#include "tests/content/city/city_test_support.hpp"

namespace talmesa {
namespace {

// Colours are shown as they are, as the game's renderer does.
std::uint8_t to_8bit(float c) { return static_cast<std::uint8_t>(std::lround(255.0f * std::clamp(c, 0.0f, 1.0f))); }

// Draws the city with a small software rasteriser: draw projects each mesh into shared depth and
// colour buffers, and the colours then become the bytes of the image. The one thing checked is
// that the file could be written.
TEST(CityView, WritesStreetLevelPictureWhenAsked) {
    const char* out = std::getenv("TALMESA_CITY_VIEW");
    if (out == nullptr) GTEST_SKIP();
    const CityLayout& c = city_test::shipped_city();
    const CityGeometry& g = city_test::shipped_geometry();
    float eye_x = c.player_start.position.x, eye_y = c.player_start.position.y + 1.6f, eye_z = c.player_start.position.z;
    float yaw = c.player_start.heading_deg, pitch = -5.0f;
    // The values are filled in order, so a shorter list keeps the defaults for the rest: "10,2,30"
    // moves the eye but leaves the player's heading and the pitch of -5.
    if (const char* e = std::getenv("TALMESA_CITY_VIEW_EYE")) std::sscanf(e, "%f,%f,%f,%f,%f", &eye_x, &eye_y, &eye_z, &yaw, &pitch);
    const int w = 960, h = 540;
    const glm::vec3 eye{eye_x, eye_y, eye_z};
    const glm::vec2 f2 = heading_direction(yaw);
    // The heading lies on the ground plane, so its y becomes the world's z. Scaling both by
    // cos(pitch) keeps the vector at unit length as it tilts, and a negative pitch looks down.
    const glm::vec3 fwd = glm::normalize(glm::vec3(f2.x * std::cos(glm::radians(pitch)), std::sin(glm::radians(pitch)), f2.y * std::cos(glm::radians(pitch))));
    // The world's right of a heading is cross(up, forward); keep it on the picture's right.
    const glm::vec3 right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), fwd));
    const glm::vec3 up = glm::cross(fwd, right);
    // Half the width over tan(35°) gives a 70° horizontal view: focal is about 685, and a point
    // 35° off the centre line lands on the picture's edge.
    const float focal = 0.5f * static_cast<float>(w) / std::tan(glm::radians(35.0f));
    // Starting at the largest float lets the first surface on a pixel win. Pixels that nothing
    // covers keep the sky colour set below.
    std::vector<float> depth(static_cast<std::size_t>(w * h), std::numeric_limits<float>::max());
    std::vector<glm::vec3> color(static_cast<std::size_t>(w * h), glm::vec3(0.55f, 0.72f, 0.9f));
    const glm::vec3 sun = glm::normalize(glm::vec3(-0.4f, 0.8f, 0.35f));
    auto draw = [&](const MeshData& m, const glm::mat4& t) {
        for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            glm::vec3 p[3];
            glm::vec2 s[3];
            float z[3];
            bool behind = false;
            for (int k = 0; k < 3; ++k) {
                p[k] = glm::vec3(t * glm::vec4(m.vertices[m.indices[i + static_cast<std::size_t>(k)]].position, 1.0f));
                const glm::vec3 d = p[k] - eye;
                z[k] = glm::dot(d, fwd);
                // A triangle with any corner nearer than 0.3 along the view is dropped whole, not
                // clipped, so the divisions by z further down never meet zero or a negative depth.
                if (z[k] < 0.3f) behind = true;
                s[k] = {0.5f * static_cast<float>(w) + focal * glm::dot(d, right) / z[k], 0.5f * static_cast<float>(h) - focal * glm::dot(d, up) / z[k]};
            }
            if (behind) continue;
            const glm::vec3 n = glm::normalize(glm::mat3(t) * m.vertices[m.indices[i]].normal);
            if (glm::dot(n, eye - p[0]) <= 0.0f) continue;  // back faces are culled, as the renderer will
            // Twice the signed area on screen. The sign is kept because the weights below divide
            // by it, which makes them positive inside the triangle for either winding; edge-on
            // triangles are skipped before that division.
            const float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[1].y - s[0].y) * (s[2].x - s[0].x);
            if (std::abs(area) < 1e-6f) continue;
            const glm::vec3 lit = glm::vec3(m.vertices[m.indices[i]].color) * (0.45f + 0.55f * std::max(0.0f, glm::dot(n, sun)));
            // The box is cut to the picture. A triangle wholly off the left side, with its largest
            // x at -50, gives x0 = 0 and x1 = -49, so the loop doesn't run.
            const int x0 = std::max(0, static_cast<int>(std::min({s[0].x, s[1].x, s[2].x})));
            const int x1 = std::min(w - 1, static_cast<int>(std::max({s[0].x, s[1].x, s[2].x})) + 1);
            const int y0 = std::max(0, static_cast<int>(std::min({s[0].y, s[1].y, s[2].y})));
            const int y1 = std::min(h - 1, static_cast<int>(std::max({s[0].y, s[1].y, s[2].y})) + 1);
            for (int y = y0; y <= y1; ++y) {
                for (int x = x0; x <= x1; ++x) {
                    const glm::vec2 q{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                    const float a = ((s[1].x - q.x) * (s[2].y - q.y) - (s[1].y - q.y) * (s[2].x - q.x)) / area;
                    const float b = ((s[2].x - q.x) * (s[0].y - q.y) - (s[2].y - q.y) * (s[0].x - q.x)) / area;
                    const float cc = 1.0f - a - b;
                    if (a < 0 || b < 0 || cc < 0) continue;
                    // Across the screen 1/z changes linearly while z does not. Halfway between
                    // corners at depths 2 and 6, inv is 0.25 + 0.083 and d is 3, not 4.
                    const float inv = a / z[0] + b / z[1] + cc / z[2];
                    const float d = 1.0f / inv;
                    const std::size_t idx = static_cast<std::size_t>(y * w + x);
                    if (d >= depth[idx]) continue;
                    depth[idx] = d;
                    // No haze up to 150, half at 450, full from 750 on.
                    const float fog = std::clamp((d - 150.0f) / 600.0f, 0.0f, 1.0f);
                    color[idx] = glm::mix(lit, glm::vec3(0.6f, 0.74f, 0.88f), fog);
                }
            }
        }
    };
    for (const CityChunk& ch : g.chunks) draw(ch.mesh, glm::mat4(1.0f));
    draw(g.seabed, glm::mat4(1.0f));
    draw(g.sea, glm::mat4(1.0f));
    for (const InstancedModel& m : g.models) {
        for (const glm::mat4& t : m.transforms) {
            // The fourth column of the transform is the instance's position, so the distance is
            // measured to its origin and not to its nearest face.
            if (glm::distance(glm::vec3(t[3]), eye) < 400.0f) draw(m.mesh, t);
        }
    }
    CityMapImage img;
    img.width = w;
    img.height = h;
    img.rgb.resize(static_cast<std::size_t>(w * h * 3));
    for (std::size_t i = 0; i < color.size(); ++i) {
        img.rgb[i * 3] = to_8bit(color[i].r);
        img.rgb[i * 3 + 1] = to_8bit(color[i].g);
        img.rgb[i * 3 + 2] = to_8bit(color[i].b);
    }
    EXPECT_TRUE(write_city_map_png(img, out));
}

}  // namespace
}  // namespace talmesa
