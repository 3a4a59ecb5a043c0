/*
 * Builds the objects the physics tests are made of and keeps a written record of the contacts they
 * get. The builders place an object, give it a collider and return a reference, so a test can go
 * on to add a body, a layer or a recorder. A ContactRecorder turns callbacks into notes in a
 * ContactLog that the test owns, and the log is then searched by object name. Names are thus the
 * key to the results and should differ within a scene, and the log must outlive the recorders that
 * refer to it.
 */
#pragma once
// Small scenes for the physics tests: a ground, bodies, and a recorder that
// writes down every trigger and collision callback its object gets.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/sphere_collider.hpp"

namespace talmesa::physics_test {

// Names are copied as text, so a note can still be read after its objects are gone. The position
// is where the recording object was at the moment of the callback.
struct TriggerNote {
    std::string self;
    std::string event;  // enter, stay, exit
    std::string other;
    glm::vec3 self_position{0.0f};
};

// `other` is empty when the collision came without an object. The tag is taken from the collision
// itself, so it does not depend on that object.
struct CollisionNote {
    std::string self;
    std::string other;
    std::string other_tag;
    glm::vec3 other_velocity{0.0f};
    float relative_speed = 0.0f;
};

struct ContactLog {
    std::vector<TriggerNote> triggers;
    std::vector<CollisionNote> collisions;

    // What `self` heard, with runs of stays folded into one "stay:<other>*" line.
    std::vector<std::string> of(const std::string& self) const {
        std::vector<std::string> out;
        for (const TriggerNote& n : triggers) {
            if (n.self != self) continue;
            std::string line = n.event + ":" + n.other;
            // A stay is dropped only when the line just before it is the same. Enter, stay, stay,
            // exit gives three lines, while stays that alternate between two objects are all kept.
            if (n.event == "stay") {
                line += "*";
                if (!out.empty() && out.back() == line) continue;
            }
            out.push_back(line);
        }
        return out;
    }
    // Counts the raw notes, so each stay callback counts here even where `of` folds them.
    int count(const std::string& self, const std::string& event) const {
        int n = 0;
        for (const TriggerNote& t : triggers) n += t.self == self && t.event == event;
        return n;
    }
    // Gives the earliest match or null. The pointer leads into `triggers`, so it can dangle once
    // another note is added.
    const TriggerNote* first(const std::string& self, const std::string& event) const {
        for (const TriggerNote& t : triggers)
            if (t.self == self && t.event == event) return &t;
        return nullptr;
    }
    std::vector<CollisionNote> collisions_of(const std::string& self) const {
        std::vector<CollisionNote> out;
        for (const CollisionNote& c : collisions)
            if (c.self == self) out.push_back(c);
        return out;
    }
};

class ContactRecorder : public Component {
public:
    explicit ContactRecorder(ContactLog& log) : log_(log) {}
    void on_trigger_enter(GameObject& other) override { note("enter", other); }
    void on_trigger_stay(GameObject& other) override { note("stay", other); }
    void on_trigger_exit(GameObject& other) override { note("exit", other); }
    void on_collision_enter(const Collision& c) override {
        // A collision may carry no object, in which case an empty name is noted instead of
        // following a null pointer.
        log_.collisions.push_back(
            {game_object().name(), c.other ? c.other->name() : "", c.other_tag, c.other_velocity, c.relative_speed});
    }

private:
    void note(const char* event, GameObject& other) {
        log_.triggers.push_back({game_object().name(), event, other.name(), transform().position()});
    }
    ContactLog& log_;
};

// Moves its object at a fixed velocity each fixed step (a kinematic body's driver).
class Mover : public Component {
public:
    explicit Mover(glm::vec3 velocity) : velocity_(velocity) {}
    // The speed is in metres per second: at 1/60 s a velocity of 3 moves the object 0.05 m per
    // call.
    void fixed_update() override { transform().set_position(transform().position() + velocity_ * clock().delta_time()); }

private:
    glm::vec3 velocity_;
};

// A wide static slab whose top is at y = `top`.
inline GameObject& add_ground(Scene& s, const std::string& name = "ground", float top = 0.0f) {
    GameObject& g = s.create_object(name);
    // The slab is 1 m thick, so its centre lies half a metre below `top`. It reaches 20 m from the
    // origin along x and z.
    g.transform().set_position({0.0f, top - 0.5f, 0.0f});
    g.add_component<BoxCollider>(glm::vec3(40.0f, 1.0f, 40.0f));
    return g;
}

// The size is the full edge length, and the position is in world space even with a parent. Without
// a body the box is static. Add a Rigidbody to it, or to a parent, to make it move.
inline GameObject& add_box(Scene& s, const std::string& name, glm::vec3 position, glm::vec3 size = glm::vec3(1.0f),
                           GameObject* parent = nullptr) {
    GameObject& o = s.create_object(name, parent);
    o.transform().set_position(position);
    o.add_component<BoxCollider>(size);
    return o;
}

inline GameObject& add_ball(Scene& s, const std::string& name, glm::vec3 position, float radius = 0.5f) {
    GameObject& o = s.create_object(name);
    o.transform().set_position(position);
    o.add_component<SphereCollider>(radius);
    // At 1 kg a force in newtons equals the acceleration it gives, which keeps the sums in the
    // tests simple.
    o.add_component<Rigidbody>(1.0f);
    return o;
}

inline GameObject& add_trigger(Scene& s, const std::string& name, glm::vec3 position, glm::vec3 size) {
    GameObject& o = s.create_object(name);
    o.transform().set_position(position);
    o.add_component<BoxCollider>(size).set_trigger(true);
    return o;
}

}  // namespace talmesa::physics_test
