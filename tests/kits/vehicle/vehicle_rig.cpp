/*
 * Builds the road, static boxes and car that the vehicle tests share. The constructor loads a
 * scene with 4000 m of ground, the car and then any extra objects, and keeps the car's controller
 * for the other methods. Controls set through drive stay in place while run steps the harness at
 * 60 steps a second.
 */
#include "tests/kits/vehicle/vehicle_rig.hpp"

#include <algorithm>
#include <cmath>

#include "engine/physics/box_collider.hpp"

namespace talmesa::vehicle_testing {

void add_ground(Scene& scene, float z0, float z1) {
    constexpr float kTile = 100.0f;
    for (float z = z0; z < z1; z += kTile) {
        // The last tile is cut to what is left: 0 to 250 gives 100, 100 and 50.
        const float len = std::min(kTile, z1 - z);
        add_static_box(scene, "ground", {0.0f, -0.5f, z + len * 0.5f}, {kTile, 1.0f, len});
    }
}

GameObject& add_static_box(Scene& scene, const std::string& name, glm::vec3 centre, glm::vec3 size) {
    GameObject& o = scene.create_object(name);
    o.transform().set_position(centre);
    o.add_component<BoxCollider>(size);
    return o;
}

CarRig::CarRig(glm::vec3 start, float heading, const std::function<void(Scene&)>& extra) {
    h.load_fixture([&](Scene& s) {
        add_ground(s, -2000.0f, 2000.0f);
        car = &make_player_car(s, start, heading);
        if (extra) extra(s);
    });
    controller = car->get_component<CarController>();
}

void CarRig::drive(const CarInput& input) {
    controller->set_driver_present(true);
    controller->set_input(input);
}

glm::vec3 CarRig::position() const { return car->transform().position(); }

float CarRig::run(double seconds) {
    float top = 0.0f;
    // Rounding keeps a product just under a whole number from losing a frame.
    const int frames = static_cast<int>(std::lround(seconds * 60.0));
    for (int i = 0; i < frames; ++i) {
        h.step(1);
        top = std::max(top, controller->speed());
    }
    return top;
}

}  // namespace talmesa::vehicle_testing
