/*
 * Builds the city's screen layer and a minimap made of real objects: flat meshes on their own
 * render layer, seen by a second camera looking straight down. make_city_hud lays out the widgets
 * and returns pointers to them, leaving minimap_camera null. make_minimap_camera needs the frame
 * from that call, since it puts one component on the frame and another on the new camera. After
 * that the small components here work in late_update: the camera keeps over the tagged player, the
 * viewport keeps to the frame's rectangle, and the markers place themselves just above the map
 * ground.
 */
#include "content/hud/city_hud.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/icons.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/shared/names.hpp"

namespace talmesa {

namespace {
// Dereferences without a check, so it may be used only on objects that carry a RectTransform, as
// the UI builders' objects do here.
RectTransform& rect(GameObject& o) { return *o.get_component<RectTransform>(); }

// A pill with an icon and a number, for the counters.
UiText& counter(Scene& scene, GameObject& layer, const char* name, IconKind kind, glm::vec4 color, glm::vec2 at) {
    // The pill and its icon are both taken out of raycasts, so neither catches a touch meant for
    // what lies beneath.
    UiImage& pill = make_image(scene, name, layer, ui_colors::panel, 40.0f);
    rect(pill.game_object()).place(anchors::top_left, at, {330, 84});
    pill.raycast_target = false;
    UiImage& icon_image = make_image(scene, "icon", pill.game_object(), glm::vec4(1.0f));
    icon_image.set_icon(kind, 128);
    icon_image.raycast_target = false;
    rect(icon_image.game_object()).place(anchors::left, {12, 0}, {64, 64});
    // With the pivot on the left middle, the offset of 12 is the gap before the icon, which then
    // ends at 12 + 64 = 76.
    rect(icon_image.game_object()).pivot = {0.0f, 0.5f};
    UiText& text = make_text(scene, "value", pill.game_object(), "0", 44);
    text.color = color;
    text.bold = true;
    text.shadow = true;
    // The number starts 88 in, 12 past the icon, and stops 20 short of the right end: 330 - 88 -
    // 20 leaves 222 for the digits.
    rect(text.game_object()).stretch({0, 0}, {1, 1}, {88, 0}, {20, 0});
    text.h_align = HAlign::left;
    return text;
}

// Keeps the minimap camera's viewport on its frame, whatever the screen.
class MinimapViewport : public Component {
public:
    // Set by make_minimap_camera. While it is empty the component does nothing.
    Handle<Camera> camera;
    void late_update() override {
        if (!camera) return;
        UiSystem* ui = scene().find_system<UiSystem>();
        const glm::ivec2 screen = input().screen_size();
        // A screen without size would make the divisions below meaningless, so the last viewport
        // is kept until there is one.
        if (!ui || screen.x <= 0 || screen.y <= 0) return;
        const auto r = ui->screen_rect(game_object());
        if (!r) return;
        // The viewport is in fractions of the screen. On a screen 1000 high, a frame from 100 to
        // 400 below the top gets a bottom of 1 - 400/1000 = 0.6 and a height of 0.3.
        const float w = static_cast<float>(screen.x), h = static_cast<float>(screen.y);
        // The UI measures from the top, the viewport from the bottom.
        camera->viewport = {r->min.x / w, 1.0f - r->max.y / h, (r->max.x - r->min.x) / w, (r->max.y - r->min.y) / h};
        camera->game_object().set_active(game_object().active());
    }
};

// Follows the player from above, turned with the view.
class MinimapFollow : public Component {
public:
    // Gives the map its heading. Without it the yaw stays 0 and the map no longer turns.
    Handle<GameObject> view;
    Handle<GameObject> follow;
    void late_update() override {
        // The player is looked up by tag when the handle is empty, so the camera can be built
        // before the player exists; until one is found it stays where it is.
        if (!follow) follow = scene().find_with_tag(names::tag_player);
        if (!follow) return;
        const glm::vec3 p = follow->transform().position();
        const float yaw = view ? view->transform().euler_angles().y : 0.0f;
        // The height is fixed at -63 + 40 = -23 and ignores the player's own, so hills and stairs
        // never change the view of the map.
        transform().set_position({p.x, kMinimapGroundY + 40.0f, p.z});
        transform().set_euler_angles({90.0f, yaw, 0.0f});
    }
};
// Keeps a marker over the player, pointing the way the player faces.
class MinimapPlayerMarker : public Component {
public:
    Handle<GameObject> follow;
    void late_update() override {
        // Unlike the camera, the arrow also looks again when its target has been switched off, so
        // it can move to another object carrying the player tag.
        if (!follow || !follow->active()) follow = scene().find_with_tag(names::tag_player);
        if (!follow) return;
        const glm::vec3 p = follow->transform().position();
        // At -62.1 the arrow lies 0.1 above the place marks at -62.2, so it is drawn over them
        // when they meet.
        transform().set_position({p.x, kMinimapIconY + 0.2f, p.z});
        transform().set_euler_angles({0.0f, follow->transform().euler_angles().y, 0.0f});
    }
};

// A flat shape in the xz plane facing up, from points around its outline.
MeshData flat_shape(const std::vector<glm::vec2>& outline, glm::vec4 color) {
    MeshData m;
    // Writing the test as i + 1 < size, not i < size - 1, keeps an empty outline from wrapping the
    // unsigned size; fewer than three points give an empty mesh.
    for (std::size_t i = 1; i + 1 < outline.size(); ++i) {
        const glm::vec2 a = outline[0], b = outline[i + 1], c = outline[i];
        m.add_triangle({a.x, 0, a.y}, {b.x, 0, b.y}, {c.x, 0, c.y}, color);
    }
    return m;
}

// Keeps a place's mark on the minimap: over the place, or at the edge toward it.
class MinimapMark : public Component {
public:
    // The map camera supplies the centre, the directions of right and up, and the half size that
    // the mark is held within.
    Handle<Camera> map;
    glm::vec3 place{0.0f};
    void late_update() override {
        if (!map) return;
        const Transform& t = map->transform();
        const glm::vec3 c = t.position();
        // The camera's axes are flattened onto the ground plane. The tiny added vector keeps
        // normalize from dividing by zero should an axis have no ground part.
        const glm::vec2 right = glm::normalize(glm::vec2(t.right().x, t.right().z) + glm::vec2(1e-6f, 0.0f));
        const glm::vec2 up = glm::normalize(glm::vec2(t.up().x, t.up().z) + glm::vec2(0.0f, 1e-6f));
        const glm::vec2 d{place.x - c.x, place.z - c.z};
        // The offset from the map's centre, measured along the map's own right and up, so the
        // limit below is a square that turns with the map.
        float dx = glm::dot(d, right), dy = glm::dot(d, up);
        // Inside the frame by the mark's own half size.
        const float half = map->orthographic_size * 0.88f;
        // The larger of the two distances decides, which suits a square frame. Both are then
        // scaled by the same factor to keep the direction: with a half size of 70 the limit is
        // 61.6, so an offset of (123.2, 30.8) becomes (61.6, 15.4).
        const float far = std::max(std::abs(dx), std::abs(dy));
        if (far > half) {
            dx *= half / far;
            dy *= half / far;
        }
        // Turns the map offset back into world x and z; a place inside the limit comes out at its
        // own position.
        const glm::vec2 at = glm::vec2(c.x, c.z) + right * dx + up * dy;
        transform().set_position({at.x, kMinimapIconY + 0.1f, at.y});
        // Up on the map, from the camera's own up: its angles are no help looking straight down.
        transform().set_rotation(glm::angleAxis(std::atan2(up.x, up.y), glm::vec3(0.0f, 1.0f, 0.0f)));
    }
};

// Puts a mesh on the one layer the minimap camera draws. Anything meant for the map has to be on
// that layer, or its culling mask leaves it out.
GameObject& marker(Scene& scene, const char* name, MeshData mesh) {
    GameObject& o = scene.create_object(name);
    o.set_layer(kMinimapLayer);
    o.add_component<MeshRenderer>(Mesh::make(std::move(mesh))).cast_shadows = false;
    return o;
}
}  // namespace

MinimapIcons make_minimap_icons(Scene& scene, GameObject& /*view*/) {
    MinimapIcons icons;
    // The car: a rounded oblong with a windscreen, nose toward +z.
    MeshData car = flat_shape({{-2.2f, -4.5f}, {2.2f, -4.5f}, {2.4f, 3.6f}, {1.4f, 4.8f}, {-1.4f, 4.8f}, {-2.4f, 3.6f}},
                              glm::vec4(0.95f, 0.20f, 0.12f, 1.0f));
    // The windscreen is lifted 0.05 above the body, since two faces in the same plane would
    // flicker against each other.
    car.append(flat_shape({{-1.8f, 0.8f}, {1.8f, 0.8f}, {1.5f, 2.6f}, {-1.5f, 2.6f}}, glm::vec4(0.9f, 0.95f, 1.0f, 1.0f)),
               glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.05f, 0.0f)));
    icons.car = &marker(scene, "minimap_car_icon", std::move(car));
    icons.car->transform().set_local_scale(glm::vec3(1.3f));
    std::vector<glm::vec2> disc;
    // Twenty-four points, 15 degrees apart, on a circle of radius 9. The last point does not
    // repeat the first, because the fan closes the shape itself.
    for (int i = 0; i < 24; ++i) {
        const float a = static_cast<float>(i) / 24.0f * 6.2831853f;
        disc.push_back({std::cos(a) * 9.0f, std::sin(a) * 9.0f});
    }
    icons.car_flash = &marker(scene, "minimap_car_backflash", flat_shape(disc, glm::vec4(1.0f, 0.85f, 0.2f, 1.0f)));
    // As a child the flash moves with the car and takes its 1.3 scale, so the radius of 9 shows as
    // 11.7. It sits a little lower so that the car is drawn over it, and stays hidden until
    // switched on.
    icons.car_flash->set_parent(icons.car, false);
    icons.car_flash->transform().set_local_position({0.0f, -0.1f, 0.0f});
    icons.car_flash->set_active(false);
    icons.player = &marker(scene, "minimap_player", flat_shape({{0.0f, 4.5f}, {3.2f, -3.5f}, {0.0f, -1.8f}, {-3.2f, -3.5f}},
                                                                  glm::vec4(1.0f, 1.0f, 1.0f, 1.0f)));
    icons.player->add_component<MinimapPlayerMarker>();
    return icons;
}

GameObject& make_minimap_mark(Scene& scene, GameObject& parent, glm::vec3 place, MeshData mesh, Camera& minimap_camera) {
    GameObject& o = marker(scene, "minimap_mark", std::move(mesh));
    o.set_parent(&parent, false);
    // A first position over the place itself; from then on MinimapMark moves it, pulling it to the
    // edge when the place is off the map.
    o.transform().set_position({place.x, kMinimapIconY + 0.1f, place.z});
    MinimapMark& mark = o.add_component<MinimapMark>();
    mark.map = &minimap_camera;
    mark.place = place;
    return o;
}

Camera& make_minimap_camera(Scene& scene, GameObject& frame, GameObject& view) {
    GameObject& o = scene.create_object("Minimap Camera");
    Camera& cam = o.add_component<Camera>();
    cam.orthographic = true;
    // Half the height of the view, so the square frame covers 140 units from side to side.
    cam.orthographic_size = 70.0f;
    cam.depth = 10.0f;
    cam.near_distance = 1.0f;
    // Far enough that the fog is not pulled in over the map.
    cam.far_distance = 1000.0f;
    // One bit for the marker layer, so the city above and around the camera is not drawn on the
    // map.
    cam.culling_mask = 1u << kMinimapLayer;
    cam.clear = CameraClear::color;
    cam.clear_color = {0.16f, 0.30f, 0.34f, 1.0f};
    cam.shadows = false;
    // Only the view is handed over; the object to follow is found by tag in late_update.
    o.add_component<MinimapFollow>().view = &view;
    frame.add_component<MinimapViewport>().camera = &cam;
    return cam;
}

Button& make_icon_button(Scene& scene, GameObject& parent, const char* name, IconKind kind, glm::vec2 anchor,
                         glm::vec2 offset, float size, glm::vec4 color) {
    Button& b = make_button(scene, name, parent, "", color);
    rect(b.game_object()).place(anchor, offset, {size, size});
    // make_button adds a text child, which an icon button has no use for, so it is switched off
    // and the icon takes its place.
    if (GameObject* label = b.game_object().child("text")) label->set_active(false);
    UiImage& picture = make_image(scene, "icon", b.game_object(), glm::vec4(1.0f));
    picture.set_icon(kind, 128);
    picture.raycast_target = false;
    // A fifth of the size is left free on each side: a 130 button has an inset of 26 and an icon
    // of 78.
    const glm::vec2 inset(size * 0.2f);
    rect(picture.game_object()).stretch({0, 0}, {1, 1}, inset, inset);
    return b;
}

CityHud make_city_hud(Scene& scene, PlayerWalkInput* walk_input) {
    CityHud hud;
    GameObject& layer = make_canvas(scene, "UI_game", 0);
    hud.layer = &layer;

    // The minimap, top left but clear of the corner a notch may cover.
    UiImage& frame = make_image(scene, "Minimap", layer, glm::vec4(0.0f));
    frame.raycast_target = false;
    rect(frame.game_object()).place(anchors::top_left, {130, -36}, {300, 300});
    // Each pair gives the two anchors of one side. Equal y makes a horizontal line, equal x a
    // vertical one.
    for (const auto& [min, max] : {std::pair<glm::vec2, glm::vec2>{{0, 0}, {1, 0}}, {{0, 1}, {1, 1}},
                                   {{0, 0}, {0, 1}}, {{1, 0}, {1, 1}}}) {
        UiImage& edge = make_image(scene, "edge", frame.game_object(), glm::vec4(1, 1, 1, 0.85f));
        edge.raycast_target = false;
        rect(edge.game_object()).stretch(min, max, {-4, -4}, {-4, -4});
        // A 6 px line along the edge.
        RectTransform& r = rect(edge.game_object());
        // Where the anchors coincide, size_delta is the size itself, so this sets the thickness.
        // Along the other axis the inset of -4 still makes the line run 4 past each end, which
        // closes the corners.
        if (min.y == max.y) r.size_delta.y = 6.0f;
        if (min.x == max.x) r.size_delta.x = 6.0f;
    }
    hud.minimap_frame = &frame.game_object();
    // The street and district on a dark pill of their own, readable over sky and sunlit walls alike.
    UiImage& backing = make_image(scene, "Location", layer, ui_colors::panel, 20.0f);
    backing.raycast_target = false;
    // The pill starts one padding to the left of the caption, at 114 against 130, and is 52 high
    // against 44, which leaves 4 above and below the words.
    rect(backing.game_object()).place(anchors::top_left, {130 - kLocationPadding, -340}, {700, 52});
    rect(backing.game_object()).pivot = {0.0f, 1.0f};
    hud.location_backing = &backing;
    UiText& where = make_text(scene, "LocationText", layer, "", 30);
    rect(where.game_object()).place(anchors::top_left, {130, -344}, {700, 44});
    rect(where.game_object()).pivot = {0.0f, 1.0f};
    where.h_align = HAlign::left;
    where.shadow = true;
    hud.location_text = &where;

    hud.money_text = &counter(scene, layer, "Money", IconKind::coin, ui_colors::money, {460, -36});
    // 96 lower than the money pill, which is 84 high, so 12 separates the two.
    hud.gold_text = &counter(scene, layer, "GoldParts", IconKind::gold_part, ui_colors::gold, {460, -132});

    hud.garage_button = &make_icon_button(scene, layer, "button_garage", IconKind::wrench, anchors::top_right, {-270, -36}, 130);
    // Moving the pivot to the top left makes the offset that corner, so the button covers 270 to
    // 140 from the right edge. The find-car button uses the same pivot and starts 24 below this
    // one.
    rect(hud.garage_button->game_object()).pivot = {0.0f, 1.0f};
    hud.find_car_button =
        &make_icon_button(scene, layer, "button_find_car", IconKind::car, anchors::top_right, {-270, -190}, 130);
    rect(hud.find_car_button->game_object()).pivot = {0.0f, 1.0f};

    // The car buttons sit above the jump and crouch buttons, under the right
    // thumb: getting in on the right, opening a part beside it.
    hud.get_in_button = &make_button(scene, "button_get_in", layer, "", ui_colors::accent);
    rect(hud.get_in_button->game_object()).place(anchors::bottom_right, {-120, 540}, {320, 120});
    // Relies on make_button giving its button a child named "text" that holds a UiText.
    hud.get_in_text = hud.get_in_button->game_object().child("text")->get_component<UiText>();
    hud.get_in_text->bold = true;  // as every worded button in the game
    // Both car buttons start hidden and without words; whoever shows them sets the text through
    // the pointers in the struct.
    hud.get_in_button->game_object().set_active(false);

    hud.open_parts_button = &make_button(scene, "button_open_car_elements", layer, "");
    rect(hud.open_parts_button->game_object()).place(anchors::bottom_right, {-470, 540}, {360, 120});
    hud.open_parts_text = hud.open_parts_button->game_object().child("text")->get_component<UiText>();
    hud.open_parts_text->bold = true;
    hud.open_parts_button->game_object().set_active(false);

    // Without an input to drive, no walking controls are made and hud.walk keeps its defaults.
    if (walk_input) hud.walk = make_walk_controls(scene, layer, *walk_input);
    return hud;
}

}  // namespace talmesa
