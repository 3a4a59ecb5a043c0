#include "content/menu/scene_fade.hpp"

#include "engine/core/scene.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_image.hpp"
#include "game/world/blackout_display.hpp"

namespace talmesa {

GameObject& make_scene_fade(Scene& scene) {
    // Above the screens and the garage, so the whole picture fades in at once.
    GameObject& canvas = make_canvas(scene, "blackout_canvas", 1000);
    UiImage& black = make_image(scene, "blackout_display", canvas, {0.0f, 0.0f, 0.0f, 1.0f});
    black.raycast_target = false;
    black.game_object().get_component<RectTransform>()->stretch();
    black.game_object().add_component<blackout_display>();
    return black.game_object();
}

}  // namespace talmesa
