#pragma once
// A doorway between the city and an interior: the player walking (not
// driving) into its volume is put at `teleport_point`, the screen comes up
// out of black, and the light changes: into an interior the scene's ambient
// dims, the sun is shut out and the interior's lamps go on; back to the city
// the city's own light returns and the lamps go off.
#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class WalkingCamera;

class Int_teleport_point : public Component {
public:
    // --- set when the scene is built ---
    bool teleport_to_int = false;
    bool teleport_to_city = false;
    Handle<GameObject> game_controller_object;
    Handle<GameObject> garage_controller_object;
    Handle<GameObject> int_lights;
    Handle<GameObject> teleport_point;
    // --- its own: the chosen character, from the world controller ---
    Handle<GameObject> main_player;

    // The interior's light, and the city's to come back to: the city scene
    // sets these to its own sky and ground ambient and sun.
    glm::vec3 interior_ambient{0.2f, 0.2f, 0.2f};
    glm::vec3 city_ambient_sky{0.65f, 0.65f, 0.65f};
    glm::vec3 city_ambient_ground{0.65f, 0.65f, 0.65f};
    glm::vec3 city_sun{0.62f, 0.55f, 0.44f};
    // Within this of the interior's lamps before the first frame (a game
    // restored inside), the lamps and the interior's light are on.
    static constexpr float kLightsOnDistance = 18.0f;

    void start() override;
    void on_trigger_enter(GameObject& other) override;

    void Teleport();

private:
    void interior_light();
    void city_light();

    Handle<WalkingCamera> camera_;
};

}  // namespace talmesa
