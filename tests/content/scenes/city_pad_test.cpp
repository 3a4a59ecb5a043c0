// The city with a gamepad alone: Y gets in and out of the car, X switches
// its views, the right shoulder sounds the horn while held, Back opens the
// garage and the left shoulder fetches the car; Start pauses.
#include <gtest/gtest.h>

#include "content/scenes/scenes.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/input/input.hpp"
#include "game/world/Game_controller.hpp"
#include "kits/character/character_motor.hpp"
#include "kits/vehicle/car_follow_camera.hpp"
#include "kits/vehicle/vehicle_entry.hpp"
#include "tests/support/focus_walk.hpp"

namespace talmesa {
namespace {

using testing::Harness;
using testing::press;

// Loads the city with a pad connected and nothing pressed yet. The player and car pointers belong
// to the scene inside h, so they are good only while that scene stays loaded. Pausing is allowed
// before the load, which the Start test relies on.
struct PadCity {
    Harness h;
    GameObject* player = nullptr;
    GameObject* car = nullptr;

    PadCity() {
        h.engine().set_pausing_allowed(true);
        h.load_scene(scene_numbers::city);
        player = h.scene().find_with_tag("Player");
        car = h.scene().find_with_tag("Vehicle");
        // A throw rather than an ASSERT, because gtest's fatal assertions expand to a return with
        // a value, which a constructor cannot have. gtest reports the exception as a failure of
        // the test that made the PadCity.
        if (!player || !car) throw std::runtime_error("no player or car in the city");
        h.engine().input().set_gamepad_connected(true);
        h.step_seconds(1.0);
    }
    // Goes through the whole object list without asking whether an object is active, so it can
    // hand back a panel that is not up. The first match wins, and null means no such name.
    GameObject* named(std::string_view name) {
        for (const auto& o : h.scene().objects())
            if (o->name() == name) return o.get();
        return nullptr;
    }
};

TEST(CityPad, EveryCarControlHasAPadButton) {
    PadCity c;
    const glm::vec3 handle = c.car->find_descendant("HandleTrigger")->transform().position();
    c.player->get_component<CharacterMotor>()->teleport({handle.x, 20.3f, handle.z}, 0.0f);
    c.h.step_seconds(0.5);
    press(c.h, PadButton::y);
    c.h.step_seconds(1.5);
    VehicleEntry* entry = c.player->get_component<VehicleEntry>();
    ASSERT_TRUE(entry->seated()) << "Y at the driver's door gets in";

    auto* follow = c.h.get("CarCamera").get_component<CarFollowCamera>();
    const int first = follow->view_index();
    press(c.h, PadButton::x);
    EXPECT_EQ(follow->view_index(), first + 1) << "X: the next car view";

    AudioSource* horn = c.h.get("Game_controller").get_component<Game_controller>()->horn_2.get();
    ASSERT_NE(horn, nullptr);
    // Set by hand instead of with press, since the horn has to be heard while the button is still
    // down. It is released only after the ten steps and the check.
    c.h.engine().input().set_pad_button(PadButton::right_shoulder, true);
    c.h.step(10);
    EXPECT_TRUE(horn->is_playing()) << "the right shoulder held sounds the horn";
    c.h.engine().input().set_pad_button(PadButton::right_shoulder, false);
    c.h.step(2);
    EXPECT_FALSE(horn->is_playing());

    c.h.step_seconds(2.0);
    press(c.h, PadButton::y);
    c.h.step_seconds(2.0);
    EXPECT_FALSE(entry->seated()) << "Y again gets out";
}

TEST(CityPad, BackOpensTheGarageAndStartPauses) {
    PadCity c;
    GameObject* garage = c.named("UI_garage");
    ASSERT_NE(garage, nullptr);
    press(c.h, PadButton::back);
    EXPECT_TRUE(garage->active());
    press(c.h, PadButton::b);
    EXPECT_FALSE(garage->active()) << "B: back to the city";
    // B has two meanings here, so the order counts: the garage must be closed by the first B
    // before Start is pressed, or the second B would not be answering the pause panel.
    press(c.h, PadButton::start);
    EXPECT_TRUE(c.h.engine().paused());
    press(c.h, PadButton::b);
    EXPECT_FALSE(c.h.engine().paused()) << "B on the pause panel: continue";
}

}  // namespace
}  // namespace talmesa
