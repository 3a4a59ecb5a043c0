#pragma once
// City traffic around the player: keeps a number of cars driving the lanes of
// a TrafficNetwork near the player's position reference, puts new ones down
// out of sight and takes far ones away. Cars follow their lane at its speed,
// pick a successor at each lane's end, slow for slower lanes ahead (turns),
// keep their distance to the car ahead and stop for whatever body stands in
// front of them (the player's car, a person).
//
// The kit builds no cars itself: the game hands it a factory that makes one
// (meshes, collider, kinematic body, its own behaviours) and a paint hook.
// One manager per scene; it lives on its own object.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/detail_levels.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/physics/physics_world.hpp"
#include "kits/vehicle/traffic_network.hpp"

namespace talmesa {

class Camera;
class Random;

struct TrafficSettings {
    int target_cars = 24;
    float spawn_min_distance = 60.0f;   // never closer to the player than this
    float spawn_max_distance = 170.0f;  // new cars come in within this
    float hidden_distance = 120.0f;     // beyond this a camera counts as not seeing
    float remove_distance = 220.0f;     // out of sight and farther: taken away
    float spawn_clearance = 12.0f;      // free road around a new car
    float view_aspect = 2.2f;           // the widest screen the game runs on
    float check_interval = 0.25f;       // seconds between spawn and removal passes
    int spawns_per_check = 3;
    float acceleration = 2.5f;          // m/s²
    float comfort_braking = 4.0f;       // planned slowing
    float hard_braking = 8.0f;          // the most a car ever brakes
    float stop_gap = 2.5f;              // bumper to bumper, standing
    float headway = 0.8f;               // seconds of gap kept at speed
    float look_ahead = 45.0f;           // how far ahead lanes and rays are searched
    float ray_height = 0.7f;            // above the road, for the obstacle ray
    std::uint32_t obstacle_mask = 0xFFFFFFFFu;  // layers the obstacle ray sees
    int ray_every = 3;                  // fixed steps between a car's obstacle rays
    std::string person_tag = "Human";   // trigger bodies with this tag stop cars too (people on foot)
    float side_reach = 7.0f;            // how far along the lane the corner rays look for people
    float side_offset = 0.8f;           // how far out from the middle they start
    float knock_speed = 6.0f;           // an impact this hard knocks a car loose (m/s)
    float knocked_time = 4.0f;          // seconds it rolls free before driving on
    // People on foot, placed on the pavements around the player.
    int target_pedestrians = 0;
    float pedestrian_spawn_min_distance = 30.0f;
    // Well inside the remover's 150 m, so nobody is taken away a few steps after coming.
    float pedestrian_spawn_max_distance = 125.0f;
    float pedestrian_search_radius = 6.0f;         // how far from a drawn point a place is looked for
    int pedestrian_spawns_per_check = 4;
    // The first pass fills the whole count at once, while the scene still
    // comes up out of black: nobody can see them appear, so that pass places
    // people in view too, from this near, and the city starts busy.
    bool fill_pedestrians_at_start = true;
    float pedestrian_fill_min_distance = 8.0f;
};

// The state of one traffic car; the manager moves it.
class TrafficCar final : public Component {
public:
    int lane = 0;
    float s = 0.0f;      // metres along the lane (the car's middle)
    float speed = 0.0f;  // metres per second
    std::array<int, 2> route{-1, -1};  // the next lanes it will take
    float half_length = 2.25f;
    // What stopped or slowed it last step: a car ahead in the lanes, a body in front.
    bool following = false;
    bool obstacle = false;
    bool dead_end = false;
    // The last obstacle ray's answer, brought forward by the distance driven since.
    float obstacle_distance = 1e9f;
    // Hit hard by something that is not traffic, the car turns into a free
    // body for a while (it is shoved, spins, rolls out) and is not driven.
    bool knocked() const { return knocked_; }
    void on_collision_enter(const Collision& collision) override;

    // Wheel objects (children of the car) the manager rolls as the car drives,
    // filled by whoever builds the car.
    std::vector<Handle<GameObject>> wheels;
    float wheel_radius = 0.31f;

private:
    friend class TrafficManager;
    std::vector<glm::quat> wheel_rest_;  // each wheel's own turn, before rolling
    float wheel_angle_ = 0.0f;
    DetailBand wheel_band_ = DetailBand::near;
    bool knocked_ = false;
    double knocked_until_ = 0.0;
    float knock_speed_ = 6.0f;
    float knocked_time_ = 4.0f;
};

class TrafficManager final : public Component {
public:
    // Makes one car standing at `position` (on the road) facing `heading_deg`;
    // null when it cannot. The manager adds TrafficCar (unless the factory did)
    // and tags it "Vehicle".
    using CarFactory = std::function<GameObject*(Scene&, glm::vec3 position, float heading_deg)>;
    // Paints a new car (the game's colour behaviour may repaint it later).
    using PaintHook = std::function<void(GameObject& car, Random& random)>;
    // Makes one person standing at `feet` facing `heading_deg`; null when it cannot.
    using PedestrianFactory = std::function<GameObject*(Scene&, glm::vec3 feet, float heading_deg)>;
    // A place a person may stand within `radius` of `near` (on a pavement, out
    // of buildings), or none.
    using PedestrianPlacer = std::function<std::optional<glm::vec3>(glm::vec3 near, float radius)>;

    TrafficSettings settings;

    void set_network(std::shared_ptr<const TrafficNetwork> network);
    const TrafficNetwork* network() const { return network_.get(); }
    void set_car_factory(CarFactory factory) { factory_ = std::move(factory); }
    void set_paint_hook(PaintHook hook) { paint_ = std::move(hook); }
    void set_pedestrian_factory(PedestrianFactory factory, PedestrianPlacer placer) {
        pedestrian_factory_ = std::move(factory);
        pedestrian_placer_ = std::move(placer);
    }
    // Cameras whose view new cars avoid; empty: every camera of the scene.
    void set_view_cameras(std::vector<Handle<Camera>> cameras) { cameras_ = std::move(cameras); }

    // What "the player" is for distances: the person on foot or the car being driven.
    void set_player_reference(GameObject* reference);
    GameObject* player_reference() const { return player_.get(); }
    // The reference's position, or where it was last seen once it is gone.
    glm::vec3 player_position() const;

    // Live counts. Removers lower them as they destroy (the manager also
    // recounts its cars every pass, so a car destroyed another way is not
    // counted forever).
    int live_cars() const { return live_cars_; }
    void lower_live_cars();
    int live_pedestrians() const { return live_pedestrians_; }
    void add_live_pedestrian() { ++live_pedestrians_; }
    void lower_live_pedestrians();
    // A person placed by someone else (a talking pair) who counts with the
    // manager's own, so that its remover's lowering of the count is balanced.
    void adopt_pedestrian(GameObject& person);
    // One pass of placing people now, out of every camera's view unless
    // `anywhere`; how many were placed.
    int spawn_pedestrians(int most, bool anywhere = false);

    // A car put on a lane on purpose (scripted scenes, tests); null without a factory.
    TrafficCar* spawn_car(int lane, float s, float speed = 0.0f);
    std::vector<TrafficCar*> cars() const;
    // Whether any view camera would see a sphere there now; farther than
    // `reach` (the settings' hidden distance unless given) counts as unseen.
    bool in_view(glm::vec3 position, float radius, float reach = -1.0f) const;

    void start() override;
    void fixed_update() override;

private:
    struct Leader {
        float gap = 1e9f;  // bumper to bumper, metres
        float speed = 0.0f;
    };
    void prune();
    void prune_pedestrians();
    void spawn_missing();
    void remove_far();
    void drive(float dt);
    Leader leader_in_lanes(const TrafficCar& car) const;
    float obstacle_gap(const TrafficCar& car, glm::vec2 dir) const;
    // The lane's middle `distance` beyond the car's front, along its route.
    glm::vec2 lane_point_ahead(const TrafficCar& car, float distance) const;
    float speed_limit(const TrafficCar& car) const;
    void place(TrafficCar& car) const;
    void settle(TrafficCar& car);
    // Far from the view the wheels keep count of their turn but are not turned.
    static void roll_wheels(TrafficCar& car, float advance, DetailLevels& levels);
    int pick_next(int lane);
    void refresh_cameras();

    std::shared_ptr<const TrafficNetwork> network_;
    CarFactory factory_;
    PaintHook paint_;
    std::vector<Handle<Camera>> cameras_;
    std::vector<Handle<Camera>> found_cameras_;
    mutable std::vector<RaycastHit> ray_hits_;  // obstacle_gap's, kept for its storage
    double cameras_found_at_ = -1e9;
    Handle<GameObject> player_;
    mutable glm::vec3 last_player_position_{0.0f};
    std::vector<Handle<TrafficCar>> cars_;
    PedestrianFactory pedestrian_factory_;
    PedestrianPlacer pedestrian_placer_;
    std::vector<Handle<GameObject>> pedestrians_;
    bool pedestrians_filled_ = false;
    std::int64_t start_frame_ = 0;
    // Per lane, the cars on it this step (index into cars_), rebuilt each step.
    std::vector<std::vector<std::size_t>> on_lane_;
    std::vector<int> used_lanes_;
    double next_check_ = 0.0;
    std::uint64_t steps_ = 0;
    int live_cars_ = 0;
    int live_pedestrians_ = 0;
};

}  // namespace talmesa
