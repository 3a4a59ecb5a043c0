#include "kits/vehicle/car_controller.hpp"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/audio/audio_source.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/bullet_convert.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "kits/vehicle/car_wheel.hpp"

namespace talmesa {

namespace {

constexpr float kMsToKmh = 3.6f;
constexpr float kSlideRate = 10.0f;  // per second
const btVector3 kWheelDown(0, -1, 0);
const btVector3 kWheelAxle(-1, 0, 0);

// Wheel rays stand on whatever responds to contact on the wanted layers,
// never on the car itself or a trigger. Bullet's default ray test against
// convex shapes loses centimetres on large boxes (a long road); the GJK
// variant is exact, and a wheel needs that.
class WheelRaycaster final : public btVehicleRaycaster {
public:
    WheelRaycaster(btCollisionWorld& world, const btCollisionObject& self, const std::uint32_t& layers)
        : world_(world), self_(self), layers_(layers) {}

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        Ray ray(from, to, self_, layers_);
        world_.rayTest(from, to, ray);
        if (!ray.hasHit()) return nullptr;
        result.m_hitPointInWorld = ray.m_hitPointWorld;
        result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
        result.m_distFraction = ray.m_closestHitFraction;
        return const_cast<btCollisionObject*>(ray.m_collisionObject);
    }

private:
    struct Ray final : btCollisionWorld::ClosestRayResultCallback {
        Ray(const btVector3& from, const btVector3& to, const btCollisionObject& self, std::uint32_t layers)
            : ClosestRayResultCallback(from, to), self(self), layers(layers) {
            m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (o == &self || !o->hasContactResponse()) return false;
            // The physics world puts each body in the group of its layer's bit.
            return (static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & layers) != 0;
        }
        const btCollisionObject& self;
        std::uint32_t layers;
    };

    btCollisionWorld& world_;
    const btCollisionObject& self_;
    const std::uint32_t& layers_;
};

}  // namespace

CarController::CarController() = default;

CarController::~CarController() {
    // on_disable always comes first and takes the vehicle out of the world.
}

void CarController::awake() {
    Rigidbody* rb = game_object().get_component<Rigidbody>();
    if (!rb) rb = &game_object().add_component<Rigidbody>(kDefaultMass);
    rb->set_never_sleep(true);
    body_ = rb;
}

void CarController::build_vehicle() {
    if (vehicle_ || !body_) return;
    wheels_.clear();
    for (const CarWheel::Slot& slot : CarWheel::kSlots) {
        GameObject* o = game_object().child(slot.name);
        if (!o) {
            log().line("car '" + game_object().name() + "' has no wheel object '" + std::string(slot.name) + "'");
            continue;
        }
        CarWheel* w = o->get_component<CarWheel>();
        if (!w) w = &o->add_component<CarWheel>(slot.front, slot.right);
        wheels_.emplace_back(w);
    }
    if (wheels_.empty()) return;

    PhysicsWorld& world = scene().system<PhysicsWorld>();
    raycaster_ = std::make_unique<WheelRaycaster>(world.bullet_world(), body_->bullet_body(), ground_layers);
    btRaycastVehicle::btVehicleTuning bt_tuning;
    vehicle_ = std::make_unique<btRaycastVehicle>(bt_tuning, &body_->bullet_body(), raycaster_.get());
    vehicle_->setCoordinateSystem(0, 1, 2);
    for (const Handle<CarWheel>& h : wheels_) {
        CarWheel& w = *h;
        vehicle_->addWheel(btVector3(0, 0, 0), kWheelDown, kWheelAxle, w.suspension_travel, w.radius, bt_tuning,
                           w.front);
    }
    sync_wheel_settings();
    for (int i = 0; i < vehicle_->getNumWheels(); ++i) vehicle_->updateWheelTransform(i, false);
}

void CarController::on_enable() {
    build_vehicle();
    if (!vehicle_ || world_) return;
    world_ = &scene().system<PhysicsWorld>();
    world_->bullet_world().addAction(vehicle_.get());
    step_hook_ = world_->add_pre_step([this](double dt) { step(static_cast<float>(dt)); });
}

void CarController::on_disable() {
    if (world_ && vehicle_) {
        world_->bullet_world().removeAction(vehicle_.get());
        world_->remove_pre_step(step_hook_);
    }
    world_ = nullptr;
}

void CarController::sync_wheel_settings() {
    const float mass = body_ ? body_->mass() : kDefaultMass;
    const glm::vec3 com = body_ ? body_->center_of_mass() : glm::vec3(0.0f);
    for (std::size_t i = 0; i < wheels_.size(); ++i) {
        CarWheel* w = wheels_[i].get();
        if (!w) continue;
        btWheelInfo& info = vehicle_->getWheelInfo(static_cast<int>(i));
        const glm::vec3 local = transform().inverse_transform_point(w->transform().position());
        info.m_chassisConnectionPointCS = to_bt(local - com);
        info.m_bIsFrontWheel = w->front;
        info.m_wheelsRadius = std::max(w->radius, 0.05f);
        info.m_suspensionRestLength1 = std::max(w->suspension_travel, 0.02f);
        // The spring may close right up, and open as far again.
        info.m_maxSuspensionTravelCm = info.m_suspensionRestLength1 * 100.0f;
        info.m_suspensionStiffness = w->suspension_stiffness;
        info.m_wheelsDampingCompression = w->damping_compression;
        info.m_wheelsDampingRelaxation = w->damping_relaxation;
        info.m_frictionSlip = w->friction_slip;
        info.m_rollInfluence = roll_influence;
        // A kerb or a landing may push hard; the stock cap would let the body bottom out.
        info.m_maxSuspensionForce = mass * 9.81f * 3.0f;
    }
}

void CarController::step(float dt) {
    if (!vehicle_ || !body_ || !world_) return;
    Rigidbody& rb = *body_;
    sync_wheel_settings();

    read_motion();
    const glm::vec3 v = rb.velocity();
    velocity_before_ = v;

    const CarInput in = driver_present_ ? input_ : CarInput{0.0f, 0.0f, true, false};
    steer_ = steer_toward(steer_, in.steer, tuning.steer_step);
    command_ = resolve_pedals(tuning, in.throttle, forward_kmh_, engine_power, max_speed, in.boost);
    if (!driver_present_) command_.brake_force = std::max(command_.brake_force, tuning.brake_force);
    reversing_ = command_.reversing;
    braking_ = driver_present_ && (command_.pedal_brake || in.hand_brake);

    int driven = 0, hand_braked = 0;
    for (const Handle<CarWheel>& h : wheels_)
        if (const CarWheel* w = h.get()) {
            driven += w->driven ? 1 : 0;
            hand_braked += w->hand_brake ? 1 : 0;
        }
    const float angle = steer_angle_radians(tuning, steer_, forward_kmh_);
    const float n = static_cast<float>(wheels_.size());
    for (std::size_t i = 0; i < wheels_.size(); ++i) {
        CarWheel* w = wheels_[i].get();
        if (!w) continue;
        const int wi = static_cast<int>(i);
        const bool locked = in.hand_brake && w->hand_brake;
        w->locked_ = locked;
        float engine = 0.0f;
        // Bullet lets engine force override the brake, so a locked wheel gets none.
        if (w->driven && !locked && driven > 0) engine = command_.drive_force / static_cast<float>(driven);
        float brake = command_.brake_force / n;
        if (locked && hand_braked > 0) brake += tuning.hand_brake_force / static_cast<float>(hand_braked);
        vehicle_->applyEngineForce(engine, wi);
        // Bullet's brake is the most impulse the tyre may take out in one step.
        vehicle_->setBrake(brake * dt, wi);
        vehicle_->setSteeringValue(w->front ? angle : 0.0f, wi);
        btWheelInfo& info = vehicle_->getWheelInfo(wi);
        info.m_frictionSlip = w->friction_slip * (locked ? w->hand_brake_grip : 1.0f);
    }

    // Air and road take their share, so the car coasts down when let go.
    const float v_len = glm::length(v);
    if (v_len > 1e-3f) rb.add_force(-v / v_len * resistance_force(tuning, v_len));
}

void CarController::place_visuals() {
    if (!levels_) levels_ = &scene().system<DetailLevels>();
    // Far from the view the wheel meshes stay as they are (they ride along
    // with the car); what the wheels measure still counts for the sounds.
    wheel_band_ = levels_->band(transform().position(), wheel_band_);
    const bool pose = wheel_band_ != DetailBand::far;
    const glm::quat car_rotation = transform().rotation();
    const glm::vec3 com = body_ ? body_->center_of_mass() : glm::vec3(0.0f);
    float worst_grip = 1.0f;
    bool any_ground = false;
    for (std::size_t i = 0; i < wheels_.size(); ++i) {
        CarWheel* w = wheels_[i].get();
        if (!w) continue;
        const btWheelInfo& info = vehicle_->getWheelInfo(static_cast<int>(i));
        w->grounded_ = info.m_raycastInfo.m_isInContact;
        w->suspension_length_ = info.m_raycastInfo.m_suspensionLength;
        // A wheel that carries no load (just touching, or a seam in the road
        // for a step) has no grip to lose: Bullet reads it as sliding.
        const bool loaded = w->grounded_ && info.m_wheelsSuspensionForce > 1.0f;
        w->grip_ = loaded ? info.m_skidInfo : 1.0f;
        w->steer_angle_ = info.m_steering;
        // A locked wheel stops turning even though Bullet keeps counting.
        const float turned = info.m_rotation - last_rotation_[i];
        last_rotation_[i] = info.m_rotation;
        if (!w->locked_) w->spin_angle_ = std::fmod(w->spin_angle_ + turned, glm::two_pi<float>());
        if (loaded) {
            any_ground = true;
            worst_grip = std::min(worst_grip, w->grip_);
        }

        if (!pose) continue;
        const glm::vec3 hub = to_glm(info.m_chassisConnectionPointCS) + com +
                              glm::vec3(0.0f, -info.m_raycastInfo.m_suspensionLength, 0.0f);
        const glm::vec3 world = transform().transform_point(hub);
        const glm::quat local = glm::angleAxis(w->steer_angle_, glm::vec3(0, 1, 0)) *
                                glm::angleAxis(w->spin_angle_, glm::vec3(1, 0, 0));
        for (const Handle<GameObject>& visual : w->visuals)
            if (GameObject* o = visual.get()) o->transform().set_position_and_rotation(world, car_rotation * local);
    }

    // Sliding: tyres past their grip, or the body going sideways.
    const glm::vec3 v = body_->velocity();
    const float sideways = std::abs(glm::dot(v, transform().right()));
    float slide = any_ground ? std::max(1.0f - worst_grip, (sideways - 2.0f) / 6.0f) : 0.0f;
    if (any_ground && driver_present_ && input_.hand_brake && speed_kmh_ > 12.0f) slide = std::max(slide, 0.6f);
    // Eased in and out, so a one-step blip never becomes a chirp.
    slide = std::clamp(slide, 0.0f, 1.0f);
    slide_ += (slide - slide_) * (1.0f - std::exp(-kSlideRate * clock().delta_time()));
}

void CarController::read_motion() {
    // Bullet pushes the wheels' impulses after it moves the bodies, so the
    // velocity it reports still lacks this step's gravity: at rest it reads
    // g * dt upwards. Put it back to get the speed the car really moves at.
    glm::vec3 v = body_->velocity();
    if (world_ && body_->use_gravity()) v += world_->gravity() * clock().fixed_delta_time();
    forward_kmh_ = glm::dot(v, transform().forward()) * kMsToKmh;
    speed_kmh_ = glm::length(v) * kMsToKmh;
}

void CarController::play_door_sound(bool opening) {
    AudioSource* source = door_sound.get();
    const ClipPtr& clip = opening ? door_open_clip : door_close_clip;
    if (source && clip) source->play_one_shot(clip);
}

void CarController::play_sounds() {
    if (AudioSource* e = engine_sound.get()) {
        if (driver_present_) {
            const EngineNote note = engine_note(speed_kmh_, input_.throttle);
            e->set_pitch(note.pitch);
            e->set_volume(note.volume);
            if (!e->is_playing()) e->play();
        } else if (e->is_playing()) {
            e->stop();
        }
    }
    if (AudioSource* t = tyre_sound.get()) {
        if (slide_ > 0.15f) {
            t->set_volume(std::min(1.0f, 0.3f + slide_));
            t->set_pitch(0.9f + 0.2f * std::min(speed_kmh_ / 100.0f, 1.0f));
            if (!t->is_playing()) t->play();
        } else if (t->is_playing()) {
            t->stop();
        }
    }
}

float CarController::last_crash_strength() const {
    const float span = std::max(crash_hard_speed - crash_min_speed, 0.1f);
    return std::clamp((last_crash_speed_ - crash_min_speed) / span, 0.0f, 1.0f);
}

void CarController::on_collision_enter(const Collision& collision) {
    if (collision.relative_speed < crash_min_speed || !body_) return;
    const Rigidbody* other = collision.other ? collision.other->get_component_in_parent<Rigidbody>() : nullptr;
    if (other && !other->is_kinematic() && other->mass() < crash_min_mass) return;
    ++crash_count_;
    last_crash_speed_ = collision.relative_speed;
    const float hard = last_crash_strength();

    // Which end hit: the way the car was going into the step.
    glm::vec3 going{velocity_before_.x, 0.0f, velocity_before_.z};
    const float going_len = glm::length(going);
    going = going_len > 0.5f ? going / going_len : transform().forward();
    const bool nose = glm::dot(going, transform().forward()) >= 0.0f;
    const glm::vec3 bumper =
        transform().position() + transform().forward() * (nose ? 2.2f : -2.2f) + glm::vec3(0.0f, 0.1f, 0.0f);

    if (AudioSource* s = crash_sound.get(); s && crash_clip) {
        s->play_one_shot(crash_clip, 0.35f + 0.65f * hard);
    }
    // Sprays fly back from what was hit, up and out.
    const glm::quat spray = glm::rotation(glm::vec3(0.0f, 1.0f, 0.0f), glm::normalize(-going + glm::vec3(0.0f, 0.9f, 0.0f)));
    auto burst = [&](const Handle<GameObject>& o, glm::vec3 at, float count) {
        if (!o) return;
        o->transform().set_position_and_rotation(at, spray);
        if (auto* p = o->get_component<ParticleSystem>()) p->emit(static_cast<std::size_t>(count));
    };
    burst(crash_sparks, bumper, 10.0f + 40.0f * hard);
    burst(crash_dust, bumper - glm::vec3(0.0f, 0.3f, 0.0f), 6.0f + 18.0f * hard);
    // What gives (another car, a prop) takes the knock in Bullet's own
    // way; off a wall the car comes back a little instead of dying on it.
    if (!other || other->is_kinematic()) {
        body_->add_impulse(-going * (body_->mass() * bounce * collision.relative_speed));
    }
}

bool CarController::overturned() const {
    return transform().up().y < std::cos(glm::radians(overturned_degrees));
}

float CarController::standing_height() const {
    // From the wheels: each hangs its spring's length and its radius below its top.
    float height = 0.0f;
    for (const Handle<CarWheel>& h : wheels_)
        if (const CarWheel* w = h.get()) {
            const glm::vec3 top = transform().inverse_transform_point(w->transform().position());
            height = std::max(height, -(top.y - w->suspension_travel - w->radius));
        }
    return height;
}

void CarController::set_upright() {
    Transform& t = transform();
    glm::vec3 nose = t.forward();
    nose.y = 0.0f;
    // Standing on its nose or tail, the roof shows which way it faced.
    if (glm::length(nose) < 0.2f) nose = glm::vec3(t.up().x, 0.0f, t.up().z) * (t.forward().y > 0.0f ? -1.0f : 1.0f);
    const float heading = glm::length(nose) > 1e-4f ? std::atan2(nose.x, nose.z) : 0.0f;
    glm::vec3 at = t.position();
    if (PhysicsWorld* world = scene().find_system<PhysicsWorld>()) {
        const glm::vec3 from = at + glm::vec3(0.0f, 2.5f, 0.0f);
        if (auto hit = world->raycast(from, {0.0f, -1.0f, 0.0f}, 8.0f, ground_layers, QueryTriggers::ignore, body_.get()))
            at.y = hit->point.y + standing_height() + 0.1f;
    }
    t.set_position_and_rotation(at, glm::angleAxis(heading, glm::vec3(0.0f, 1.0f, 0.0f)));
    if (Rigidbody* rb = body_.get()) {
        rb->set_velocity(glm::vec3(0.0f));
        rb->set_angular_velocity(glm::vec3(0.0f));
    }
    lying_since_ = -1;
    ++times_righted_;
}

void CarController::right_when_stuck() {
    // Only once it lies still: a car rolling over may land on its wheels by itself.
    const Rigidbody* rb = body_.get();
    const bool still = rb && speed_kmh_ < 3.0f && glm::length(rb->angular_velocity()) < 0.5f;
    if (!overturned() || !still) {
        lying_since_ = -1;
        return;
    }
    const Nanos now = clock().time_ns();
    if (lying_since_ < 0) lying_since_ = now;
    if (now - lying_since_ >= to_nanos(righting_seconds)) set_upright();
}

void CarController::update() {
    if (!vehicle_ || !body_) return;
    read_motion();
    right_when_stuck();
    place_visuals();
    play_sounds();
    if (MeshRenderer* lights = brake_lights.get()) {
        const float glow = braking_ ? 1.0f : brake_light_dim;
        if (lights->material().emission != glow) lights->material().emission = glow;
    }
}

}  // namespace talmesa
