/*
 * Simulates particles with constant gravity and works out a sphere around them for culling. Each
 * simulate() first ages, moves and removes the existing particles, then emits new ones already
 * advanced to their age, and last refreshes colours and bounds over the survivors. spawn() serves
 * both the steady stream and bursts, and enforces the particle limit for both.
 */
#include "engine/render/particle_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/render_world.hpp"

namespace talmesa {

void ParticleSystem::awake() {
    if (play_on_awake) playing_ = true;
}

void ParticleSystem::on_enable() { scene().system<RenderWorld>().add(*this); }
void ParticleSystem::on_disable() { scene().system<RenderWorld>().remove(*this); }

void ParticleSystem::stop(bool clear) {
    playing_ = false;
    // Drops the fraction of a particle still owed, so a later play() starts counting from zero.
    emit_carry_ = 0.0f;
    if (clear) particles_.clear();
}

void ParticleSystem::emit(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) spawn(0.0f);
}

void ParticleSystem::spawn(float age) {
    if (particles_.size() >= max_particles) return;
    Random& rng = random();
    const Transform& t = transform();
    // A direction inside the cone around the object's up, evenly over the cap.
    const float spread = glm::radians(std::clamp(spread_degrees, 0.0f, 180.0f));
    const float cos_min = std::cos(spread);
    // Drawing the cosine evenly gives equal areas of the cap equal chances; drawing the angle
    // evenly would crowd the axis.
    const float c = rng.range(cos_min, 1.0f);
    // Rounding could push the difference just below zero, and its root would be NaN.
    const float s = std::sqrt(std::max(0.0f, 1.0f - c * c));
    const float phi = rng.range(0.0f, glm::two_pi<float>());
    const glm::vec3 local_dir(s * std::cos(phi), c, s * std::sin(phi));
    const glm::vec3 dir = t.transform_direction(local_dir);
    const float speed = start_speed * (1.0f + speed_variation * rng.range(-1.0f, 1.0f));

    Particle p;
    p.velocity = dir * speed;
    // Uses the launch velocity, so gravity is added to the velocity after this line.
    p.position = t.position() + p.velocity * age + 0.5f * gravity * age * age;
    p.velocity += gravity * age;
    p.age = age;
    // The floor keeps the division by lifetime in the fade from dividing by zero.
    p.lifetime = std::max(lifetime, 1e-3f);
    p.size = start_size;
    p.start_color = start_color;
    p.color = start_color;
    particles_.push_back(p);
}

void ParticleSystem::simulate(float dt) {
    if (dt < 0.0f) dt = 0.0f;
    // Exact for constant gravity, so the arc does not depend on the frame rate.
    const glm::vec3 drop = 0.5f * gravity * dt * dt;
    for (Particle& p : particles_) {
        p.age += dt;
        // Moves with the velocity from the start of the step; `drop` already holds gravity's
        // share, so the velocity changes afterwards.
        p.position += p.velocity * dt + drop;
        p.velocity += gravity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (playing_ && emission_rate > 0.0f) {
        emit_carry_ += emission_rate * dt;
        // At 30 a second and a step of 0.05, 1.5 are owed: one is spawned and 0.5 carries over.
        const auto count = static_cast<std::size_t>(std::floor(emit_carry_));
        emit_carry_ -= static_cast<float>(count);
        // Spread the new ones over the frame so a stream has no gaps.
        for (std::size_t i = 0; i < count; ++i) {
            // Two particles in a step of 0.1 get ages 0.025 and 0.075.
            const float age = dt * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
            if (age < lifetime) spawn(age);
        }
    }

    glm::vec3 lo(0.0f), hi(0.0f);
    float biggest = 0.0f;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.color = p.start_color;
        if (fade_out) {
            const float left = 1.0f - p.age / p.lifetime;
            // With a lifetime of 2, age 1.75 leaves 0.125, which times 4 gives half the alpha.
            p.color.a *= std::clamp(left * 4.0f, 0.0f, 1.0f);
        }
        lo = i == 0 ? p.position : glm::min(lo, p.position);
        hi = i == 0 ? p.position : glm::max(hi, p.position);
        biggest = std::max(biggest, p.size);
    }
    // Half the diagonal of the box around the centres, widened by the largest size because sprites
    // reach past their centres.
    bounds_ = {0.5f * (lo + hi), 0.5f * glm::length(hi - lo) + biggest};
}

}  // namespace talmesa
