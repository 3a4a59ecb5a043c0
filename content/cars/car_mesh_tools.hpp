#pragma once
// Builders for the cars' low-poly meshes. Faces are flat-shaded and wound so
// that cross(b - a, c - a) points outwards; the builders work the winding out
// from the shape's centre, so corners can be listed in any turning order.
#include <array>
#include <cstdint>
#include <span>

#include <glm/glm.hpp>

#include "engine/render/mesh_data.hpp"

namespace talmesa::car_mesh {

// sRGB 0..255 to the linear colour meshes carry.
glm::vec4 srgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, float alpha = 1.0f);

// A quad or triangle turned to face away from `inside`.
void quad_away(MeshData& mesh, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 color, glm::vec3 inside);
void triangle_away(MeshData& mesh, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 color, glm::vec3 inside);

// A convex six-sided block from its corners: bottom four then top four, each
// four going round the same way (left-back, right-back, right-front,
// left-front). Faces that collapse to nothing are left out, so wedges work too.
void add_block(MeshData& mesh, const std::array<glm::vec3, 8>& corners, glm::vec4 color);

// A block whose cross-section is the same at every x: `profile` is a convex
// outline in the (z, y) plane, extruded from x0 to x1.
void add_side_extrusion(MeshData& mesh, std::span<const glm::vec2> profile, float x0, float x1, glm::vec4 color);

// A cylinder lying along x (a wheel, a tyre), `sides` faceted, from x0 to x1.
void add_x_cylinder(MeshData& mesh, glm::vec3 center, float radius, float x0, float x1, int sides, glm::vec4 color,
                    bool caps = true);

// A flat ring in the x = const plane facing `facing_x` (+1 or -1).
void add_x_ring(MeshData& mesh, glm::vec3 center, float inner, float outer, int sides, glm::vec4 color,
                float facing_x, float phase = 0.0f);

// A flat disc in the x = const plane facing `facing_x`.
void add_x_disc(MeshData& mesh, glm::vec3 center, float radius, int sides, glm::vec4 color, float facing_x,
                float phase = 0.0f);

// Appends `part` rotated by Euler degrees (the engine's Ry * Rx * Rz) and moved.
void append_rotated(MeshData& mesh, const MeshData& part, glm::vec3 euler_degrees, glm::vec3 offset = glm::vec3(0.0f));

// Every vertex moved by `offset` (a model's origin moved to where the game wants it).
void translate(MeshData& mesh, glm::vec3 offset);

}  // namespace talmesa::car_mesh
