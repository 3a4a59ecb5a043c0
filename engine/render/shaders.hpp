#pragma once
// GLSL ES 3.00 sources of the renderer's programs, and building them.
#include <string>
#include <string_view>

#include "engine/render/gl_api.hpp"

namespace talmesa {

class Log;

namespace shaders {
extern const char* const scene_vertex;
extern const char* const scene_fragment;
extern const char* const shadow_vertex;
extern const char* const shadow_fragment;
extern const char* const sky_vertex;
extern const char* const sky_fragment;
extern const char* const particle_vertex;
extern const char* const particle_fragment;
extern const char* const ui_vertex;
extern const char* const ui_fragment;
}  // namespace shaders

// The source with `#define NAME` after its #version line.
std::string shader_with_define(const char* source, std::string_view name);

// Compiles and links one program; on failure logs which program and stage
// failed with the driver's message, and returns 0.
GLuint build_program(const GlApi& gl, Log& log, std::string_view name, const char* vertex_source,
                     const char* fragment_source);

}  // namespace talmesa
