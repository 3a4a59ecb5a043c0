// The city's layers: each named layer has a number of its own, so a draw
// distance, a culling mask or a collision rule given to one never reaches
// another; and in the built city the tree crowns (which only the cameras
// meet) and the drops (which draw out to their own distance) stay apart.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "content/city/city_layers.hpp"
#include "content/garage/city_drops.hpp"
#include "content/hud/city_hud.hpp"
#include "content/people/pedestrian.hpp"
#include "content/scenes/city_props.hpp"
#include "content/scenes/city_world.hpp"
#include "content/scenes/scenes.hpp"
#include "content/scenes/sea_boundary.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/garage/Drop_object.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

struct NamedLayer {
    const char* name;
    int number;
};

// Every layer the game names; a new one goes here.
constexpr NamedLayer kNamedLayers[] = {
    {"ground", city_layers::ground},
    {"water", city_layers::water},
    {"buildings", city_layers::buildings},
    {"props", city_layers::props},
    {"small_props", city_layers::small_props},
    {"sea boundary", kSeaBoundaryLayer},
    {"tree crowns (camera_only)", city_layers::camera_only},
    {"drops", kDropLayer},
    {"prop_sensor", city_layers::prop_sensor},
    {"people", city_layers::people},
    {"garage_inside", city_layers::garage_inside},
    {"minimap", kMinimapLayer},
};

TEST(CityLayers, EveryNamedLayerHasANumberOfItsOwn) {
    std::map<int, std::string> taken;
    for (const NamedLayer& l : kNamedLayers) {
        EXPECT_GE(l.number, 0) << l.name;
        EXPECT_LT(l.number, Camera::kLayerCount) << l.name;
        const auto [at, fresh] = taken.emplace(l.number, l.name);
        EXPECT_TRUE(fresh) << l.name << " and " << at->second << " share layer " << l.number;
    }
    EXPECT_EQ(city_layers::people, kPeopleLayer) << "the passers-by's own layer is the city's people layer";
}

TEST(CityLayers, TreeCrownsMeetOnlyTheCamerasAndDropsDrawOnALayerOfTheirOwn) {
    testing::Harness h;
    h.load_scene(scene_numbers::city);
    h.step();
    std::set<int> crown_layers, drop_layers;
    for (const auto& o : h.scene().objects())
        if (o->name() == "TreeCrown") crown_layers.insert(o->layer());
    for (Drop_object* d : h.scene().find_components<Drop_object>(true))
        for (MeshRenderer* r : d->game_object().get_components_in_children<MeshRenderer>())
            drop_layers.insert(r->game_object().layer());
    ASSERT_FALSE(crown_layers.empty()) << "the city has trees";
    ASSERT_FALSE(drop_layers.empty()) << "the city has drops";
    EXPECT_EQ(crown_layers, std::set<int>{city_layers::camera_only});
    EXPECT_EQ(drop_layers, std::set<int>{kDropLayer});

    const PhysicsWorld& physics = h.scene().system<PhysicsWorld>();
    for (int layer = 0; layer < 32; ++layer)
        EXPECT_FALSE(physics.layers_collide(city_layers::camera_only, layer)) << "crowns against layer " << layer;
    // The drops' own draw distance is theirs: the crowns' layer keeps the default.
    const auto far = city_layer_distances();
    EXPECT_FLOAT_EQ(far[kDropLayer], kDropDrawDistance);
    EXPECT_EQ(far[city_layers::camera_only], 0.0f);
}

}  // namespace
}  // namespace talmesa
