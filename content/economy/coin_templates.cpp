/*
 * Builds the templates that coins are made from: each pairs a name with a function that fills in
 * an empty root object. The coin template makes its two ring sounds and its popup first and
 * carries them along, so every coin built from it hands the same three to its moneta component.
 * Clips, meshes and materials are shared through pointers, while objects and components are
 * created anew on each build.
 */
#include "content/economy/coin_templates.hpp"

#include "content/sounds/game_sounds.hpp"
#include "content/sounds/sound_bank.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/sphere_collider.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "game/economy/PickupPopup.hpp"
#include "game/economy/moneta.hpp"
#include "game/economy/money_ring_destroy.hpp"

namespace talmesa {

Template make_ring_sound_template(ClipPtr clip) {
    // The clip is captured by value because the function runs after this call has returned; a
    // reference would dangle.
    return Template{"money_ring", [clip](GameObject& root) {
                        AudioSource& source = root.add_component<AudioSource>();
                        source.set_min_distance(4.0f);
                        source.set_max_distance(80.0f);
                        root.add_component<money_ring_destroy>().money_ring = clip;
                    }};
}

// "+N" rising over a small burst of sparkles where a coin was taken.
Template make_pickup_popup_template() {
    return Template{"pickup_popup", [](GameObject& root) {
                        root.add_component<PickupPopup>();
                        // The sparkles get a child of their own, which lifts them to the height
                        // the coin hovered at while the root stays at ground level.
                        GameObject& burst = root.scene().create_object("pickup_sparkle", &root);
                        burst.transform().set_local_position({0.0f, coin_hover_height, 0.0f});
                        ParticleSystem& p = burst.add_component<ParticleSystem>();
                        p.play_on_awake = false;
                        p.stop(true);  // bursts only
                        p.emission_rate = 0.0f;
                        p.lifetime = 0.55f;
                        p.start_speed = 3.2f;
                        p.speed_variation = 0.4f;
                        p.spread_degrees = 70.0f;
                        p.start_size = 0.09f;
                        p.gravity = {0.0f, -4.0f, 0.0f};
                        p.max_particles = 40;
                    }};
}

Template make_coin_template(std::shared_ptr<const CoinModels> models) {
    Template coin_ring = make_ring_sound_template(game_sounds().get(sound::coin));
    Template gold_ring = make_ring_sound_template(game_sounds().get(sound::gold_part));
    Template popup = make_pickup_popup_template();
    // Captured by value, so the template keeps the models alive for as long as it exists itself.
    return Template{"moneta", [models, coin_ring, gold_ring, popup](GameObject& root) {
                        Scene& scene = root.scene();
                        // Capturing by reference is fine here, since this helper is used only
                        // while the root is being filled in.
                        auto look = [&](const char* name, const std::shared_ptr<Mesh>& mesh,
                                        const std::shared_ptr<Material>& material) -> GameObject& {
                            GameObject& part = scene.create_object(name, &root);
                            part.transform().set_local_position({0.0f, coin_hover_height, 0.0f});
                            auto& renderer = part.add_component<MeshRenderer>(mesh, material);
                            renderer.cast_shadows = false;
                            return part;
                        };
                        moneta& coin = root.add_component<moneta>();
                        // All four looks are created on every coin, and nothing here hides the
                        // pair that does not apply.
                        coin.moneymodel = &look("money_model", models->money, models->piece_material);
                        coin.goldpartmodel = &look("goldpart_model", models->gold_part, models->piece_material);
                        coin.moneyLight = &look("money_light", models->money_glow, models->glow_material);
                        coin.goldpartLight = &look("goldpart_light", models->gold_part_glow, models->glow_material);
                        coin.ring_sound_destroy = coin_ring;
                        coin.goldpart_ring_sound_destroy = gold_ring;
                        coin.pickup_popup = popup;
                        // Centred on the hovering piece: with radius 1.0 at height 0.85 the sphere
                        // spans from 0.15 below the root to 1.85 above it.
                        auto& trigger = root.add_component<SphereCollider>(
                            coin_trigger_radius, glm::vec3(0.0f, coin_hover_height, 0.0f));
                        trigger.set_trigger(true);
                    }};
}

}  // namespace talmesa
