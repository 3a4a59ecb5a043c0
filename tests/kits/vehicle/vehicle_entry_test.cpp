// Getting in and out: the volumes round the car, the entry when the hub
// says drive, the exit, the cameras and the sea.
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/ui_builders.hpp"
#include "kits/character/character_motor.hpp"
#include "kits/character/walking_camera.hpp"
#include "kits/vehicle/car_control.hpp"
#include "kits/vehicle/car_names.hpp"
#include "kits/vehicle/vehicle_entry.hpp"
#include "tests/kits/vehicle/vehicle_rig.hpp"

namespace talmesa {
namespace {

using vehicle_testing::CarRig;
using vehicle_testing::FakeHub;

// The car's place in the world. The player's start and the sea are set relative to it, so they
// move along if it changes.
constexpr glm::vec3 kCarAt{0.0f, 0.0f, -1900.0f};

// A car, a player on foot, the hub and a patch of sea. Members are destroyed in reverse order, so
// the log and the audio system stand before rig and outlive the scene whose sound source uses
// them. The scene pointers also stand before rig, because its callback fills them in.
struct EntryRig {
    Log audio_log;
    std::unique_ptr<AudioSystem> audio = std::make_unique<AudioSystem>(audio_log, std::make_unique<SilentOutput>());
    FakeHub* hub = nullptr;
    GameObject* player = nullptr;
    GameObject* walk_cam = nullptr;
    GameObject* button = nullptr;
    GameObject* sea = nullptr;
    CarRig rig{kCarAt, 0.0f, [this](Scene& s) {
                   hub = &s.create_object("GameControl").add_component<FakeHub>();
                   button = &s.create_object("get_in");
                   // The button starts hidden, so that seeing it later proves that the entry
                   // showed it.
                   button->set_active(false);
                   hub->button = button;
                   player = &s.create_object("Player");
                   player->set_tag("Player");
                   // Eight metres to the car's left is outside the volumes round the car and
                   // outside the sea, so nothing is triggered at the start. The tests return here
                   // to leave a volume.
                   player->transform().set_position(kCarAt + glm::vec3(-8.0f, 0.0f, 0.0f));
                   player->add_component<Animator>();
                   player->add_component<CharacterMotor>();
                   walk_cam = &s.create_object("Main Camera");
                   walk_cam->add_component<Camera>();
                   walk_cam->add_component<WalkingCamera>().target = player;
                   GameObject& zone = s.create_object("sea");
                   zone.set_tag("sea_zone");
                   zone.transform().set_position(kCarAt + glm::vec3(-30.0f, 1.0f, 0.0f));
                   zone.add_component<BoxCollider>(glm::vec3(10.0f, 4.0f, 10.0f)).set_trigger(true);
               }};
    VehicleEntry* entry = nullptr;
    GameObject* car_cam = nullptr;

    EntryRig() {
        // The audio system is handed over before the first AudioSource is created further down.
        rig.h.engine().provide(*audio);
        Scene& s = rig.h.scene();
        car_cam = &make_car_follow_camera(s, *rig.car);
        // The entry sits on the player and finds the car by itself, while both cameras and the sea
        // sound are given to it here, before the first frame runs.
        entry = &player->add_component<VehicleEntry>();
        entry->walking_camera = walk_cam;
        entry->car_camera = car_cam;
        AudioSourceSettings waves;
        // One second of silence in one channel. It has to loop, because the sea test listens for
        // two seconds and a single pass would have ended by then.
        waves.clip = AudioClip::from_float("sea", 44100, 1, std::vector<float>(44100, 0.0f));
        waves.loop = true;
        entry->sea_sound = &player->add_component<AudioSource>(waves);
        rig.h.step(10);
    }

    // Puts the character's feet at a point in the car's frame (on the ground).
    void stand_at_car(glm::vec3 local) {
        glm::vec3 p = rig.car->transform().transform_point(local);
        // The volumes float above the road, so the height is dropped to put the feet on the
        // ground, whatever the height of the volume's centre.
        p.y = 0.0f;
        player->get_component<CharacterMotor>()->teleport(p, 0.0f);
        // Trigger contacts are noticed while frames run, so a few must pass before the hub's
        // number can be checked.
        rig.h.step(3);
    }
    void stand_at(glm::vec3 world) {
        player->get_component<CharacterMotor>()->teleport(world, 0.0f);
        rig.h.step(3);
    }
    // Gives the point in the car's own frame, as stand_at_car expects it, so the pair still works
    // after the car has settled or moved. The tag must exist in the scene.
    glm::vec3 volume_centre(std::string_view tag) {
        const GameObject* v = rig.h.scene().find_with_tag(tag);
        return rig.car->transform().inverse_transform_point(v->transform().position());
    }
    // Sixty frames make a second. Part frames are cut off, so 0.5 gives 30.
    void step_seconds(double s) { rig.h.step(static_cast<int>(s * 60.0)); }
};

// The handle volume reports 6 and brings up the button, and leaving it resets the number to 0 and
// hides the button.
TEST(VehicleEntry, HandleVolumeOffersTheCarAndLeavingTakesItBack) {
    EntryRig r;
    EXPECT_EQ(r.hub->trigger_number, 0);
    r.stand_at_car(r.volume_centre("HandleTrigger"));
    EXPECT_EQ(r.hub->trigger_number, 6);
    EXPECT_TRUE(r.button->active_self());
    EXPECT_TRUE(r.entry->at_handle());
    // The button shows even while a part swings: only the part volumes wait.
    r.hub->opening = true;
    r.rig.h.step(2);
    EXPECT_EQ(r.hub->trigger_number, 6);
    r.stand_at(kCarAt + glm::vec3(-8.0f, 0.0f, 0.0f));
    EXPECT_EQ(r.hub->trigger_number, 0);
    EXPECT_FALSE(r.button->active_self());
    EXPECT_FALSE(r.entry->at_handle());
}

// A part's number is its place in open_car_tags plus one, so the tag at index 0 reports 1.
// Changing the order of that list changes what the hub is told.
TEST(VehicleEntry, PartVolumesNumberOneToFiveWhileNothingSwings) {
    for (std::size_t i = 0; i < car_names::open_car_tags.size(); ++i) {
        const std::string_view tag = car_names::open_car_tags[i];
        // A new scene for each tag keeps the number and the swing state of one part from leaking
        // into the next.
        EntryRig r;
        const glm::vec3 at = r.volume_centre(tag);
        // The swing is set before the player arrives, so the frame of arrival cannot report the
        // part. The number must then come from standing there, not from walking in.
        r.hub->opening = true;
        r.stand_at_car(at);
        EXPECT_EQ(r.hub->trigger_number, 0) << tag;
        // Once the swing ends, standing there counts (reported while staying).
        r.hub->opening = false;
        r.rig.h.step(2);
        EXPECT_EQ(r.hub->trigger_number, static_cast<int>(i) + 1) << tag;
        EXPECT_FALSE(r.button->active_self()) << tag;
        // Leaving sets 0 even while something swings.
        r.hub->opening = true;
        r.stand_at(kCarAt + glm::vec3(-8.0f, 0.0f, 0.0f));
        EXPECT_EQ(r.hub->trigger_number, 0) << tag;
    }
}

// The hub's flag alone is not enough. With the player eight metres away it must change nothing,
// even after a whole second.
TEST(VehicleEntry, DrivingElsewhereDoesNotSeatThePlayer) {
    EntryRig r;
    r.hub->is_driving = true;
    r.step_seconds(1.0);
    EXPECT_FALSE(r.entry->seated());
    EXPECT_EQ(r.player->parent(), nullptr);
    EXPECT_FALSE(r.car_cam->active_self());
}

// The entry takes time: one frame after the flag the state is entering and the button is gone, and
// within another second the player is seated.
TEST(VehicleEntry, GetsInWhenTheHubSaysDriveAtTheHandle) {
    EntryRig r;
    r.stand_at_car(r.volume_centre("HandleTrigger"));
    r.hub->is_driving = true;
    r.rig.h.step(1);
    EXPECT_EQ(r.entry->state(), VehicleEntry::State::entering);
    EXPECT_FALSE(r.button->active_self());
    r.step_seconds(1.0);
    ASSERT_TRUE(r.entry->seated());
    // The player becomes a child of the car, so the car carries them along. The motor has to be
    // off, or it would move the character by itself.
    EXPECT_EQ(r.player->parent(), r.rig.car);
    const GameObject* seat = r.rig.car->find_descendant("carpoint_driver_seat");
    EXPECT_LT(glm::distance(r.player->transform().position(), seat->transform().position()), 1e-3f);
    EXPECT_TRUE(r.player->get_component<Animator>()->get_bool("sit"));
    EXPECT_FALSE(r.player->get_component<CharacterMotor>()->enabled());
    // The walking camera's components are switched off but its object stays active, while the car
    // camera is switched as a whole object.
    EXPECT_FALSE(r.walk_cam->get_component<Camera>()->enabled());
    EXPECT_FALSE(r.walk_cam->get_component<WalkingCamera>()->enabled());
    EXPECT_TRUE(r.car_cam->active_self());
    EXPECT_TRUE(r.rig.car->get_component<CarControl>()->enabled());
    EXPECT_TRUE(r.rig.controller->driver_present());
    // The driver's door is shut again.
    const glm::quat shut = quat_from_euler_degrees({-90.0f, 0.0f, 0.0f});
    // The absolute value is needed because q and -q are the same rotation. A dot product above
    // 0.9999 means the door is within about 1.6 degrees of shut.
    EXPECT_GT(std::abs(glm::dot(r.rig.car->find_descendant("door_FL")->transform().local_rotation(), shut)), 0.9999f);
}

// The door is shut again once the player is seated, so a check at the end would miss the swing.
// The test keeps the widest angle seen over the 60 frames.
TEST(VehicleEntry, TheDoorSwingsOpenWhileGettingIn) {
    EntryRig r;
    r.stand_at_car(r.volume_centre("HandleTrigger"));
    r.hub->is_driving = true;
    const glm::quat shut = quat_from_euler_degrees({-90.0f, 0.0f, 0.0f});
    float widest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        r.rig.h.step(1);
        const glm::quat q = r.rig.car->find_descendant("door_FL")->transform().local_rotation();
        // Undoing the shut rotation first leaves just the turn away from closed, so a shut door
        // measures 0 and not the 90 degrees of its rest pose.
        widest = std::max(widest, glm::degrees(glm::angle(glm::inverse(shut) * q)));
    }
    EXPECT_GT(widest, 60.0f);
}

// Getting out has to use where the car is now, so the car is driven off first and then braked with
// the back pedal.
TEST(VehicleEntry, DrivesAwayAndGetsOutBesideTheCar) {
    EntryRig r;
    r.stand_at_car(r.volume_centre("HandleTrigger"));
    r.hub->is_driving = true;
    r.step_seconds(1.0);
    ASSERT_TRUE(r.entry->seated());
    r.hub->mode = VehicleControlHub::kTouch;
    r.hub->forward = 1.0f;
    r.step_seconds(3.0);
    r.hub->forward = 0.0f;
    r.hub->back = 1.0f;
    r.step_seconds(3.0);
    r.hub->back = 0.0f;
    r.step_seconds(0.5);
    // This makes sure that the car really moved; otherwise a spawn point remembered from the start
    // would pass as well.
    ASSERT_GT(r.rig.position().z, kCarAt.z + 5.0f);
    // The seated player went along.
    EXPECT_LT(glm::distance(r.player->transform().position(),
                            r.rig.car->find_descendant("carpoint_driver_seat")->transform().position()),
              1e-3f);

    r.hub->is_driving = false;
    // Unlike getting in, getting out is done within a single frame, and everything the entry
    // changed must be back by then.
    r.rig.h.step(1);
    EXPECT_FALSE(r.entry->seated());
    EXPECT_EQ(r.player->parent(), nullptr);
    // Read after the exit, because the spawn point travels with the car.
    const glm::vec3 spawn = r.rig.car->find_descendant("carpoint_player_spawn")->transform().position();
    EXPECT_LT(glm::distance(r.player->transform().position(), spawn), 0.05f);
    EXPECT_FALSE(r.player->get_component<Animator>()->get_bool("sit"));
    EXPECT_TRUE(r.player->get_component<CharacterMotor>()->enabled());
    EXPECT_TRUE(r.walk_cam->get_component<Camera>()->enabled());
    EXPECT_TRUE(r.walk_cam->get_component<WalkingCamera>()->enabled());
    EXPECT_FALSE(r.car_cam->active_self());
    EXPECT_FALSE(r.rig.car->get_component<CarControl>()->enabled());
    // Standing beside the handle again: the volume offers the car at once.
    r.rig.h.step(3);
    EXPECT_EQ(r.hub->trigger_number, 6);
    EXPECT_TRUE(r.button->active_self());
}

// The key never seats the player directly. It sends the hub a request, and the entry then follows
// the hub's flag as it does for the button.
TEST(VehicleEntry, FKeyAsksTheHubInKeyboardMode) {
    EntryRig r;
    Input& in = r.rig.h.engine().input();
    in.set_key(Key::f, true);
    // A frame runs while the key is down and it is released afterwards, so each press is seen once
    // and the next one counts as new.
    r.rig.h.step(1);
    in.set_key(Key::f, false);
    EXPECT_TRUE(r.hub->driving_requests.empty());  // not at the car

    r.stand_at_car(r.volume_centre("HandleTrigger"));
    r.hub->mode = VehicleControlHub::kTouch;
    in.set_key(Key::f, true);
    r.rig.h.step(1);
    in.set_key(Key::f, false);
    EXPECT_TRUE(r.hub->driving_requests.empty());  // touch mode has its own button

    r.hub->mode = VehicleControlHub::kKeyboard;
    // No frame has run since the release above, yet this must count as a fresh press.
    in.set_key(Key::f, true);
    r.rig.h.step(1);
    in.set_key(Key::f, false);
    // The whole list is compared, so a key held for the frame must not send a second request. The
    // test never sets is_driving itself; the fake hub's answer to the request is what seats the
    // player.
    EXPECT_EQ(r.hub->driving_requests, std::vector<bool>{true});
    r.step_seconds(1.0);
    ASSERT_TRUE(r.entry->seated());

    in.set_key(Key::f, true);
    r.rig.h.step(1);
    in.set_key(Key::f, false);
    // The same key asks for the opposite once seated. The request and the exit both happen in the
    // one frame stepped above.
    EXPECT_EQ(r.hub->driving_requests, (std::vector<bool>{true, false}));
    EXPECT_FALSE(r.entry->seated());
}

TEST(VehicleEntry, SeaZonePlaysTheSeaWhileInside) {
    EntryRig r;
    AudioSource* sea = r.entry->sea_sound.get();
    EXPECT_FALSE(sea->is_playing());
    // The centre of the zone, 22 metres from the player's usual place. Its box reaches below the
    // ground, so the feet are inside.
    r.stand_at(kCarAt + glm::vec3(-30.0f, 0.0f, 0.0f));
    EXPECT_TRUE(r.entry->in_sea());
    EXPECT_TRUE(sea->is_playing());
    // Two seconds is longer than the clip, so the sound must still be looping and not merely have
    // been started.
    r.step_seconds(2.0);
    EXPECT_TRUE(sea->is_playing());
    r.stand_at(kCarAt + glm::vec3(-8.0f, 0.0f, 0.0f));
    EXPECT_FALSE(r.entry->in_sea());
    EXPECT_FALSE(sea->is_playing());
}

}  // namespace
}  // namespace talmesa
