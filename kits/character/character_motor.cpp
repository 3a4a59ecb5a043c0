/*
 * Moves a character as a kinematic capsule, by its own sweeps through the Bullet world. move()
 * only notes what is wanted; update() cuts the frame into short steps, and step_ns() takes each
 * one through crouching, getting out of overlaps, speed and jumping, then walk_step() on the
 * ground or air_step() off it. Both of these rest on slide() and sweep(), and they share grounded_
 * and the two speeds. The wish is wiped at the end of update(), so move() has to come before it in
 * every frame the character should walk.
 */
#include "kits/character/character_motor.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/countdown.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/bullet_convert.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"

namespace talmesa {

namespace {

constexpr float kMaxStep = 1.0f / 60.0f;

// The shortest signed turn between two headings, from -180 to 180 degrees: from 350 to 10, fmod
// leaves -340 and adding 360 makes it 20.
float angle_delta(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

// Lands exactly on the target once it is within max_delta, so a speed settles there instead of
// swinging about it.
glm::vec3 move_towards(glm::vec3 from, glm::vec3 to, float max_delta) {
    const glm::vec3 d = to - from;
    const float len = glm::length(d);
    if (len <= max_delta || len < 1e-6f) return to;
    return from + d / len * max_delta;
}

// What the capsule can run into: solid colliders on the chosen layers, never
// its own body nor triggers.
bool blocks(const btCollisionObject* o, const btCollisionObject* self, const PhysicsWorld& world,
            std::uint32_t layers) {
    if (!o || o == self) return false;
    if (!o->hasContactResponse()) return false;
    if (const GameObject* g = world.game_object_of(o)) return ((layers >> g->layer()) & 1u) != 0;
    // A body that belongs to no game object has no layer to test, so it counts as solid.
    return true;
}

// Keeps the nearest hit of a capsule sweep that really stands in the way. dir is the whole path,
// unscaled, so the test on the normal below is scaled by its length too.
struct MotorSweep final : btCollisionWorld::ClosestConvexResultCallback {
    MotorSweep(const btVector3& from, const btVector3& to, const btCollisionObject* self_, const PhysicsWorld& world_,
               std::uint32_t layers_)
        : ClosestConvexResultCallback(from, to), self(self_), world(world_), layers(layers_), dir(to - from) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return blocks(static_cast<const btCollisionObject*>(proxy->m_clientObject), self, world, layers);
    }
    // A hit that is passed over never reaches the base class, so the closest fraction stays as it
    // was and something farther along the path can still be found. Without this, a capsule resting
    // against a wall could not walk along it.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
        const btVector3 n = normal_in_world ? r.m_hitNormalLocal
                                            : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Touching something it moves away from or along is not being stopped by it.
        if (n.dot(dir) > -1e-6f * dir.length()) return 1;
        return ClosestConvexResultCallback::addSingleResult(r, normal_in_world);
    }
    const btCollisionObject* self;
    const PhysicsWorld& world;
    std::uint32_t layers;
    btVector3 dir;
};

// Gathers the contacts of a capsule standing still: push is the sum of the ways out, each as long
// as its depth, and deepest is the largest single depth.
struct MotorContacts final : btCollisionWorld::ContactResultCallback {
    MotorContacts(const btCollisionObject* probe_, const btCollisionObject* self_, const PhysicsWorld& world_,
                  std::uint32_t layers_)
        : probe(probe_), self(self_), world(world_), layers(layers_) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return blocks(static_cast<const btCollisionObject*>(proxy->m_clientObject), self, world, layers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Bullet gives a negative distance where two shapes overlap, so the sign is turned to get
        // a depth.
        const btScalar depth = -cp.getDistance();
        if (depth <= btScalar(1e-4)) return 0;
        // The probe can come as either of the two objects, so which one is the other has to be
        // worked out for each contact.
        const btCollisionObject* other = w0->getCollisionObject() == probe ? w1->getCollisionObject()
                                                                            : w0->getCollisionObject();
        if (!blocks(other, self, world, layers)) return 0;
        // The normal points from B to A; the probe goes out along it when it is A.
        btVector3 n = cp.m_normalWorldOnB;
        if (w0->getCollisionObject() != probe) n = -n;
        push += n * depth;
        deepest = std::max(deepest, static_cast<float>(depth));
        return 0;
    }
    const btCollisionObject* probe;
    const btCollisionObject* self;
    const PhysicsWorld& world;
    std::uint32_t layers;
    btVector3 push{0, 0, 0};
    float deepest = 0.0f;
};

}  // namespace

// Destroying the owned shapes and probe needs Bullet's full types, which are included here.
CharacterMotor::CharacterMotor() = default;
CharacterMotor::~CharacterMotor() = default;

// Can be null. sweep(), overlaps(), recover() and step_ns() each check for that before using it.
PhysicsWorld* CharacterMotor::physics() const { return scene().find_system<PhysicsWorld>(); }

void CharacterMotor::awake() {
    scene().system<PhysicsWorld>();
    Rigidbody* body = game_object().get_component<Rigidbody>();
    if (!body) body = &game_object().add_component<Rigidbody>(70.0f);
    // Gravity and contacts do not move a kinematic body, so the character goes where the steps
    // below put it.
    body->set_kinematic(true);
    body->set_freeze_rotation(glm::bvec3(true));
    body_ = body;
    CapsuleCollider* capsule = game_object().get_component<CapsuleCollider>();
    // The centre sits half the height up, which puts the object's origin at the feet. The sweeps
    // and the probe lift their capsule by the same half height.
    if (!capsule) capsule = &game_object().add_component<CapsuleCollider>(radius, height, 1, glm::vec3(0, height * 0.5f, 0));
    collider_ = capsule;
    const glm::vec3 f = transform().forward();
    // Headings are measured about the vertical from +z toward +x, so facing +x is 90. A forward
    // pointing straight up or down has no heading, and the one held before is kept.
    if (f.x * f.x + f.z * f.z > 1e-8f) heading_ = glm::degrees(std::atan2(f.x, f.z));
}

void CharacterMotor::start() {
    if (!animator) animator = game_object().get_component_in_children<Animator>();
    fit_collider();
    tell_animator(false);
}

// The probe goes first, since it holds a bare pointer to one of the two shapes.
void CharacterMotor::on_destroy() {
    probe_.reset();
    standing_.reset();
    crouched_shape_.reset();
}

// Height in the direction is dropped, and a direction that is no number counts as standing still;
// otherwise it would spread through the speed into the position.
void CharacterMotor::move(glm::vec3 direction, bool crouch, bool jump) {
    wish_ = glm::vec3(direction.x, 0.0f, direction.z);
    if (!std::isfinite(wish_.x) || !std::isfinite(wish_.z)) wish_ = glm::vec3(0.0f);
    wish_crouch_ = crouch;
    // Only a fresh press counts, not a held key. It stays wanted for jump_buffer seconds, so a
    // press just before landing still jumps.
    if (jump && !jump_held_) jump_wanted_ns_ = Countdown::exact_nanos(jump_buffer);
    jump_held_ = jump;
}

// Nothing of the old movement is carried along. Ungrounded, the character takes an air step next,
// which looks for the ground at the new place.
void CharacterMotor::teleport(glm::vec3 feet, float heading_degrees) {
    heading_ = heading_degrees;
    horizontal_velocity_ = glm::vec3(0.0f);
    vertical_speed_ = 0.0f;
    velocity_ = glm::vec3(0.0f);
    grounded_ = false;
    transform().set_position_and_rotation(feet, glm::angleAxis(glm::radians(heading_), glm::vec3(0, 1, 0)));
}

// Both capsules are built on first use and again when a size changes. Bullet's capsule height is
// the straight part alone, so the two round ends come off: height 1.8 with radius 0.3 would give
// 1.2. The lower limits keep the shape valid when the height is less than two radii. The reference
// returned is good only until the next rebuild.
btConvexShape& CharacterMotor::shape(bool crouched) {
    if (built_radius_ != radius || built_height_ != height || built_crouch_ != crouch_height || !standing_) {
        const float r = std::max(0.05f, radius);
        standing_ = std::make_unique<btCapsuleShape>(r, std::max(0.01f, height - 2.0f * r));
        crouched_shape_ = std::make_unique<btCapsuleShape>(r, std::max(0.01f, crouch_height - 2.0f * r));
        built_radius_ = radius;
        built_height_ = height;
        built_crouch_ = crouch_height;
    }
    return crouched ? *crouched_shape_ : *standing_;
}

// Takes positions of the feet and returns the first thing in the way, with the fraction of the
// path covered before it. Nothing is returned for a path too short to have a direction.
std::optional<CharacterMotor::Sweep> CharacterMotor::sweep(glm::vec3 from, glm::vec3 to, bool crouched) {
    PhysicsWorld* world = physics();
    if (!world || glm::distance(from, to) < 1e-6f) return std::nullopt;
    btConvexShape& capsule = shape(crouched);
    const glm::vec3 lift(0.0f, (crouched ? crouch_height : height) * 0.5f, 0.0f);
    const btTransform a(btQuaternion::getIdentity(), to_bt(from + lift));
    const btTransform b(btQuaternion::getIdentity(), to_bt(to + lift));
    // The character's own body stands where the sweep begins, so it has to be left out.
    const btCollisionObject* own = body_ ? &body_->bullet_body() : nullptr;
    MotorSweep result(a.getOrigin(), b.getOrigin(), own, *world, collision_layers);
    world->bullet_world().convexSweepTest(&capsule, a, b, result);
    if (!result.hasHit()) return std::nullopt;
    Sweep s;
    s.fraction = static_cast<float>(result.m_closestHitFraction);
    s.normal = glm::normalize(to_glm(result.m_hitNormalWorld));
    s.point = to_glm(result.m_hitPointWorld);
    return s;
}

// One object serves all overlap tests and is never added to the world. Each call moves it, so a
// reference from an earlier call shows the new place.
btCollisionObject& CharacterMotor::probe_at(glm::vec3 feet, bool crouched) {
    if (!probe_) probe_ = std::make_unique<btCollisionObject>();
    probe_->setCollisionShape(&shape(crouched));
    const glm::vec3 lift(0.0f, (crouched ? crouch_height : height) * 0.5f, 0.0f);
    probe_->setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(feet + lift)));
    return *probe_;
}

bool CharacterMotor::overlaps(glm::vec3 feet, bool crouched) {
    PhysicsWorld* world = physics();
    if (!world) return false;
    btCollisionObject& probe = probe_at(feet, crouched);
    const btCollisionObject* own = body_ ? &body_->bullet_body() : nullptr;
    MotorContacts contacts(&probe, own, *world, collision_layers);
    world->bullet_world().contactTest(&probe, contacts);
    // Contacts up to half the skin deep do not count, so merely touching the floor does not keep a
    // crouched character from standing up.
    return contacts.deepest > skin * 0.5f;
}

glm::vec3 CharacterMotor::recover(glm::vec3 feet, bool crouched) {
    // Something moved into the capsule, or it was put inside something: push
    // out along the contacts, a few rounds at most.
    PhysicsWorld* world = physics();
    if (!world) return feet;
    const btCollisionObject* own = body_ ? &body_->bullet_body() : nullptr;
    for (int round = 0; round < 4; ++round) {
        btCollisionObject& probe = probe_at(feet, crouched);
        MotorContacts contacts(&probe, own, *world, collision_layers);
        world->bullet_world().contactTest(&probe, contacts);
        if (contacts.deepest <= 1e-3f) break;
        glm::vec3 push = to_glm(contacts.push);
        const float len = glm::length(push);
        // Many contacts can add up to a huge push, so one round moves at most a radius, and then
        // nine tenths of that. A radius of 0.3 would allow 0.27 a round, 1.08 over the four.
        if (len > radius) push *= radius / len;
        feet += push * 0.9f;
    }
    return feet;
}

// The height part of a unit normal is the cosine of the slope: a limit of 45 degrees asks for at
// least 0.7071, less a little for rounding.
bool CharacterMotor::walkable(glm::vec3 normal) const {
    return normal.y >= std::cos(glm::radians(max_slope_degrees)) - 1e-4f;
}

// Goes as far as it can in up to four legs, turning what is left of the motion along each surface
// it meets; what remains after the fourth is dropped. It also takes the speed into the surface out
// of horizontal_velocity_, so a caller that may discard the result has to save that first. The two
// flags are only ever set to true, and either pointer may be null.
glm::vec3 CharacterMotor::slide(glm::vec3 feet, glm::vec3 motion, bool horizontal_walls, bool* hit_ground,
                                bool* hit_ceiling) {
    glm::vec3 pos = feet;
    glm::vec3 remaining = motion;
    for (int i = 0; i < 4; ++i) {
        const float len = glm::length(remaining);
        if (len < 1e-5f) break;
        const auto hit = sweep(pos, pos + remaining, crouched_);
        if (!hit) {
            pos += remaining;
            break;
        }
        const glm::vec3 dir = remaining / len;
        // Stops a skin short of the surface, so the next sweep does not begin in contact. A motion
        // of 0.1 hit halfway with a skin of 0.02 would travel 0.03 and leave 0.07 to turn.
        const float travel = std::max(0.0f, len * hit->fraction - skin);
        pos += dir * travel;
        remaining = dir * (len - travel);
        glm::vec3 n = hit->normal;
        if (hit_ground && walkable(n)) *hit_ground = true;
        if (hit_ceiling && n.y < -0.5f) *hit_ceiling = true;
        if (horizontal_walls) {
            // Walking, whatever it meets is a wall: slide along it, never up it.
            n.y = 0.0f;
            const float nl = glm::length(n);
            // A surface met flat from above or below has no sideways direction to slide along, so
            // the motion ends here.
            if (nl < 1e-3f) break;
            n /= nl;
        }
        remaining -= n * glm::dot(remaining, n);
        const float into = glm::dot(horizontal_velocity_, n);
        // Speed already leading away from the surface is left alone, or touching a wall would hold
        // the character to it.
        if (into < 0.0f) {
            horizontal_velocity_ -= n * into;
            horizontal_velocity_.y = 0.0f;
        }
    }
    return pos;
}

bool CharacterMotor::supported(const Sweep& hit, glm::vec3 feet) {
    if (walkable(hit.normal)) return true;
    // Resting on an edge (a kerb, a stair's nose): the contact's normal leans,
    // but what lies just beyond the edge may be flat. Look straight down there.
    const glm::vec3 bottom = feet + glm::vec3(0.0f, radius, 0.0f);
    if (hit.point.y > bottom.y - 0.02f) return false;  // beside it, not under it
    glm::vec3 out = hit.point - bottom;
    out.y = 0.0f;
    const float len = glm::length(out);
    if (len < 1e-4f) return false;
    // There is a world here, because the hit passed in came from a sweep, and a sweep without one
    // returns nothing.
    PhysicsWorld* world = physics();
    // The ray starts 0.03 beyond the contact, away from the capsule's axis, and 0.1 above it. Its
    // length of 0.2 reaches 0.1 below the contact, but only ground within 0.05 of the contact's
    // height counts.
    const glm::vec3 origin = hit.point + out / len * 0.03f + glm::vec3(0.0f, 0.1f, 0.0f);
    const auto ray = world->raycast(origin, {0, -1, 0}, 0.2f, collision_layers, QueryTriggers::ignore, body_.get());
    return ray && walkable(ray->normal) && std::abs(ray->point.y - hit.point.y) < 0.05f;
}

void CharacterMotor::walk_step(glm::vec3& feet, glm::vec3 motion) {
    // Up by a step, across, then down again by the step and one more, so it
    // climbs kerbs and stays on the ground going down slopes and stairs.
    float up = step_height;
    // Under a low ceiling the raise is cut to the free room, less the skin.
    if (const auto s = sweep(feet, feet + glm::vec3(0, up, 0), crouched_)) up = std::max(0.0f, up * s->fraction - skin);
    // The first slide may take speed away, and the second try has to start from the same speed as
    // the first.
    const glm::vec3 velocity_before = horizontal_velocity_;
    glm::vec3 across = slide(feet + glm::vec3(0, up, 0), motion, true, nullptr, nullptr);
    float climb = up;
    const float wanted = glm::length(glm::vec2(motion.x, motion.z));
    auto progress = [&](glm::vec3 p) { return glm::length(glm::vec2(p.x - feet.x, p.z - feet.z)); };
    if (up > 0.0f && progress(across) < 0.99f * wanted) {
        // Raised, it met something low (a roof over a passage): try at foot
        // level too and keep whichever got further.
        const glm::vec3 velocity_raised = horizontal_velocity_;
        horizontal_velocity_ = velocity_before;
        const glm::vec3 low = slide(feet, motion, true, nullptr, nullptr);
        if (progress(low) > progress(across) + 1e-4f) {
            across = low;
            climb = 0.0f;
        } else {
            // The raised path won, so the speed that belongs to it is put back in place of what
            // the low try left.
            horizontal_velocity_ = velocity_raised;
        }
    }
    // With a step height of 0.3 and a full raise this looks 0.6 down: half undoes the raise, half
    // follows a stair or slope below. After the low path there is no raise to undo.
    const float down = climb + step_height;
    const auto s = sweep(across, across - glm::vec3(0, down, 0), crouched_);
    if (s) {
        const glm::vec3 landed = across - glm::vec3(0, std::max(0.0f, down * s->fraction - skin), 0);
        if (supported(*s, landed)) {
            feet = landed;
            // Standing on an edge, the contact's normal leans although the footing is flat, so the
            // ground is taken as level.
            ground_normal_ = walkable(s->normal) ? s->normal : glm::vec3(0, 1, 0);
            grounded_ = true;
            vertical_speed_ = 0.0f;
            return;
        }
    }
    // Off an edge or onto something too steep to stand on: from the height it
    // had, it starts to fall.
    feet = across - glm::vec3(0, climb, 0);
    // Something too steep lies below: the feet come down by the raise at most, and stop a skin
    // above the contact if that is sooner, so they are not set inside it.
    if (s) feet = across - glm::vec3(0, std::min(climb, std::max(0.0f, down * s->fraction - skin)), 0);
    grounded_ = false;
    vertical_speed_ = 0.0f;
}

void CharacterMotor::air_step(glm::vec3& feet, glm::vec3 motion) {
    bool ground = false, ceiling = false;
    feet = slide(feet, motion, false, &ground, &ceiling);
    if (ceiling && vertical_speed_ > 0.0f) vertical_speed_ = 0.0f;
    // While rising there is no search for the ground; a jump would otherwise be caught at once by
    // the floor it has just left.
    if (vertical_speed_ > 0.0f) return;
    // Coming down: on the ground once it is right under the feet.
    const float probe = 0.06f;
    if (const auto s = sweep(feet, feet - glm::vec3(0, probe, 0), crouched_)) {
        const glm::vec3 landed = feet - glm::vec3(0, std::max(0.0f, probe * s->fraction - skin), 0);
        if (supported(*s, landed)) {
            feet = landed;
            ground_normal_ = walkable(s->normal) ? s->normal : glm::vec3(0, 1, 0);
            grounded_ = true;
            vertical_speed_ = 0.0f;
        }
    }
}

// A wish shorter than 0.05 does not turn the character, so a barely moved stick leaves the heading
// alone.
void CharacterMotor::turn_toward(glm::vec3 direction, float dt) {
    if (direction.x * direction.x + direction.z * direction.z < 0.05f * 0.05f) return;
    const float target = glm::degrees(std::atan2(direction.x, direction.z));
    // Covers a share of the remaining angle that depends on time, so the turn is much the same
    // however the frame is cut. A turn_rate of 10 over a sixtieth of a second would cover about 15
    // percent; the clamp then limits fast turns.
    float turn = angle_delta(heading_, target) * (1.0f - std::exp(-turn_rate * dt));
    const float most = max_turn_degrees_per_second * dt;
    turn = std::clamp(turn, -most, most);
    // Brings the sum back within half a turn either way: 175 plus 10 becomes -175.
    heading_ = angle_delta(0.0f, heading_ + turn);
}

// The centre is set from the height, so a capsule that shrinks for crouching keeps its bottom at
// the feet.
void CharacterMotor::fit_collider() {
    CapsuleCollider* c = collider_.get();
    if (!c) return;
    const float h = current_height();
    if (c->radius() != radius) c->set_radius(radius);
    if (c->height() != h) c->set_height(h);
    if (c->center() != glm::vec3(0, h * 0.5f, 0)) c->set_center(glm::vec3(0, h * 0.5f, 0));
}

void CharacterMotor::tell_animator(bool jumped) {
    Animator* a = animator.get();
    if (!a) return;
    a->set_float("speed", ground_speed());
    a->set_bool("grounded", grounded_);
    a->set_bool("crouch", crouched_);
    // Taken from the distance really covered in the last step, so walking up or down a slope shows
    // here even though vertical_speed_ is zero on the ground.
    a->set_float("vertical_speed", velocity_.y);
    if (jumped) a->set_trigger("jump");
}

// The order counts: crouching picks the capsule that recovery and the sweeps use, and a jump has
// to clear grounded_ before the choice between walking and air.
void CharacterMotor::step_ns(Nanos length) {
    const float dt = static_cast<float>(to_seconds(length));
    // A step of no length would divide by zero where the velocity is worked out.
    if (length <= 0 || !physics()) return;
    glm::vec3 feet = transform().position();
    const glm::vec3 f = transform().forward();
    // Read back from the transform each step, so a turn given to the object from elsewhere is kept
    // and not overwritten.
    if (f.x * f.x + f.z * f.z > 1e-8f) heading_ = glm::degrees(std::atan2(f.x, f.z));

    // Crouch at once; stand only where there is room to.
    if (wish_crouch_)
        crouched_ = true;
    else if (crouched_ && !overlaps(feet, false))
        crouched_ = false;
    feet = recover(feet, crouched_);

    const float len = std::min(1.0f, glm::length(wish_));
    // The first half of the wish's length leads up to walking speed and the second half on to
    // running. With speeds of 2 and 6, a length of 0.25 gives 1 and a length of 0.75 gives 4.
    float speed = len <= 0.5f ? walk_speed * len / 0.5f : walk_speed + (run_speed - walk_speed) * (len - 0.5f) / 0.5f;
    if (crouched_) speed = std::min(speed, crouch_speed);
    const glm::vec3 target = len > 1e-4f ? glm::normalize(wish_) * speed : glm::vec3(0.0f);
    horizontal_velocity_ =
        move_towards(horizontal_velocity_, target, (grounded_ ? acceleration : air_acceleration) * dt);

    const float g = physics()->gravity().y * gravity_scale;
    jump_wanted_ns_ = std::max<Nanos>(0, jump_wanted_ns_ - length);
    bool jumped = false;
    // Just after leaving the ground, within coyote_time, a jump is still allowed. Gravity has to
    // point down, which also keeps the square root below valid.
    if (jump_wanted_ns_ > 0 && (grounded_ || since_grounded_ns_ < Countdown::exact_nanos(coyote_time)) && !crouched_ &&
        vertical_speed_ <= 0.1f && g < 0.0f) {
        // The take-off speed that gravity uses up exactly at jump_height: with gravity 9.81 and a
        // height of 1 it is about 4.43.
        vertical_speed_ = std::sqrt(2.0f * -g * jump_height);
        grounded_ = false;
        jump_wanted_ns_ = 0;
        // Puts the last ground contact far in the past, or a second press within coyote_time would
        // jump again in the air.
        since_grounded_ns_ = kLongAgoNanos;
        ++jumps_;
        jumped = true;
    }

    const glm::vec3 start = feet;
    if (grounded_ && vertical_speed_ <= 0.0f) {
        walk_step(feet, horizontal_velocity_ * dt);
    } else {
        // Half the speed change before the move and half after: a jump rises
        // to the height it should whatever the step.
        vertical_speed_ += 0.5f * g * dt;
        air_step(feet, horizontal_velocity_ * dt + glm::vec3(0.0f, vertical_speed_ * dt, 0.0f));
        // Landing has just set the vertical speed to zero, and adding to it would leave a falling
        // speed on the ground.
        if (!grounded_) vertical_speed_ += 0.5f * g * dt;
    }
    since_grounded_ns_ = grounded_ ? 0 : since_grounded_ns_ + length;
    turn_toward(wish_, dt);

    // Measured from the position after recovery, so being pushed out of an overlap does not count
    // as movement.
    velocity_ = (feet - start) / dt;
    transform().set_position_and_rotation(feet, glm::angleAxis(glm::radians(heading_), glm::vec3(0, 1, 0)));
    fit_collider();
    // Held until all steps of the frame are done, because the animator is told once, after the
    // last.
    jumped_this_frame_ = jumped_this_frame_ || jumped;
}

void CharacterMotor::update() {
    const Nanos frame = clock().delta_ns();
    if (frame > 0) {
        const float dt = static_cast<float>(to_seconds(frame));
        // The small amount taken off keeps rounding from adding a step: 16,666,667 ns is a hair
        // over one sixtieth and stays one step, while 40 ms is 2.4 of them and becomes three.
        const int steps = std::max(1, static_cast<int>(std::ceil(dt / kMaxStep - 1e-4f)));
        // The frame's nanoseconds shared out whole, the first steps taking what is left over.
        const Nanos each = frame / steps;
        const Nanos left_over = frame % steps;
        for (int i = 0; i < steps; ++i) step_ns(each + (i < left_over ? 1 : 0));
    }
    tell_animator(jumped_this_frame_);
    jumped_this_frame_ = false;
    // What move() asked for lasts one frame.
    wish_ = glm::vec3(0.0f);
    wish_crouch_ = false;
}

}  // namespace talmesa
