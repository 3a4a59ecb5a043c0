/*
 * Holds the GLSL text for the scene, shadow, sky, particle and UI passes, and turns a vertex and
 * fragment pair into a linked GL program. The stages of a pair meet by the names and types of
 * their in and out variables, so a change to one needs the same change in the other.
 * shader_with_define makes a variant of a source, whose text can then go to build_program. That
 * function compiles both stages, links them and hands the caller a program to delete, or 0 once
 * the reason is logged. All GL calls go through the GlApi passed in.
 */
#include "engine/render/shaders.hpp"

#include <string>
#include <vector>

#include "engine/core/log.hpp"

namespace talmesa {

namespace shaders {

// Attribute locations: 0 position, 1 normal, 2 colour (per vertex);
// 3..5 world matrix rows, 6 material colour, 7 x = emission (per instance).
// Composite meshes (built with PIECES defined) add 8, the vertex's piece, and
// read each piece's rows and colour (rgb, a = emission) from u_pieces: four
// texels a piece from texel i_params.y on, 1024 texels a row.
const char* const scene_vertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 i_row0;
layout(location = 4) in vec4 i_row1;
layout(location = 5) in vec4 i_row2;
layout(location = 6) in vec4 i_color;
layout(location = 7) in vec4 i_params;
#ifdef PIECES
layout(location = 8) in float a_piece;
uniform highp sampler2D u_pieces;
vec4 piece_texel(int i) { return texelFetch(u_pieces, ivec2(i & 1023, i >> 10), 0); }
#endif

uniform mat4 u_view_proj;
uniform mat4 u_shadow_matrix;
uniform float u_shadow_normal_offset;

out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
out float v_emission;
out vec4 v_shadow;

void main() {
    vec4 row0 = i_row0, row1 = i_row1, row2 = i_row2, color = i_color;
    float emission = i_params.x;
#ifdef PIECES
    int at = int(i_params.y + 0.5) + int(a_piece + 0.5) * 4;
    row0 = piece_texel(at);
    row1 = piece_texel(at + 1);
    row2 = piece_texel(at + 2);
    vec4 own = piece_texel(at + 3);
    color = i_color * vec4(own.rgb, 1.0);
    emission = own.a;
#endif
    vec4 p = vec4(a_position, 1.0);
    vec3 world = vec3(dot(row0, p), dot(row1, p), dot(row2, p));
    // Cofactors of the linear part turn normals right under any scale.
    mat3 m = transpose(mat3(row0.xyz, row1.xyz, row2.xyz));
    vec3 n = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1])) * a_normal;
    float len = length(n);
    n = len > 0.0 ? n / len : vec3(0.0, 1.0, 0.0);
    v_world = world;
    v_normal = n;
    v_color = a_color * color;
    v_emission = emission;
    v_shadow = u_shadow_matrix * vec4(world + n * u_shadow_normal_offset, 1.0);
    gl_Position = u_view_proj * vec4(world, 1.0);
}
)";

// v_shadow is used directly as map coordinates, so u_shadow_matrix must already map to 0..1;
// points outside the map count as sunlit. The fade reaches full strength 1/12 of the map in from
// its edge: 0.05 in gives 0.6. A lamp of range 10 at distance 5 gives fall 0.5, squared to 0.25,
// and a face side-on to it still gets 0.3 of that. u_point_count must stay within the 8 array
// slots. Fog from 10 to 50 is half mixed in at distance 30; when end is not beyond start, step()
// cuts hard at end and avoids dividing by zero.
const char* const scene_fragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;

in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
in float v_emission;
in vec4 v_shadow;

uniform vec3 u_camera_position;
uniform vec3 u_to_sun;
uniform vec3 u_sun_color;
uniform vec3 u_ambient_sky;
uniform vec3 u_ambient_ground;
uniform vec3 u_fog_color;
uniform vec3 u_fog;          // start, end, 1 = on
uniform int u_shadows;
uniform float u_shadow_strength;
uniform float u_shadow_texel;
uniform highp sampler2DShadow u_shadow_map;
// Lamps: position and range, colour; the first u_point_count are lit.
uniform vec4 u_point_position[8];
uniform vec4 u_point_color[8];
uniform int u_point_count;

out vec4 o_color;

float sun_visibility() {
    if (u_shadows == 0) return 1.0;
    vec3 s = v_shadow.xyz / v_shadow.w;
    if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
    // Four filtered comparisons half a texel apart and a texel wide: a soft
    // 3x3-texel edge for the price of four taps.
    vec2 d = vec2(0.5 * u_shadow_texel);
    float lit = 0.25 * (texture(u_shadow_map, vec3(s.xy + vec2(-d.x, -d.y), s.z)) +
                        texture(u_shadow_map, vec3(s.xy + vec2(d.x, -d.y), s.z)) +
                        texture(u_shadow_map, vec3(s.xy + vec2(-d.x, d.y), s.z)) +
                        texture(u_shadow_map, vec3(s.xy + vec2(d.x, d.y), s.z)));
    // Fade out towards the edge of the shadowed area rather than stopping.
    vec2 edge = min(s.xy, 1.0 - s.xy);
    float fade = clamp(min(edge.x, edge.y) * 12.0, 0.0, 1.0);
    return 1.0 - u_shadow_strength * fade * (1.0 - lit);
}

void main() {
    vec3 n = normalize(v_normal);
    vec3 base = v_color.rgb;
    float ndl = max(dot(n, u_to_sun), 0.0);
    if (ndl > 0.0) ndl *= sun_visibility();
    vec3 ambient = mix(u_ambient_ground, u_ambient_sky, 0.5 + 0.5 * n.y);
    vec3 light = ambient + u_sun_color * ndl;
    for (int i = 0; i < u_point_count; ++i) {
        vec3 to_lamp = u_point_position[i].xyz - v_world;
        float d = length(to_lamp);
        float fall = clamp(1.0 - d / u_point_position[i].w, 0.0, 1.0);
        // Wrapped a little, so a lamp also reaches faces turned slightly away, as a shaded bulb does.
        float facing = clamp(dot(n, to_lamp / max(d, 1e-3)) * 0.7 + 0.3, 0.0, 1.0);
        light += u_point_color[i].rgb * (fall * fall * facing);
    }
    vec3 lit = base * light;
    vec3 c = mix(lit, base, clamp(v_emission, 0.0, 1.0));
    if (u_fog.z > 0.5) {
        float d = distance(v_world, u_camera_position);
        float f = u_fog.y > u_fog.x ? clamp((d - u_fog.x) / (u_fog.y - u_fog.x), 0.0, 1.0) : step(u_fog.y, d);
        c = mix(c, u_fog_color, f);
    }
    o_color = vec4(c, v_color.a);
}
)";

// Positions must be worked out just as in scene_vertex, or shadows drift off their meshes; the
// attribute locations match it too. With PIECES the instance rows are ignored and the piece's own
// are fetched. For i_params.y = 1020 and piece 2, the first texel is 1020 + 2 * 4 = 1028, which is
// column 4 of row 1. Adding 0.5 before int() rounds to the nearest whole index instead of cutting
// off.
const char* const shadow_vertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 3) in vec4 i_row0;
layout(location = 4) in vec4 i_row1;
layout(location = 5) in vec4 i_row2;
layout(location = 7) in vec4 i_params;
uniform mat4 u_view_proj;
#ifdef PIECES
layout(location = 8) in float a_piece;
uniform highp sampler2D u_pieces;
vec4 piece_texel(int i) { return texelFetch(u_pieces, ivec2(i & 1023, i >> 10), 0); }
#endif
void main() {
    vec4 row0 = i_row0, row1 = i_row1, row2 = i_row2;
#ifdef PIECES
    int at = int(i_params.y + 0.5) + int(a_piece + 0.5) * 4;
    row0 = piece_texel(at);
    row1 = piece_texel(at + 1);
    row2 = piece_texel(at + 2);
#endif
    vec4 p = vec4(a_position, 1.0);
    gl_Position = u_view_proj * vec4(dot(row0, p), dot(row1, p), dot(row2, p), 1.0);
}
)";

// The pass needs only depth, which GL writes without help from the shader, but an ES program does
// not link without a fragment stage.
const char* const shadow_fragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// One triangle over the whole viewport; each pixel looks up the sky in its
// own direction (same gradient as RenderSettings::sky_color).
const char* const sky_vertex = R"(#version 300 es
uniform mat4 u_inverse_view_proj;  // of the view without its translation
out vec3 v_dir;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    // Each of these is linear across the screen, so the difference is too:
    // worked out per corner, normalised per pixel.
    vec4 far_point = u_inverse_view_proj * vec4(p, 1.0, 1.0);
    vec4 near_point = u_inverse_view_proj * vec4(p, -1.0, 1.0);
    v_dir = far_point.xyz / far_point.w - near_point.xyz / near_point.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Both branches give u_horizon at dir.y = 0, so no seam shows there. The test also keeps negative
// values out of pow(), which is undefined for them. The exponent 0.6 lifts the zenith colour
// early: dir.y = 0.5 is already about 0.66 of the way. Below the horizon the ground colour is
// complete from dir.y = -0.2 down.
const char* const sky_fragment = R"(#version 300 es
precision highp float;
in vec3 v_dir;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_ground;
out vec4 o_color;
void main() {
    vec3 dir = normalize(v_dir);
    vec3 c = dir.y >= 0.0 ? mix(u_horizon, u_zenith, pow(dir.y, 0.6))
                          : mix(u_horizon, u_ground, min(1.0, -dir.y * 5.0));
    o_color = vec4(c, 1.0);
}
)";

// Per instance: 0 = centre and size, 1 = colour. Corners come from the vertex id.
const char* const particle_vertex = R"(#version 300 es
layout(location = 0) in vec4 i_center_size;
layout(location = 1) in vec4 i_color;
uniform mat4 u_view_proj;
uniform vec3 u_camera_right;
uniform vec3 u_camera_up;
out vec2 v_corner;
out vec4 v_color;
out vec3 v_world;
void main() {
    vec2 corner = vec2((gl_VertexID & 1) == 1 ? 1.0 : -1.0, (gl_VertexID & 2) == 2 ? 1.0 : -1.0);
    vec3 world = i_center_size.xyz + (u_camera_right * corner.x + u_camera_up * corner.y) * (0.5 * i_center_size.w);
    v_corner = corner;
    v_color = i_color;
    v_world = world;
    gl_Position = u_view_proj * vec4(world, 1.0);
}
)";

// Cuts a round, soft dot out of the square: its corners lie at r = 1.41 and are dropped, alpha is
// full up to 0.55 and halves at 0.775. Fog changes the colour before the multiplication by alpha,
// so a distant particle takes the fog colour without getting more opaque. The output is
// premultiplied, so blending must add the source colour unscaled.
const char* const particle_fragment = R"(#version 300 es
precision highp float;
in vec2 v_corner;
in vec4 v_color;
in vec3 v_world;
uniform vec3 u_light;
uniform vec3 u_camera_position;
uniform vec3 u_fog_color;
uniform vec3 u_fog;
out vec4 o_color;
void main() {
    float r = length(v_corner);
    if (r > 1.0) discard;
    float a = v_color.a * (1.0 - smoothstep(0.55, 1.0, r));
    vec3 c = v_color.rgb * u_light;
    if (u_fog.z > 0.5) {
        float d = distance(v_world, u_camera_position);
        float f = u_fog.y > u_fog.x ? clamp((d - u_fog.x) / (u_fog.y - u_fog.x), 0.0, 1.0) : step(u_fog.y, d);
        c = mix(c, u_fog_color, f);
    }
    o_color = vec4(c * a, a);
}
)";

// UI quads in window pixels (y down). a_shape = half size, corner radius,
// fill (0 solid, 1 glyph coverage, 2 image, 3 + w a ring w pixels wide); a_local is the pixel's offset
// from the quad's centre, for the rounded-corner distance.
const char* const ui_vertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_local;
layout(location = 4) in vec4 a_shape;
uniform vec2 u_size;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_local;
out vec4 v_shape;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_local = a_local;
    v_shape = a_shape;
    vec2 ndc = a_position / u_size * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

// The radius is held to the shorter half side: 30 on a quad of half size 50 by 20 becomes 20. d is
// negative inside and 0 on the outline, where coverage is 0.5. A ring 2 pixels wide arrives as 5,
// and its second clamp falls to 0.5 at d = -2 and to 0 at d = -2.5, which hollows out the middle.
// Glyphs skip the distance because their texture holds the shape. Every branch writes
// premultiplied colour, so one blend mode serves them all.
const char* const ui_fragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in vec2 v_local;
in vec4 v_shape;
uniform sampler2D u_glyphs;
uniform sampler2D u_image;
out vec4 o_color;
void main() {
    vec2 half_size = v_shape.xy;
    float radius = min(v_shape.z, min(half_size.x, half_size.y));
    int fill = int(v_shape.w + 0.5);
    float coverage = 1.0;
    if (fill != 1) {
        // Signed distance to the rounded rectangle; one pixel of smoothing.
        vec2 q = abs(v_local) - (half_size - vec2(radius));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
        coverage = clamp(0.5 - d, 0.0, 1.0);
        if (fill >= 3) coverage *= clamp(0.5 + d + (v_shape.w - 3.0), 0.0, 1.0);
    }
    if (fill == 1) {
        float a = v_color.a * texture(u_glyphs, v_uv).r;
        o_color = vec4(v_color.rgb * a, a);
    } else if (fill == 2) {
        vec4 t = texture(u_image, v_uv);  // premultiplied on upload
        o_color = vec4(t.rgb * v_color.rgb, t.a) * (v_color.a * coverage);
    } else {
        float a = v_color.a * coverage;
        o_color = vec4(v_color.rgb * a, a);
    }
}
)";

}  // namespace shaders

namespace {

// Must run before the shader is deleted, since the message goes with it.
std::string shader_log(const GlApi& gl, GLuint shader) {
    GLint length = 0;
    gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the closing NUL and is 0 when there is no message. Keeping at
    // least one zeroed byte makes text.data() a valid empty string in that case.
    std::vector<char> text(static_cast<std::size_t>(std::max(length, 1)), '\0');
    gl.GetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
    return text.data();
}

// Link errors, such as stages that disagree on a varying, appear only in the program's own log, so
// shader_log cannot stand in for this.
std::string program_log(const GlApi& gl, GLuint program) {
    GLint length = 0;
    gl.GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<std::size_t>(std::max(length, 1)), '\0');
    gl.GetProgramInfoLog(program, static_cast<GLsizei>(text.size()), nullptr, text.data());
    return text.data();
}

// The caller owns the shader returned. A 0 means the reason is already logged and nothing is left
// to free.
GLuint compile(const GlApi& gl, Log& log, std::string_view name, GLenum stage, const char* source) {
    GLuint shader = gl.CreateShader(stage);
    if (shader == 0) {
        log.line("renderer: cannot create a shader for program '" + std::string(name) + "'");
        return 0;
    }
    // With no lengths given, GL reads up to the NUL. It copies the text here, so a source built by
    // shader_with_define need not outlive the call.
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint ok = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        log.line("renderer: the " + std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                 " shader of program '" + std::string(name) + "' does not compile: " + shader_log(gl, shader));
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// GLSL ES wants #version on the very first line, while the define has to come before the #ifdef
// that tests it, so it goes right between. For "#version 300 es" the newline is at 15 and the text
// is inserted at 16. The source must therefore end its #version line with a newline.
std::string shader_with_define(const char* source, std::string_view name) {
    std::string s(source);
    const std::size_t eol = s.find('\n');
    const std::size_t at = eol == std::string::npos ? s.size() : eol + 1;
    s.insert(at, "#define " + std::string(name) + "\n");
    return s;
}

GLuint build_program(const GlApi& gl, Log& log, std::string_view name, const char* vertex_source,
                     const char* fragment_source) {
    const GLuint vs = compile(gl, log, name, GL_VERTEX_SHADER, vertex_source);
    if (vs == 0) return 0;
    const GLuint fs = compile(gl, log, name, GL_FRAGMENT_SHADER, fragment_source);
    if (fs == 0) {
        // The vertex shader is not attached to a program yet, so nothing else would free it.
        gl.DeleteShader(vs);
        return 0;
    }
    GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vs);
    gl.AttachShader(program, fs);
    gl.LinkProgram(program);
    // Shaders still attached are only marked here and disappear with the program, so deleting the
    // program is the one cleanup left on either path below.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = GL_FALSE;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        log.line("renderer: program '" + std::string(name) + "' does not link: " + program_log(gl, program));
        gl.DeleteProgram(program);
        return 0;
    }
    // Uniforms start at zero, so u_glyphs and u_image both read texture unit 0 until the caller
    // assigns their units.
    return program;
}

}  // namespace talmesa
