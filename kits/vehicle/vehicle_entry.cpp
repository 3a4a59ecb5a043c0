/*
 * Moves a character between walking, a timed step to the car and the driver's seat. Trigger
 * callbacks and a distance check on an overturned car note which car is in reach and offer the
 * button; update() then waits for the hub's driving() and leads through begin_entry(),
 * finish_entry() and get_out() in that order. Those three share car_, the door's opening and
 * target, and the switches set_walking() and set_driving_view(), which turn one side's components
 * off as the other's take over. The door swings after the state has been handled, whatever that
 * state is.
 */
#include "kits/vehicle/vehicle_entry.hpp"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "kits/character/character_motor.hpp"
#include "kits/character/player_walk_input.hpp"
#include "kits/character/walking_camera.hpp"
#include "kits/vehicle/car_control.hpp"
#include "kits/vehicle/car_controller.hpp"
#include "kits/vehicle/car_follow_camera.hpp"
#include "kits/vehicle/car_names.hpp"
#include "kits/vehicle/driving_display.hpp"

namespace talmesa {

namespace {

constexpr std::string_view kSitParameter = "sit";

// Yaw from the ground part of the forward vector: 0 along +z and 90 along +x, so (1, 0, 0) gives
// atan2(1, 0) = 90. Turning +z by that angle about the y axis points the same way again.
float heading_degrees(const Transform& t) {
    const glm::vec3 f = t.forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

int open_car_number(const GameObject& o) {
    for (std::size_t i = 0; i < car_names::open_car_tags.size(); ++i)
        if (o.compare_tag(car_names::open_car_tags[i])) return static_cast<int>(i) + 1;
    return 0;
}

}  // namespace

// own_car has to be settled before never_shove_own_car() reads it; handles filled in beforehand
// are kept.
void VehicleEntry::start() {
    if (!hub) hub = HubRef::find(scene());
    if (!own_car)
        if (CarController* c = scene().find_component<CarController>()) own_car = &c->game_object();
    never_shove_own_car();
}

void VehicleEntry::never_shove_own_car() {
    // The character's kinematic capsule moves with the speed of its walk, and
    // Bullet hands that speed to whatever it touches, however heavy. The motor
    // already stops at the car by its own sweeps, so the pair needs no contact.
    Rigidbody* me = game_object().get_component<Rigidbody>();
    GameObject* car = own_car.get();
    Rigidbody* car_body = car ? car->get_component<Rigidbody>() : nullptr;
    if (me && car_body) me->bullet_body().setIgnoreCollisionCheck(&car_body->bullet_body(), true);
}

void VehicleEntry::tell(int number) {
    trigger_number_ = number;
    if (VehicleControlHub* h = hub.get()) h->set_trigger_number(number);
}

void VehicleEntry::show_get_in(bool shown) {
    if (VehicleControlHub* h = hub.get())
        if (GameObject* button = h->get_in_button()) button->set_active(shown);
}

// Enter and stay share this, so a handle or part number is sent again on each stay call. That
// brings the offer back when the character becomes a walker while already inside a volume, since
// begin_entry() cleared the flags.
void VehicleEntry::volume(GameObject& other, bool entering) {
    if (other.compare_tag(car_names::handle_trigger)) {
        if (state_ != State::walking) return;
        at_handle_ = true;
        if (CarController* c = other.get_component_in_parent<CarController>()) car_ = &c->game_object();
        show_get_in(true);
        tell(car_names::kHandleTriggerNumber);
        return;
    }
    if (const int n = open_car_number(other); n > 0) {
        const VehicleControlHub* h = hub.get();
        if (state_ == State::walking && h && !h->open_element()) tell(n);
        return;
    }
    if (entering && other.compare_tag(car_names::sea_zone)) {
        in_sea_ = true;
        if (AudioSource* sea = sea_sound.get(); sea && !sea->is_playing()) sea->play();
    }
}

void VehicleEntry::offer_overturned_car() {
    GameObject* car = own_car.get();
    const CarController* controller = car ? car->get_component<CarController>() : nullptr;
    bool near = false;
    if (controller && controller->overturned()) {
        // Distance over the ground, with height dropped: at the default reach of 3.6, a car 3 m
        // away along x and 1.9 m along z is near (3.55), one at 3 m and 2 m is not (3.61).
        glm::vec3 apart = car->transform().position() - transform().position();
        apart.y = 0.0f;
        near = glm::length(apart) <= overturned_reach;
    }
    // Acts on a change only. Run every frame, the far branch would hide the button and send 0 over
    // a number another volume had just told.
    if (near == near_overturned_) return;
    near_overturned_ = near;
    if (near) {
        car_ = car;
        show_get_in(true);
        tell(car_names::kHandleTriggerNumber);
    } else if (!at_handle_) {
        show_get_in(false);
        tell(0);
    }
}

void VehicleEntry::on_trigger_enter(GameObject& other) { volume(other, true); }
void VehicleEntry::on_trigger_stay(GameObject& other) { volume(other, false); }

void VehicleEntry::on_trigger_exit(GameObject& other) {
    if (other.compare_tag(car_names::handle_trigger)) {
        at_handle_ = false;
        // An overturned car may still claim the button, just as offer_overturned_car() leaves it
        // alone while the character is at the handle.
        if (!near_overturned_) {
            show_get_in(false);
            tell(0);
        }
    } else if (open_car_number(other) > 0) {
        tell(0);
    } else if (other.compare_tag(car_names::sea_zone)) {
        in_sea_ = false;
        if (AudioSource* sea = sea_sound.get()) sea->stop();
    }
}

GameObject* VehicleEntry::driver_door() const {
    GameObject* c = car_.get();
    return c ? c->find_descendant(car_names::door_front_left) : nullptr;
}

GameObject* VehicleEntry::find_car_camera() const {
    if (GameObject* cam = car_camera.get()) return cam;
    for (CarFollowCamera* f : scene().find_components<CarFollowCamera>(true))
        if (f->target == car_.get()) return &f->game_object();
    return nullptr;
}

void VehicleEntry::set_walking(bool on) {
    GameObject& me = game_object();
    if (auto* motor = me.get_component<CharacterMotor>()) motor->set_enabled(on);
    if (auto* walk = me.get_component<PlayerWalkInput>()) walk->set_enabled(on);
    // Seated, the character must neither push the car nor be met by triggers.
    // The body goes back before its collider, so the collider finds it.
    auto* capsule = me.get_component<CapsuleCollider>();
    auto* body = me.get_component<Rigidbody>();
    if (on && body) body->set_enabled(true);
    if (capsule) capsule->set_enabled(on);
    if (!on && body) body->set_enabled(false);
    if (auto* animator = me.get_component_in_children<Animator>()) {
        animator->set_bool(kSitParameter, !on);
        if (!on) animator->set_float("speed", 0.0f);
    }
}

void VehicleEntry::set_driving_view(bool on) {
    if (GameObject* walk_cam = walking_camera.get()) {
        if (auto* follow = walk_cam->get_component<WalkingCamera>()) {
            follow->set_enabled(!on);
            if (!on) {
                follow->set_orbit(heading_degrees(transform()), follow->pitch());
                follow->snap();
            }
        }
        if (auto* cam = walk_cam->get_component<Camera>()) cam->set_enabled(!on);
    }
    if (GameObject* car_cam = find_car_camera()) {
        car_cam->set_active(on);
        if (on)
            if (auto* follow = car_cam->get_component<CarFollowCamera>()) follow->snap();
    }
    if (GameObject* c = car_.get()) {
        if (auto* control = c->get_component<CarControl>()) control->set_enabled(on);
    }
}

// Leaves the walking state first, after which volume() ignores the handle. Both flags are cleared
// here, so the entry does not depend on an exit event arriving once the capsule is off.
void VehicleEntry::begin_entry() {
    GameObject* c = car_.get();
    if (!c) return;
    state_ = State::entering;
    entry_time_ = 0.0f;
    entry_from_ = transform().position();
    at_handle_ = false;
    near_overturned_ = false;
    show_get_in(false);
    tell(0);
    set_walking(false);
    door_target_ = 1.0f;
    if (auto* controller = c->get_component<CarController>()) controller->play_door_sound(true);
}

void VehicleEntry::finish_entry() {
    GameObject* c = car_.get();
    if (!c) {
        // The car may have gone during the step to the door; the character then walks again from
        // where it stands.
        state_ = State::walking;
        set_walking(true);
        return;
    }
    GameObject* seat = c->find_descendant(car_names::driver_seat);
    game_object().set_parent(c, false);
    // The seat's local position becomes the character's own under the car, which is the same place
    // only for a seat that hangs directly on the car.
    transform().set_local_position(seat ? seat->transform().local_position() : glm::vec3(-0.38f, 0.0f, 0.0f));
    transform().set_local_rotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    state_ = State::seated;
    door_target_ = 0.0f;
    set_driving_view(true);
}

bool VehicleEntry::room_to_stand(const GameObject& car, glm::vec3 feet) const {
    PhysicsWorld* world = scene().find_system<PhysicsWorld>();
    if (!world) return true;
    // Two balls stand in for the body: with the default radius of 0.3 they reach from 0.45 to 1.05
    // and from 1.1 to 1.7 above the feet, so anything lower than 0.45 is ignored.
    const float r = exit_clearance_radius;
    const std::uint32_t mask = world->layer_mask(game_object().layer());
    // Knee and head height: the kerb and the ground under the feet are no obstacle.
    for (const float up : {0.75f, 1.4f})
        for (GameObject* o : world->overlap_sphere(feet + glm::vec3(0.0f, up, 0.0f), r, mask)) {
            bool own = false;
            // An overlap may report a child object, so its parents are climbed; the car being left
            // and the character itself do not count as obstacles.
            for (const GameObject* p = o; p && !own; p = p->parent()) own = p == &car || p == &game_object();
            if (!own) return false;
        }
    return true;
}

glm::vec3 VehicleEntry::exit_place(const GameObject& car, glm::vec3 driver_side) const {
    const Transform& t = car.transform();
    // Worked in the car's own space, so the choices turn with it. A driver side of (-1.5, -0.5,
    // 0.3) gives (1.5, -0.5, 0.3) across the car, then (0, -0.5, -3.3) behind and (0, -0.5, 3.3)
    // in front; the first with room wins.
    const glm::vec3 local = t.inverse_transform_point(driver_side);
    const glm::vec3 sides[] = {local,
                               {-local.x, local.y, local.z},
                               {0.0f, local.y, -exit_end_distance},
                               {0.0f, local.y, exit_end_distance}};
    for (const glm::vec3& side : sides) {
        const glm::vec3 feet = t.transform_point(side);
        if (room_to_stand(car, feet)) return feet;
    }
    return driver_side;
}

// Losing the car must not keep the character from walking again, so only the cameras, the exit
// place and the door depend on it.
void VehicleEntry::get_out() {
    GameObject* c = car_.get();
    state_ = State::walking;
    game_object().set_parent(nullptr, true);
    if (c) {
        set_driving_view(false);
        const GameObject* spawn = c->find_descendant(car_names::player_spawn);
        const glm::vec3 feet = exit_place(*c, spawn ? spawn->transform().position()
                                                    : c->transform().transform_point(glm::vec3(-1.5f, -0.5f, 0.3f)));
        const float heading = heading_degrees(c->transform());
        if (auto* motor = game_object().get_component<CharacterMotor>())
            motor->teleport(feet, heading);
        else
            transform().set_position_and_rotation(feet, glm::angleAxis(glm::radians(heading), glm::vec3(0, 1, 0)));
        // The door swings open and shut behind the player.
        door_open_ = 1.0f;
        door_target_ = 0.0f;
        if (auto* controller = c->get_component<CarController>()) controller->play_door_sound(true);
    }
    // Last, because it turns the body and capsule back on: before the move they would come back
    // inside the car.
    set_walking(true);
}

void VehicleEntry::swing_door(float dt) {
    GameObject* door = driver_door();
    if (!door || door_open_ == door_target_) return;
    // Progress is linear in time: at 60 frames a second and 0.3 s the step is about 0.056, so 18
    // frames make a full swing. A duration of zero finishes in one step.
    const float step = door_swing_seconds > 0.0f ? dt / door_swing_seconds : 1.0f;
    // min and max land exactly on the target, which is why the early return above and the test for
    // 0 below can compare with ==. The next call returns early, so the shut sound plays once per
    // closing.
    door_open_ = door_target_ > door_open_ ? std::min(door_target_, door_open_ + step)
                                           : std::max(door_target_, door_open_ - step);
    if (door_open_ == 0.0f)
        if (GameObject* c = car_.get())
            if (auto* controller = c->get_component<CarController>()) controller->play_door_sound(false);
    // Slow at both ends: an opening of 0.25 is drawn as 0.0625 * 2.5 = 0.156, while 0.5 stays 0.5.
    const float eased = door_open_ * door_open_ * (3.0f - 2.0f * door_open_);
    door->transform().set_local_rotation(glm::slerp(quat_from_euler_degrees(door_closed_euler),
                                                    quat_from_euler_degrees(door_open_euler), eased));
}

bool VehicleEntry::slow_enough_to_get_out() const {
    const GameObject* c = car_.get();
    const CarController* controller = c ? c->get_component<CarController>() : nullptr;
    if (!controller) return true;
    // The same speed as the get-out button's, from the driving display when there is one.
    const DrivingDisplay* display = scene().find_component<DrivingDisplay>();
    return controller->speed() < (display ? display->get_out_below_kmh : DrivingDisplay::kGetOutBelowKmh);
}

void VehicleEntry::update() {
    VehicleControlHub* h = hub.get();
    const float dt = clock().delta_time();
    const bool keyboard = h && h->control_mode() == VehicleControlHub::kKeyboard;
    // F on the keyboard, Y on a gamepad.
    const bool f_pressed = keyboard && (input().key_down(Key::f) || input().pad_button_down(PadButton::y));

    switch (state_) {
        case State::walking:
            offer_overturned_car();
            if (h && (at_handle_ || near_overturned_)) {
                if (f_pressed && !h->driving()) h->set_driving(true);
                if (h->driving()) {
                    if (GameObject* c = car_.get())
                        if (auto* controller = c->get_component<CarController>(); controller && controller->overturned())
                            controller->set_upright();
                    begin_entry();
                }
            }
            break;
        case State::entering: {
            // Runs for the longer of the two times, 0.35 s by default, so the character is not
            // seated before both the step and the swing are over.
            const bool seated_now =
                entry_clock_.tick_up(entry_time_, std::max(walk_to_door_seconds, door_swing_seconds), clock().delta_ns());
            GameObject* c = car_.get();
            const GameObject* spawn = c ? c->find_descendant(car_names::player_spawn) : nullptr;
            // The door place is read afresh each frame, so the step still ends there if the car
            // moves. Without one the character stays put until the time is up.
            if (spawn) {
                const float t = walk_to_door_seconds > 0.0f ? std::min(entry_time_ / walk_to_door_seconds, 1.0f) : 1.0f;
                const float heading = heading_degrees(c->transform());
                transform().set_position_and_rotation(glm::mix(entry_from_, spawn->transform().position(), t),
                                                      glm::angleAxis(glm::radians(heading), glm::vec3(0, 1, 0)));
            }
            if (seated_now) finish_entry();
            break;
        }
        case State::seated:
            if (h) {
                // F gets out where the get-out button would be offered: not in a
                // no-exit zone, and only once the car has slowed to a walk.
                if (f_pressed && h->driving() && h->outcat_possible() && slow_enough_to_get_out())
                    h->set_driving(false);
                if (!h->driving()) get_out();
            }
            break;
    }
    // Comes after the switch, so a door target set in this frame starts moving at once.
    swing_door(dt);
}

}  // namespace talmesa
