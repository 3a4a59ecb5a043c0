#pragma once
// The player on foot, as the city scene makes it: the chosen figure on a
// character motor with the walking controls, the camera behind it, and the
// on-screen controls for touch screens.
#include <glm/glm.hpp>

#include "content/people/figure_look.hpp"
#include "engine/ui/ui_draw_list.hpp"

namespace talmesa {

class Button;
class GameObject;
class PlayerWalkInput;
class Scene;
class TouchStick;
class WalkingCamera;

// Names of the two player objects (both are built; the game keeps the one chosen).
inline constexpr const char* kPlayerManName = "Character_man";
inline constexpr const char* kPlayerWomanName = "Character_woman";

// A player character standing with its feet at `feet`, facing `heading_degrees`
// (0 faces +z): tagged Player, with a CharacterMotor (and its capsule on a
// kinematic body), PlayerWalkInput, and the figure under it as "model" with
// its Animator.
GameObject& make_player_character(Scene& scene, Gender gender, glm::vec3 feet, float heading_degrees);

// Makes `camera` (an object with a Camera, or one is added) the walking
// camera behind `player`, and points the player's input at it.
WalkingCamera& make_walking_camera(GameObject& camera, GameObject& player);

class GameControl;

struct WalkControls {
    TouchStick* stick = nullptr;
    Button* jump = nullptr;
    Button* crouch = nullptr;
};
// The touch controls on `canvas`: the stick under the left thumb, jump and
// above it crouch under the right, clear of the corners; the stick and crouch
// bound to `input`.
WalkControls make_walk_controls(Scene& scene, GameObject& canvas, PlayerWalkInput& input);
// The jump button asks the control hub for a jump, as the other buttons ask it
// for theirs; the character takes the request from there.
void send_jumps_to(const WalkControls& controls, GameControl& hub);

// The buttons' pictures, white on clear, drawn as shapes.
Image jump_icon(int size_px);
Image crouch_icon(int size_px);

}  // namespace talmesa
