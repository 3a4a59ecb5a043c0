#pragma once
// Small builders for the city's low-poly meshes. Every face is flat-shaded and
// wound so cross(b - a, c - a) points the way it faces; the `facing` variants
// take a hint of that way and fix the winding themselves, which keeps the
// builders free of hand-ordered corners.
#include <cstdint>

#include <glm/glm.hpp>

#include "content/city/city_layout.hpp"
#include "engine/render/mesh_data.hpp"

namespace talmesa {

// A colour picked as 0..255 per channel, as the city's meshes carry it: the
// renderer multiplies vertex colours by the light and shows them as they are.
glm::vec4 srgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, float alpha = 1.0f);

void add_triangle_facing(MeshData& mesh, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 color, glm::vec3 facing);
void add_quad_facing(MeshData& mesh, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 color,
                     glm::vec3 facing);

// A horizontal rectangle at height y facing up.
void add_ground_rect(MeshData& mesh, const Rect2& r, float y, glm::vec4 color);
// A thin mark on the ground: `length` along `dir`, `width` across it.
void add_ground_strip(MeshData& mesh, glm::vec2 center, glm::vec2 dir, float length, float width, float y,
                      glm::vec4 color);
// A vertical face over the ground segment a..b from y0 to y1, facing `outward` (ground plane).
void add_wall(MeshData& mesh, glm::vec2 a, glm::vec2 b, float y0, float y1, glm::vec4 color, glm::vec2 outward);

// A box turned by `heading_deg` about the vertical through its centre.
void add_oriented_box(MeshData& mesh, glm::vec3 center, glm::vec3 half, float heading_deg, glm::vec4 color);
// A faceted frustum standing on `base` (a cone when top_radius is 0).
void add_frustum(MeshData& mesh, glm::vec3 base, float radius, float top_radius, float height, int sides,
                 glm::vec4 color, bool bottom_cap = false);
// A low-poly ball (an octahedron split once), faces alternating between two colours.
void add_blob(MeshData& mesh, glm::vec3 center, glm::vec3 radii, glm::vec4 color_a, glm::vec4 color_b);

// The faces of `mesh` whose normal points up by at least `min_up` (0..1):
// what a map seen from straight above shows of it.
MeshData upward_faces(const MeshData& mesh, float min_up);

// The transform that puts a model at a place: translate, turn to heading, scale.
glm::mat4 place_transform(glm::vec3 position, float heading_deg, float scale);

}  // namespace talmesa
