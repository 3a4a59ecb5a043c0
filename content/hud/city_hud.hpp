#pragma once
// The city's screen layer: the money and gold-parts counters, the garage
// button, the car buttons, the minimap, and the walking controls.
#include "content/people/player_character.hpp"
#include "engine/render/mesh_data.hpp"
#include "engine/ui/icons.hpp"
#include "engine/ui/ui_builders.hpp"

namespace talmesa {

class Button;
class Camera;
class GameObject;
class PlayerWalkInput;
class Scene;
class UiImage;
class UiText;

struct CityHud {
    GameObject* layer = nullptr;  // the whole city screen layer
    UiText* money_text = nullptr;
    UiText* gold_text = nullptr;
    Button* garage_button = nullptr;
    Button* get_in_button = nullptr;  // shown by the car's entry while at the driver's door
    UiText* get_in_text = nullptr;
    Button* open_parts_button = nullptr;  // open or close the part the player stands at
    UiText* open_parts_text = nullptr;
    Button* find_car_button = nullptr;
    GameObject* minimap_frame = nullptr;
    UiText* location_text = nullptr;  // the street and district, under the minimap
    UiImage* location_backing = nullptr;  // the pill behind it, fitted to the words
    Camera* minimap_camera = nullptr;
    WalkControls walk;
};

// Height of the flattened map the minimap camera looks at; its icons float
// just above it, well under the city.
inline constexpr float kMinimapGroundY = -63.0f;
inline constexpr float kMinimapIconY = -62.3f;
inline constexpr int kMinimapLayer = 30;
// Reference pixels of the street caption's pill on each side of its words.
inline constexpr float kLocationPadding = 16.0f;

CityHud make_city_hud(Scene& scene, PlayerWalkInput* walk_input);

// A square button showing one of the vector icons.
Button& make_icon_button(Scene& scene, GameObject& parent, const char* name, IconKind kind, glm::vec2 anchor,
                         glm::vec2 offset, float size, glm::vec4 color = ui_colors::button);

// The minimap's camera follows `player` from above, turned with `view` (the
// city camera) so that up on the map is ahead on the screen.
Camera& make_minimap_camera(Scene& scene, GameObject& frame, GameObject& view);

struct MinimapIcons {
    GameObject* car = nullptr;        // the car's icon, placed by the world controller
    GameObject* car_flash = nullptr;  // the flash behind it after the car was fetched
    GameObject* player = nullptr;     // an arrow that follows the player
};
// Flat markers on the minimap layer.
MinimapIcons make_minimap_icons(Scene& scene, GameObject& view);

// A mark on the minimap for a place in the city (a home), under `parent` so
// it shows and goes with it: over the place while the map shows it, held at
// the map's edge in its direction otherwise. `mesh` lies flat, its top
// toward +z, which is kept up on the map.
GameObject& make_minimap_mark(Scene& scene, GameObject& parent, glm::vec3 place, MeshData mesh, Camera& minimap_camera);

}  // namespace talmesa
