#pragma once
// The black screen every scene starts under, cleared by blackout_display.
namespace talmesa {
class GameObject;
class Scene;
// A full-window black image on a canvas above every other screen layer,
// which lets taps through and removes itself once clear.
GameObject& make_scene_fade(Scene& scene);
}  // namespace talmesa
