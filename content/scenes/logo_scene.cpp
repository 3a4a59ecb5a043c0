// The logo: the city skyline and a car drive in, the name grows under them,
// and the animation's events hand over to the menu.
#include "content/menu/scene_fade.hpp"
#include "content/menu/ui_slide.hpp"
#include "content/scenes/scenes.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/render/camera.hpp"
#include "engine/services/device.hpp"
#include "engine/text/text_catalogue.hpp"
#include "engine/ui/icons.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/shared/save_keys.hpp"
#include "game/world/LogotipLoad.hpp"

namespace talmesa {

namespace {
// Dereferences the lookup without a test, so it may be used just on objects that carry a
// RectTransform, as those from the make_ helpers below do.
RectTransform& rect(GameObject& o) { return *o.get_component<RectTransform>(); }

// Packs the keys for one property of one object. The path has to match the name that object is
// given further down ("emblem", "emblem_car", "title", "underline"), so renaming one side means
// renaming the other.
AnimTrack track(std::string path, AnimProperty property, std::vector<AnimKey> keys, bool smooth = true) {
    AnimTrack t;
    t.path = std::move(path);
    t.property = property;
    t.keys = std::move(keys);
    t.smooth = smooth;
    return t;
}

// Motion ends at 1.7 s with the underline and both events stand at 2.8 s, so the finished logo
// rests for 1.1 s before the hand-over. Both position tracks end at zero although the emblem is
// placed at (0, 150) and the car at (0, 14): the keys work as offsets from the laid-out place, and
// those two objects carry a UiSlide for it.
AnimClip logo_clip() {
    AnimClip c;
    c.name = "logo";
    c.length = 3.0f;
    c.play_on_start = true;
    using P = AnimProperty;
    // Two keys of equal value in a row are a hold: the title stays at scale zero until 0.55 s and
    // the underline at zero width until 1.0 s. The underline keeps y at 1, so it grows sideways at
    // full thickness.
    c.tracks = {
        // The skyline rises into place, overshooting a little.
        track("emblem", P::position, {{0.0f, {0, -180, 0}}, {0.75f, {0, 0, 0}}}),
        track("emblem", P::scale, {{0.0f, glm::vec3(0.35f)}, {0.7f, glm::vec3(1.08f)}, {0.95f, glm::vec3(1.0f)}}),
        // The car drives in along the road and stops under the tower.
        track("emblem_car", P::position, {{0.35f, {-560, 0, 0}}, {1.55f, {0, 0, 0}}}),
        // The name pops up under them.
        track("title", P::scale, {{0.0f, glm::vec3(0.0f)}, {0.55f, glm::vec3(0.0f)}, {1.05f, glm::vec3(1.12f)},
                                  {1.3f, glm::vec3(1.0f)}}),
        track("underline", P::scale, {{0.0f, {0, 1, 1}}, {1.0f, {0, 1, 1}}, {1.7f, {1, 1, 1}}}),
    };
    // The scene number travels inside the event, so the handler in build_logo_scene needs no
    // number of its own.
    AnimEvent load;
    load.name = "LoadScene_event";
    load.int_parameter = scene_numbers::menu;
    AnimEvent remove;
    remove.name = "DeleteObject_event";
    c.events = {{2.8f, load}, {2.8f, remove}};
    return c;
}

void build_emblem(Scene& scene, GameObject& logo) {
    RectTransform& emblem = make_rect(scene, "emblem", logo);
    emblem.place(anchors::center, {0, 150}, {620, 260});
    emblem.game_object().add_component<UiSlide>();
    GameObject& e = emblem.game_object();

    // Towers of the city in its pastels, the tallest in the middle.
    struct Tower {
        float x, w, h;
        glm::vec4 color;
    };
    // The outer edges fall at -285 and 290, inside the 620-wide emblem, and the tallest tower ends
    // at 34 + 220 = 254 of its 260.
    const Tower towers[] = {
        {-250, 70, 110, {0.86f, 0.74f, 0.55f, 1}}, {-175, 60, 150, {0.55f, 0.72f, 0.86f, 1}},
        {-105, 76, 120, {0.62f, 0.84f, 0.72f, 1}}, {-25, 64, 220, {0.95f, 0.93f, 0.86f, 1}},
        {45, 72, 170, {0.88f, 0.58f, 0.45f, 1}},   {120, 58, 130, {0.55f, 0.72f, 0.86f, 1}},
        {190, 80, 95, {0.86f, 0.74f, 0.55f, 1}},   {262, 56, 140, {0.62f, 0.84f, 0.72f, 1}},
    };
    int n = 0;
    for (const Tower& t : towers) {
        UiImage& tower = make_image(scene, "tower_" + std::to_string(n++), e, t.color, 6.0f);
        tower.raycast_target = false;
        // With the pivot at the bottom centre the height grows upwards from y = 34, six units
        // below the top of the 40-high road, so no gap shows between a tower and the road.
        rect(tower.game_object()).place(anchors::bottom, {0.5f, 0.0f}, {t.x, 34}, {t.w, t.h});
        // Two columns of lit windows.
        for (float wy = t.h - 26.0f; wy > 18.0f; wy -= 28.0f)
            for (float wx : {-t.w * 0.22f, t.w * 0.22f}) {
                // Rows step down by 28 from 26 under the roof while the centre is above 18: a
                // 110-high tower gets rows at 84, 56 and 28, a 95-high one just 69 and 41.
                UiImage& window = make_image(scene, "window", tower.game_object(), {1.0f, 0.86f, 0.45f, 0.9f}, 2.0f);
                window.raycast_target = false;
                rect(window.game_object()).place(anchors::bottom, {0.5f, 0.5f}, {wx, wy}, {t.w * 0.22f, 12});
            }
    }
    UiImage& road = make_image(scene, "road", e, {0.20f, 0.21f, 0.25f, 1.0f}, 8.0f);
    road.raycast_target = false;
    rect(road.game_object()).place(anchors::bottom, {0.5f, 0.0f}, {0, 0}, {660, 40});
    UiImage& lane = make_image(scene, "lane", road.game_object(), {1, 1, 1, 0.85f}, 2.0f);
    lane.raycast_target = false;
    // The anchors are fractions of the road: 0.9 x 660 = 594 long and 0.1 x 40 = 4 thick.
    rect(lane.game_object()).stretch({0.05f, 0.45f}, {0.95f, 0.55f});

    UiImage& car = make_image(scene, "emblem_car", e, ui_colors::accent);
    car.set_icon(IconKind::car, 256);
    car.preserve_aspect = true;
    car.raycast_target = false;
    rect(car.game_object()).place(anchors::bottom, {0.5f, 0.0f}, {0, 14}, {150, 110});
    car.game_object().add_component<UiSlide>();
}
}  // namespace

void build_logo_scene(Scene& scene) {
    GameObject& camera_object = scene.create_object("Main Camera");
    camera_object.set_tag("MainCamera");
    Camera& camera = camera_object.add_component<Camera>();
    camera.clear = CameraClear::color;
    camera.clear_color = {0.035f, 0.04f, 0.07f, 1.0f};

    // The loading line speaks the player's language; the menu settles a
    // language that was never stored, so nothing is written here.
    PrefStore& store = scene.engine().prefs();
    const DeviceServices* device = scene.engine().service<DeviceServices>();
    // has_key is asked first so that a player with no stored choice gets the device's language.
    // Without a device service an empty string goes in.
    const float language = store.has_key(keys::language.name)
                               ? read(store, keys::language)
                               : language_number_for_device(device ? device->language() : std::string());

    GameObject& canvas = make_canvas(scene, "logo_canvas");
    GameObject& logo = make_rect(scene, "Logotip", canvas).game_object();
    rect(logo).place(anchors::center, {0, 40}, {1200, 640});
    // The animator first, so the slides that follow its keys run after it each frame.
    Animator& animator = logo.add_component<Animator>();
    animator.add_clip(logo_clip());
    build_emblem(scene, logo);

    UiText& title = make_text(scene, "title", logo, "Talmesa", 170);
    title.bold = true;
    title.shadow = true;
    title.shadow_offset = {4, -4};
    rect(title.game_object()).place(anchors::center, {0, -110}, {1100, 210});
    UiImage& underline = make_image(scene, "underline", logo, ui_colors::accent, 4.0f);
    underline.raycast_target = false;
    rect(underline.game_object()).place(anchors::center, {0, -225}, {520, 8});

    // Exactly 1.0 picks Russian; every other number, 0.0 included, gives English.
    const std::string_view code = language == 1.0f ? "ru" : "en";
    const std::string loading_text(TextCatalogue::of(scene.engine()).text_in(code, "menu.loading"));
    UiText& loading = make_text(scene, "text_load", canvas, loading_text, 36);
    loading.color = ui_colors::hint;
    rect(loading.game_object()).place(anchors::bottom, {0, 90}, {600, 60});

    // The loader beside the animator; the clip's events reach it.
    LogotipLoad& loader = logo.add_component<LogotipLoad>();
    loader.text_load = &loading.game_object();
    // Both callbacks hold a handle and test it, so an event that arrives after the loader is gone
    // does nothing. The event names must equal those set in logo_clip.
    animator.on_event("LoadScene_event", [l = Handle<LogotipLoad>(&loader)](const AnimEvent& e) {
        if (l) l->LoadScene_event(e.int_parameter);
    });
    animator.on_event("DeleteObject_event", [l = Handle<LogotipLoad>(&loader)] {
        if (l) l->DeleteObject_event();
    });

    make_scene_fade(scene);
}

}  // namespace talmesa
