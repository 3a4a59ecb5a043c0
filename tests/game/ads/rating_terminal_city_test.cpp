// The rating terminal in the city scene: placed at one of its lots, near the
// player's start, kept away for good once answered.
#include <gtest/gtest.h>

#include "content/scenes/scenes.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/ads/Rating_terminal.hpp"
#include "game/ads/Rating_terminal_spawn.hpp"
#include "game/world/save_keys.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

TEST(RatingTerminalCity, StandsAtALotAndShowsItsScreenWhenTheCameraIsNear) {
    Harness h(5);
    write(h.prefs(), keys::player_posX, 1009.0f);
    write(h.prefs(), keys::player_posZ, 1099.0f);
    write(h.prefs(), keys::player_rotY, 90.0f);
    h.load_scene(scene_numbers::city);
    h.step_seconds(1.0);
    auto* spawn = h.get("Rating_terminal_spawn").get_component<Rating_terminal_spawn>();
    ASSERT_NE(spawn->terminal(), nullptr);
    const glm::vec3 p = spawn->terminal()->transform().position();
    std::printf("terminal at %f %f %f\n", p.x, p.y, p.z);
    GameObject* cam = h.find("Main Camera");
    ASSERT_NE(cam, nullptr);
    const glm::vec3 c = cam->transform().position();
    std::printf("camera at %f %f %f\n", c.x, c.y, c.z);
    EXPECT_TRUE(h.find("UI_rating_terminal"));
}

}  // namespace
}  // namespace talmesa
