#include "content/people/player_character.hpp"

#include <memory>
#include <string>

#include "content/people/figure.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/touch_stick.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/vector_raster.hpp"
#include "game/control/GameControl.hpp"
#include "game/shared/names.hpp"
#include "kits/character/character_motor.hpp"
#include "kits/character/player_walk_input.hpp"
#include "kits/character/walking_camera.hpp"

namespace talmesa {

GameObject& make_player_character(Scene& scene, Gender gender, glm::vec3 feet, float heading_degrees) {
    scene.begin_build();
    GameObject& root = scene.create_object(gender == Gender::man ? kPlayerManName : kPlayerWomanName);
    root.set_tag(std::string(names::tag_player));
    root.transform().set_position(feet);
    root.transform().set_rotation(glm::angleAxis(glm::radians(heading_degrees), glm::vec3(0, 1, 0)));
    // The input first: it hands this frame's controls to the motor before the
    // motor moves in the same frame.
    root.add_component<PlayerWalkInput>();
    CharacterMotor& motor = root.add_component<CharacterMotor>();
    const FigureLook look = player_look(gender);
    GameObject& model = build_figure(scene, look, &root);
    // The woman's capsule fits her: shorter, a little narrower.
    const Figure* figure = model.get_component<Figure>();
    // The motor takes its size from the finished figure, so this has to follow build_figure.
    // Crouching is two thirds of standing: 1.8 m becomes 1.2 m.
    motor.height = figure->height();
    motor.crouch_height = figure->height() * 2.0f / 3.0f;
    motor.radius = gender == Gender::man ? 0.3f : 0.27f;
    motor.animator = figure->animator();
    // The camera may pull far back (or sit in the car); the player is always posed in full.
    figure->animator()->set_always_near(true);
    scene.end_build();
    return root;
}

WalkingCamera& make_walking_camera(GameObject& camera, GameObject& player) {
    // Components already on the object are reused, so calling this again with another player only
    // points the same camera at them.
    if (!camera.get_component<Camera>()) camera.add_component<Camera>();
    WalkingCamera* walking = camera.get_component<WalkingCamera>();
    if (!walking) walking = &camera.add_component<WalkingCamera>();
    walking->target = player;
    if (auto* input = player.get_component<PlayerWalkInput>()) input->camera = camera;
    // The Figure sits on a child of the player, hence the search below it. The pivot lies at 86%
    // of the height, about 1.55 m for a figure of 1.8 m; without a Figure it keeps its earlier
    // value.
    if (const Figure* f = player.get_component_in_children<Figure>()) walking->pivot_height = f->height() * 0.86f;
    return *walking;
}

namespace {

Button& icon_button(Scene& scene, std::string name, GameObject& canvas, std::shared_ptr<const Image> picture,
                    glm::vec2 offset, float size) {
    Button& b = make_button(scene, std::move(name), canvas, "");
    auto* rt = b.game_object().get_component<RectTransform>();
    rt->place(anchors::bottom_right, offset, {size, size});
    if (auto* image = b.game_object().get_component<UiImage>()) image->corner_radius = size * 0.5f;
    UiImage& icon = make_image(scene, "icon", b.game_object(), ui_colors::text);
    // The picture covers the middle of the button, so it must not catch the touches meant for the
    // button under it.
    icon.raycast_target = false;
    icon.preserve_aspect = true;
    icon.set_sprite(std::move(picture));
    // A fifth of the size is left free on each side: a button of 200 has margins of 40 and a
    // picture of 120.
    icon.game_object().get_component<RectTransform>()->stretch({0, 0}, {1, 1}, {size * 0.2f, size * 0.2f},
                                                               {size * 0.2f, size * 0.2f});
    return b;
}

}  // namespace

WalkControls make_walk_controls(Scene& scene, GameObject& canvas, PlayerWalkInput& input) {
    WalkControls out;
    // Under the left thumb, clear of the corner a notch or a rounded screen takes.
    TouchStick& stick = make_touch_stick(scene, "walk_stick", canvas);
    stick.game_object().get_component<RectTransform>()->place(anchors::bottom_left, {150, 90}, {320, 320});
    out.stick = &stick;
    out.jump = &icon_button(scene, "jump_button", canvas, std::make_shared<Image>(jump_icon(128)), {-170, 110}, 200);
    out.crouch =
        &icon_button(scene, "crouch_button", canvas, std::make_shared<Image>(crouch_icon(128)), {-195, 350}, 150);
    input.stick = stick;
    // The jump button leaves its presses with the control hub, bound where the hub is made.
    input.crouch_button = *out.crouch;
    return out;
}

void send_jumps_to(const WalkControls& controls, GameControl& hub) {
    if (!controls.jump) return;
    controls.jump->on_press.add([h = Handle<GameControl>(&hub)] {
        if (h) h->Jumping();
    });
}

// Shapes are given in fractions of the picture with y growing downward, so the tip at 0.24 is
// above the ends at 0.52, and size_px changes only the resolution.
Image jump_icon(int size_px) {
    VectorRaster r(size_px);
    const glm::vec4 white{1.0f};
    // A chevron up over a bar: up, off the ground.
    r.fill(shapes::capsule({0.22f, 0.52f}, {0.5f, 0.24f}, 0.13f), white);
    r.fill(shapes::capsule({0.5f, 0.24f}, {0.78f, 0.52f}, 0.13f), white);
    r.fill(shapes::capsule({0.5f, 0.30f}, {0.5f, 0.66f}, 0.13f), white);
    r.fill(shapes::rounded_rect({0.18f, 0.78f}, {0.82f, 0.88f}, 0.05f), white);
    return r.image();
}

Image crouch_icon(int size_px) {
    VectorRaster r(size_px);
    const glm::vec4 white{1.0f};
    // A chevron down onto a bar: get low.
    r.fill(shapes::capsule({0.22f, 0.36f}, {0.5f, 0.64f}, 0.13f), white);
    // The tip at 0.64 lies below the ends at 0.36, the reverse of jump_icon, and there is no stem.
    r.fill(shapes::capsule({0.5f, 0.64f}, {0.78f, 0.36f}, 0.13f), white);
    r.fill(shapes::rounded_rect({0.18f, 0.78f}, {0.82f, 0.88f}, 0.05f), white);
    return r.image();
}

}  // namespace talmesa
