// Lamps list themselves while shown; the renderer lights with the nearest.
#include <gtest/gtest.h>

#include "engine/render/point_light.hpp"
#include "engine/render/render_settings.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

TEST(PointLights, TheNearestShownLampsNearestFirstAndNoMoreThanTheRendererTakes) {
    Harness h;
    GameObject* room = nullptr;
    std::vector<PointLight*> lamps;
    h.load_fixture([&](Scene& s) {
        room = &s.create_object("room");
        // Twelve lamps along x at 1, 2 .. 12 m, shuffled.
        for (int i : {7, 2, 11, 0, 5, 9, 1, 10, 3, 8, 4, 6}) {
            GameObject& o = s.create_object("lamp", room);
            o.transform().set_position({static_cast<float>(i + 1), 0, 0});
            lamps.push_back(&o.add_component<PointLight>(glm::vec3(1.0f), 2.0f));
        }
        GameObject& far = s.create_object("far lamp");
        far.transform().set_position({500, 0, 0});
        far.add_component<PointLight>(glm::vec3(1.0f), 5.0f);
    });
    h.step();
    const RenderSettings& settings = h.scene().system<RenderSettings>();
    EXPECT_EQ(settings.point_lights().size(), 13u);
    PointLight* out[RenderSettings::kMaxPointLights];
    const int n = settings.nearest_point_lights({0, 0, 0}, 80.0f, out);
    ASSERT_EQ(n, RenderSettings::kMaxPointLights);
    for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(out[i]->transform().position().x, static_cast<float>(i + 1));
    // Lights switched off with their room are gone from the list; one alone can be too.
    room->set_active(false);
    h.step();
    EXPECT_EQ(settings.point_lights().size(), 1u);
    EXPECT_EQ(settings.nearest_point_lights({0, 0, 0}, 80.0f, out), 0) << "the far lamp reaches nothing near";
    room->set_active(true);
    lamps[0]->set_enabled(false);
    h.step();
    EXPECT_EQ(settings.point_lights().size(), 12u);
    lamps[1]->game_object().destroy();
    h.step();
    EXPECT_EQ(settings.point_lights().size(), 11u);
}

}  // namespace
}  // namespace talmesa
