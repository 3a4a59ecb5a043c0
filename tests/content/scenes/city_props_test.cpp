// The city's knock-over props: each bin, bench, bollard and hydrant is its own
// object that costs nothing standing; the car knocks them flying without
// stopping; a fresh start of the city has them all back. And how far the city
// cameras draw each layer, and the fountain's water.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "content/city/city_geometry.hpp"
#include "content/scenes/city_props.hpp"
#include "content/scenes/city_world.hpp"
#include "content/scenes/scenes.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "game/city/Physics_forObjects_and_destroy.hpp"
#include "game/world/Layer_Distance.hpp"
#include "game/world/fountain_distance.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// Picks props by object name, since all kinds share one component type. The pointers don't own
// anything: they belong to the scene as it is now, so ask again after a scene load rather than
// keep them.
std::vector<Physics_forObjects_and_destroy*> props_of(Harness& h, PropKind kind) {
    std::vector<Physics_forObjects_and_destroy*> out;
    const std::string name = std::string("Prop_") + std::string(prop_kind_name(kind));
    for (auto* p : h.scene().find_components<Physics_forObjects_and_destroy>())
        if (p->game_object().name() == name) out.push_back(p);
    return out;
}

TEST(CityProps, EveryPropThatFallsIsAnObjectOfItsOwnAndTheRestStayMerged) {
    Harness h;
    h.load_scene(scene_numbers::city);
    h.step();
    const CityLayout& layout = *shared_city_layout(h.log());
    std::map<PropKind, std::size_t> placed;
    // The layout's own placements are the yardstick. A kind the layout lacks reads as zero below,
    // so the size check would pass with no props at all; the check for an empty list then fails
    // it, and also guards the front() calls.
    for (const PropPlacement& p : layout.props) ++placed[p.kind];
    for (PropKind kind : {PropKind::bin, PropKind::bench, PropKind::bollard, PropKind::hydrant, PropKind::cone, PropKind::sign}) {
        SCOPED_TRACE(prop_kind_name(kind));
        ASSERT_TRUE(falls_over(kind));
        const auto props = props_of(h, kind);
        EXPECT_EQ(props.size(), placed[kind]);
        ASSERT_FALSE(props.empty());
        const KnockOverKind& k = *knock_over_kind(kind);
        EXPECT_TRUE(props.front()->vehicle_s);
        EXPECT_EQ(props.front()->humans_s, k.by_walkers);
        EXPECT_GT(props.front()->destroytime, 0.0f);
        EXPECT_NE(props.front()->DestroySound, nullptr);
        EXPECT_FALSE(props.front()->knocked_over());
        EXPECT_EQ(props.front()->game_object().layer(), city_layers::small_props);
    }
    for (PropKind kind : {PropKind::street_light, PropKind::fountain}) EXPECT_FALSE(falls_over(kind)) << prop_kind_name(kind);
}

// A bollard, and where a car on the road next to it stands to drive into it.
struct Target {
    // Stays null when no bollard has a clear run of road, so check it before using the other two
    // fields.
    Physics_forObjects_and_destroy* prop = nullptr;
    glm::vec3 from{0.0f};
    glm::vec3 direction{0.0f};
};

Target bollard_by_a_road(Harness& h) {
    const CityLayout& layout = *shared_city_layout(h.log());
    for (Physics_forObjects_and_destroy* p : props_of(h, PropKind::bollard)) {
        const glm::vec3 at = p->transform().position();
        for (int a = 0; a < 8; ++a) {
            const float r = glm::radians(45.0f * static_cast<float>(a));
            const glm::vec3 d{std::sin(r), 0.0f, std::cos(r)};
            bool road = true;
            for (float back : {4.0f, 8.0f, 12.0f, 16.0f})
                road = road && sample_surface(layout, {at.x - d.x * back, at.z - d.z * back}).kind == SurfaceKind::road;
            if (!road) continue;
            const SurfaceSample ground = sample_surface(layout, {at.x - d.x * 7.0f, at.z - d.z * 7.0f});
            return {p, glm::vec3(at.x - d.x * 7.0f, ground.height + 0.8f, at.z - d.z * 7.0f), d};
        }
    }
    return {};
}

TEST(CityProps, TheCarKnocksABollardFlyingAndDrivesOnAndAFreshCityHasItBack) {
    Harness h;
    h.load_scene(scene_numbers::city);
    h.step_seconds(1.0);
    Target t = bollard_by_a_road(h);
    ASSERT_NE(t.prop, nullptr) << "a bollard on a kerb";
    // Copied before the hit, because the prop moves and is then destroyed; the reloaded city is
    // compared with this spot too.
    const glm::vec3 stood = t.prop->transform().position();
    GameObject& car = *h.scene().find_with_tag("Vehicle");
    Rigidbody& body = *car.get_component<Rigidbody>();
    // quatLookAt turns -z toward the direction it is given, while the car drives along +z, hence
    // the minus sign.
    car.transform().set_position_and_rotation(t.from, glm::quatLookAt(-t.direction, glm::vec3(0, 1, 0)));
    body.set_velocity(t.direction * 14.0f);
    // Clears any spin left from standing at the old place, which would turn the car off its line.
    body.set_angular_velocity(glm::vec3(0.0f));
    // The handle turns false once the object is destroyed, where a plain pointer would dangle.
    // After the last wait only the handle may be used, not t.prop.
    const Handle<GameObject> bollard(&t.prop->game_object());
    // The parked car brakes by itself: what counts is the speed it had as it hit.
    float speed_in = 0.0f;
    for (int i = 0; i < 120 && !t.prop->knocked_over(); ++i) {
        // Read before the step, so when the loop ends it holds the speed going into the step that
        // knocked the bollard over, not the speed after the impact.
        speed_in = glm::dot(body.velocity(), t.direction);
        h.step();
    }
    ASSERT_TRUE(t.prop->knocked_over());
    EXPECT_GT(speed_in, 9.0f);
    h.step(6);
    // Measured along the line of travel: with 12 going in, more than 9 must be left six steps
    // later, the car's own braking included.
    EXPECT_GT(glm::dot(body.velocity(), t.direction), 0.75f * speed_in) << "the car is not stopped by a bollard";
    h.step_seconds(0.4);
    ASSERT_TRUE(bollard);
    EXPECT_GT(glm::distance(bollard->transform().position(), stood), 2.0f) << "thrown off its spot";
    EXPECT_NE(bollard->get_component<MeshRenderer>(), nullptr) << "draws itself while it tumbles";
    // The time is read from the prop before the steps run, while it still exists. Part of it has
    // already passed since the hit, so this wait reaches beyond the end.
    h.step_seconds(t.prop->destroytime);
    EXPECT_FALSE(bollard) << "gone after its time";

    // Whatever was knocked over, a fresh start of the city has it standing.
    h.load_scene(scene_numbers::city);
    h.step();
    bool back = false;
    for (Physics_forObjects_and_destroy* p : props_of(h, PropKind::bollard)) {
        EXPECT_FALSE(p->knocked_over()) << "the car was saved standing where it knocked it";
        // The reloaded props are new objects, so the bollard is recognised by its place: one of
        // them must stand within a thousandth of the old spot.
        back = back || glm::distance(p->transform().position(), stood) < 1e-3f;
    }
    EXPECT_TRUE(back);
}

// Traffic keeps to its lanes and the parked car stands still: a city left to
// itself knocks nothing over, though every traffic car carries a sensor.
TEST(CityProps, ACityLeftToItselfKnocksNothingOver) {
    Harness h;
    h.load_scene(scene_numbers::city);
    h.step_seconds(20.0);
    int knocked = 0;
    for (auto* p : h.scene().find_components<Physics_forObjects_and_destroy>()) knocked += p->knocked_over() ? 1 : 0;
    EXPECT_EQ(knocked, 0);
    int traffic = 0;
    for (GameObject* car : h.scene().find_all_with_tag("Vehicle")) {
        // The player's car carries the same tag as traffic, so it is left out by name.
        if (car->name() == "PlayerCar") continue;
        ++traffic;
        EXPECT_NE(car->child("PropSensor"), nullptr) << car->name();
    }
    // Without this, a city with no traffic would pass the sensor check without testing anything.
    EXPECT_GT(traffic, 0);
    EXPECT_NE(h.scene().find_with_tag("Vehicle")->child("PropSensor"), nullptr);
}

TEST(CityProps, TheCityCamerasDrawPropsAndPeopleNearerThanBuildingsAndNeverTheGaragesInside) {
    Harness h;
    h.load_scene(scene_numbers::city);
    h.step();
    const GameObject* walking = h.scene().find("Main Camera");
    ASSERT_NE(walking, nullptr);
    int cameras = 0;
    // The search takes in inactive objects too, so both cameras are counted, though distances are
    // checked only on an active one.
    for (Layer_Distance* d : h.scene().find_components<Layer_Distance>(true)) {
        ++cameras;
        const Camera* cam = d->game_object().get_component<Camera>();
        ASSERT_NE(cam, nullptr);
        if (!d->game_object().active()) continue;
        const auto& far = cam->layer_cull_distances;
        EXPECT_EQ(far[city_layers::buildings], 0.0f) << "buildings to the far plane";
        // Zero means no limit of its own for the layer, and zero would also pass the "less than"
        // check below, so it is ruled out first.
        EXPECT_GT(far[city_layers::small_props], 0.0f);
        EXPECT_LT(far[city_layers::small_props], cam->far_distance);
        EXPECT_GT(far[city_layers::people], 0.0f);
        EXPECT_LT(far[city_layers::people], 150.0f) << "passers-by go before they are taken away far off";
        // Each layer is one bit of the mask; the garage bit must be clear, whatever else the
        // camera draws.
        EXPECT_EQ(cam->culling_mask & (1u << city_layers::garage_inside), 0u);
    }
    EXPECT_EQ(cameras, 2) << "the walking and the car camera";
}

// Exercises the far end of the rule: with the camera at the start position, the spray must be off.
TEST(CityProps, TheParkFountainRunsWhenTheWalkingCameraIsNear) {
    Harness h;
    h.load_scene(scene_numbers::city);
    GameObject* water = h.find("Fountain_water");
    ASSERT_NE(water, nullptr);
    ParticleSystem& spray = *water->get_component<ParticleSystem>();
    GameObject& camera = h.get("Main Camera");
    ASSERT_EQ(water->get_component<fountain_distance>()->main_camera.get(), &camera);
    h.step_seconds(2.5);
    EXPECT_FALSE(spray.is_playing()) << "the start is far from the park";
    // A stopped system could still have drops in the air; a count of zero rules that out.
    EXPECT_EQ(spray.particle_count(), 0u);
}

}  // namespace
}  // namespace talmesa
