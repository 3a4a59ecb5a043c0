#include "game/city/Physics_forObjects_and_destroy.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/instanced_mesh_renderer.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/shared/names.hpp"

namespace talmesa {

namespace {
// Who ran into the prop: the object of the body that touched, or of the
// collider when it has no body.
GameObject& party_of(GameObject& touching) {
    if (Rigidbody* body = touching.get_component_in_parent<Rigidbody>()) return body->game_object();
    return touching;
}
}  // namespace

bool Physics_forObjects_and_destroy::knocked_over() const {
    // Having a body of its own is what marks it as already knocked over.
    return game_object().get_component<Rigidbody>() != nullptr;
}

void Physics_forObjects_and_destroy::on_collision_enter(const Collision& collision) {
    if (collision.other) touched_by(party_of(*collision.other));
}

void Physics_forObjects_and_destroy::sensed(GameObject& other) {
    if (knocked_over()) return;
    const Rigidbody* body = other.get_component_in_parent<Rigidbody>();
    if (!body) return;
    glm::vec3 toward = transform().position() - body->transform().position();
    toward.y = 0.0f;
    const float len = glm::length(toward);
    // A walker's body is moved by hand, not by speed: its knee-high sensor
    // reaches only a hand's breadth, so touching is walking into it.
    if (!body->is_kinematic() && len > 1e-4f && glm::dot(body->velocity(), toward / len) < kSensedMinSpeed) return;
    touched_by(body->game_object());
}

void Physics_forObjects_and_destroy::touched_by(GameObject& party) {
    if (vehicle_s && party.compare_tag(names::tag_vehicle) && !knocked_over()) knock_over(party);
    if (humans_s && (party.compare_tag(names::tag_player) || party.compare_tag(names::tag_human)) && !knocked_over())
        knock_over(party);
}

void Physics_forObjects_and_destroy::knock_over(GameObject& by) {
    GameObject& self = game_object();
    Rigidbody& body = self.add_component<Rigidbody>(mass_object);
    body.set_center_of_mass(center_of_mass);
    // Light and quick off a bumper: swept, so it does not tunnel through the kerb.
    body.set_continuous_collision(true);
    invoke(&Physics_forObjects_and_destroy::Destroystart, static_cast<double>(destroytime));

    GameObject& sound = scene().create_object(kSoundObjectName);
    sound.transform().set_position_and_rotation(transform().position(), transform().rotation());
    sound.set_parent(&self);
    DestroyAudio_ = Handle<GameObject>(&sound);
    AudioSourceSettings settings;
    settings.min_distance = kSoundMinDistance;
    settings.clip = DestroySound;
    settings.loop = false;
    sound.add_component<AudioSource>(settings).play();

    if (template_spawn) {
        if (template_.build) scene().instantiate(template_, transform().position(), transform().rotation());
        template_spawn = false;
    }

    // From now on it draws itself where it tumbles.
    if (InstancedMeshRenderer* standing = standing_drawing.get()) standing->set_instance_shown(standing_instance, false);
    if (mesh) self.add_component<MeshRenderer>(mesh, material);

    // A car pushes it off with its own bulk; someone on foot only shoves, so
    // it gets a start away from them, tipping over from the top.
    if (!by.compare_tag(names::tag_vehicle) && shove_speed > 0.0f) {
        glm::vec3 away = transform().position() - by.transform().position();
        away.y = 0.0f;
        const float len = glm::length(away);
        away = len > 1e-4f ? away / len : transform().forward();
        body.set_velocity(away * (0.5f * shove_speed));
        body.set_angular_velocity(glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), away) * (2.0f * shove_speed));
    }
}

void Physics_forObjects_and_destroy::Destroystart() { game_object().destroy(); }

}  // namespace talmesa
