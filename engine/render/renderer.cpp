/*
 * Draws a scene's enabled cameras and then the UI through OpenGL ES 3.0, keeping GPU copies of
 * meshes, glyph pages and images between frames. For each camera, visible things are collected
 * into batches first; then come the shadow map, opaque batches, sky, see-through batches and
 * particles. Collecting also uploads meshes and fills the shared piece texels, so drawing depends
 * on it. `target_fbo` is the framebuffer passes return to: the caller's, or the multisampled one
 * during an anti-aliased scene. Nothing draws before init succeeds, and render belongs before
 * render_ui, as it resets the statistics and advances the frame count.
 */
#include "engine/render/renderer.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/batching.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/composite_renderer.hpp"
#include "engine/render/culling.hpp"
#include "engine/render/instanced_mesh_renderer.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/quality.hpp"
#include "engine/render/point_light.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/render_world.hpp"
#include "engine/render/shaders.hpp"
#include "engine/text/glyph_atlas.hpp"

namespace talmesa {

namespace {

// Attributes 0 to 2 hold the mesh vertex, 3 to 7 the five vec4s of InstanceData, and 8 the piece
// number of a composite vertex. The shaders have to use the same locations.
constexpr GLuint kInstanceFirstAttribute = 3;
constexpr GLuint kInstanceAttributes = 5;
constexpr GLuint kPieceAttribute = 8;
// The texture of composite pieces: 1024 texels a row, on this unit.
constexpr int kPieceTextureWidth = 1024;
// Unit 0 is the shadow map, 1 and 2 are the UI's glyphs and image. The `u_pieces` uniforms are set
// to a literal 3, which has to match this unit.
constexpr GLenum kPieceTextureUnit = GL_TEXTURE3;
// Textures the UI stopped using are freed after this many frames.
constexpr std::uint64_t kTextureKeepFrames = 300;

// GL takes byte offsets into a bound buffer through a pointer parameter; the result is not an
// address to read from.
const void* offset_ptr(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// A mesh's buffers on the GPU, filed under the Mesh's address. `owner` does not keep the mesh
// alive: once it expires, collect_garbage frees the buffers. `version` is the mesh version
// uploaded last.
struct GpuMesh {
    std::weak_ptr<Mesh> owner;
    GLuint vao = 0;
    GLuint vertices = 0;
    GLuint indices = 0;
    GLuint pieces = 0;  // composite meshes only
    // Whole triangles' worth; 0 for a mesh whose indices were refused, which draw_batches then
    // passes over.
    GLsizei index_count = 0;
    std::uint64_t version = 0;
    bool composite = false;
};

// A glyph page or UI image on the GPU. Version and size tell when it has to be uploaded again;
// `last_used` is the frame that last asked for it, by which render_ui decides when to free it.
struct GpuTexture {
    GLuint texture = 0;
    std::uint64_t version = 0;
    std::uint64_t last_used = 0;
    int width = 0;
    int height = 0;
};

// Uploaded as it stands: position with the size in w, then the colour. The attribute setup in
// build_programs relies on these being two vec4s in a row.
struct ParticleInstance {
    glm::vec4 center_size;
    glm::vec4 color;
};

// One corner of a UI quad. `local` is its offset from the centre of the quad before clipping;
// `shape` holds half width, half height, corner radius and fill mode, and is the same at all four
// corners.
struct UiVertex {
    glm::vec2 position;
    glm::vec2 uv;
    glm::vec4 color;
    glm::vec2 local;
    glm::vec4 shape;
};

// A run of consecutive quads drawn with one call. A texture of 0 means that no quad so far needs
// one, so a later quad may still fill that slot.
struct UiBatch {
    GLuint glyphs = 0;
    GLuint image = 0;
    std::size_t first_quad = 0;
    std::size_t quad_count = 0;
};

// The per-pass view of a camera after quality scaling.
struct View {
    glm::vec3 eye{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    glm::mat4 view{1.0f};
    glm::mat4 proj{1.0f};
    glm::mat4 view_proj{1.0f};
    Frustum frustum;
    // The camera's far distance after the quality level's scale. Layer limits, fog and the reach
    // of shadows are all held against this, not against the camera's own value.
    float far_distance = 0.0f;
    float aspect = 1.0f;
};

// Uniform locations of one scene program. GL silently ignores a value set at location -1, so a
// uniform that a variant does not have needs no special case.
struct ProgramScene {
    GLuint id = 0;
    GLint view_proj = -1, shadow_matrix = -1, shadow_normal_offset = -1, camera_position = -1, to_sun = -1,
          sun_color = -1, point_position = -1, point_color = -1, point_count = -1, ambient_sky = -1, ambient_ground = -1, fog_color = -1, fog = -1, shadows = -1,
          shadow_strength = -1, shadow_texel = -1, shadow_map = -1, pieces = -1;
};
struct ProgramShadow {
    GLuint id = 0;
    GLint view_proj = -1, pieces = -1;
};
struct ProgramSky {
    GLuint id = 0;
    GLint inverse_view_proj = -1, zenith = -1, horizon = -1, ground = -1;
};
struct ProgramParticle {
    GLuint id = 0;
    GLint view_proj = -1, camera_right = -1, camera_up = -1, light = -1, camera_position = -1, fog_color = -1,
          fog = -1;
};
struct ProgramUi {
    GLuint id = 0;
    GLint size = -1, glyphs = -1, image = -1;
};

void set_vec3(const GlApi& gl, GLint loc, glm::vec3 v) { gl.Uniform3f(loc, v.x, v.y, v.z); }

}  // namespace

struct Renderer::Impl {
    GlApi gl;
    Log* log = nullptr;
    bool ready = false;
    std::string version;
    std::string device;
    // The High preset. set_quality clamps, so this is a valid index at all times.
    int quality = 3;

    ProgramScene scene_program;
    ProgramScene scene_pieces_program;  // the same for composite meshes
    ProgramShadow shadow_program;
    ProgramShadow shadow_pieces_program;
    ProgramSky sky_program;
    ProgramParticle particle_program;
    ProgramUi ui_program;

    // Shared by the shadow and colour passes. An upload replaces the whole content, so a pass has
    // to upload its own batches before it draws them.
    GLuint instance_buffer = 0;
    GLuint particle_buffer = 0;
    GLuint particle_vao = 0;
    // Has no attributes: the sky's three vertices read nothing from a buffer.
    GLuint empty_vao = 0;
    GLuint ui_vao = 0;
    GLuint ui_vertices = 0;
    GLuint ui_indices = 0;
    // How many quads the index buffer covers now. It grows with the longest UI list seen and goes
    // back to 0 when the buffer is deleted.
    std::size_t ui_index_quads = 0;

    GLuint shadow_fbo = 0;
    GLuint shadow_texture = 0;
    int shadow_size = 0;
    GLuint dummy_shadow = 0;

    // Where each composite instance's pieces stand this camera (both passes).
    GLuint piece_texture = 0;
    // Rows the texture has storage for, which may be more than the current camera fills.
    int piece_texture_rows = 0;
    // Four texels a piece: three matrix rows, then the colour with `params.x` in w. Instances
    // store offsets into this list, so it is emptied once per camera, before anything is
    // collected.
    std::vector<glm::vec4> piece_texels;
    // Set when collecting adds texels and cleared by the upload, so that the colour pass does not
    // send again what the shadow pass has sent.
    bool pieces_dirty = false;

    // The multisampled picture of the high level, resolved into the target.
    GLuint msaa_fbo = 0;
    GLuint msaa_color = 0;
    GLuint msaa_depth = 0;
    glm::ivec2 msaa_size{0, 0};
    int msaa_samples = 0;   // what the driver gave
    int msaa_asked = 0;     // what the level asked for (more, when the driver gave fewer)
    // Alpha bits of the target this picture was made for; when they change, the picture is made
    // again in the matching format.
    GLint msaa_alpha_bits = -1;
    bool msaa_failed = false;

    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::map<std::pair<const GlyphAtlas*, int>, GpuTexture> glyph_pages;
    std::unordered_map<const Image*, GpuTexture> images;

    BatchBuilder batches;
    BatchBuilder shadow_batches;
    std::vector<ParticleInstance> particle_instances;
    std::vector<UiVertex> ui_vertices_cpu;
    std::vector<UiBatch> ui_batches;

    FrameStats stats;
    // Counts calls of render, also those that draw nothing. UI textures are aged by it.
    std::uint64_t frame = 0;
    glm::ivec2 last_size{0, 0};
    GLint target_fbo = 0;
    bool warned_bad_image = false;
    bool warned_no_atlas = false;
    // Not reset between frames: the limit in report_gl_errors holds for the renderer's whole life.
    int gl_errors_logged = 0;

    bool build_programs();
    void destroy_all();
    GpuMesh* ensure_mesh(const std::shared_ptr<Mesh>& mesh);
    void collect_garbage();
    void report_gl_errors(const char* where);
    GLuint glyph_texture(const GlyphAtlas& atlas, int page);
    GLuint image_texture(const Image& image);
    bool ensure_shadow_map(int size);
    bool ensure_msaa(glm::ivec2 size, int samples);
    GLenum build_msaa(glm::ivec2 size, int samples, GLint alpha_bits);
    void release_msaa();

    void render_scene(Scene& scene, glm::ivec2 size);
    void render_camera(Camera& camera, RenderWorld& world, const RenderSettings& settings, glm::ivec2 size);
    void collect(BatchBuilder& out, RenderWorld& world, const Camera& camera, const View& view, bool shadow_pass,
                 const Frustum& frustum);
    bool shadow_pass(const Camera& camera, RenderWorld& world, const RenderSettings& settings, const View& view,
                     glm::mat4& shadow_matrix, float& texel_world);
    void collect_composites(BatchBuilder& out, RenderWorld& world, const Camera& camera, const View& view,
                            bool shadow_pass, const Frustum& frustum);
    void upload_instances(const BatchBuilder& b);
    void upload_pieces();
    void set_scene_uniforms(const ProgramScene& p, const View& view, const RenderSettings& settings,
                            const glm::mat4& shadow_matrix, float shadow_texel_world, bool shadows, glm::vec3 fog);
    void draw_batches(const BatchBuilder& b, bool transparent, bool shadow);
    void draw_sky(const RenderSettings& settings, const View& view);
    void draw_particles(RenderWorld& world, const Camera& camera, const RenderSettings& settings, const View& view,
                        glm::vec3 fog);
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() { shutdown(); }

// Gets the GL functions through SDL, so a context made by SDL has to be current on this thread.
bool Renderer::init(Log& log) {
    return init(log, [](const char* name) { return SDL_GL_GetProcAddress(name); });
}

// May be called again, as it first frees what an earlier success made. Answers false when a GL
// function is missing, no context is current, the version is too old or the setup fails; `ready`
// then stays false and the drawing calls draw nothing.
bool Renderer::init(Log& log, const GlLoader& loader) {
    shutdown();
    Impl& m = *impl_;
    // Only the address is kept, and later passes log through it: the log has to outlive the
    // renderer.
    m.log = &log;
    std::string missing;
    if (!m.gl.load(loader, missing)) {
        log.line("renderer: the GL function " + missing + " is missing (no OpenGL ES 3.0 context?)");
        return false;
    }
    const auto* version = reinterpret_cast<const char*>(m.gl.GetString(GL_VERSION));
    const auto* device = reinterpret_cast<const char*>(m.gl.GetString(GL_RENDERER));
    if (!version) {
        log.line("renderer: no current GL context");
        return false;
    }
    m.version = version;
    m.device = device ? device : "";
    // "OpenGL ES 3.x ..."; anything older lacks instancing and GLSL ES 3.00.
    const std::string prefix = "OpenGL ES ";
    // `rfind` from 0 tests the start of the string. "OpenGL ES 3.2" has its '3' at index 10, just
    // past the prefix; "OpenGL ES-CM 1.1" already fails the prefix. The length is checked before
    // that index is read.
    if (m.version.rfind(prefix, 0) != 0 || m.version.size() <= prefix.size() || m.version[prefix.size()] < '3') {
        log.line("renderer: needs OpenGL ES 3.0 or newer, the context is '" + m.version + "'");
        return false;
    }
    if (!m.build_programs()) {
        // `ready` is still false here, so shutdown would not free what was made before the
        // failure.
        m.destroy_all();
        return false;
    }
    m.ready = true;
    log.line("renderer: " + m.version + " on " + m.device);
    return true;
}

bool Renderer::ready() const { return impl_->ready; }

// Needs the context to be current still, so call it, or destroy the renderer, before the context
// goes. A second call finds `ready` false and frees nothing.
void Renderer::shutdown() {
    if (impl_->ready) impl_->destroy_all();
    impl_->ready = false;
}

FrameStats Renderer::stats() const { return impl_->stats; }

// Out-of-range indices become the nearest level, so 7 is stored as 3. No GL work happens here: the
// next render reads the index and adapts its targets.
void Renderer::set_quality(int index) { impl_->quality = clamp_quality(index); }
int Renderer::quality() const { return impl_->quality; }
const std::string& Renderer::gl_version() const { return impl_->version; }
const std::string& Renderer::gl_device() const { return impl_->device; }

// ---------------------------------------------------------------------------
// Setup and teardown

bool Renderer::Impl::build_programs() {
    const GlApi& g = gl;
    scene_program.id = build_program(g, *log, "scene", shaders::scene_vertex, shaders::scene_fragment);
    shadow_program.id = build_program(g, *log, "shadow", shaders::shadow_vertex, shaders::shadow_fragment);
    sky_program.id = build_program(g, *log, "sky", shaders::sky_vertex, shaders::sky_fragment);
    particle_program.id = build_program(g, *log, "particles", shaders::particle_vertex, shaders::particle_fragment);
    ui_program.id = build_program(g, *log, "ui", shaders::ui_vertex, shaders::ui_fragment);
    // Composite meshes use the same sources with PIECES defined. The uniform names stay alike, so
    // one function can set up either variant.
    const std::string scene_pieces = shader_with_define(shaders::scene_vertex, "PIECES");
    const std::string shadow_pieces = shader_with_define(shaders::shadow_vertex, "PIECES");
    scene_pieces_program.id =
        build_program(g, *log, "scene (composite)", scene_pieces.c_str(), shaders::scene_fragment);
    shadow_pieces_program.id =
        build_program(g, *log, "shadow (composite)", shadow_pieces.c_str(), shaders::shadow_fragment);
    // Tested after all seven have been tried, so a failure in the first does not keep the others
    // from being compiled.
    if (!scene_program.id || !shadow_program.id || !sky_program.id || !particle_program.id || !ui_program.id ||
        !scene_pieces_program.id || !shadow_pieces_program.id)
        return false;

    auto loc = [&](GLuint program, const char* name) { return g.GetUniformLocation(program, name); };
    // Locations belong to one linked program: the names are the same in both variants, but the
    // numbers may differ.
    for (ProgramScene* sp : {&scene_program, &scene_pieces_program}) {
        ProgramScene& s = *sp;
        s.view_proj = loc(s.id, "u_view_proj");
        s.shadow_matrix = loc(s.id, "u_shadow_matrix");
        s.shadow_normal_offset = loc(s.id, "u_shadow_normal_offset");
        s.camera_position = loc(s.id, "u_camera_position");
        s.to_sun = loc(s.id, "u_to_sun");
        s.sun_color = loc(s.id, "u_sun_color");
        s.ambient_sky = loc(s.id, "u_ambient_sky");
        s.point_position = loc(s.id, "u_point_position");
        s.point_color = loc(s.id, "u_point_color");
        s.point_count = loc(s.id, "u_point_count");
        s.ambient_ground = loc(s.id, "u_ambient_ground");
        s.fog_color = loc(s.id, "u_fog_color");
        s.fog = loc(s.id, "u_fog");
        s.shadows = loc(s.id, "u_shadows");
        s.shadow_strength = loc(s.id, "u_shadow_strength");
        s.shadow_texel = loc(s.id, "u_shadow_texel");
        s.shadow_map = loc(s.id, "u_shadow_map");
        s.pieces = loc(s.id, "u_pieces");
    }
    for (ProgramShadow* sp : {&shadow_program, &shadow_pieces_program}) {
        sp->view_proj = loc(sp->id, "u_view_proj");
        sp->pieces = loc(sp->id, "u_pieces");
    }
    sky_program.inverse_view_proj = loc(sky_program.id, "u_inverse_view_proj");
    sky_program.zenith = loc(sky_program.id, "u_zenith");
    sky_program.horizon = loc(sky_program.id, "u_horizon");
    sky_program.ground = loc(sky_program.id, "u_ground");
    ProgramParticle& p = particle_program;
    p.view_proj = loc(p.id, "u_view_proj");
    p.camera_right = loc(p.id, "u_camera_right");
    p.camera_up = loc(p.id, "u_camera_up");
    p.light = loc(p.id, "u_light");
    p.camera_position = loc(p.id, "u_camera_position");
    p.fog_color = loc(p.id, "u_fog_color");
    p.fog = loc(p.id, "u_fog");
    ui_program.size = loc(ui_program.id, "u_size");
    ui_program.glyphs = loc(ui_program.id, "u_glyphs");
    ui_program.image = loc(ui_program.id, "u_image");

    g.GenBuffers(1, &instance_buffer);
    g.GenBuffers(1, &particle_buffer);
    g.GenVertexArrays(1, &empty_vao);

    g.GenVertexArrays(1, &particle_vao);
    g.BindVertexArray(particle_vao);
    g.BindBuffer(GL_ARRAY_BUFFER, particle_buffer);
    // Divisor 1 moves these on once per particle instead of once per vertex, so the four corners
    // of a quad read the same values.
    for (GLuint i = 0; i < 2; ++i) {
        g.EnableVertexAttribArray(i);
        g.VertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), offset_ptr(i * sizeof(glm::vec4)));
        g.VertexAttribDivisor(i, 1);
    }

    g.GenVertexArrays(1, &ui_vao);
    g.GenBuffers(1, &ui_vertices);
    g.GenBuffers(1, &ui_indices);
    g.BindVertexArray(ui_vao);
    g.BindBuffer(GL_ARRAY_BUFFER, ui_vertices);
    // The element buffer is remembered by the vertex array bound here. The GL_ARRAY_BUFFER binding
    // is not; each VertexAttribPointer call below takes it in.
    g.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ui_indices);
    const GLsizei stride = sizeof(UiVertex);
    g.EnableVertexAttribArray(0);
    g.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, offset_ptr(offsetof(UiVertex, position)));
    g.EnableVertexAttribArray(1);
    g.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, offset_ptr(offsetof(UiVertex, uv)));
    g.EnableVertexAttribArray(2);
    g.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, offset_ptr(offsetof(UiVertex, color)));
    g.EnableVertexAttribArray(3);
    g.VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, offset_ptr(offsetof(UiVertex, local)));
    g.EnableVertexAttribArray(4);
    g.VertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, offset_ptr(offsetof(UiVertex, shape)));
    g.BindVertexArray(0);

    // A 1x1 depth texture stands in for the shadow map when there are no shadows.
    g.GenTextures(1, &dummy_shadow);
    g.BindTexture(GL_TEXTURE_2D, dummy_shadow);
    // The largest depth there is. With GL_LEQUAL a comparison with any depth from 0 to 1 passes,
    // which reads as lit.
    const GLuint far_depth = 0xffffffffu;
    g.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &far_depth);
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Set as for the real shadow map, since the same `u_shadow_map` sampler reads whichever of the
    // two is bound.
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    g.BindTexture(GL_TEXTURE_2D, 0);

    g.GenTextures(1, &piece_texture);
    g.BindTexture(GL_TEXTURE_2D, piece_texture);
    // The texels are numbers, not a picture: blending neighbours would mix one piece's matrix with
    // another's. ES 3.0 does not promise filtering for 32-bit float textures either.
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g.BindTexture(GL_TEXTURE_2D, 0);
    // No storage yet: the first upload finds 0 rows and allocates at least 16.
    piece_texture_rows = 0;

    // GL holds an error until it is asked for, so this one check covers the whole setup above, and
    // also whatever was left unread before init.
    const GLenum err = g.GetError();
    if (err != GL_NO_ERROR) {
        log->line("renderer: GL error " + std::to_string(err) + " while setting up");
        return false;
    }
    return true;
}

// Also clears up after a build_programs that stopped halfway: names still at 0 are skipped, and
// deleted ones are set to 0 so that a second run does not delete them again.
void Renderer::Impl::destroy_all() {
    const GlApi& g = gl;
    if (!g.loaded()) return;
    for (auto& [key, m] : meshes) {
        g.DeleteVertexArrays(1, &m.vao);
        g.DeleteBuffers(1, &m.vertices);
        g.DeleteBuffers(1, &m.indices);
        if (m.pieces) g.DeleteBuffers(1, &m.pieces);
    }
    meshes.clear();
    for (auto& [key, t] : glyph_pages) g.DeleteTextures(1, &t.texture);
    glyph_pages.clear();
    for (auto& [key, t] : images) g.DeleteTextures(1, &t.texture);
    images.clear();
    for (GLuint* p : {&scene_program.id, &shadow_program.id, &sky_program.id, &particle_program.id, &ui_program.id,
                      &scene_pieces_program.id, &shadow_pieces_program.id})
        if (*p) g.DeleteProgram(*p), *p = 0;
    for (GLuint* b : {&instance_buffer, &particle_buffer, &ui_vertices, &ui_indices})
        if (*b) g.DeleteBuffers(1, b), *b = 0;
    for (GLuint* v : {&particle_vao, &empty_vao, &ui_vao})
        if (*v) g.DeleteVertexArrays(1, v), *v = 0;
    // The remembered sizes go back to 0 with their objects. If `ui_index_quads` stayed at 256, the
    // empty index buffer of the next init would pass for a filled one.
    piece_texture_rows = 0;
    for (GLuint* t : {&shadow_texture, &dummy_shadow, &piece_texture})
        if (*t) g.DeleteTextures(1, t), *t = 0;
    if (shadow_fbo) g.DeleteFramebuffers(1, &shadow_fbo), shadow_fbo = 0;
    shadow_size = 0;
    release_msaa();
    ui_index_quads = 0;
}

// Brings the GPU copy up to the mesh's current version and answers with its entry. An unchanged
// mesh returns at once; a changed one keeps its vertex array and gets its buffers refilled. This
// runs while collecting, because draw_batches just looks entries up and makes none. `mesh` must
// not be null.
GpuMesh* Renderer::Impl::ensure_mesh(const std::shared_ptr<Mesh>& mesh) {
    const GlApi& g = gl;
    // Adds an empty entry for a mesh not seen before; its `vao` of 0 marks it as not yet made.
    GpuMesh& m = meshes[mesh.get()];
    // A new Mesh may sit where a freed one was: the weak owner tells them apart.
    const bool same_owner = !m.owner.expired() && m.owner.lock() == mesh;
    // Two different meshes may carry the same version number, so the owner has to match as well
    // before the buffers are used again.
    if (same_owner && m.version == mesh->version()) return &m;
    if (!m.vao) {
        g.GenVertexArrays(1, &m.vao);
        g.GenBuffers(1, &m.vertices);
        g.GenBuffers(1, &m.indices);
        g.BindVertexArray(m.vao);
        g.BindBuffer(GL_ARRAY_BUFFER, m.vertices);
        g.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
        const GLsizei stride = sizeof(Vertex);
        g.EnableVertexAttribArray(0);
        g.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, offset_ptr(offsetof(Vertex, position)));
        g.EnableVertexAttribArray(1);
        g.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, offset_ptr(offsetof(Vertex, normal)));
        g.EnableVertexAttribArray(2);
        g.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, offset_ptr(offsetof(Vertex, color)));
        // Enabled here without pointers: where a batch's instances start is not known yet, so
        // draw_batches points these into `instance_buffer` before it draws.
        for (GLuint i = 0; i < kInstanceAttributes; ++i) {
            g.EnableVertexAttribArray(kInstanceFirstAttribute + i);
            g.VertexAttribDivisor(kInstanceFirstAttribute + i, 1);
        }
    } else {
        g.BindVertexArray(m.vao);
    }
    const MeshData& data = mesh->data();
    g.BindBuffer(GL_ARRAY_BUFFER, m.vertices);
    g.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    // Indices past the vertices would read outside the buffer: draw nothing instead.
    const auto vertex_count = data.vertices.size();
    // True for an empty index list as well; such a mesh ends with an `index_count` of 0 and is not
    // drawn.
    const bool indices_ok = std::all_of(data.indices.begin(), data.indices.end(),
                                        [&](std::uint32_t i) { return i < vertex_count; });
    // Goes to the element buffer of the vertex array bound above. With another one bound, it would
    // overwrite a different mesh's indices.
    g.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                 indices_ok ? static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)) : 0,
                 indices_ok ? data.indices.data() : nullptr, GL_STATIC_DRAW);
    // The piece of every vertex, for composite meshes.
    m.composite = !data.pieces.empty() && data.pieces.size() == vertex_count;
    // A piece list of the wrong length makes the mesh a plain one, since a short list would have
    // the GPU read past its end.
    if (m.composite) {
        if (!m.pieces) g.GenBuffers(1, &m.pieces);
        g.BindBuffer(GL_ARRAY_BUFFER, m.pieces);
        g.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.pieces.size() * sizeof(std::uint16_t)),
                     data.pieces.data(), GL_STATIC_DRAW);
        g.EnableVertexAttribArray(kPieceAttribute);
        g.VertexAttribPointer(kPieceAttribute, 1, GL_UNSIGNED_SHORT, GL_FALSE, sizeof(std::uint16_t), offset_ptr(0));
    } else {
        // The vertex array outlives a version, so a mesh that was composite before must have this
        // attribute switched off again.
        g.DisableVertexAttribArray(kPieceAttribute);
    }
    g.BindVertexArray(0);
    // Drops an unfinished last triangle: 8 indices give 8 / 3 * 3 = 6, which is two triangles.
    m.index_count = indices_ok ? static_cast<GLsizei>(data.indices.size() / 3 * 3) : 0;
    if (!indices_ok) log->line("renderer: a mesh has indices past its vertices; it is not drawn");
    // Recorded for a refused mesh too, so it is not checked and logged again until its version
    // changes.
    m.owner = mesh;
    m.version = mesh->version();
    // The GPU has it now; a deferred mesh can make it again if it is ever needed.
    mesh->release_cpu_copy();
    return &m;
}

// Frees the buffers of meshes that no shared_ptr holds any more. It runs after the cameras have
// drawn; erase hands back the next iterator, as the erased one may no longer be used.
void Renderer::Impl::collect_garbage() {
    const GlApi& g = gl;
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.owner.expired()) {
            g.DeleteVertexArrays(1, &it->second.vao);
            g.DeleteBuffers(1, &it->second.vertices);
            g.DeleteBuffers(1, &it->second.indices);
            if (it->second.pieces) g.DeleteBuffers(1, &it->second.pieces);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
}

// Answers the page's texture, uploading it first when its version or size has changed. It answers
// 0 for a page that does not exist or has fewer pixels than its size says, and render_ui then
// leaves the quad out.
GLuint Renderer::Impl::glyph_texture(const GlyphAtlas& atlas, int page) {
    if (page < 0 || static_cast<std::size_t>(page) >= atlas.page_count()) return 0;
    const GlyphAtlas::Page& p = atlas.page(static_cast<std::size_t>(page));
    if (p.width <= 0 || p.height <= 0 ||
        p.pixels.size() < static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height))
        return 0;
    const GlApi& g = gl;
    GpuTexture& t = glyph_pages[{&atlas, page}];
    // Marked at each request, so that a page still on show is not freed by the sweep at the end of
    // render_ui.
    t.last_used = frame;
    const bool fresh = t.texture == 0;
    // Filter and wrapping belong to the texture object, so once is enough. The default filter
    // expects mipmaps; without them the texture would be incomplete and read as black.
    if (fresh) {
        g.GenTextures(1, &t.texture);
        g.BindTexture(GL_TEXTURE_2D, t.texture);
        g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    if (fresh || t.version != p.version || t.width != p.width || t.height != p.height) {
        g.BindTexture(GL_TEXTURE_2D, t.texture);
        // Rows of one-byte texels follow each other without padding. At GL's default alignment of
        // 4, a page 5 wide would be read in steps of 8 bytes, slanting the glyphs and running past
        // the end. The default is put back for the other uploads.
        g.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        g.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, p.width, p.height, 0, GL_RED, GL_UNSIGNED_BYTE, p.pixels.data());
        g.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        t.version = p.version;
        t.width = p.width;
        t.height = p.height;
    }
    return t.texture;
}

// Like glyph_texture, for images of four bytes a texel. The first bad image is logged and later
// ones are passed over in silence, since the UI asks again each frame.
GLuint Renderer::Impl::image_texture(const Image& image) {
    // Negative sizes count as 0 before the cast, as they would turn into huge unsigned numbers. An
    // image of 2 by 3 needs 2 * 3 * 4 = 24 bytes.
    const std::size_t expected = static_cast<std::size_t>(std::max(image.width, 0)) *
                                 static_cast<std::size_t>(std::max(image.height, 0)) * 4;
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() < expected) {
        if (!warned_bad_image) log->line("renderer: an image has no pixels or fewer than its size says; skipped");
        warned_bad_image = true;
        return 0;
    }
    const GlApi& g = gl;
    GpuTexture& t = images[&image];
    t.last_used = frame;
    const bool fresh = t.texture == 0;
    if (fresh) {
        g.GenTextures(1, &t.texture);
        g.BindTexture(GL_TEXTURE_2D, t.texture);
        g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    if (fresh || t.version != image.version || t.width != image.width || t.height != image.height) {
        // Premultiplied, so filtering never bleeds the colour of clear texels.
        std::vector<std::uint8_t> pixels(image.rgba.begin(), image.rgba.begin() + static_cast<std::ptrdiff_t>(expected));
        // Adding 127 rounds to the nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
        // Alpha 255 leaves a colour as it is and alpha 0 makes it 0.
        for (std::size_t i = 0; i < expected; i += 4) {
            const unsigned a = pixels[i + 3];
            for (std::size_t c = 0; c < 3; ++c) pixels[i + c] = static_cast<std::uint8_t>((pixels[i + c] * a + 127) / 255);
        }
        g.BindTexture(GL_TEXTURE_2D, t.texture);
        g.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
        t.version = image.version;
        t.width = image.width;
        t.height = image.height;
    }
    return t.texture;
}

// Makes or resizes the square depth texture and its framebuffer, and answers whether shadows can
// be drawn. A map of the right size returns at once.
bool Renderer::Impl::ensure_shadow_map(int size) {
    if (shadow_fbo && shadow_size == size) return true;
    const GlApi& g = gl;
    if (!shadow_texture) g.GenTextures(1, &shadow_texture);
    g.BindTexture(GL_TEXTURE_2D, shadow_texture);
    // Storage without content: the shadow pass clears it before drawing.
    g.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // With a comparing texture, linear filtering blends the results of neighbouring comparisons,
    // not the depths, which softens the edge of a shadow.
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    g.BindTexture(GL_TEXTURE_2D, 0);
    if (!shadow_fbo) g.GenFramebuffers(1, &shadow_fbo);
    g.BindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    g.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_texture, 0);
    // There is no colour attachment, so colour drawing and reading are both turned off for this
    // framebuffer.
    const GLenum none = GL_NONE;
    g.DrawBuffers(1, &none);
    g.ReadBuffer(GL_NONE);
    const GLenum status = g.CheckFramebufferStatus(GL_FRAMEBUFFER);
    // Done before the status is judged, so that success and failure both leave the frame's own
    // target bound.
    g.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target_fbo));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log->line("renderer: the shadow map framebuffer is incomplete (" + std::to_string(status) +
                  "); drawing without shadows");
        g.DeleteFramebuffers(1, &shadow_fbo);
        shadow_fbo = 0;
        shadow_size = 0;
        return false;
    }
    shadow_size = size;
    return true;
}

// Frees the picture and forgets what it was made for. Names of 0 are skipped, so it may be called
// with nothing to free; `msaa_failed` keeps its value.
void Renderer::Impl::release_msaa() {
    const GlApi& g = gl;
    if (msaa_fbo) g.DeleteFramebuffers(1, &msaa_fbo), msaa_fbo = 0;
    for (GLuint* r : {&msaa_color, &msaa_depth})
        if (*r) g.DeleteRenderbuffers(1, r), *r = 0;
    msaa_size = {0, 0};
    msaa_samples = 0;
    msaa_asked = 0;
}

// A multisampled colour and depth target the size of the frame, in the
// target's own colour format (a resolve needs the two alike). A driver may
// refuse a count it lists as its most (a format can take fewer than
// GL_MAX_SAMPLES, memory can run short): then half as many, down to two, and
// below that the picture is drawn straight into the target, unsmoothed. Each
// refusal is logged; once every count has been refused the renderer stops
// asking.
bool Renderer::Impl::ensure_msaa(glm::ivec2 size, int samples) {
    if (msaa_failed) return false;
    const GlApi& g = gl;
    // This describes the framebuffer bound now, so it has to be read while the frame's target is
    // bound, before render_scene switches to the multisampled one.
    GLint alpha_bits = 0;
    g.GetIntegerv(GL_ALPHA_BITS, &alpha_bits);
    GLint max_samples = 0;
    g.GetIntegerv(GL_MAX_SAMPLES, &max_samples);
    const int want = std::min(samples, static_cast<int>(max_samples));
    if (want < 2) {
        log->line("renderer: the driver offers no multisampling (" + std::to_string(max_samples) +
                  " samples at most); drawing without anti-aliasing");
        msaa_failed = true;
        return false;
    }
    // Compares with what was asked for, not with what was given: where 4 were wanted and 2 given,
    // a test against `msaa_samples` would rebuild the picture each frame.
    if (msaa_fbo && msaa_size == size && msaa_asked == want && msaa_alpha_bits == alpha_bits) return true;
    release_msaa();
    // Asked for 4, this tries 4 and then 2; asked for 3, it tries just 3, since 3 / 2 is 1.
    for (int n = want; n >= 2; n /= 2) {
        const GLenum status = build_msaa(size, n, alpha_bits);
        if (status == GL_FRAMEBUFFER_COMPLETE) {
            msaa_size = size;
            msaa_samples = n;
            msaa_asked = want;
            msaa_alpha_bits = alpha_bits;
            if (n < want) log->line("renderer: anti-aliasing with " + std::to_string(n) + " samples instead of " +
                                    std::to_string(want));
            return true;
        }
        log->line("renderer: the driver refused a " + std::to_string(n) + "x multisampled framebuffer (status " +
                  std::to_string(status) + ")");
        // A refused try leaves its objects behind; they go before the next one makes its own.
        release_msaa();
    }
    log->line("renderer: no multisampled framebuffer; drawing without anti-aliasing");
    msaa_failed = true;
    return false;
}

// Makes the multisampled target; answers with its framebuffer status. A
// refused count's GL errors are the answer too, and are not left for the
// frame's own error check to report.
GLenum Renderer::Impl::build_msaa(glm::ivec2 size, int samples, GLint alpha_bits) {
    const GlApi& g = gl;
    // Errors left by earlier work are emptied out first, or they would be taken for a refusal of
    // this sample count.
    while (g.GetError() != GL_NO_ERROR) {
    }
    g.GenRenderbuffers(1, &msaa_color);
    g.BindRenderbuffer(GL_RENDERBUFFER, msaa_color);
    g.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, alpha_bits > 0 ? GL_RGBA8 : GL_RGB8, size.x, size.y);
    g.GenRenderbuffers(1, &msaa_depth);
    g.BindRenderbuffer(GL_RENDERBUFFER, msaa_depth);
    g.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x, size.y);
    g.BindRenderbuffer(GL_RENDERBUFFER, 0);
    g.GenFramebuffers(1, &msaa_fbo);
    g.BindFramebuffer(GL_FRAMEBUFFER, msaa_fbo);
    g.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaa_color);
    g.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaa_depth);
    GLenum status = g.CheckFramebufferStatus(GL_FRAMEBUFFER);
    g.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target_fbo));
    bool errors = false;
    while (g.GetError() != GL_NO_ERROR) errors = true;
    // A framebuffer can be reported complete although a call above raised an error. That counts as
    // refused too, so the caller goes on to fewer samples.
    if (errors && status == GL_FRAMEBUFFER_COMPLETE) status = GL_FRAMEBUFFER_UNSUPPORTED;
    return status;
}

// ---------------------------------------------------------------------------
// The 3D frame

void Renderer::render(Scene& scene, glm::ivec2 size) {
    Impl& m = *impl_;
    // Statistics are reset and the frame counted before the early return, so a frame that draws
    // nothing shows zeros and not the numbers of the one before.
    m.stats = {};
    m.last_size = size;
    ++m.frame;
    if (!m.ready || size.x <= 0 || size.y <= 0) return;
    m.render_scene(scene, size);
}

// Draws the cameras from the lowest `depth` to the highest into the framebuffer bound on entry,
// and leaves that one bound with scissor, depth test, culling and blending off. With anti-aliasing
// the cameras draw into `msaa_fbo` instead, and the picture is copied over at the end.
void Renderer::Impl::render_scene(Scene& scene, glm::ivec2 size) {
    const GlApi& g = gl;
    // Asked for, not taken to be 0: the caller may have bound a framebuffer of its own.
    g.GetIntegerv(GL_FRAMEBUFFER_BINDING, &target_fbo);
    // Every camera draws into the multisampled picture, resolved once at the end.
    const GLint resolve_fbo = target_fbo;
    const int samples = quality_preset(quality).msaa_samples;
    // Needs `target_fbo` to be known already, because making the picture ends with binding that
    // one again.
    const bool msaa = samples > 1 && ensure_msaa(size, samples);
    if (msaa) {
        // The shadow pass rebinds `target_fbo` when done, so from here on it returns to the
        // multisampled picture.
        target_fbo = static_cast<GLint>(msaa_fbo);
        g.BindFramebuffer(GL_FRAMEBUFFER, msaa_fbo);
        // Its samples were let go after the last resolve: start from black, as the target would.
        g.Disable(GL_SCISSOR_TEST);
        // A clear obeys the scissor box and the write masks, so whatever was set before must not
        // limit it.
        g.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        g.DepthMask(GL_TRUE);
        g.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        g.ClearDepthf(1.0f);
        g.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        stats.msaa_samples = msaa_samples;
    } else if (msaa_fbo) {
        release_msaa();  // a lower level needs none of that memory
    }
    RenderWorld& world = scene.system<RenderWorld>();
    const RenderSettings& settings = scene.system<RenderSettings>();
    // Which members each composite draws, before anything is collected.
    for (CompositeRenderer* c : world.composite_renderers()) c->refresh();

    // A copy, so that sorting leaves the world's own order alone. The stable sort keeps cameras of
    // equal depth in the order they were enabled.
    std::vector<Camera*> cameras = world.cameras();
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

    g.Viewport(0, 0, size.x, size.y);
    if (cameras.empty()) {
        // Nothing looks at the scene: black, not whatever the last scene left.
        g.Disable(GL_SCISSOR_TEST);
        g.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        g.DepthMask(GL_TRUE);
        g.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        g.ClearDepthf(1.0f);
        g.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (Camera* c : cameras) render_camera(*c, world, settings, size);

    // Needed before the copy below as well, which the scissor would cut down to the last camera's
    // rectangle.
    g.Disable(GL_SCISSOR_TEST);
    g.Disable(GL_DEPTH_TEST);
    g.Disable(GL_CULL_FACE);
    g.Disable(GL_BLEND);
    g.DepthMask(GL_TRUE);
    g.BindVertexArray(0);
    g.UseProgram(0);
    g.Viewport(0, 0, size.x, size.y);
    if (msaa) {
        g.BindFramebuffer(GL_READ_FRAMEBUFFER, msaa_fbo);
        g.BindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(resolve_fbo));
        // Copying from a multisampled framebuffer resolves its samples; ES 3.0 wants the two
        // rectangles identical for that. Colour alone is copied, so the scene's depth does not
        // reach the target.
        g.BlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Nothing reads the samples again: the driver need not keep them.
        const GLenum both[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
        // Invalidating acts on the framebuffer bound for drawing, so the multisampled one is bound
        // once more, after the copy has read it.
        g.BindFramebuffer(GL_FRAMEBUFFER, msaa_fbo);
        g.InvalidateFramebuffer(GL_FRAMEBUFFER, 2, both);
        g.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(resolve_fbo));
        target_fbo = resolve_fbo;
    }
    collect_garbage();
    report_gl_errors("the scene");
}

void Renderer::Impl::report_gl_errors(const char* where) {
    // A few lines are enough to find the cause; a broken driver must not flood the log.
    for (GLenum err = gl.GetError(); err != GL_NO_ERROR; err = gl.GetError()) {
        // Keeps reading past the limit instead of leaving the loop: errors not taken out here
        // would be blamed on whatever is checked next.
        if (gl_errors_logged >= 5) continue;
        ++gl_errors_logged;
        char code[16];
        std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(err));
        log->line(std::string("renderer: GL error ") + code + " while drawing " + where);
    }
}

// Fills `out` for one pass. `frustum` is the camera's for the colour pass and the light's for the
// shadow pass, while the layer mask and draw distance are the camera's in both; a thing beyond its
// draw distance therefore throws no shadow either. Meshes that pass the tests are uploaded on the
// way.
void Renderer::Impl::collect(BatchBuilder& out, RenderWorld& world, const Camera& camera, const View& view,
                             bool shadow, const Frustum& frustum) {
    out.clear();
    // The & 31 folds a layer number into 0 to 31, so 33 would read as layer 1. The mask test below
    // folds it the same way.
    auto layer_limit = [&](int layer) {
        const float d = camera.layer_cull_distances[static_cast<std::size_t>(layer & 31)];
        return layer_draw_distance(d, view.far_distance);
    };
    auto layer_shown = [&](int layer) { return (camera.culling_mask >> (layer & 31)) & 1u; };

    // See-through things are drawn blended after the rest and throw no shadow.
    const Mesh* last_mesh = nullptr;
    for (MeshRenderer* r : world.mesh_renderers()) {
        // Its composite draws it as a piece; added here as well, it would be drawn twice.
        if (r->drawn_by_composite) continue;
        if (shadow && !r->cast_shadows) continue;
        const std::shared_ptr<Mesh>& mesh = r->mesh();
        if (!mesh || mesh->empty()) continue;
        const int layer = r->game_object().layer();
        if (!layer_shown(layer)) continue;
        const Sphere& s = r->world_bounds();
        if (beyond_distance(s, view.eye, layer_limit(layer))) continue;
        if (!frustum.intersects(s)) continue;
        const InstanceData& inst = r->instance_data();
        // The margin keeps an alpha that rounding left just below 1 from making a solid thing
        // see-through.
        const bool transparent = inst.color.a < 0.999f || mesh->has_translucent_vertices();
        if (shadow && transparent) continue;
        // Neighbours in the list that share a mesh skip the repeated lookup.
        if (mesh.get() != last_mesh) {
            ensure_mesh(mesh);
            last_mesh = mesh.get();
        }
        // The last value is the distance to the near side of the bounds: a centre 10 away with a
        // radius of 2 gives 8. It is negative when the eye is inside the sphere.
        out.add(mesh.get(), transparent, inst, glm::length(s.center - view.eye) - s.radius);
    }
    for (InstancedMeshRenderer* r : world.instanced_renderers()) {
        if (shadow && !r->cast_shadows) continue;
        const std::shared_ptr<Mesh>& mesh = r->mesh();
        if (!mesh || mesh->empty()) continue;
        const int layer = r->game_object().layer();
        if (!layer_shown(layer)) continue;
        const bool transparent = r->transparent() || mesh->has_translucent_vertices();
        if (shadow && transparent) continue;
        const float limit = layer_limit(layer);
        bool any = false;
        for (const InstancedMeshRenderer::Group& group : r->groups()) {
            if (group.instances.empty()) continue;
            if (beyond_distance(group.bounds, view.eye, limit) || !frustum.intersects(group.bounds)) continue;
            // At the first group in sight, so a renderer with none in view uploads nothing.
            if (!any) ensure_mesh(mesh);
            any = true;
            out.add(mesh.get(), transparent, group.instances.data(), group.instances.size(),
                    glm::length(group.bounds.center - view.eye) - group.bounds.radius);
        }
    }
    collect_composites(out, world, camera, view, shadow, frustum);
    out.finish();
}

// Each composite renderer is an instance of each of its composites that
// shows a member in this pass: its pieces' rows and colours go into the
// piece texture, and the instance says where they start.
void Renderer::Impl::collect_composites(BatchBuilder& out, RenderWorld& world, const Camera& camera,
                                        const View& view, bool shadow, const Frustum& frustum) {
    for (CompositeRenderer* r : world.composite_renderers()) {
        const int layer = r->game_object().layer();
        // Mask and distance limit go by the composite renderer's own layer; the layers of its
        // members are not looked at.
        if (!((camera.culling_mask >> (layer & 31)) & 1u)) continue;
        const float limit =
            layer_draw_distance(camera.layer_cull_distances[static_cast<std::size_t>(layer & 31)], view.far_distance);
        const auto& members = r->members();
        for (std::size_t k = 0; k < r->composites().size(); ++k) {
            const int which = static_cast<int>(k);
            // Used by both loops below, so that the bounds and the texels cover the same members.
            // A member is left out when it belongs to another composite, is gone or switched off,
            // has nothing to draw, or throws no shadow in the shadow pass.
            auto drawn = [&](const CompositeRenderer::Member& m) -> MeshRenderer* {
                if (m.composite != which) return nullptr;
                MeshRenderer* mr = m.renderer.get();
                if (!mr || !mr->active_and_enabled() || !mr->mesh() || mr->mesh()->empty()) return nullptr;
                if (shadow && !mr->cast_shadows) return nullptr;
                return mr;
            };
            // Worked out anew from the members drawn in this pass, so one that has moved is tested
            // where it stands now.
            Sphere bounds;
            bool any = false;
            for (const CompositeRenderer::Member& m : members) {
                MeshRenderer* mr = drawn(m);
                if (!mr) continue;
                // The first member's sphere starts the bounds; merging it into the default one
                // would let that count as well.
                bounds = any ? merge(bounds, mr->world_bounds()) : mr->world_bounds();
                any = true;
            }
            if (!any || beyond_distance(bounds, view.eye, limit) || !frustum.intersects(bounds)) continue;
            const std::shared_ptr<CompositeMesh>& composite = r->composites()[k];
            const std::shared_ptr<Mesh>& mesh = composite->mesh();
            if (mesh->empty()) continue;
            ensure_mesh(mesh);
            // Index of the composite's first texel. Pieces that no drawn member fills keep rows of
            // zeros, and a matrix of zeros gathers their vertices in one point, so they do not
            // show.
            const std::size_t base = piece_texels.size();
            piece_texels.resize(base + composite->piece_count() * 4, glm::vec4(0.0f));
            for (const CompositeRenderer::Member& m : members) {
                MeshRenderer* mr = drawn(m);
                if (!mr) continue;
                const InstanceData& d = mr->instance_data();
                // With a base of 40, piece 3 starts at 40 + 3 * 4 = 52. The pointer is taken after
                // the resize, which may have moved the list.
                glm::vec4* at = piece_texels.data() + base + static_cast<std::size_t>(m.piece) * 4;
                at[0] = d.row0;
                at[1] = d.row1;
                at[2] = d.row2;
                at[3] = glm::vec4(glm::vec3(d.color), d.params.x);
            }
            pieces_dirty = true;
            InstanceData inst;
            // Tells the shader where this instance's pieces start. A float holds whole numbers
            // exactly up to 16,777,216, far more texels than a scene is likely to need.
            inst.params = glm::vec4(0.0f, static_cast<float>(base), 0.0f, 0.0f);
            // Goes in as opaque whatever its members' colours are, so composites are drawn before
            // the sky.
            out.add(mesh.get(), false, inst, glm::length(bounds.center - view.eye) - bounds.radius);
        }
    }
}

// Sends the texels gathered for this camera. With shadows, the shadow pass calls it when the
// pieces of both passes are in, and the colour pass's call returns at once; without shadows, the
// colour pass's call does the work.
void Renderer::Impl::upload_pieces() {
    if (!pieces_dirty) return;
    pieces_dirty = false;
    const GlApi& g = gl;
    const auto width = static_cast<std::size_t>(kPieceTextureWidth);
    // Rounds up to whole rows: 1025 texels give (1025 + 1023) / 1024 = 2.
    const std::size_t rows = (piece_texels.size() + width - 1) / width;
    if (rows == 0) return;
    // Filled up to the end of the last row, since the upload below reads full rows from this list.
    piece_texels.resize(rows * width, glm::vec4(0.0f));
    g.ActiveTexture(kPieceTextureUnit);
    g.BindTexture(GL_TEXTURE_2D, piece_texture);
    if (static_cast<int>(rows) > piece_texture_rows) {
        // Doubles from at least 16: a need of 40 rows allocates 64, and later cameras with fewer
        // keep that storage. The old content is lost, but the rows in use are sent right after.
        int grown = std::max(piece_texture_rows, 16);
        while (grown < static_cast<int>(rows)) grown *= 2;
        g.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kPieceTextureWidth, grown, 0, GL_RGBA, GL_FLOAT, nullptr);
        piece_texture_rows = grown;
    }
    g.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kPieceTextureWidth, static_cast<GLsizei>(rows), GL_RGBA, GL_FLOAT,
                    piece_texels.data());
    g.ActiveTexture(GL_TEXTURE0);
}

void Renderer::Impl::upload_instances(const BatchBuilder& b) {
    const GlApi& g = gl;
    g.BindBuffer(GL_ARRAY_BUFFER, instance_buffer);
    // Giving the buffer new storage lets the driver set the old aside for draws still reading it,
    // instead of waiting for them.
    g.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.instances().size() * sizeof(InstanceData)),
                 b.instances().data(), GL_STREAM_DRAW);
}

// Draws either the opaque or the see-through batches of `b`, whose instances must be the ones in
// `instance_buffer`. The pass's plain program has to be in use on entry and is in use again on
// return. The composite program is switched to on the way, so its uniforms have to be set
// beforehand too.
void Renderer::Impl::draw_batches(const BatchBuilder& b, bool transparent, bool shadow) {
    const GlApi& g = gl;
    const GLuint plain = shadow ? shadow_program.id : scene_program.id;
    const GLuint composite = shadow ? shadow_pieces_program.id : scene_pieces_program.id;
    GLuint current = plain;
    for (const Batch& batch : b.batches()) {
        if (batch.key.transparent != transparent) continue;
        auto it = meshes.find(batch.key.mesh);
        if (it == meshes.end() || it->second.index_count == 0) continue;
        const GpuMesh& gm = it->second;
        const GLuint wanted = gm.composite ? composite : plain;
        if (wanted != current) {
            g.UseProgram(wanted);
            current = wanted;
        }
        g.BindVertexArray(gm.vao);
        g.BindBuffer(GL_ARRAY_BUFFER, instance_buffer);
        // ES 3.0 draws have no first-instance argument, so the start goes into the attribute
        // offsets: a batch that begins at instance 10 reads from 10 * sizeof(InstanceData). This
        // relies on InstanceData beginning with five vec4s.
        const std::size_t base = batch.first * sizeof(InstanceData);
        for (GLuint i = 0; i < kInstanceAttributes; ++i)
            g.VertexAttribPointer(kInstanceFirstAttribute + i, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  offset_ptr(base + i * sizeof(glm::vec4)));
        g.DrawElementsInstanced(GL_TRIANGLES, gm.index_count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch.count));
        ++stats.draw_calls;
        // Instances are counted in the colour pass alone, so a thing that also throws a shadow
        // counts once. Draw calls and triangles include both passes.
        if (shadow) {
            ++stats.shadow_draw_calls;
        } else {
            stats.instances += static_cast<int>(batch.count);
        }
        stats.triangles += static_cast<long long>(gm.index_count / 3) * static_cast<long long>(batch.count);
    }
    if (current != plain) g.UseProgram(plain);
}

// Draws the depth of what the sun sees, then hands back the matrix from world to shadow map and
// the size of a texel in metres. When the quality level, the camera, the settings or the
// framebuffer rule shadows out, it answers false and leaves both untouched. The viewport is
// changed, so the caller has to set its own afterwards.
bool Renderer::Impl::shadow_pass(const Camera& camera, RenderWorld& world, const RenderSettings& settings,
                                 const View& view, glm::mat4& shadow_matrix, float& texel_world) {
    const QualityPreset& preset = quality_preset(quality);
    if (!preset.shadows || !camera.shadows || settings.shadow_strength <= 0.0f) return false;
    const float len = glm::length(settings.sun_direction);
    // Dividing by a length of zero would put NaN into the light's matrices.
    if (len <= 0.0f) return false;
    const glm::vec3 light = settings.sun_direction / len;
    if (!ensure_shadow_map(preset.shadow_map_size)) return false;

    // A sphere around the part of the view that gets shadows.
    const float reach = std::min(preset.shadow_distance, view.far_distance);
    const float near_d = std::max(camera.near_distance, 1e-3f);
    glm::vec3 corners[8];
    const glm::mat4 inv_view = glm::inverse(view.view);
    // The bits of `i` pick the corner: 1 for right, 2 for top, 4 for far. Number 5 is 4 + 1, so
    // right, bottom and far.
    for (int i = 0; i < 8; ++i) {
        const float d = (i & 4) ? reach : near_d;
        float hx, hy;
        if (camera.orthographic) {
            hy = camera.orthographic_size;
            hx = hy * view.aspect;
        } else {
            // Half the view's height at distance `d`: a field of 90 degrees gives tan 45 = 1, so
            // at 60 metres `hy` is 60. The clamp stays clear of 180 degrees, where the tangent has
            // no bound.
            hy = d * std::tan(glm::radians(std::clamp(camera.fov_degrees, 1.0f, 179.0f)) * 0.5f);
            hx = hy * view.aspect;
        }
        // Positive `d`, as the camera looks along +z in its own space.
        corners[i] = glm::vec3(inv_view * glm::vec4((i & 1) ? hx : -hx, (i & 2) ? hy : -hy, d, 1.0f));
    }
    glm::vec3 center(0.0f);
    for (const glm::vec3& c : corners) center += c / 8.0f;
    float radius = 0.0f;
    for (const glm::vec3& c : corners) radius = std::max(radius, glm::length(c - center));
    // A sphere keeps its size when the camera turns, where a box fitted to the view would not.
    // Rounding up to whole metres absorbs small differences, so the size of a texel holds steady
    // from frame to frame.
    radius = std::ceil(radius);

    const int size = preset.shadow_map_size;
    // A view needs an up direction that is not parallel to it, so with the sun nearly overhead z
    // takes the place of y.
    const glm::vec3 up = std::abs(light.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // Looks from the world's origin, not from the sphere's centre. Light space then stands still
    // while the camera moves, which gives the texel steps below a fixed grid.
    const glm::mat4 light_view = glm::lookAtLH(glm::vec3(0.0f), light, up);
    glm::vec3 c = glm::vec3(light_view * glm::vec4(center, 1.0f));
    // Whole texel steps keep shadow edges from crawling as the camera moves.
    const float texel = 2.0f * radius / static_cast<float>(size);
    // With a radius of 60 and 1024 texels, a texel is 120 / 1024 = 0.117 m; an x of 10 is 85.3
    // texels and steps back to 85, at 9.96.
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    // Room towards the sun for tall things outside the sphere that still throw shadows into it.
    const float behind = 150.0f;
    // Takes in the sphere and 150 metres more on the sun's side. `NO` gives depths from -1 to 1,
    // as GL's clip space has them.
    const glm::mat4 light_proj =
        glm::orthoLH_NO(c.x - radius, c.x + radius, c.y - radius, c.y + radius, c.z - radius - behind, c.z + radius);
    const glm::mat4 light_vp = light_proj * light_view;

    // Comes after the colour pass's collecting and adds its composite texels behind the ones
    // already there, so the offsets stored in `batches` stay right.
    collect(shadow_batches, world, camera, view, true, Frustum(light_vp));
    texel_world = texel;
    // Turns clip coordinates into texture coordinates and depth: -1 becomes 0, 0 becomes 0.5 and 1
    // stays 1.
    const glm::mat4 bias = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    shadow_matrix = bias * light_vp;

    const GlApi& g = gl;
    g.BindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    g.Viewport(0, 0, size, size);
    g.Disable(GL_SCISSOR_TEST);
    g.Disable(GL_BLEND);
    g.Enable(GL_DEPTH_TEST);
    g.DepthFunc(GL_LEQUAL);
    // A clear obeys the depth mask too: left off by an earlier pass, it would keep the old map.
    g.DepthMask(GL_TRUE);
    g.ClearDepthf(1.0f);
    g.Clear(GL_DEPTH_BUFFER_BIT);
    // Both sides: single-sided signs and roofs cast too; the offsets keep surfaces from shadowing themselves.
    g.Disable(GL_CULL_FACE);
    g.Enable(GL_POLYGON_OFFSET_FILL);
    g.PolygonOffset(1.5f, 2.0f);
    // The plain program comes last, because draw_batches expects to find it in use.
    for (const ProgramShadow* sp : {&shadow_pieces_program, &shadow_program}) {
        g.UseProgram(sp->id);
        g.UniformMatrix4fv(sp->view_proj, 1, GL_FALSE, glm::value_ptr(light_vp));
        g.Uniform1i(sp->pieces, 3);
    }
    upload_pieces();
    // The upload returns early when there are no new texels and then binds nothing, so the texture
    // is bound here in either case.
    g.ActiveTexture(kPieceTextureUnit);
    g.BindTexture(GL_TEXTURE_2D, piece_texture);
    g.ActiveTexture(GL_TEXTURE0);
    upload_instances(shadow_batches);
    draw_batches(shadow_batches, false, true);
    // Left on, it would push back the surfaces of the colour pass as well.
    g.Disable(GL_POLYGON_OFFSET_FILL);
    g.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target_fbo));
    return true;
}

void Renderer::Impl::draw_sky(const RenderSettings& settings, const View& view) {
    const GlApi& g = gl;
    // Without its translation the view keeps just the camera's turn: the sky has directions but no
    // place, and a camera far from the origin costs the inverse no precision.
    glm::mat4 rotation_only = view.view;
    rotation_only[3] = glm::vec4(0, 0, 0, 1);
    const glm::mat4 inv = glm::inverse(view.proj * rotation_only);
    // Drawn at the far plane after the opaque things, so only the pixels they
    // left uncovered pay for the sky.
    g.Enable(GL_DEPTH_TEST);
    // Must let equal depths pass: the depth was cleared to 1, and the sky lies at exactly that.
    g.DepthFunc(GL_LEQUAL);
    g.DepthMask(GL_FALSE);
    g.Disable(GL_CULL_FACE);
    g.Disable(GL_BLEND);
    g.UseProgram(sky_program.id);
    g.UniformMatrix4fv(sky_program.inverse_view_proj, 1, GL_FALSE, glm::value_ptr(inv));
    set_vec3(g, sky_program.zenith, settings.sky_zenith_color);
    set_vec3(g, sky_program.horizon, settings.sky_horizon_color);
    set_vec3(g, sky_program.ground, settings.sky_ground_color);
    g.BindVertexArray(empty_vao);
    // One triangle large enough to cover the view. With no buffer to read, its corners can only
    // come from the vertex number.
    g.DrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.draw_calls;
    stats.triangles += 1;
}

// Gathers the particles of systems whose layer, distance and bounds let the camera see them into
// one instanced draw. It runs last for a camera, because particles blend over what is there and
// leave no depth for later things to be tested against.
void Renderer::Impl::draw_particles(RenderWorld& world, const Camera& camera, const RenderSettings& settings,
                                    const View& view, glm::vec3 fog) {
    particle_instances.clear();
    for (ParticleSystem* p : world.particle_systems()) {
        if (p->particle_count() == 0) continue;
        const int layer = p->game_object().layer();
        if (!((camera.culling_mask >> (layer & 31)) & 1u)) continue;
        const float limit =
            layer_draw_distance(camera.layer_cull_distances[static_cast<std::size_t>(layer & 31)], view.far_distance);
        if (beyond_distance(p->bounds(), view.eye, limit) || !view.frustum.intersects(p->bounds())) continue;
        // Fully clear particles are left out, as they would cost drawing time and change nothing.
        for (const ParticleSystem::Particle& q : p->particles())
            if (q.color.a > 0.0f) particle_instances.push_back({glm::vec4(q.position, q.size), q.color});
    }
    if (particle_instances.empty()) return;
    const GlApi& g = gl;
    g.BindBuffer(GL_ARRAY_BUFFER, particle_buffer);
    g.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particle_instances.size() * sizeof(ParticleInstance)),
                 particle_instances.data(), GL_STREAM_DRAW);
    // The first two columns of the inverse view are the camera's right and up in the world.
    // Corners spread along these make a quad that faces the camera.
    const glm::mat4 inv_view = glm::inverse(view.view);
    // Lit like an upward-facing surface half in the sun: bright drops, never black.
    const glm::vec3 light = glm::min(
        settings.ambient_at(glm::vec3(0, 1, 0)) + settings.sun_color * 0.5f, glm::vec3(1.0f));
    g.UseProgram(particle_program.id);
    g.UniformMatrix4fv(particle_program.view_proj, 1, GL_FALSE, glm::value_ptr(view.view_proj));
    set_vec3(g, particle_program.camera_right, glm::vec3(inv_view[0]));
    set_vec3(g, particle_program.camera_up, glm::vec3(inv_view[1]));
    set_vec3(g, particle_program.light, light);
    set_vec3(g, particle_program.camera_position, view.eye);
    set_vec3(g, particle_program.fog_color, settings.fog_color);
    set_vec3(g, particle_program.fog, fog);
    g.Enable(GL_DEPTH_TEST);
    g.DepthMask(GL_FALSE);
    g.Disable(GL_CULL_FACE);
    g.Enable(GL_BLEND);
    // A source factor of ONE expects the shader to put out colour already multiplied by its alpha.
    g.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    g.BindVertexArray(particle_vao);
    // Four corners as a strip make two triangles a particle, which is what the count below adds.
    g.DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particle_instances.size()));
    ++stats.draw_calls;
    stats.particles += static_cast<int>(particle_instances.size());
    stats.triangles += 2 * static_cast<long long>(particle_instances.size());
}

// Leaves `p` in use. Uniform values belong to a program, so render_camera calls this for both
// variants, the plain one last because draw_batches starts from it.
void Renderer::Impl::set_scene_uniforms(const ProgramScene& p, const View& view, const RenderSettings& settings,
                                        const glm::mat4& shadow_matrix, float shadow_texel_world, bool shadows,
                                        glm::vec3 fog) {
    const GlApi& g = gl;
    g.UseProgram(p.id);
    g.UniformMatrix4fv(p.view_proj, 1, GL_FALSE, glm::value_ptr(view.view_proj));
    g.UniformMatrix4fv(p.shadow_matrix, 1, GL_FALSE, glm::value_ptr(shadow_matrix));
    // One and a half shadow texels in metres, so the offset grows as the map gets coarser. Without
    // shadows the texel size is 0, and the offset too.
    g.Uniform1f(p.shadow_normal_offset, shadow_texel_world * 1.5f);
    set_vec3(g, p.camera_position, view.eye);
    const float sun_len = glm::length(settings.sun_direction);
    // Points back at the sun; a direction of zero length gives a zero vector here instead of NaN.
    set_vec3(g, p.to_sun, sun_len > 0.0f ? -settings.sun_direction / sun_len : glm::vec3(0.0f));
    set_vec3(g, p.sun_color, settings.sun_color);
    set_vec3(g, p.ambient_sky, settings.ambient_color);
    set_vec3(g, p.ambient_ground, settings.ambient_ground_color);
    {
        // What is drawn lies within the far plane; farther lamps light nothing seen.
        PointLight* lamps[RenderSettings::kMaxPointLights];
        // Takes lamps up to 80 metres plus their own range away. The entries of `lamps` from
        // `count` on are unset and must not be read.
        const int count = settings.nearest_point_lights(view.eye, 80.0f, lamps);
        // Zeroed because all eight slots are sent, however few are used. The fourth number of a
        // position is the lamp's range; that of a colour stays 0.
        float positions[4 * RenderSettings::kMaxPointLights] = {};
        float colors[4 * RenderSettings::kMaxPointLights] = {};
        for (int i = 0; i < count; ++i) {
            const glm::vec3 at = lamps[i]->transform().position();
            positions[4 * i] = at.x;
            positions[4 * i + 1] = at.y;
            positions[4 * i + 2] = at.z;
            positions[4 * i + 3] = lamps[i]->range;
            colors[4 * i] = lamps[i]->color.r;
            colors[4 * i + 1] = lamps[i]->color.g;
            colors[4 * i + 2] = lamps[i]->color.b;
        }
        g.Uniform4fv(p.point_position, RenderSettings::kMaxPointLights, positions);
        g.Uniform4fv(p.point_color, RenderSettings::kMaxPointLights, colors);
        g.Uniform1i(p.point_count, count);
    }
    set_vec3(g, p.fog_color, settings.fog_color);
    set_vec3(g, p.fog, fog);
    g.Uniform1i(p.shadows, shadows ? 1 : 0);
    g.Uniform1f(p.shadow_strength, std::clamp(settings.shadow_strength, 0.0f, 1.0f));
    // A texel's share of the map's width: 1 / 1024 for a map of 1024. The test keeps
    // `shadow_size`, 0 as long as no map has been made, out of the division.
    g.Uniform1f(p.shadow_texel, shadows ? 1.0f / static_cast<float>(shadow_size) : 0.0f);
    // A texture unit, not a texture's name: render_camera binds the map to unit 0.
    g.Uniform1i(p.shadow_map, 0);
    g.Uniform1i(p.pieces, 3);
}

// Draws what one camera sees into its own rectangle of the target. A camera with an empty
// rectangle is left out and not counted. Depth writes are on and blending is off again at the end,
// as the next camera's passes build on that.
void Renderer::Impl::render_camera(Camera& camera, RenderWorld& world, const RenderSettings& settings,
                                   glm::ivec2 size) {
    const glm::ivec4 rect = camera.pixel_rect(size);
    if (rect.z <= 0 || rect.w <= 0) return;
    const QualityPreset& preset = quality_preset(quality);
    const GlApi& g = gl;
    ++stats.cameras;

    View view;
    const Transform& t = camera.transform();
    view.eye = t.position();
    view.forward = t.forward();
    // Taken from the camera's rectangle, not the frame: two views side by side in 1600 by 900 have
    // 800 / 900 each.
    view.aspect = static_cast<float>(rect.z) / static_cast<float>(rect.w);
    view.view = camera.view_matrix();
    view.proj = camera.projection_matrix(view.aspect, preset.draw_distance_scale);
    view.view_proj = view.proj * view.view;
    view.frustum = Frustum(view.view_proj);
    // Scaled like the projection above, so that the distance tests and the far plane agree.
    view.far_distance = camera.far_distance * preset.draw_distance_scale;

    // A shorter draw distance pulls the fog in with it, so the edge melts into the sky.
    float fog_start = settings.fog_start;
    float fog_end = settings.fog_end;
    // Both ends shrink by the same factor: fog from 140 to 520 with a far distance of 260 is
    // halved and runs from 70 to 260.
    if (fog_end > view.far_distance && fog_end > 0.0f) {
        fog_start *= view.far_distance / fog_end;
        fog_end = view.far_distance;
    }
    // Packed for the shaders: start, end, and 1 or 0 for on or off.
    const glm::vec3 fog(fog_start, fog_end, settings.fog_enabled ? 1.0f : 0.0f);

    // Emptied here and not in collect, which runs twice for a camera with shadows: the second run
    // must not drop the first one's texels.
    piece_texels.clear();
    pieces_dirty = false;
    collect(batches, world, camera, view, false, view.frustum);
    glm::mat4 shadow_matrix(1.0f);
    float shadow_texel_world = 0.0f;
    // With no mesh in view there is nothing for a shadow to fall on, so the whole pass is saved.
    const bool shadows = !batches.batches().empty() &&
                         shadow_pass(camera, world, settings, view, shadow_matrix, shadow_texel_world);

    // Set after the shadow pass, which brings its own viewport and turns the scissor off.
    g.Viewport(rect.x, rect.y, rect.z, rect.w);
    g.Scissor(rect.x, rect.y, rect.z, rect.w);
    // A clear takes no notice of the viewport; the scissor is what keeps this camera from wiping
    // another's part of the frame.
    g.Enable(GL_SCISSOR_TEST);
    g.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    g.DepthMask(GL_TRUE);
    g.ClearDepthf(1.0f);
    switch (camera.clear) {
        case CameraClear::color:
            g.ClearColor(camera.clear_color.r, camera.clear_color.g, camera.clear_color.b, camera.clear_color.a);
            g.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::sky:
            g.Clear(GL_DEPTH_BUFFER_BIT);  // the sky itself comes after the opaque things
            break;
        // Keeps the earlier cameras' colours but forgets their depth, so this camera's things
        // cover them whatever the distance.
        case CameraClear::depth_only:
            g.Clear(GL_DEPTH_BUFFER_BIT);
            break;
        // Depth stays as well, so things drawn here can be hidden behind those of an earlier
        // camera.
        case CameraClear::nothing:
            break;
    }

    if (!batches.batches().empty()) {
        set_scene_uniforms(scene_pieces_program, view, settings, shadow_matrix, shadow_texel_world, shadows, fog);
        set_scene_uniforms(scene_program, view, settings, shadow_matrix, shadow_texel_world, shadows, fog);
        upload_pieces();
        g.ActiveTexture(kPieceTextureUnit);
        g.BindTexture(GL_TEXTURE_2D, piece_texture);
        g.ActiveTexture(GL_TEXTURE0);
        // The shadow sampler gets a comparing depth texture either way, so the program can stay
        // the same without shadows.
        g.BindTexture(GL_TEXTURE_2D, shadows ? shadow_texture : dummy_shadow);

        // Has to follow the shadow pass, which filled the same buffer with its own instances. The
        // data stays there for the see-through batches below.
        upload_instances(batches);
        g.Enable(GL_DEPTH_TEST);
        g.DepthFunc(GL_LEQUAL);
        g.DepthMask(GL_TRUE);
        // Left-handed world: faces whose normal points at the viewer wind clockwise on screen.
        g.Enable(GL_CULL_FACE);
        g.CullFace(GL_BACK);
        g.FrontFace(GL_CW);
        g.Disable(GL_BLEND);
        draw_batches(batches, false, false);
    }
    // Sits between the two mesh passes: see-through things blend over the sky, and as they write
    // no depth, a sky drawn after them would paint them over.
    if (camera.clear == CameraClear::sky) draw_sky(settings, view);
    // Looking at the last batch is enough, which relies on the see-through ones standing at the
    // end of the list.
    if (!batches.batches().empty() && batches.batches().back().key.transparent) {
        // The sky may have left its own program in use. The uniforms set above are still held by
        // this one.
        g.UseProgram(scene_program.id);
        g.Enable(GL_DEPTH_TEST);
        g.DepthFunc(GL_LEQUAL);
        // See-through surfaces are tested against the opaque depth but add none, so one does not
        // cut out another drawn after it.
        g.DepthMask(GL_FALSE);
        g.Enable(GL_CULL_FACE);
        g.Enable(GL_BLEND);
        // Colour mixes by plain alpha, while alpha adds up as coverage: 0.5 over 0.5 gives 0.5 +
        // 0.5 * 0.5 = 0.75.
        g.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        draw_batches(batches, true, false);
    }
    // Leaves no shadow map or piece texture bound for reading when the next camera writes to them.
    g.ActiveTexture(kPieceTextureUnit);
    g.BindTexture(GL_TEXTURE_2D, 0);
    g.ActiveTexture(GL_TEXTURE0);
    g.BindTexture(GL_TEXTURE_2D, 0);
    draw_particles(world, camera, settings, view, fog);
    g.DepthMask(GL_TRUE);
    g.Disable(GL_BLEND);
}

// ---------------------------------------------------------------------------
// The UI

void Renderer::render_ui(const UiDrawList& list, glm::ivec2 size) {
    // Cuts the quads and groups them into batches on the CPU, then uploads and draws them in list
    // order. It draws into the framebuffer bound on entry and adds to the statistics of the last
    // render.
    Impl& m = *impl_;
    if (!m.ready || size.x <= 0 || size.y <= 0) return;
    m.last_size = size;
    const GlApi& g = m.gl;
    m.ui_vertices_cpu.clear();
    m.ui_batches.clear();

    // `lo` and `hi` are the corners after clipping, while centre and half size are those of the
    // whole quad. A rounded corner or ring is thus cut off at the clip's edge instead of bending
    // to follow it.
    auto push_quad = [&](const UiQuad& q, glm::vec2 lo, glm::vec2 hi, float mode) {
        const glm::vec2 center = 0.5f * (q.min + q.max);
        const glm::vec2 half = 0.5f * (q.max - q.min);
        const glm::vec2 extent = q.max - q.min;
        const glm::vec4 shape(half, std::max(q.corner_radius, 0.0f), mode);
        const glm::vec2 corners[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
        for (const glm::vec2& p : corners) {
            // How far across the whole quad this corner lies, from 0 to 1: a quad from 0 to 100
            // cut at 25 starts a quarter into its UVs. `extent` is not zero, as empty quads are
            // skipped beforehand.
            const glm::vec2 f = (p - q.min) / extent;
            m.ui_vertices_cpu.push_back({p, glm::mix(q.uv_min, q.uv_max, f), q.color, p - center, shape});
        }
    };

    for (const UiQuad& q : list.quads) {
        // Put as a negation so that NaN corners are skipped too: any comparison with NaN is false.
        if (!(q.max.x > q.min.x && q.max.y > q.min.y) || q.color.a <= 0.0f) continue;
        glm::vec2 lo = q.min, hi = q.max;
        // Clipping cuts the quad itself (with its UVs), so nothing breaks a batch.
        // A clip of no size at all means none; one of zero width hides the quad.
        if (q.clip_min != q.clip_max) {
            lo = glm::max(lo, q.clip_min);
            hi = glm::min(hi, q.clip_max);
            if (!(hi.x > lo.x && hi.y > lo.y)) continue;
        }
        // The mode tells the shader how to fill: 0 solid, 1 glyph, 2 image, and 4 or more a ring.
        // A border of 2 gives 5; one thinner than a pixel counts as 1.
        GLuint glyphs = 0, image = 0;
        // A ring is a solid fill whose mode carries its width: 3 + width in pixels.
        float mode = q.fill == UiQuad::Fill::solid && q.border > 0.0f ? 3.0f + std::max(q.border, 1.0f) : 0.0f;
        if (q.fill == UiQuad::Fill::glyph) {
            if (!list.atlas) {
                if (!m.warned_no_atlas) m.log->line("renderer: glyph quads without an atlas are skipped");
                m.warned_no_atlas = true;
                continue;
            }
            glyphs = m.glyph_texture(*list.atlas, q.page);
            if (!glyphs) continue;
            mode = 1.0f;
        } else if (q.fill == UiQuad::Fill::image) {
            if (!q.image) continue;
            image = m.image_texture(*q.image);
            if (!image) continue;
            mode = 2.0f;
        }
        UiBatch* batch = m.ui_batches.empty() ? nullptr : &m.ui_batches.back();
        // A quad joins the last batch unless it needs a different texture in a slot already taken,
        // so a panel, its text and one image can share a draw. Earlier batches are not tried,
        // since that would change what covers what.
        const bool fits = batch && (!glyphs || !batch->glyphs || batch->glyphs == glyphs) &&
                          (!image || !batch->image || batch->image == image);
        if (!fits) {
            // The start is counted in quads: 24 vertices so far make the next one quad 6.
            m.ui_batches.push_back({0, 0, m.ui_vertices_cpu.size() / 4, 0});
            batch = &m.ui_batches.back();
        }
        if (glyphs) batch->glyphs = glyphs;
        if (image) batch->image = image;
        push_quad(q, lo, hi, mode);
        ++batch->quad_count;
    }
    if (m.ui_batches.empty()) return;

    const std::size_t quads = m.ui_vertices_cpu.size() / 4;
    // The indices follow the same pattern for any list, so they are written again just when more
    // quads turn up than before: 300 grow a capacity of 256 to 512.
    if (quads > m.ui_index_quads) {
        std::size_t capacity = std::max<std::size_t>(256, m.ui_index_quads);
        while (capacity < quads) capacity *= 2;
        std::vector<std::uint32_t> indices;
        indices.reserve(capacity * 6);
        for (std::uint32_t i = 0; i < capacity; ++i) {
            // Two triangles that share the diagonal from corner 0 to corner 2: quad 1 gets 4, 5, 6
            // and 4, 6, 7.
            const std::uint32_t b = i * 4;
            indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
        g.BindVertexArray(m.ui_vao);
        g.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ui_indices);
        g.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        m.ui_index_quads = capacity;
    }
    g.BindVertexArray(m.ui_vao);
    g.BindBuffer(GL_ARRAY_BUFFER, m.ui_vertices);
    g.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.ui_vertices_cpu.size() * sizeof(UiVertex)),
                 m.ui_vertices_cpu.data(), GL_STREAM_DRAW);

    g.Viewport(0, 0, size.x, size.y);
    g.Disable(GL_SCISSOR_TEST);
    g.Disable(GL_DEPTH_TEST);
    g.Disable(GL_CULL_FACE);
    g.DepthMask(GL_FALSE);
    g.Enable(GL_BLEND);
    // Fits the premultiplied pixels that image_texture uploads.
    g.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    g.UseProgram(m.ui_program.id);
    g.Uniform2f(m.ui_program.size, static_cast<float>(size.x), static_cast<float>(size.y));
    // Units 1 and 2, filled for each batch below. Where a batch has 0 for one of them, none of its
    // quads reads that slot.
    g.Uniform1i(m.ui_program.glyphs, 1);
    g.Uniform1i(m.ui_program.image, 2);
    for (const UiBatch& b : m.ui_batches) {
        g.ActiveTexture(GL_TEXTURE1);
        g.BindTexture(GL_TEXTURE_2D, b.glyphs);
        g.ActiveTexture(GL_TEXTURE2);
        g.BindTexture(GL_TEXTURE_2D, b.image);
        // A byte offset into the index buffer: quad 10 starts at 10 * 6 * 4 = 240.
        g.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quad_count * 6), GL_UNSIGNED_INT,
                       offset_ptr(b.first_quad * 6 * sizeof(std::uint32_t)));
        ++m.stats.draw_calls;
        ++m.stats.ui_draw_calls;
        m.stats.triangles += 2 * static_cast<long long>(b.quad_count);
    }
    g.ActiveTexture(GL_TEXTURE2);
    g.BindTexture(GL_TEXTURE_2D, 0);
    g.ActiveTexture(GL_TEXTURE1);
    g.BindTexture(GL_TEXTURE_2D, 0);
    g.ActiveTexture(GL_TEXTURE0);
    g.Disable(GL_BLEND);
    g.DepthMask(GL_TRUE);
    g.BindVertexArray(0);
    g.UseProgram(0);
    m.report_gl_errors("the UI");

    // Textures of images and atlases no longer drawn go after a while.
    for (auto it = m.images.begin(); it != m.images.end();) {
        // `last_used` is at most `frame`, so the unsigned difference cannot wrap. What this call
        // has drawn stands at 0, and textures age by calls of render, not of render_ui.
        if (m.frame - it->second.last_used > kTextureKeepFrames) {
            g.DeleteTextures(1, &it->second.texture);
            it = m.images.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m.glyph_pages.begin(); it != m.glyph_pages.end();) {
        if (m.frame - it->second.last_used > kTextureKeepFrames) {
            g.DeleteTextures(1, &it->second.texture);
            it = m.glyph_pages.erase(it);
        } else {
            ++it;
        }
    }
}

// Reads the framebuffer bound now, at the size last given to render or render_ui, with the top row
// first. The image has no size when the renderer is not ready or no size was given yet. The call
// waits for the GPU to finish, so it is not for use in each frame.
Image Renderer::read_pixels() const {
    const Impl& m = *impl_;
    Image out;
    if (!m.ready || m.last_size.x <= 0 || m.last_size.y <= 0) return out;
    const GlApi& g = m.gl;
    out.width = m.last_size.x;
    out.height = m.last_size.y;
    const std::size_t row = static_cast<std::size_t>(out.width) * 4;
    std::vector<std::uint8_t> bottom_up(row * static_cast<std::size_t>(out.height));
    g.PixelStorei(GL_PACK_ALIGNMENT, 4);
    g.ReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    out.rgba.resize(bottom_up.size());
    // GL hands over the bottom row first: with a height of 3, row 0 is taken from row 2.
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.rgba.data() + static_cast<std::size_t>(y) * row,
                    bottom_up.data() + static_cast<std::size_t>(out.height - 1 - y) * row, row);
    // The alpha that blending left in the target would make parts of the saved picture
    // see-through.
    for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    return out;
}

}  // namespace talmesa
