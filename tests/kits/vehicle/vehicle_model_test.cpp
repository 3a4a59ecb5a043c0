// The player's car as the game finds it: named parts, hinges that open the
// right way, the wheel sets, the volumes round it, its size and its paint.
#include <gtest/gtest.h>

#include <string>

#include "content/cars/player_car_model.hpp"
#include "content/cars/traffic_cars.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "kits/vehicle/car_look.hpp"
#include "kits/vehicle/car_names.hpp"
#include "kits/vehicle/car_wheel.hpp"
#include "tests/kits/vehicle/vehicle_rig.hpp"

namespace talmesa {
namespace {

using vehicle_testing::CarRig;

// World-space bounds of every mesh under `root` (shown or not).
struct Bounds {
    // The corners start the wrong way round, so the first point added sets both. With no points
    // they stay that way and lo is greater than hi.
    glm::vec3 lo{1e9f}, hi{-1e9f};
    void add(glm::vec3 p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
};

// Takes each vertex to world space and then into the given frame, so the result is in that frame's
// axes and doesn't depend on where the car stands. Going through the vertices keeps the box tight
// for a turned part, where turning the corners of a ready-made box would make it too big.
Bounds mesh_bounds(const GameObject& root, const Transform& frame) {
    Bounds b;
    for (MeshRenderer* r : root.get_components_in_children<MeshRenderer>())
        for (const Vertex& v : r->mesh()->data().vertices)
            b.add(frame.inverse_transform_point(r->transform().transform_point(v.position)));
    return b;
}

// Other code finds these parts by name, so a renamed part would only show up as a null pointer at
// run time. The search goes through all levels under the car, while the wheels are looked up as
// its own children.
TEST(VehicleModel, HasEveryPartTheGameNames) {
    CarRig rig;
    const GameObject& car = *rig.car;
    EXPECT_EQ(car.tag(), "Vehicle");
    EXPECT_NE(car.get_component<Rigidbody>(), nullptr);
    EXPECT_FLOAT_EQ(car.get_component<Rigidbody>()->mass(), 1200.0f);
    const char* names[] = {"door_FL", "door_FR", "door_BL", "door_BR", "bonnet", "boot", "spoiler_1", "spoiler_2",
                           "spoiler_3", "wheels_1", "wheels_2", "wheels_3", "wheels_4", "wheels_5",
                           "carpoint_player_spawn", "carpoint_driver_seat", "HandleTrigger", "door_no_ext_collision",
                           "body", "glass", "head_lights", "brake_lights"};
    for (const char* n : names) EXPECT_NE(car.find_descendant(n), nullptr) << n;
    // The physics wheels are direct children.
    for (const CarWheel::Slot& slot : CarWheel::kSlots) {
        GameObject* w = car.child(slot.name);
        ASSERT_NE(w, nullptr) << slot.name;
        ASSERT_NE(w->get_component<CarWheel>(), nullptr) << slot.name;
        EXPECT_EQ(w->get_component<CarWheel>()->front, slot.front) << slot.name;
        // One visual for each of the five wheel sets, so that whichever set is shown follows the
        // physics wheel.
        EXPECT_EQ(w->get_component<CarWheel>()->visuals.size(), 5u) << slot.name;
    }
}

// The set objects themselves stay active; it's the four wheels inside each that are switched. Code
// that changes the wheels must therefore act on the children, not on the set.
TEST(VehicleModel, ShowsTheFirstWheelSetAndNoSpoiler) {
    CarRig rig;
    for (int i = 1; i <= 5; ++i) {
        GameObject* set = rig.car->find_descendant("wheels_" + std::to_string(i));
        ASSERT_NE(set, nullptr);
        EXPECT_TRUE(set->active_self()) << i;
        ASSERT_EQ(set->children().size(), 4u) << i;
        for (const GameObject* wheel : set->children()) EXPECT_EQ(wheel->active_self(), i == 1) << wheel->name();
    }
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(rig.car->find_descendant("spoiler_" + std::to_string(i))->active_self());
    EXPECT_FALSE(rig.car->find_descendant("door_no_ext_collision")->active_self());
}

// Width comes from the painted panels and length from the trim, which holds the bumpers. Heights
// are measured from the car's origin, so kOriginHeight is added before they are compared.
TEST(VehicleModel, IsFourPointThreeByOnePointEight) {
    CarRig rig;
    // Shell and closed panels, without the mirrors (on the front doors) and wheels.
    Bounds b;
    for (const char* part : {"body", "door_BL_paint", "door_BR_paint", "bonnet_paint", "boot_paint"}) {
        GameObject* o = rig.car->find_descendant(part);
        ASSERT_NE(o, nullptr) << part;
        const Bounds pb = mesh_bounds(*o, rig.car->transform());
        // Adding the two corners of a part's box is enough to join it to the total, because both
        // boxes are in the car's frame.
        b.add(pb.lo);
        b.add(pb.hi);
    }
    const Bounds bumpers = mesh_bounds(*rig.car->find_descendant("trim"), rig.car->transform());
    EXPECT_NEAR(bumpers.hi.z - bumpers.lo.z, 4.3f, 0.02f);
    EXPECT_NEAR(b.hi.x - b.lo.x, 1.8f, 0.02f);
    // The door panels stand at the car's sides (no mirror is that far out).
    const Bounds fl = mesh_bounds(*rig.car->find_descendant("door_FL_glass"), rig.car->transform());
    // Together these two lines ask that the glass reach further out than 0.75 m and not lie wholly
    // beyond 0.9 m, on the left, where x is negative.
    EXPECT_LT(fl.lo.x, -0.75f);
    EXPECT_GT(fl.hi.x, -0.9f);
    // The roof, a clear cabin above the belt.
    EXPECT_GT(b.hi.y + player_car::kOriginHeight, 1.4f);
    EXPECT_LT(b.hi.y + player_car::kOriginHeight, 1.6f);
}

// Both poses are local Euler angles in degrees, and the direction has length one, so a dot product
// with it gives metres moved that way.
struct HingeCase {
    const char* name;
    glm::vec3 closed;
    glm::vec3 open;
    glm::vec3 moves;  // which way the part's far end goes as it opens (car frame)
};

class VehicleHinges : public ::testing::TestWithParam<HingeCase> {};

TEST_P(VehicleHinges, CloseFlushAndOpenOutwards) {
    const HingeCase& c = GetParam();
    CarRig rig;
    GameObject* part = rig.car->find_descendant(c.name);
    ASSERT_NE(part, nullptr);
    const Transform& car = rig.car->transform();
    const glm::quat closed = quat_from_euler_degrees(c.closed);
    // A quaternion and its negative are the same rotation, hence the absolute value. The limit of
    // 0.9999 allows about 1.6 degrees.
    EXPECT_GT(std::abs(glm::dot(part->transform().local_rotation(), closed)), 0.9999f) << c.name;

    // The pivot sits on the part's edge: the mesh reaches the hinge point.
    const Bounds shut = mesh_bounds(*part, car);
    const glm::vec3 pivot = part->transform().local_position();
    // Clamping gives the point of the part's box nearest to the pivot, and the pivot itself when
    // it's inside. The local position can be compared with bounds in the car's frame because the
    // part hangs directly on the car.
    EXPECT_LT(glm::length(glm::clamp(pivot, shut.lo, shut.hi) - pivot), 0.06f) << c.name;

    part->transform().set_local_euler_angles(c.open);
    const Bounds open = mesh_bounds(*part, car);
    const glm::vec3 centre_shut = (shut.lo + shut.hi) * 0.5f, centre_open = (open.lo + open.hi) * 0.5f;
    // The middle of the part's box must move at least 0.12 m the right way. A hinge turning the
    // wrong way gives a negative number and fails, as does a part whose mesh doesn't follow its
    // hinge.
    EXPECT_GT(glm::dot(centre_open - centre_shut, c.moves), 0.12f) << c.name;
}

// Left and right doors mirror each other, so their angles have opposite signs. So do bonnet and
// boot: a negative turn about x lifts what lies ahead of the hinge, a positive one what lies
// behind it. The doors keep -90 about x in both poses; setting only y would lay them over.
INSTANTIATE_TEST_SUITE_P(
    VehicleParts, VehicleHinges,
    ::testing::Values(HingeCase{"door_FR", {-90, 0, 0}, {-90, -70, 0}, {1, 0, 0}},
                      HingeCase{"door_BR", {-90, 0, 0}, {-90, -70, 0}, {1, 0, 0}},
                      HingeCase{"door_BL", {-90, 0, 0}, {-90, 70, 0}, {-1, 0, 0}},
                      HingeCase{"door_FL", {-90, 0, 0}, {-90, 70, 0}, {-1, 0, 0}},
                      HingeCase{"bonnet", {0, 0, 0}, {-50, 0, 0}, {0, 1, 0}},
                      HingeCase{"boot", {0, 0, 0}, {70, 0, 0}, {0, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VehicleModel, VolumesRoundTheCarAreTaggedTriggers) {
    CarRig rig;
    struct Volume {
        const char* tag;
        glm::vec3 side;  // where it lies, roughly (car frame)
    };
    // The front left door has no OpenCar tag in this list; HandleTrigger takes its place. The 0.3
    // in z tells front doors from rear ones.
    const Volume volumes[] = {{"OpenCar_BaggageTrigger", {0, 0, -1}}, {"OpenCar_BonnetTrigger", {0, 0, 1}},
                              {"OpenCar_FRDoorTrigger", {1, 0, 0.3f}}, {"OpenCar_BRDoorTrigger", {1, 0, -0.3f}},
                              {"OpenCar_BLDoorTrigger", {-1, 0, -0.3f}}, {"HandleTrigger", {-1, 0, 0.3f}}};
    for (const Volume& v : volumes) {
        GameObject* o = rig.h.scene().find_with_tag(v.tag);
        ASSERT_NE(o, nullptr) << v.tag;
        EXPECT_EQ(o->parent(), rig.car) << v.tag;
        BoxCollider* box = o->get_component<BoxCollider>();
        ASSERT_NE(box, nullptr) << v.tag;
        EXPECT_TRUE(box->is_trigger()) << v.tag;
        // Height is left out of the direction, so only the place round the car counts. The limit
        // of 0.9 allows about 26 degrees.
        const glm::vec3 p = o->transform().local_position();
        EXPECT_GT(glm::dot(glm::normalize(glm::vec3(p.x, 0, p.z)), glm::normalize(v.side)), 0.9f) << v.tag;
        // Outside the body.
        EXPECT_TRUE(std::abs(p.x) > 1.0f || std::abs(p.z) > 2.3f) << v.tag;
    }
}

// The local place is read before the car is moved and turned, then carried through the car's new
// transform. The spawn point must agree at once, with no frame stepped, so a player getting out
// lands beside the door wherever the car has stopped.
TEST(VehicleModel, SpawnPointIsBesideTheDriversDoorAndMovesWithTheCar) {
    CarRig rig;
    GameObject* spawn = rig.car->find_descendant("carpoint_player_spawn");
    ASSERT_NE(spawn, nullptr);
    const glm::vec3 local = spawn->transform().local_position();
    // The door's own position is its hinge, so this compares the spawn point with the hinge along
    // the car's length.
    const glm::vec3 handle = rig.car->find_descendant("door_FL")->transform().local_position();
    EXPECT_LT(local.x, -1.0f);
    EXPECT_LT(std::abs(local.z - handle.z), 1.0f);
    rig.car->transform().set_position({30.0f, 0.5f, 10.0f});
    rig.car->transform().set_euler_angles({0.0f, 90.0f, 0.0f});
    EXPECT_LT(glm::distance(spawn->transform().position(), rig.car->transform().transform_point(local)), 1e-4f);
}

// Colours are changed after the car is built, so this fails for a panel that took its own copy of
// the paint. Some panels are on hinged parts and one is on a hidden spoiler, which must be painted
// too, ready for when it is shown.
TEST(VehicleModel, PaintAndTintReachEveryPanelAndWindow) {
    CarRig rig;
    CarLook* look = rig.car->get_component<CarLook>();
    ASSERT_NE(look, nullptr);
    look->set_paint_color({0.1f, 0.5f, 0.2f, 1.0f});
    look->set_window_tint({0.0f, 0.0f, 0.1f, 0.5f});
    for (const char* part : {"body", "door_FL_paint", "door_BR_paint", "bonnet_paint", "boot_paint", "spoiler_1_paint"}) {
        MeshRenderer* r = rig.car->find_descendant(part)->get_component<MeshRenderer>();
        ASSERT_NE(r, nullptr) << part;
        EXPECT_EQ(r->shared_material()->color, glm::vec4(0.1f, 0.5f, 0.2f, 1.0f)) << part;
    }
    for (const char* part : {"glass", "door_FR_glass", "door_BL_glass"}) {
        MeshRenderer* r = rig.car->find_descendant(part)->get_component<MeshRenderer>();
        ASSERT_NE(r, nullptr) << part;
        EXPECT_EQ(r->shared_material()->color, glm::vec4(0.0f, 0.0f, 0.1f, 0.5f)) << part;
    }
    // Lights glow.
    EXPECT_GE(rig.car->find_descendant("head_lights")->get_component<MeshRenderer>()->shared_material()->emission, 1.0f);
}

// The driving value is read before the brakes go on, since the same material is read again
// afterwards.
TEST(VehicleModel, BrakeLightsBrightenWhileBraking) {
    CarRig rig;
    rig.h.step(30);
    MeshRenderer* lights = rig.car->find_descendant("brake_lights")->get_component<MeshRenderer>();
    rig.drive({1.0f, 0.0f, false, false});
    rig.run(2.0);
    const float driving = lights->material().emission;
    // The car is still rolling forward after two seconds of throttle, so full reverse acts as the
    // brake here. Two frames are all the lights get to come on.
    rig.drive({-1.0f, 0.0f, false, false});
    rig.h.step(2);
    EXPECT_LT(driving, 0.5f);
    EXPECT_GE(lights->material().emission, 1.0f);
}

TEST(VehicleModel, MeshesFaceOutwards) {
    // Every face of the shell points away from the car's middle line on
    // average; an inside-out block would pull the sum the other way.
    const player_car::Meshes m = player_car::build_meshes();
    for (const MeshData* mesh : {&m.body.paint, &m.body.glass}) {
        float outward = 0.0f;
        // Adding to i avoids subtracting from the unsigned size, which would wrap to a huge number
        // for an empty mesh.
        for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
            const Vertex& a = mesh->vertices[mesh->indices[i]];
            const Vertex& b = mesh->vertices[mesh->indices[i + 1]];
            const Vertex& c = mesh->vertices[mesh->indices[i + 2]];
            // The order of the corners decides which way this points, and its length is twice the
            // triangle's area, so large faces weigh more in the sum.
            const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
            const glm::vec3 centre = (a.position + b.position + c.position) / 3.0f;
            // The dot product is positive when a face points away from the reference point, which
            // is raised to y = 0.2 for faces above 0.4. A flat roof face at y = 1 pointing up adds
            // 0.8 times the length of n. Only the sum is tested, because single faces in a hollow
            // may rightly point inward.
            outward += glm::dot(n, centre - glm::vec3(0.0f, centre.y > 0.4f ? 0.2f : 0.0f, 0.0f));
            // The stored normal must agree with the corner order to within about 8 degrees, or
            // lighting and culling would disagree. A triangle with no area has no direction and
            // fails here as well.
            EXPECT_GT(glm::dot(glm::normalize(n), a.normal), 0.99f);
        }
        EXPECT_GT(outward, 0.0f);
    }
}

}  // namespace
}  // namespace talmesa

namespace talmesa {
namespace {

// Heights are read straight from the highest point, so y = 0 is taken as the ground. A wheel
// centre exactly one radius up then means that the tyre touches it.
TEST(VehicleTrafficModels, EachBodyHasItsSizeAndWheelsOnTheGround) {
    struct Want {
        TrafficBody body;
        float min_length, max_length, min_height, max_height;
    };
    const Want wants[] = {{TrafficBody::hatchback, 3.7f, 4.1f, 1.3f, 1.6f},
                          {TrafficBody::sedan, 4.3f, 4.7f, 1.3f, 1.6f},
                          {TrafficBody::van, 4.7f, 5.1f, 1.9f, 2.2f}};
    for (const Want& w : wants) {
        const TrafficCarModel m = make_traffic_car_model(w.body);
        ASSERT_FALSE(m.paint->empty());
        ASSERT_FALSE(m.details->empty());
        ASSERT_FALSE(m.lights->empty());
        // Paint and details together make the outer size; the lights are left out of it.
        const glm::vec3 lo = glm::min(m.paint->bounds_min(), m.details->bounds_min());
        const glm::vec3 hi = glm::max(m.paint->bounds_max(), m.details->bounds_max());
        EXPECT_GT(hi.z - lo.z, w.min_length);
        EXPECT_LT(hi.z - lo.z, w.max_length);
        EXPECT_GT(hi.y, w.min_height);
        EXPECT_LT(hi.y, w.max_height);
        EXPECT_LT(hi.x - lo.x, 2.0f);
        // For a body 1.8 m wide, the side check below asks for a centre more than 0.78 m from the
        // middle line.
        for (const glm::vec3& c : m.wheel_centres) {
            EXPECT_NEAR(c.y, m.wheel_radius, 1e-5f);
            // Each wheel's hub shows beside the body, not inside it.
            EXPECT_GT(std::abs(c.x) + 0.1f, (hi.x - lo.x) * 0.5f - 0.02f);
        }
    }
}

// Sharing the mesh saves building it for each car, but the colour must be the car's own, or
// painting one would repaint the other.
TEST(VehicleTrafficModels, CarsShareMeshesButNotPaint) {
    testing::Harness h;
    GameObject* a = nullptr;
    GameObject* b = nullptr;
    h.load_fixture([&](Scene& s) {
        const TrafficCarModel model = make_traffic_car_model(TrafficBody::hatchback);
        a = &make_traffic_car(s, model, traffic_paints()[0], {0.0f, 0.0f, 0.0f}, 0.0f);
        b = &make_traffic_car(s, model, traffic_paints()[3], {5.0f, 0.0f, 0.0f}, 90.0f);
    });
    MeshRenderer* ra = a->get_component<MeshRenderer>();
    MeshRenderer* rb = b->get_component<MeshRenderer>();
    EXPECT_EQ(ra->mesh(), rb->mesh());
    EXPECT_NE(ra->material().color, rb->material().color);
    for (const char* w : {"wheel_FR", "wheel_FL", "wheel_BR", "wheel_BL"}) EXPECT_NE(a->child(w), nullptr) << w;
    // A heading of 90 degrees turns forward from z to x; the absolute value accepts either sense
    // of turning.
    EXPECT_GT(std::abs(b->transform().forward().x), 0.99f);
}

}  // namespace
}  // namespace talmesa
