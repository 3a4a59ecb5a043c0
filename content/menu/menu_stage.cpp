/*
 * Builds the menu's three-dimensional set once, from code: it sets the scene's light and fog,
 * makes the hall, stage and skyline as a few merged meshes, adds the car and the two figures, then
 * the viewpoints and the camera. The geometry helpers only fill MeshData, and build_menu_stage
 * turns that into scene objects. The audience side is towards negative z, where the viewpoints
 * stand, and the wall is at positive z. kStageTop ties the boards, figures, car and beams to one
 * height.
 */
#include "content/menu/menu_set.hpp"

#include <cmath>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "content/cars/traffic_cars.hpp"
#include "content/menu/dance_hold.hpp"
#include "content/people/figure.hpp"
#include "engine/audio/audio_listener.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_data.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_settings.hpp"

namespace talmesa {

namespace {
constexpr float kStageTop = 0.3f;

// Makes a new material on each call, so recolouring one object leaves the others alone.
std::shared_ptr<Material> material(glm::vec4 color, float emission = 0.0f) {
    auto m = std::make_shared<Material>();
    m->color = color;
    m->emission = emission;
    return m;
}

// Takes over the mesh data. The colours are already in its vertices, so without a given material
// it gets a plain white one with no glow.
GameObject& mesh_object(Scene& scene, std::string name, GameObject* parent, MeshData data,
                        std::shared_ptr<Material> mat = nullptr) {
    GameObject& o = scene.create_object(std::move(name), parent);
    o.add_component<MeshRenderer>(Mesh::make(std::move(data)), mat ? std::move(mat) : material(glm::vec4(1.0f)));
    return o;
}

// An empty object that only marks a camera position and direction, with angles in degrees.
GameObject& point(Scene& scene, const char* name, glm::vec3 position, glm::vec3 euler) {
    GameObject& p = scene.create_object(name);
    p.transform().set_position(position);
    p.transform().set_euler_angles(euler);
    return p;
}

// The stage, the floor round it and the back wall: lit surfaces.
MeshData set_surfaces() {
    // Boxes are given by their lowest and highest corners. The body stops 0.04 under kStageTop and
    // the boards fill that gap, while the seams rise 0.002 above the boards so that the two
    // surfaces do not coincide and flicker.
    MeshData m;
    m.add_box({-30, -0.1f, -30}, {30, 0.0f, 30}, {0.10f, 0.10f, 0.13f, 1});            // hall floor
    m.add_box({-3.8f, 0.0f, -2.4f}, {3.8f, kStageTop - 0.04f, 2.6f}, {0.16f, 0.13f, 0.13f, 1});  // stage body
    m.add_box({-3.7f, kStageTop - 0.04f, -2.3f}, {3.7f, kStageTop, 2.5f}, {0.46f, 0.33f, 0.24f, 1});  // boards
    // The boards' seams, a shade darker.
    for (float x = -3.2f; x < 3.7f; x += 0.55f)
        m.add_box({x, kStageTop, -2.3f}, {x + 0.02f, kStageTop + 0.002f, 2.5f}, {0.36f, 0.25f, 0.18f, 1});
    m.add_box({-3.2f, 0.0f, -2.9f}, {3.2f, 0.14f, -2.4f}, {0.20f, 0.17f, 0.16f, 1});    // the step up
    m.add_box({-12, 0.0f, 6.0f}, {12, 9.0f, 6.4f}, {0.09f, 0.10f, 0.16f, 1});           // back wall
    // The city skyline painted on the wall, in dusk blues.
    const float towers[][3] = {{-9.5f, 1.6f, 3.2f}, {-7.8f, 1.3f, 4.6f}, {-6.1f, 1.8f, 3.6f}, {-4.2f, 1.2f, 5.8f},
                               {-2.6f, 1.7f, 4.2f}, {-0.7f, 1.5f, 6.6f}, {1.1f, 1.6f, 4.9f},  {2.9f, 1.3f, 3.8f},
                               {4.5f, 1.8f, 5.4f},  {6.4f, 1.4f, 4.1f},  {8.1f, 1.6f, 3.3f}};
    int i = 0;
    // Each row is left edge, width and height: the first tower runs from -9.5 to -7.9 and is 3.2
    // high. Neighbours alternate between the two shades, which keeps them apart where they nearly
    // touch.
    for (const auto& t : towers) {
        const float shade = (i++ % 2) ? 0.17f : 0.14f;
        m.add_box({t[0], 0.0f, 5.85f}, {t[0] + t[1], t[2], 6.0f}, {shade, shade + 0.02f, shade + 0.08f, 1});
    }
    // Two light towers either side of the stage.
    for (float x : {-4.6f, 4.6f}) {
        m.add_box({x - 0.12f, 0.0f, 1.8f}, {x + 0.12f, 4.2f, 2.04f}, {0.22f, 0.22f, 0.25f, 1});
        m.add_box({x - 0.5f, 4.2f, 1.7f}, {x + 0.5f, 4.35f, 2.14f}, {0.22f, 0.22f, 0.25f, 1});
    }
    return m;
}

// What glows: the windows of the skyline, the stage's edge light, the lamps.
MeshData set_lights() {
    // The table of towers repeats the one in set_surfaces and must be changed with it, or windows
    // would hang beside their towers. They are a separate mesh because these parts need a glowing
    // material.
    MeshData m;
    const glm::vec4 window{1.0f, 0.80f, 0.42f, 1};
    const float towers[][3] = {{-9.5f, 1.6f, 3.2f}, {-7.8f, 1.3f, 4.6f}, {-6.1f, 1.8f, 3.6f}, {-4.2f, 1.2f, 5.8f},
                               {-2.6f, 1.7f, 4.2f}, {-0.7f, 1.5f, 6.6f}, {1.1f, 1.6f, 4.9f},  {2.9f, 1.3f, 3.8f},
                               {4.5f, 1.8f, 5.4f},  {6.4f, 1.4f, 4.1f},  {8.1f, 1.6f, 3.3f}};
    // Runs on across all towers, and every fifth window is left out, since n * 7 divides by 5 only
    // when n does. The first tower has rows at 0.8, 1.5 and 2.2 with three windows each, so its
    // fifth, the middle one, stays dark.
    int n = 0;
    for (const auto& t : towers)
        for (float y = 0.8f; y < t[2] - 0.4f; y += 0.7f)
            for (float x = t[0] + 0.25f; x < t[0] + t[1] - 0.25f; x += 0.45f)
                if ((++n * 7) % 5 != 0)  // a few windows dark, as in a real evening
                    m.add_box({x, y, 5.82f}, {x + 0.2f, y + 0.3f, 5.85f}, window);
    const glm::vec4 accent{1.0f, 0.55f, 0.12f, 1};
    // Sits just in front of the stage body, whose front is at z -2.4, and between the top of the
    // step at 0.14 and the boards at 0.26, so neither hides it.
    m.add_box({-3.8f, kStageTop - 0.1f, -2.43f}, {3.8f, kStageTop - 0.05f, -2.40f}, accent);  // edge strip
    for (float x = -3.0f; x <= 3.01f; x += 1.0f)  // footlights
        m.add_box({x - 0.12f, kStageTop, -2.3f}, {x + 0.12f, kStageTop + 0.06f, -2.2f}, {1.0f, 0.93f, 0.78f, 1});
    // Three lamps to a tower, set just below the crossbar that set_surfaces puts at 4.2.
    for (float x : {-4.6f, 4.6f})
        for (float dx : {-0.3f, 0.0f, 0.3f})
            m.add_box({x + dx - 0.1f, 3.95f, 1.62f}, {x + dx + 0.1f, 4.18f, 1.72f}, {1.0f, 0.95f, 0.85f, 1});
    return m;
}

// A soft beam from a lamp down onto the stage (seen from both sides).
MeshData beam(glm::vec3 top, glm::vec3 bottom, float r_top, float r_bottom) {
    // The beam is an open tube of 14 flat sides between two level rings, with no caps. The very
    // low alpha keeps the figures visible through it.
    MeshData m;
    constexpr int kSides = 14;
    const glm::vec4 c{1.0f, 0.92f, 0.75f, 0.07f};
    for (int i = 0; i < kSides; ++i) {
        const float a0 = 6.2831853f * static_cast<float>(i) / kSides;
        const float a1 = 6.2831853f * static_cast<float>(i + 1) / kSides;
        const glm::vec3 u0{std::cos(a0), 0, std::sin(a0)}, u1{std::cos(a1), 0, std::sin(a1)};
        const glm::vec3 a = top + u0 * r_top, b = top + u1 * r_top, d = bottom + u0 * r_bottom,
                        e = bottom + u1 * r_bottom;
        m.add_quad(a, b, e, d, c);
        // The same four corners in the opposite order, so that this side faces inwards and is not
        // culled when seen from within or through the beam.
        m.add_quad(a, d, e, b, c);
    }
    return m;
}

// The parts hang under the car object, so placing and turning that one object moves them all. Only
// the body paint gets a material of its own here; details, lights and wheels use those that come
// with the model.
void add_car(Scene& scene) {
    const TrafficCarModel model = make_traffic_car_model(TrafficBody::sedan);
    GameObject& car = scene.create_object("stage_car");
    car.transform().set_position({0.2f, kStageTop, 1.5f});
    car.transform().set_euler_angles({0.0f, 112.0f, 0.0f});
    car.add_component<MeshRenderer>(model.paint, material({0.85f, 0.22f, 0.10f, 1.0f}));
    GameObject& details = scene.create_object("details", &car);
    details.add_component<MeshRenderer>(model.details, model.details_material);
    GameObject& lights = scene.create_object("lights", &car);
    lights.add_component<MeshRenderer>(model.lights, model.lights_material);
    for (std::size_t i = 0; i < model.wheel_centres.size(); ++i) {
        GameObject& wheel = scene.create_object("wheel", &car);
        wheel.transform().set_local_position(model.wheel_centres[i]);
        // The left wheels (FL, BL) turn their rims outwards.
        if (i % 2 == 1) wheel.transform().set_local_euler_angles({0.0f, 180.0f, 0.0f});
        wheel.add_component<MeshRenderer>(model.wheel, model.details_material);
    }
}

// Builds a holder at x on the stage with the figure under it, and returns the holder, so moving it
// moves the figure. The figure's Animator comes back through the reference. The turn is 8 degrees
// either side of 180, which would face the audience squarely.
GameObject& add_figure(Scene& scene, const char* name, Gender gender, float x, Animator*& animator) {
    GameObject& holder = scene.create_object(name);
    holder.transform().set_position({x, kStageTop, 0.0f});
    // Facing the audience, turned a touch towards each other.
    holder.transform().set_euler_angles({0.0f, x < 0 ? 172.0f : 188.0f, 0.0f});
    DanceHold& hold = holder.add_component<DanceHold>();
    GameObject& model = build_figure(scene, player_look(gender), &holder);
    animator = model.get_component<Animator>();
    // Can be set only now, as the Animator comes with the figure. Until then the hold has no
    // animator and its late_update returns at once.
    hold.animator = animator;
    return holder;
}
}  // namespace

MenuStage build_menu_stage(Scene& scene) {
    MenuStage stage;

    // These settings belong to the scene as a whole, so they light everything in it and not just
    // the stage.
    RenderSettings& light = scene.system<RenderSettings>();
    light.ambient_color = {0.30f, 0.30f, 0.42f};
    light.ambient_ground_color = {0.16f, 0.14f, 0.16f};
    light.sun_color = {0.95f, 0.82f, 0.64f};
    light.set_sun_angles(42.0f, 205.0f);  // a warm key light from the front left
    light.sky_zenith_color = {0.03f, 0.03f, 0.07f};
    light.sky_horizon_color = {0.12f, 0.09f, 0.17f};
    light.sky_ground_color = {0.06f, 0.05f, 0.08f};
    light.fog_color = {0.08f, 0.07f, 0.11f};
    // From both idle viewpoints the whole stage is nearer than 14 and stays clear. The wall, at
    // least 15 away from the first, only begins to fade.
    light.fog_start = 14.0f;
    light.fog_end = 60.0f;
    light.shadow_strength = 0.7f;

    mesh_object(scene, "stage", nullptr, set_surfaces());
    mesh_object(scene, "stage_lights", nullptr, set_lights(), material(glm::vec4(1.0f), 1.0f));
    // Each beam starts at the lamps of one tower and lands as a circle of radius 1.2 around x -1.2
    // or 1.2. The left one covers -2.4 to 0 and so takes in the man at -0.75. Both go into one
    // mesh.
    MeshData beams = beam({-4.6f, 4.0f, 1.6f}, {-1.2f, kStageTop, 0.0f}, 0.15f, 1.2f);
    beams.append(beam({4.6f, 4.0f, 1.6f}, {1.2f, kStageTop, 0.0f}, 0.15f, 1.2f));
    mesh_object(scene, "light_beams", nullptr, std::move(beams), material(glm::vec4(1.0f), 1.0f));
    add_car(scene);

    stage.man = &add_figure(scene, "MainCharacter_man", Gender::man, -0.75f, stage.man_animator);
    stage.woman = &add_figure(scene, "MainCharacter_woman", Gender::woman, 0.75f, stage.woman_animator);

    // Angles stay within 0..360 as they read back, so the idle drift between
    // the two viewpoints never swings the long way round.
    stage.default_point0 = &point(scene, "camera_default_point0", {-1.4f, 2.4f, -9.0f}, {10.0f, 26.0f, 0.0f});
    stage.default_point1 = &point(scene, "camera_default_point1", {-4.2f, 3.0f, -7.4f}, {13.0f, 46.0f, 0.0f});
    // Centred between the figures, so they appear evenly either side. With the field of view of 50
    // degrees, a figure 0.75 aside and about 3.6 away lands near 0.75 / (3.6 * tan 25) * 540,
    // about 242 units from the middle, which is the offset of the choice frames in
    // menu_screens.cpp.
    stage.choose_point = &point(scene, "camera_choosemenu_point", {0.0f, 1.35f, -3.6f}, {4.0f, 0.0f, 0.0f});
    // In front of each figure, to its left, so it stands left of the name panel.
    stage.man_point = &point(scene, "camera_man_point", {0.35f, 1.45f, -2.3f}, {4.0f, 0.0f, 0.0f});
    // Like the man's point, this is 1.1 to the side of its figure (1.85 - 0.75), so a figure that
    // moves needs its point moved as well.
    stage.woman_point = &point(scene, "camera_woman_point", {1.85f, 1.4f, -2.3f}, {4.0f, 0.0f, 0.0f});

    GameObject& camera = scene.create_object("Main Camera");
    camera.set_tag("MainCamera");
    Camera& cam = camera.add_component<Camera>();
    cam.fov_degrees = 50.0f;
    cam.near_distance = 0.1f;
    cam.far_distance = 120.0f;
    camera.add_component<AudioListener>();
    // Takes the pose of the first viewpoint without becoming its child, so the camera can later
    // move while the points stay put.
    camera.transform().set_position(stage.default_point0->transform().position());
    camera.transform().set_rotation(stage.default_point0->transform().rotation());
    stage.camera = &camera;
    return stage;
}

}  // namespace talmesa
