#include "kits/vehicle/traffic_manager.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/clock.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "kits/vehicle/car_names.hpp"

namespace talmesa {

namespace {
constexpr float kRadToDeg = 57.29577951308232f;

glm::vec2 flat(glm::vec3 p) { return {p.x, p.z}; }
}  // namespace

void TrafficCar::on_collision_enter(const Collision& collision) {
    if (knocked_ || collision.relative_speed < knock_speed_ || !collision.other) return;
    const GameObject* other = collision.other;
    const Rigidbody* other_body = other->get_component<Rigidbody>();
    if (!other_body) other_body = other->get_component_in_parent<Rigidbody>();
    // Traffic never knocks traffic loose, and the street itself does not either.
    if (!other_body || other_body->game_object().get_component<TrafficCar>()) return;
    Rigidbody* body = game_object().get_component<Rigidbody>();
    if (!body) return;
    knocked_ = true;
    knocked_until_ = clock().time() + knocked_time_;
    speed = 0.0f;
    body->set_kinematic(false);
    // The hit was taken while the car stood firm: hand it a share of the
    // other's motion, so it is shoved the way it was hit.
    body->set_velocity(collision.other_velocity * 0.5f);
}

void TrafficManager::set_network(std::shared_ptr<const TrafficNetwork> network) {
    network_ = std::move(network);
    on_lane_.assign(network_ ? static_cast<std::size_t>(network_->size()) : 0u, {});
    // Room for a few cars on every lane now, so driving onto a new lane does not allocate.
    for (std::vector<std::size_t>& list : on_lane_) list.reserve(4);
    used_lanes_.clear();
}

void TrafficManager::set_player_reference(GameObject* reference) {
    player_ = Handle<GameObject>(reference);
    if (reference) last_player_position_ = reference->transform().position();
}

glm::vec3 TrafficManager::player_position() const {
    if (GameObject* p = player_.get()) last_player_position_ = p->transform().position();
    return last_player_position_;
}

void TrafficManager::lower_live_cars() { live_cars_ = std::max(0, live_cars_ - 1); }
void TrafficManager::lower_live_pedestrians() { live_pedestrians_ = std::max(0, live_pedestrians_ - 1); }

std::vector<TrafficCar*> TrafficManager::cars() const {
    std::vector<TrafficCar*> out;
    for (const Handle<TrafficCar>& h : cars_)
        if (TrafficCar* c = h.get(); c && !c->game_object().destroy_pending()) out.push_back(c);
    return out;
}

void TrafficManager::start() {
    next_check_ = clock().time();
    start_frame_ = clock().frame_count();
}

void TrafficManager::fixed_update() {
    const double now = clock().time();
    // Not before the cameras have taken their places after the first frame:
    // "out of view" means nothing until then.
    if (now >= next_check_ && pedestrian_factory_ && clock().frame_count() > start_frame_) {
        prune_pedestrians();
        const bool fill = settings.fill_pedestrians_at_start && !pedestrians_filled_;
        spawn_pedestrians(fill ? settings.target_pedestrians : settings.pedestrian_spawns_per_check, fill);
        pedestrians_filled_ = true;
    }
    if (!network_) {
        if (now >= next_check_) next_check_ = now + settings.check_interval;
        return;
    }
    prune();
    if (now >= next_check_) {
        next_check_ = now + settings.check_interval;
        remove_far();
        spawn_missing();
    }
    drive(static_cast<float>(clock().delta_time()));
}

void TrafficManager::prune() {
    std::erase_if(cars_, [](const Handle<TrafficCar>& h) { return !h || h->game_object().destroy_pending(); });
    live_cars_ = static_cast<int>(cars_.size());
}

void TrafficManager::prune_pedestrians() {
    std::erase_if(pedestrians_, [](const Handle<GameObject>& h) { return !h || h->destroy_pending(); });
    live_pedestrians_ = static_cast<int>(pedestrians_.size());
}

void TrafficManager::adopt_pedestrian(GameObject& person) {
    pedestrians_.emplace_back(&person);
    ++live_pedestrians_;
}

int TrafficManager::spawn_pedestrians(int most, bool anywhere) {
    if (!pedestrian_factory_ || !pedestrian_placer_ || !player_) return 0;
    refresh_cameras();
    const glm::vec3 player = player_position();
    const float lo = anywhere ? settings.pedestrian_fill_min_distance : settings.pedestrian_spawn_min_distance;
    const float hi = settings.pedestrian_spawn_max_distance;
    int made = 0;
    // A few draws per person; what fails now is tried again at the next pass.
    for (int attempt = 0; attempt < most * 6; ++attempt) {
        if (live_pedestrians_ >= settings.target_pedestrians || made >= most) break;
        // Even over the distance, so the streets near the player are the busiest.
        const float r = random().range(lo, hi);
        const float a = random().range(0.0f, 6.2831853f);
        const glm::vec3 drawn = player + glm::vec3(std::sin(a) * r, 0.0f, std::cos(a) * r);
        const std::optional<glm::vec3> feet = pedestrian_placer_(drawn, settings.pedestrian_search_radius);
        if (!feet) continue;
        const float d = glm::distance(flat(*feet), flat(player));
        if (d < lo * 0.9f || d > hi) continue;
        // A person is seen as far as the camera reaches: no popping up in the distance either.
        if (!anywhere && in_view(*feet + glm::vec3(0.0f, 0.9f, 0.0f), 1.0f, 1e9f)) continue;
        GameObject* person = pedestrian_factory_(scene(), *feet, random().range(0.0f, 360.0f));
        if (!person) continue;
        pedestrians_.emplace_back(person);
        ++live_pedestrians_;
        ++made;
    }
    return made;
}

TrafficCar* TrafficManager::spawn_car(int lane, float s, float speed) {
    if (!factory_ || !network_ || lane < 0 || lane >= network_->size()) return nullptr;
    const TrafficLane& l = network_->lane(lane);
    s = std::clamp(s, 0.0f, network_->length(lane));
    const glm::vec2 p = network_->point_at(lane, s);
    const glm::vec2 d = network_->direction_at(lane, s);
    GameObject* object = factory_(scene(), {p.x, l.height, p.y}, std::atan2(d.x, d.y) * kRadToDeg);
    if (!object) return nullptr;
    object->set_tag(std::string(car_names::tag_vehicle));
    TrafficCar* car = object->get_component<TrafficCar>();
    if (!car) car = &object->add_component<TrafficCar>();
    car->lane = lane;
    car->s = s;
    car->speed = std::min(speed, l.speed);
    car->route = {pick_next(lane), -1};
    car->route[1] = car->route[0] >= 0 ? pick_next(car->route[0]) : -1;
    car->knock_speed_ = settings.knock_speed;
    car->knocked_time_ = settings.knocked_time;
    if (paint_) paint_(*object, random());
    place(*car);
    cars_.emplace_back(car);
    ++live_cars_;
    return car;
}

int TrafficManager::pick_next(int lane) {
    const std::vector<int>& next = network_->lane(lane).next;
    if (next.empty()) return -1;
    return next[static_cast<std::size_t>(random().range(0, static_cast<int>(next.size())))];
}

void TrafficManager::refresh_cameras() {
    if (!cameras_.empty()) return;
    const double now = clock().time();
    // Cameras come and go rarely; a scan of the scene every few seconds is enough.
    if (now - cameras_found_at_ < 2.0) return;
    cameras_found_at_ = now;
    found_cameras_.clear();
    for (Camera* c : scene().find_components<Camera>()) found_cameras_.emplace_back(c);
}

bool TrafficManager::in_view(glm::vec3 position, float radius, float reach_limit) const {
    const std::vector<Handle<Camera>>& cams = cameras_.empty() ? found_cameras_ : cameras_;
    for (const Handle<Camera>& h : cams) {
        const Camera* cam = h.get();
        if (!cam || !cam->active_and_enabled() || cam->orthographic) continue;
        const float reach = std::min(reach_limit < 0.0f ? settings.hidden_distance : reach_limit, cam->far_distance);
        if (glm::distance(cam->transform().position(), position) - radius > reach) continue;
        const glm::vec3 v = cam->world_to_viewport_point(position, settings.view_aspect);
        if (v.z < -radius) continue;  // behind
        // A margin on the screen edges for the car's own size.
        const float margin = v.z > 1.0f ? radius / v.z : 1.0f;
        if (v.x >= -margin && v.x <= 1.0f + margin && v.y >= -margin && v.y <= 1.0f + margin) return true;
        if (v.z < radius && v.z > -radius) return true;  // at the lens
    }
    return false;
}

void TrafficManager::remove_far() {
    const glm::vec2 player = flat(player_position());
    for (Handle<TrafficCar>& h : cars_) {
        TrafficCar* car = h.get();
        if (!car) continue;
        GameObject& object = car->game_object();
        const float dist = glm::distance(flat(object.transform().position()), player);
        const MeshRenderer* body = object.get_component<MeshRenderer>();
        const bool seen = body && body->was_visible();
        if (seen) continue;
        // A car stuck at a lane with no way on goes too, once nobody looks.
        if (dist > settings.remove_distance || (car->dead_end && !in_view(object.transform().position(), 3.0f))) {
            object.destroy();
            lower_live_cars();
        }
    }
    std::erase_if(cars_, [](const Handle<TrafficCar>& h) { return !h || h->game_object().destroy_pending(); });
}

void TrafficManager::spawn_missing() {
    if (!factory_ || !player_) return;
    if (live_cars_ >= settings.target_cars) return;
    refresh_cameras();
    const glm::vec2 player = flat(player_position());
    const float min2 = settings.spawn_min_distance * settings.spawn_min_distance;
    const float max2 = settings.spawn_max_distance * settings.spawn_max_distance;
    std::vector<const TrafficSlot*> ring;
    for (const TrafficSlot& slot : network_->slots()) {
        const glm::vec2 d = slot.position - player;
        const float d2 = glm::dot(d, d);
        if (d2 >= min2 && d2 <= max2) ring.push_back(&slot);
    }
    PhysicsWorld* physics = scene().find_system<PhysicsWorld>();
    const float clear2 = settings.spawn_clearance * settings.spawn_clearance;
    int made = 0;
    // A few draws per pass; what fails now is tried again at the next pass.
    for (int attempt = 0; attempt < settings.spawns_per_check * 4 && !ring.empty(); ++attempt) {
        if (live_cars_ >= settings.target_cars || made >= settings.spawns_per_check) break;
        const TrafficSlot& slot = *ring[static_cast<std::size_t>(random().range(0, static_cast<int>(ring.size())))];
        const float height = network_->lane(slot.lane).height;
        const glm::vec3 at{slot.position.x, height, slot.position.y};
        if (in_view(at + glm::vec3(0.0f, 1.0f, 0.0f), 3.0f)) continue;
        bool crowded = false;
        for (const Handle<TrafficCar>& h : cars_) {
            if (!h) continue;
            const glm::vec2 d = flat(h->transform().position()) - slot.position;
            if (glm::dot(d, d) < clear2) {
                crowded = true;
                break;
            }
        }
        if (crowded) continue;
        if (physics) {
            bool body_there = false;
            for (GameObject* o : physics->overlap_sphere(at + glm::vec3(0.0f, 1.0f, 0.0f), 3.0f))
                if (o->get_component<Rigidbody>() || (o->parent() && o->parent()->get_component<Rigidbody>())) {
                    body_there = true;
                    break;
                }
            if (body_there) continue;
        }
        if (spawn_car(slot.lane, slot.s, network_->lane(slot.lane).speed)) ++made;
    }
}

TrafficManager::Leader TrafficManager::leader_in_lanes(const TrafficCar& car) const {
    Leader best;
    float offset = 0.0f;  // distance from this car's middle to the start of the lane searched
    const std::array<int, 3> lanes{car.lane, car.route[0], car.route[1]};
    for (std::size_t k = 0; k < lanes.size(); ++k) {
        const int lane = lanes[k];
        if (lane < 0) break;
        if (k == 0) offset = -car.s;
        for (std::size_t idx : on_lane_[static_cast<std::size_t>(lane)]) {
            const TrafficCar* other = cars_[idx].get();
            if (!other || other == &car) continue;
            const float ahead = offset + other->s;
            if (ahead <= 0.0f) continue;  // behind (or beside) on the same lane
            const float gap = ahead - car.half_length - other->half_length;
            if (gap < best.gap) best = {gap, other->speed};
        }
        if (best.gap < 1e8f) return best;  // the nearest lane with a car holds the nearest car
        offset += network_->length(lane);
        if (offset > settings.look_ahead) break;
    }
    return best;
}

float TrafficManager::obstacle_gap(const TrafficCar& car, glm::vec2 dir) const {
    PhysicsWorld* physics = scene().find_system<PhysicsWorld>();
    if (!physics) return 1e9f;
    const glm::vec3 pos = car.transform().position();
    const glm::vec3 fwd{dir.x, 0.0f, dir.y};
    const glm::vec3 origin = pos + fwd * car.half_length + glm::vec3(0.0f, settings.ray_height, 0.0f);
    const float reach = std::clamp(settings.stop_gap + car.speed * car.speed / (2.0f * settings.comfort_braking) +
                                       car.speed * settings.headway + 4.0f,
                                   8.0f, settings.look_ahead);
    const Rigidbody* own = car.game_object().get_component<Rigidbody>();
    // Only moving things stop traffic: the street's own walls and posts are
    // beside the lane (so the ray leaves static colliders out), and other
    // traffic is handled lane by lane (two cars that saw each other across a
    // junction would wait forever).
    const QueryTriggers triggers = settings.person_tag.empty() ? QueryTriggers::ignore : QueryTriggers::hit;
    auto cast = [&](glm::vec3 from, glm::vec3 way, float length) {
        physics->raycast_all_except_static(ray_hits_, from, way, length, settings.obstacle_mask, triggers, own);
        for (const RaycastHit& hit : ray_hits_) {
            // People are trigger capsules: nothing physical, but a car stops for them.
            if (hit.collider && hit.collider->is_trigger()) {
                if (hit.game_object && hit.game_object->tag() == settings.person_tag) return hit.distance;
                continue;
            }
            if (!hit.rigidbody) continue;
            if (hit.rigidbody->game_object().get_component<TrafficCar>()) continue;
            return hit.distance;
        }
        return 1e9f;
    };
    float gap = cast(origin, fwd, reach);
    // People step in from the side, and a turning car goes where the lane
    // goes rather than straight on: the front corners look along the lane a
    // few metres ahead, for people only.
    if (!settings.person_tag.empty() && gap > settings.side_reach) {
        const glm::vec2 ahead2 = lane_point_ahead(car, settings.side_reach);
        const glm::vec3 across{-dir.y * settings.side_offset, 0.0f, dir.x * settings.side_offset};
        for (float side : {-1.0f, 1.0f}) {
            const glm::vec3 from = origin + across * side;
            const glm::vec3 to{ahead2.x + across.x * side, from.y, ahead2.y + across.z * side};
            const glm::vec3 way = to - from;
            const float length = glm::length(way);
            if (length < 0.1f) continue;
            gap = std::min(gap, cast(from, way, length));
        }
    }
    return gap;
}

glm::vec2 TrafficManager::lane_point_ahead(const TrafficCar& car, float distance) const {
    float s = car.s + car.half_length + distance;
    int lane = car.lane;
    for (int next : car.route) {
        if (s <= network_->length(lane) || next < 0) break;
        s -= network_->length(lane);
        lane = next;
    }
    return network_->point_at(lane, std::min(s, network_->length(lane)));
}

float TrafficManager::speed_limit(const TrafficCar& car) const {
    float limit = network_->lane(car.lane).speed;
    // Slower lanes ahead (turns through a junction) are met at their speed.
    float dist = network_->length(car.lane) - car.s - car.half_length;
    for (int next : car.route) {
        if (next < 0) break;
        const float v = network_->lane(next).speed;
        limit = std::min(limit, std::sqrt(v * v + 2.0f * settings.comfort_braking * std::max(0.0f, dist)));
        dist += network_->length(next);
    }
    return limit;
}

void TrafficManager::drive(float dt) {
    DetailLevels& levels = scene().system<DetailLevels>();
    if (dt <= 0.0f) return;
    for (int lane : used_lanes_) on_lane_[static_cast<std::size_t>(lane)].clear();
    used_lanes_.clear();
    for (std::size_t i = 0; i < cars_.size(); ++i) {
        TrafficCar* car = cars_[i].get();
        if (!car) continue;
        std::vector<std::size_t>& list = on_lane_[static_cast<std::size_t>(car->lane)];
        if (list.empty()) used_lanes_.push_back(car->lane);
        list.push_back(i);
    }
    ++steps_;
    const std::uint64_t every = static_cast<std::uint64_t>(std::max(1, settings.ray_every));
    for (std::size_t i = 0; i < cars_.size(); ++i) {
        TrafficCar* car = cars_[i].get();
        if (!car || !car->active_and_enabled()) continue;
        if (car->knocked_) {
            settle(*car);
            continue;
        }
        const glm::vec2 dir = network_->direction_at(car->lane, car->s);
        const Leader leader = leader_in_lanes(*car);
        // Rays are the dear part: each car casts one every few steps, the
        // cars taking turns, and in between counts the obstacle as standing.
        if ((steps_ + i) % every == 0) car->obstacle_distance = obstacle_gap(*car, dir);
        const float obstacle = car->obstacle_distance;
        car->following = leader.gap < settings.look_ahead;
        car->obstacle = obstacle < settings.look_ahead;
        Leader ahead = leader;
        if (obstacle < ahead.gap) ahead = {obstacle, 0.0f};

        float target = speed_limit(*car);
        const float room = ahead.gap - settings.stop_gap;
        if (ahead.gap < 1e8f) {
            // Plan to meet the thing ahead at its speed with the standing gap left,
            // keeping some time gap while moving.
            const float planned = std::max(0.0f, room - car->speed * settings.headway);
            target = std::min(target, std::sqrt(ahead.speed * ahead.speed + 2.0f * settings.comfort_braking * planned));
            if (room <= 0.0f) target = 0.0f;
        }
        if (target > car->speed)
            car->speed = std::min(target, car->speed + settings.acceleration * dt);
        else
            car->speed = std::max(target, car->speed - settings.hard_braking * dt);
        // Never closer than a metre, whatever the braking could do.
        float advance = car->speed * dt;
        if (ahead.gap < 1e8f) advance = std::min(advance, std::max(0.0f, ahead.gap - 1.0f));
        if (advance < car->speed * dt) car->speed = advance / dt;

        car->s += advance;
        car->obstacle_distance -= advance;
        roll_wheels(*car, advance, levels);
        car->dead_end = false;
        while (car->s > network_->length(car->lane)) {
            const int next = car->route[0];
            if (next < 0) {
                car->s = network_->length(car->lane);
                car->speed = 0.0f;
                car->dead_end = true;
                break;
            }
            car->s -= network_->length(car->lane);
            car->lane = next;
            car->route = {car->route[1], car->route[1] >= 0 ? pick_next(car->route[1]) : -1};
        }
        place(*car);
    }
}

void TrafficManager::roll_wheels(TrafficCar& car, float advance, DetailLevels& levels) {
    if (car.wheels.empty() || advance <= 0.0f || car.wheel_radius <= 0.0f) return;
    if (car.wheel_rest_.size() != car.wheels.size()) {
        car.wheel_rest_.clear();
        for (const Handle<GameObject>& w : car.wheels)
            car.wheel_rest_.push_back(w ? w->transform().local_rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
    car.wheel_angle_ = std::fmod(car.wheel_angle_ + advance / car.wheel_radius, 6.2831853f);
    car.wheel_band_ = levels.band(car.transform().position(), car.wheel_band_);
    if (car.wheel_band_ == DetailBand::far) return;
    // Rolling forward turns the top of the wheel toward +z: about the car's +x.
    const glm::quat roll = glm::angleAxis(car.wheel_angle_, glm::vec3(1.0f, 0.0f, 0.0f));
    for (std::size_t i = 0; i < car.wheels.size(); ++i)
        if (GameObject* w = car.wheels[i].get()) w->transform().set_local_rotation(roll * car.wheel_rest_[i]);
}

// A knocked car that has come to rest back on (or near) its lane, the right
// way up and facing along it, drives on from the nearest place on the lane.
// One left anywhere else stays where it came to rest, a wreck, until it is
// far enough and out of sight to be taken away.
void TrafficManager::settle(TrafficCar& car) {
    if (clock().time() < car.knocked_until_) return;
    Rigidbody* body = car.game_object().get_component<Rigidbody>();
    if (body && glm::length(body->velocity()) > 0.5f) return;
    const Transform& t = car.transform();
    const glm::vec2 at = flat(t.position());
    const TrafficLane& lane = network_->lane(car.lane);
    // Nearest point of the lane, in steps of half a metre.
    float best_s = 0.0f, best_d = 1e9f;
    const float len = network_->length(car.lane);
    for (float s = 0.0f; s <= len; s += 0.5f) {
        const float d = glm::distance(network_->point_at(car.lane, s), at);
        if (d < best_d) {
            best_d = d;
            best_s = s;
        }
    }
    const glm::vec3 fwd = t.forward();
    const glm::vec2 along = network_->direction_at(car.lane, best_s);
    const bool upright = (t.rotation() * glm::vec3(0.0f, 1.0f, 0.0f)).y > 0.9f;
    const float heading_match = glm::dot(glm::normalize(glm::vec2(fwd.x, fwd.z) + glm::vec2(1e-6f)), along);
    if (!upright || best_d > 2.0f || heading_match < 0.85f || std::abs(t.position().y - lane.height) > 0.5f) return;
    car.knocked_ = false;
    car.s = best_s;
    car.speed = 0.0f;
    car.obstacle_distance = 1e9f;
    if (body) {
        body->set_velocity(glm::vec3(0.0f));
        body->set_angular_velocity(glm::vec3(0.0f));
        body->set_kinematic(true);
    }
    place(car);
}

void TrafficManager::place(TrafficCar& car) const {
    const glm::vec2 p = network_->point_at(car.lane, car.s);
    const glm::vec2 d = network_->direction_at(car.lane, car.s);
    Transform& t = car.transform();
    t.set_position({p.x, network_->lane(car.lane).height, p.y});
    t.set_euler_angles({0.0f, std::atan2(d.x, d.y) * kRadToDeg, 0.0f});
}

}  // namespace talmesa
