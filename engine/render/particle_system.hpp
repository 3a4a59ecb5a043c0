#pragma once
// Sprays of small camera-facing sprites (the park fountain, dust, sparks),
// simulated on the CPU after the behaviours' late_update and drawn as one
// instanced call for all systems a camera sees.
#include <cstddef>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/component.hpp"
#include "engine/render/culling.hpp"

namespace talmesa {

class ParticleSystem : public Component {
public:
    struct Particle {
        glm::vec3 position{0.0f};  // world
        glm::vec3 velocity{0.0f};
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 0.1f;
        glm::vec4 color{1.0f};  // as drawn now (fading out near the end)
        glm::vec4 start_color{1.0f};
    };

    // --- settings (read every frame) ---
    float emission_rate = 30.0f;  // particles a second while playing
    float lifetime = 2.0f;        // seconds
    float start_speed = 5.0f;     // metres a second along the object's up, within `spread_degrees`
    float speed_variation = 0.15f;  // fraction of start_speed either way
    float spread_degrees = 10.0f;   // half-angle of the emission cone
    float start_size = 0.15f;       // metres across
    glm::vec4 start_color{1.0f};
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};  // metres a second squared
    bool fade_out = true;  // alpha falls to 0 over the last quarter of life
    std::size_t max_particles = 2000;
    bool play_on_awake = true;

    void play() { playing_ = true; }
    // Stops emitting; the particles in the air live out their lives unless `clear`.
    void stop(bool clear = false);
    bool is_playing() const { return playing_; }
    // Emitting, or particles still in the air.
    bool is_alive() const { return playing_ || !particles_.empty(); }
    // A burst of `count` particles now, playing or not.
    void emit(std::size_t count);

    const std::vector<Particle>& particles() const { return particles_; }
    std::size_t particle_count() const { return particles_.size(); }
    // Around every particle, for culling; meaningless when there are none.
    const Sphere& bounds() const { return bounds_; }

    // One step of the simulation (late_update calls it with the frame time).
    void simulate(float dt);

    void awake() override;
    void late_update() override { simulate(clock().delta_time()); }
    void on_enable() override;
    void on_disable() override;

private:
    void spawn(float age);

    std::vector<Particle> particles_;
    bool playing_ = false;
    float emit_carry_ = 0.0f;
    Sphere bounds_;
};

}  // namespace talmesa
