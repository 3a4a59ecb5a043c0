/*
 * Turns the layout's lanes into a network with a speed for each lane, and gives the traffic
 * manager a factory that puts cars together for it. Setup hands over the network, the factory and
 * a first reference object, then leaves a follower component behind. From then on the follower
 * switches the reference between the person and the car each time driving starts or stops. The car
 * models are built once at setup, and the factory shares them among the cars it makes.
 */
#include "content/scenes/city_traffic.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "content/cars/traffic_cars.hpp"
#include "content/city/city_layout.hpp"
#include "content/scenes/city_props.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/city/AIcar_randomcolor.hpp"
#include "game/shared/names.hpp"
#include "game/world/DestroyFarObject.hpp"
#include "kits/vehicle/control_hub.hpp"

namespace talmesa {

namespace {

// Points the manager at the car while the player drives, at the person otherwise.
class TrafficReferenceFollower final : public Component {
public:
    // Handles rather than pointers: each is tested before use in update, so an object that has
    // gone is passed over.
    Handle<TrafficManager> manager;
    Handle<GameObject> player;
    Handle<GameObject> car;

    void update() override {
        // The hub is looked for now and then, not every frame: finding it scans the scene.
        if (!hub && clock().time() >= next_hub_search_) {
            // The search happens here and not at setup because build_city_scene adds the traffic
            // before it creates the control hub. The first update may search at once; after a miss
            // the next try waits a second.
            hub = HubRef::find(scene());
            next_hub_search_ = clock().time() + 1.0;
        }
        TrafficManager* m = manager.get();
        if (!m) return;
        // Without a hub, or with the car gone, the choice falls back to the person. If that is
        // gone too, the manager keeps its last reference.
        GameObject* want = (hub && hub->driving() && car) ? car.get() : player.get();
        if (want && want != m->player_reference()) m->set_player_reference(want);
    }

private:
    HubRef hub;
    double next_hub_search_ = 0.0;
};

// Meshes are shared by every car of a body, so they are built once per city.
using TrafficModels = std::array<TrafficCarModel, 3>;
// The array size and the three indices go together: another body needs both changed.
std::shared_ptr<const TrafficModels> make_traffic_models() {
    return std::make_shared<const TrafficModels>(TrafficModels{make_traffic_car_model(kTrafficBodies[0]),
                                                               make_traffic_car_model(kTrafficBodies[1]),
                                                               make_traffic_car_model(kTrafficBodies[2])});
}

}  // namespace

std::shared_ptr<const TrafficNetwork> make_city_traffic_network(const CityLayout& layout) {
    std::vector<TrafficLane> lanes;
    lanes.reserve(layout.lanes.size());
    for (const Lane& l : layout.lanes) {
        // Lanes go over one for one in the layout's order, with next copied as it stands; leaving
        // one out would shift the position of those after it.
        TrafficLane t;
        t.points = l.points;
        t.next = l.next;
        t.height = layout.heights.road;
        if (!l.is_connector()) {
            t.speed = kStreetSpeed;
        } else if (l.turn == TurnKind::straight) {
            t.speed = kStraightSpeed;
        } else {
            // A quarter circle: its radius from its length.
            const float radius = l.length() / (0.5f * std::numbers::pi_v<float>);
            // Speed follows from v² = grip × radius. A turn 6.28 m long has a radius of 4 m and
            // gets √16 = 4 m/s; one of 3.14 m has a radius of 2 m, and its 2.83 is raised to 3.
            t.speed = std::clamp(std::sqrt(kTurnGrip * radius), kSlowestTurn, kStraightSpeed);
        }
        lanes.push_back(std::move(t));
    }
    return std::make_shared<const TrafficNetwork>(std::move(lanes));
}

GameObject* make_city_traffic_car(Scene& scene, TrafficManager& manager, const TrafficCarModel& model,
                                  glm::vec3 position, float heading_deg) {
    GameObject& car = make_traffic_car(scene, model, glm::vec4(1.0f), position, heading_deg);
    car.set_tag(std::string(names::tag_vehicle));
    car.add_component<BoxCollider>(model.collider_size, model.collider_centre);
    Rigidbody& body = car.add_component<Rigidbody>(1200.0f);
    // While the body is kinematic, forces and its mass do not move it.
    body.set_kinematic(true);
    TrafficCar& driven = car.add_component<TrafficCar>();
    driven.half_length = 0.5f * model.size.z;
    driven.wheel_radius = model.wheel_radius;
    // A wheel the model lacks is skipped, so the list can hold fewer than four.
    for (const char* name : {"wheel_FR", "wheel_FL", "wheel_BR", "wheel_BL"})
        if (GameObject* wheel = car.find_descendant(name)) driven.wheels.emplace_back(wheel);
    // Its paint, drawn from the city's traffic colours before its first frame.
    AIcar_randomcolor& paint = car.add_component<AIcar_randomcolor>();
    const auto paints = traffic_paints();
    paint.car_colors.assign(paints.begin(), paints.end());
    // Off its lane (pushed by the player's car) it knocks street props over too.
    add_car_prop_sensor(scene, car);
    DestroyFarObject& remover = car.add_component<DestroyFarObject>();
    remover.myRoot = &car;
    remover.myBody = car.get_component<MeshRenderer>();
    remover.vehicle = true;
    remover.traffic = &manager;
    return &car;
}

TrafficManager& add_city_traffic(Scene& scene, const CityLayout& layout, GameObject& player, GameObject& car,
                                 const TrafficSettings& settings) {
    GameObject& object = scene.create_object("TrafficManager");
    TrafficManager& manager = object.add_component<TrafficManager>();
    manager.settings = settings;
    manager.set_network(make_city_traffic_network(layout));
    // The models are built once, as the lambda is created, and live as long as the factory does.
    // The manager is held by handle because the factory is stored in that same manager.
    manager.set_car_factory([m = Handle<TrafficManager>(&manager), models = make_traffic_models()](
                                Scene& s, glm::vec3 position, float heading) -> GameObject* {
        if (!m) return nullptr;
        Random& random = s.engine().random();
        // The index must stay within 0 to 2, so this relies on range leaving out its upper bound.
        const TrafficCarModel& model =
            (*models)[static_cast<std::size_t>(random.range(0, static_cast<int>(models->size())))];
        return make_city_traffic_car(s, *m, model, position, heading);
    });
    // Gives the manager a reference before the follower's first update.
    manager.set_player_reference(&player);
    TrafficReferenceFollower& follower = object.add_component<TrafficReferenceFollower>();
    follower.manager = &manager;
    follower.player = &player;
    follower.car = &car;
    return manager;
}

}  // namespace talmesa
