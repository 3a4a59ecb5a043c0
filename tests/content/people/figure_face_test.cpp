// Faces that read as faces from the cameras the game has: eyes, brows and a
// mouth on the face, not sunk in it, and no slope under the mouth big enough
// to fall into shade and read as a beard.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "content/people/figure_look.hpp"
#include "content/people/figure_meshes.hpp"
#include "content/people/figure_proportions.hpp"

namespace talmesa {
namespace {

struct Triangle {
    glm::vec3 a, b, c;
    glm::vec4 color;
    glm::vec3 normal() const { return glm::normalize(glm::cross(b - a, c - a)); }
    float area() const { return 0.5f * glm::length(glm::cross(b - a, c - a)); }
    glm::vec3 middle() const { return (a + b + c) / 3.0f; }
};

std::vector<Triangle> triangles(const MeshData& m) {
    std::vector<Triangle> out;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vertex& a = m.vertices[m.indices[i]];
        out.push_back({a.position, m.vertices[m.indices[i + 1]].position, m.vertices[m.indices[i + 2]].position, a.color});
    }
    return out;
}

// Where a ray from the front (+z, looking along -z) at (x, y) first meets the head.
std::optional<std::size_t> first_hit(const std::vector<Triangle>& tris, float x, float y) {
    const glm::vec3 from{x, y, 1.0f}, dir{0.0f, 0.0f, -1.0f};
    std::optional<std::size_t> best;
    float nearest = 1e9f;
    for (std::size_t i = 0; i < tris.size(); ++i) {
        const Triangle& t = tris[i];
        const glm::vec3 e1 = t.b - t.a, e2 = t.c - t.a, p = glm::cross(dir, e2);
        const float det = glm::dot(e1, p);
        if (std::abs(det) < 1e-12f) continue;
        const glm::vec3 s = from - t.a;
        const float u = glm::dot(s, p) / det;
        const glm::vec3 q = glm::cross(s, e1);
        const float v = glm::dot(dir, q) / det;
        const float d = glm::dot(e2, q) / det;
        if (u < 0.0f || v < 0.0f || u + v > 1.0f || d <= 0.0f || d >= nearest) continue;
        nearest = d;
        best = i;
    }
    return best;
}

bool is_skin(const Triangle& t) { return t.color.r > 0.99f && t.color.g > 0.99f && t.color.b > 0.99f; }

std::vector<FigureLook> every_look() {
    std::vector<FigureLook> looks;
    for (Gender g : {Gender::man, Gender::woman}) {
        looks.push_back(player_look(g));
        for (const FigureLook& l : pedestrian_looks(g)) looks.push_back(l);
    }
    return looks;
}

TEST(FigureFace, FeaturesSitOnTheFaceAndNoShadedSlopeUnderTheMouth) {
    for (const FigureLook& look : every_look()) {
        SCOPED_TRACE(look.name);
        const FigureProportions p = FigureProportions::for_gender(look.gender);
        const std::vector<Triangle> tris = triangles(make_figure_part_mesh(FigurePart::head, p, look));
        ASSERT_FALSE(tris.empty());

        // Every eye, brow, mouth and nose face is what is seen from the front where it lies.
        int features = 0;
        for (std::size_t i = 0; i < tris.size(); ++i) {
            if (is_skin(tris[i]) || tris[i].normal().z < 0.5f) continue;
            ++features;
            const glm::vec3 m = tris[i].middle();
            const auto hit = first_hit(tris, m.x, m.y);
            ASSERT_TRUE(hit.has_value());
            EXPECT_FALSE(is_skin(tris[*hit])) << "a feature at y " << m.y << " is hidden under the skin";
        }
        EXPECT_GE(features, 10) << "two eyes, two brows and a mouth, two triangles each";

        // Of the skin the front view sees, the share that faces well down (a
        // slope under the mouth the sun never reaches) stays a thin chin line.
        float seen = 0.0f, shaded = 0.0f;
        for (const Triangle& t : tris) {
            const glm::vec3 n = t.normal();
            if (!is_skin(t) || n.z <= 0.2f) continue;
            const float shown = t.area() * n.z;
            seen += shown;
            if (n.y < -0.4f) shaded += shown;
        }
        ASSERT_GT(seen, 0.0f);
        EXPECT_LT(shaded / seen, 0.06f) << "of the face faces the ground";
    }
}

}  // namespace
}  // namespace talmesa
