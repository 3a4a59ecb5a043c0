// The car's sounds: the engine while someone drives, pitched by speed; the
// tyres while they slide; the door as the player gets in.
#include <gtest/gtest.h>

#include <memory>

#include "content/sounds/sound_bank.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "kits/vehicle/car_controller.hpp"
#include "tests/kits/vehicle/vehicle_rig.hpp"

namespace talmesa {
namespace {

// Members are destroyed in reverse order, so the harness and its scene go first, while the sound
// bank, audio system and log they use still exist. Keep the harness last.
struct SoundRig {
    Log audio_log;
    std::unique_ptr<AudioSystem> audio = std::make_unique<AudioSystem>(audio_log, std::make_unique<SilentOutput>());
    SoundBank bank;
    GameObject* car = nullptr;
    CarController* controller = nullptr;
    testing::Harness h;

    SoundRig() {
        // The audio system is handed over before the scene loads, so it is there when the car and
        // its sources are made.
        h.engine().provide(*audio);
        h.load_fixture([&](Scene& s) {
            vehicle_testing::add_ground(s, -2000.0f, 2000.0f);
            car = &make_player_car(s, {0.0f, 0.0f, -1900.0f}, 0.0f, {}, &bank);
        });
        controller = car->get_component<CarController>();
        h.step(30);
    }
    void run(double seconds) { h.step(static_cast<int>(seconds * 60.0)); }
};

TEST(VehicleSound, EngineRunsWhileDrivenAndClimbsWithSpeed) {
    SoundRig r;
    AudioSource* engine = r.controller->engine_sound.get();
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(engine->is_playing());
    r.controller->set_driver_present(true);
    r.h.step(1);
    EXPECT_TRUE(engine->is_playing());
    EXPECT_TRUE(engine->loop());
    // The pitch with a driver, no throttle and no speed is the base that the later climb is
    // measured from.
    const float idle = engine->pitch();
    r.controller->max_speed = 200.0f;
    r.controller->engine_power = 185.0f;
    r.controller->set_input({1.0f, 0.0f, false, false});
    r.run(6.0);
    EXPECT_GT(engine->pitch(), idle + 0.3f);
    // The source must carry the very pitch that engine_note gives for the current speed and the
    // full throttle still being held.
    EXPECT_FLOAT_EQ(engine->pitch(), engine_note(r.controller->speed(), 1.0f).pitch);
    r.controller->set_driver_present(false);
    r.h.step(1);
    EXPECT_FALSE(engine->is_playing());
}

TEST(VehicleSound, TyresScreechOnTheHandBrakeOnly) {
    SoundRig r;
    AudioSource* tyres = r.controller->tyre_sound.get();
    ASSERT_NE(tyres, nullptr);
    r.controller->set_driver_present(true);
    r.controller->engine_power = 120.0f;
    r.controller->set_input({1.0f, 0.0f, false, false});
    bool screeched_accelerating = false;
    for (int i = 0; i < 4 * 60; ++i) {
        r.h.step(1);
        // The flag stays set once raised, so a single step of screeching during the four seconds
        // is enough to fail.
        screeched_accelerating = screeched_accelerating || tyres->is_playing();
    }
    EXPECT_FALSE(screeched_accelerating);
    // The rear wheels lock at speed with some steering on, which makes the tyres slide.
    r.controller->set_input({0.0f, 0.5f, true, false});
    r.run(0.5);
    EXPECT_TRUE(tyres->is_playing());
    r.run(4.0);
    EXPECT_FALSE(tyres->is_playing());  // stopped: nothing slides
}

TEST(VehicleSound, DoorSoundsPlayAtTheDriversDoor) {
    SoundRig r;
    AudioSource* door = r.controller->door_sound.get();
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(&door->game_object(), r.car->find_descendant("door_FL"));
    r.controller->play_door_sound(true);
    EXPECT_EQ(door->one_shots_playing(), 1);
    r.controller->play_door_sound(false);
    // No step is taken between the two calls, so the first sound is still playing and the second
    // must join it, not replace it.
    EXPECT_EQ(door->one_shots_playing(), 2);
}

}  // namespace
}  // namespace talmesa
