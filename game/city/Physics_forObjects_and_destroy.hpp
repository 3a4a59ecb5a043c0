#pragma once
// A street prop (a bin, a bench, a bollard...) that stands still until a car,
// the player or a passer-by runs into it. At the first such touch it becomes a
// free body that tumbles away, plays its breaking sound, may leave a template
// behind at the spot, and goes `destroytime` seconds later.
//
// Standing, it is a static collider and nothing else: no per-frame hooks, no
// routine, no body, so hundreds of them cost nothing while nobody touches them.
// It hears about touches two ways: the engine's collision report (a body that
// runs into it), and the trigger report of the sensors that cars and walkers
// carry a little ahead of their own bodies, so the prop is already loose when
// the bumper arrives and the car does not stop dead against a bin.
#include <cstddef>
#include <memory>

#include <glm/glm.hpp>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/instanced_mesh_renderer.hpp"

namespace talmesa {

class Physics_forObjects_and_destroy : public Component {
public:
    static constexpr const char* kSoundObjectName = "DestroySound1";
    static constexpr float kSoundMinDistance = 5.0f;

    bool vehicle_s = false;     // knocked by bodies tagged "Vehicle"
    bool humans_s = false;      // knocked by bodies tagged "Player" or "Human"
    float destroytime = 0.0f;   // seconds from the first touch until it goes
    float mass_object = 1.0f;   // of the body it gets
    ClipPtr DestroySound;
    bool template_spawn = false;  // cleared once the copy is placed
    Template template_;

    // --- how it is drawn (our own; the street keeps standing props instanced) ---
    // While standing it is one instance of its kind's shared drawing; when it
    // falls that instance is left out and it draws itself with `mesh`.
    Handle<InstancedMeshRenderer> standing_drawing;
    std::size_t standing_instance = 0;
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    // Where its weight sits, in its own space (the middle of a bin, not its foot).
    glm::vec3 center_of_mass{0.0f};
    // How fast a walker's shove sends it off, metres a second at its top.
    float shove_speed = 2.5f;

    bool knocked_over() const;
    const Handle<GameObject>& DestroyAudio() const { return DestroyAudio_; }

    void on_collision_enter(const Collision& collision) override;
    // A car's sensor counts only while the car comes toward the prop: one
    // parked (or saved) with its sensor over a bollard leaves it standing,
    // and knocks it only by driving into it.
    void on_trigger_enter(GameObject& other) override { sensed(other); }
    void on_trigger_stay(GameObject& other) override { sensed(other); }
    static constexpr float kSensedMinSpeed = 0.3f;  // m/s toward the prop

private:
    // Vehicle case first, then the walker case; at most one acts.
    void touched_by(GameObject& party);
    void sensed(GameObject& other);
    void knock_over(GameObject& by);
    void Destroystart();

    Handle<GameObject> DestroyAudio_;
};

}  // namespace talmesa
