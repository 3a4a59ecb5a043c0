// Street props that stand still until something of the right kind runs into
// them, then tumble, sound once, leave their template and go after their time.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/ragdoll.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/instanced_mesh_renderer.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/city/Physics_forObjects_and_destroy.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// Three seconds of silence, 48000 * 3 samples. That outlasts the 2 s lifetime used in the sound
// test, so a sound gone there went with its prop and not because its clip ran out.
ClipPtr clip() { return AudioClip::from_float("crash", 48000, 1, std::vector<float>(48000 * 3, 0.0f)); }

// A ground, a bin standing at the origin, and whatever runs into it.
struct Street {
    // The scene behind this harness owns the objects that the two pointers below lead to. Each
    // test case builds a fresh Street, since a prop can be knocked over only once.
    Harness h;
    // A plain pointer, which does not notice when the prop is destroyed. Tests that run past the
    // prop's lifetime hold a Handle to the bin and ask that instead.
    Physics_forObjects_and_destroy* prop = nullptr;
    InstancedMeshRenderer* drawing = nullptr;
    // Counted up by the template's callback, which captures this Street by address, so a Street
    // must stay where it was built.
    int templates_placed = 0;

    explicit Street(bool vehicle_s, bool humans_s, float destroytime = 5.0f) {
        h.load_fixture([&](Scene& s) {
            // The box is 1 m thick with its centre at y = -0.5, which puts the walking surface at
            // y = 0, where the bin's base also lies.
            s.create_object("ground").add_component<BoxCollider>(glm::vec3(60.0f, 1.0f, 60.0f), glm::vec3(0.0f, -0.5f, 0.0f));
            GameObject& row = s.create_object("row");
            drawing = &row.add_component<InstancedMeshRenderer>();
            // Instance 0 stands at the origin, exactly where the bin is, and is the picture of the
            // standing bin. Instance 1, 5 m along, is a neighbour that must stay visible whatever
            // happens to the bin.
            drawing->add_instance(glm::mat4(1.0f));
            drawing->add_instance(glm::translate(glm::mat4(1.0f), glm::vec3(5.0f, 0.0f, 0.0f)));
            GameObject& bin = s.create_object("bin");
            bin.add_component<BoxCollider>(glm::vec3(0.6f, 0.9f, 0.6f), glm::vec3(0.0f, 0.45f, 0.0f));
            prop = &bin.add_component<Physics_forObjects_and_destroy>();
            prop->vehicle_s = vehicle_s;
            prop->humans_s = humans_s;
            prop->destroytime = destroytime;
            prop->mass_object = 10.0f;
            prop->DestroySound = clip();
            // Half of the 0.9 m height, the same point as the collider's centre.
            prop->center_of_mass = {0.0f, 0.45f, 0.0f};
            prop->template_spawn = true;
            prop->template_ = {"litter", [this](GameObject&) { ++templates_placed; }};
            prop->standing_drawing = drawing;
            prop->standing_instance = 0;
            MeshData box;
            box.add_box(glm::vec3(-0.3f, 0.0f, -0.3f), glm::vec3(0.3f, 0.9f, 0.3f), glm::vec4(1.0f));
            prop->mesh = Mesh::make(box);
        });
    }
    // A heavy box sliding into the bin from 4 m away at `speed`.
    GameObject& run_into(const std::string& tag, float speed = 6.0f, float from_x = -4.0f) {
        GameObject& o = h.scene().create_object("runner");
        o.set_tag(tag);
        // The 1 m box has its front face at from_x + 0.5 and the bin's near face is at -0.3. From
        // -4 m that leaves 3.2 m, about 0.53 s at 6 m/s, well within the 1.5 s the tests run.
        o.transform().set_position({from_x, 0.5f, 0.0f});
        o.add_component<BoxCollider>(glm::vec3(1.0f));
        Rigidbody& body = o.add_component<Rigidbody>(500.0f);
        body.set_use_gravity(false);
        body.set_velocity({speed, 0.0f, 0.0f});
        return o;
    }
    // Objects already marked for destruction are left out, so this is the number of sounds still
    // meant to live.
    int sound_objects() {
        int n = 0;
        for (const auto& o : h.scene().objects())
            n += o->name() == Physics_forObjects_and_destroy::kSoundObjectName && !o->destroy_pending();
        return n;
    }
};

TEST(KnockOverProp, OnlyTheFlaggedTagsKnockItOver) {
    struct Case {
        const char* tag;
        bool vehicle_s;
        bool humans_s;
        bool knocked;
    };
    // Besides each flag with its own and the other kind's tags, the rows check that an unlisted
    // tag does nothing even with both flags on, that tags are case-sensitive, and that no flag
    // means no fall.
    const Case cases[] = {
        {"Vehicle", true, false, true},   {"Vehicle", false, true, false}, {"Player", false, true, true},
        {"Human", false, true, true},     {"Player", true, false, false},  {"Human", true, false, false},
        {"Untagged", true, true, false},  {"vehicle", true, true, false},  {"Vehicle", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tag << (c.vehicle_s ? " vehicle_s" : "") << (c.humans_s ? " humans_s" : ""));
        Street street(c.vehicle_s, c.humans_s);
        street.run_into(c.tag);
        street.h.step_seconds(1.5);
        EXPECT_EQ(street.prop->knocked_over(), c.knocked);
        EXPECT_EQ(street.sound_objects(), c.knocked ? 1 : 0);
        EXPECT_EQ(street.templates_placed, c.knocked ? 1 : 0);
        // Standing, it is drawn as the row's instance; fallen, by itself.
        EXPECT_EQ(street.drawing->instance_shown(0), !c.knocked);
        EXPECT_TRUE(street.drawing->instance_shown(1)) << "its neighbours stay";
        // The bin gets a renderer of its own only when it falls, in the same change that hides
        // instance 0. Having both or neither would draw it twice or not at all.
        EXPECT_EQ(street.h.get("bin").get_component<MeshRenderer>() != nullptr, c.knocked);
        // The bin starts at the origin, so the length of its position is the distance it was
        // moved.
        const float moved = glm::length(street.h.get("bin").transform().position());
        if (c.knocked) {
            EXPECT_GT(moved, 0.05f) << "pushed off its spot";
            ASSERT_NE(street.h.get("bin").get_component<Rigidbody>(), nullptr);
            EXPECT_FLOAT_EQ(street.h.get("bin").get_component<Rigidbody>()->mass(), 10.0f);
        } else {
            EXPECT_LT(moved, 1e-4f) << "stands still";
        }
    }
}

TEST(KnockOverProp, TheTouchThatCountsIsTheBodysTagNotThePartThatHit) {
    // A car's bumper is a child collider of the body tagged Vehicle; a child
    // tagged Vehicle on an untagged body is not a car.
    for (const bool tag_on_body : {true, false}) {
        SCOPED_TRACE(tag_on_body ? "body tagged" : "part tagged");
        Street street(true, false);
        GameObject& car = street.run_into(tag_on_body ? "Vehicle" : "Untagged");
        // Without the body's own box the bumper child is the only shape left to touch the bin, so
        // the result depends purely on whose tag is read.
        car.get_component<BoxCollider>()->destroy();
        GameObject& bumper = street.h.scene().create_object("bumper", &car);
        bumper.set_tag(tag_on_body ? "Untagged" : "Vehicle");
        bumper.add_component<BoxCollider>(glm::vec3(1.0f));
        street.h.step_seconds(1.5);
        EXPECT_EQ(street.prop->knocked_over(), tag_on_body);
    }
}

TEST(KnockOverProp, LaterTouchesStartNoSecondSoundOrTemplate) {
    Street street(true, true);
    street.run_into("Vehicle");
    street.h.step_seconds(1.0);
    ASSERT_TRUE(street.prop->knocked_over());
    // Kept to compare at the end: a count of one would also hold if a later touch had replaced the
    // first sound with a new one.
    const Handle<GameObject> first_sound = street.prop->DestroyAudio();
    // Something else runs into it while it tumbles, then someone on foot.
    street.run_into("Vehicle", 9.0f, -6.0f);
    // It starts 2 m behind the second vehicle at the same speed, so it arrives after it. Both
    // flags are set, so each of these tags would have counted on a standing prop.
    street.run_into("Player", 9.0f, -8.0f);
    street.h.step_seconds(1.5);
    EXPECT_EQ(street.sound_objects(), 1);
    EXPECT_EQ(street.templates_placed, 1);
    EXPECT_FALSE(street.prop->template_spawn) << "cleared once placed";
    EXPECT_EQ(street.prop->DestroyAudio().get(), first_sound.get());
}

TEST(KnockOverProp, TheSoundRidesWithThePropAndGoesWithIt) {
    Street street(true, false, 2.0f);
    street.run_into("Vehicle", 12.0f);
    // Single frames, so that the clock below starts within a frame of the touch. The checks then
    // fall at 1.9 s and 2.05 s, on either side of the 2 s lifetime.
    for (int i = 0; i < 60 && !street.prop->knocked_over(); ++i) street.h.step();
    ASSERT_TRUE(street.prop->knocked_over());
    const Handle<GameObject> sound = street.prop->DestroyAudio();
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->name(), "DestroySound1");
    EXPECT_EQ(sound->parent(), &street.h.get("bin"));
    AudioSource* source = sound->get_component<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->clip(), street.prop->DestroySound);
    EXPECT_FALSE(source->loop());
    EXPECT_FLOAT_EQ(source->min_distance(), 5.0f);
    // A Handle turns false once its object is gone, which is what the last two checks rely on.
    const Handle<GameObject> bin = street.h.find("bin");
    street.h.step_seconds(1.9);
    EXPECT_TRUE(bin) << "still tumbling before its time";
    street.h.step_seconds(0.15);
    EXPECT_FALSE(bin) << "gone two seconds after the touch";
    EXPECT_FALSE(sound) << "the sound with it, however long its clip";
}

TEST(KnockOverProp, WithNoTimeItGoesAtOnceAndTheTemplateStays) {
    Street street(true, false, 0.0f);
    // Replaces the fixture's template with one that also names the object it is given, so that it
    // can be looked up after the bin has gone.
    street.prop->template_ = {"litter", [&](GameObject& o) {
                                  ++street.templates_placed;
                                  o.set_name("litter");
                              }};
    const Handle<GameObject> bin = street.h.find("bin");
    street.run_into("Vehicle");
    // The handle has to be tested before the prop pointer: with no lifetime the bin may vanish
    // within a step, and the pointer would then lead nowhere.
    for (int i = 0; i < 90 && bin && !street.prop->knocked_over(); ++i) street.h.step();
    street.h.step();
    EXPECT_FALSE(bin);
    EXPECT_EQ(street.templates_placed, 1);
    // A child would have been destroyed together with the bin, so finding it now shows that the
    // template stands on its own in the scene.
    ASSERT_NE(street.h.find("litter"), nullptr) << "no child of the prop";
    EXPECT_NEAR(street.h.get("litter").transform().position().x, 0.0f, 0.5f) << "placed where the bin stood";
}

// What cars and walkers carry: a trigger a little ahead of their body. The
// prop is loose before the body arrives, so it gives like a free body and the
// car is not stopped dead by it.
TEST(KnockOverProp, ASensorAheadOfACarLoosensThePropBeforeTheBumperArrives) {
    for (const bool sensor : {true, false}) {
        SCOPED_TRACE(sensor ? "with a sensor" : "bumper only");
        Street street(true, false);
        street.prop->mass_object = 12.0f;
        GameObject& car = street.h.scene().create_object("car");
        car.set_tag("Vehicle");
        car.transform().set_position({-6.0f, 0.6f, 0.0f});
        // The front of this box is 2.1 m ahead of the car's centre and the sensor's front 3.1 m.
        // At 15 m/s the sensor therefore reaches the bin about 1/15 s, or four frames, before the
        // bumper.
        car.add_component<BoxCollider>(glm::vec3(4.2f, 1.0f, 1.8f));
        if (sensor) {
            GameObject& s = street.h.scene().create_object("sensor", &car);
            s.add_component<BoxCollider>(glm::vec3(6.2f, 1.1f, 2.0f)).set_trigger(true);
        }
        Rigidbody& body = car.add_component<Rigidbody>(1200.0f);
        body.set_use_gravity(false);
        body.set_velocity({15.0f, 0.0f, 0.0f});
        street.h.step_seconds(0.6);
        ASSERT_TRUE(street.prop->knocked_over());
        if (sensor) {
            // Even if car and bin moved on together, momentum leaves 1200 * 15 / 1212, about 14.85
            // m/s. A perfectly elastic hit leaves about 14.7, so 14 is only undercut if the bin
            // acted as a fixed obstacle.
            EXPECT_GT(body.velocity().x, 14.0f) << "a 12 kg bin hardly slows a car";
            EXPECT_GT(street.h.get("bin").transform().position().x, 3.0f) << "thrown ahead";
        } else {
            EXPECT_LT(body.velocity().x, 14.0f) << "a static bin stops the bumper that finds it first";
        }
    }
}

TEST(KnockOverProp, ACarStandingOrDrivingAwayWithItsSensorOverThePropLeavesItStanding) {
    struct Case {
        const char* how;
        float speed;  // along +x; the bin is ahead, at +x
        bool knocked;
    };
    // The sensor overlaps the bin from the start in all three cases, so overlap alone cannot
    // decide. What differs is whether the car moves towards the prop.
    for (const Case& c : {Case{"parked", 0.0f, false}, Case{"backing away", -3.0f, false}, Case{"creeping in", 1.0f, true}}) {
        SCOPED_TRACE(c.how);
        Street street(true, false);
        GameObject& car = street.h.scene().create_object("car");
        car.set_tag("Vehicle");
        // The sensor's front is at -2.6 + 3.1 = 0.5, beyond the bin's centre. The bumper is at
        // -0.5, which is 0.2 m from the near face at -0.3.
        car.transform().set_position({-2.6f, 0.6f, 0.0f});  // bumper 0.5 m short of the bin, sensor over it
        car.add_component<BoxCollider>(glm::vec3(4.2f, 1.0f, 1.8f));
        GameObject& s = street.h.scene().create_object("sensor", &car);
        s.add_component<BoxCollider>(glm::vec3(6.2f, 1.1f, 2.0f)).set_trigger(true);
        Rigidbody& body = car.add_component<Rigidbody>(1200.0f);
        body.set_use_gravity(false);
        body.set_velocity({c.speed, 0.0f, 0.0f});
        street.h.step_seconds(0.3);
        EXPECT_EQ(street.prop->knocked_over(), c.knocked);
    }
}

TEST(KnockOverProp, SomeoneOnFootShovesItAwayFromThem) {
    Street street(false, true);
    GameObject& walker = street.h.scene().create_object("walker");
    walker.set_tag("Player");
    walker.transform().set_position({0.0f, 0.0f, -0.65f});
    // Kinematic and never moved by the test: unlike a parked car, a person standing still with the
    // sensor over the prop does knock it over.
    walker.add_component<Rigidbody>(70.0f).set_kinematic(true);
    GameObject& s = street.h.scene().create_object("sensor", &walker);
    // The sensor reaches z = -0.2 and the bin begins at -0.3, so they overlap by 0.1 m. It is the
    // walker's only collider and a trigger pushes nothing, so the shove has to come from the
    // prop's own reaction.
    s.add_component<BoxCollider>(glm::vec3(0.9f, 1.0f, 0.9f), glm::vec3(0.0f, 0.5f, 0.0f)).set_trigger(true);
    street.h.step_seconds(2.0);
    ASSERT_TRUE(street.prop->knocked_over());
    const GameObject& bin = street.h.get("bin");
    EXPECT_GT(bin.transform().position().z, 0.2f) << "away from the walker";
    // The up vector's y is the cosine of the tilt, so below 0.5 means tipped by more than 60
    // degrees.
    EXPECT_LT(bin.transform().up().y, 0.5f) << "and over on its side";
}

// A person gone limp (a body of bones with no Rigidbody of its own) is
// someone running into the prop too: thrown at a bin, or landing beside it.
struct Thrown {
    // Both pointers are borrowed; the scene owns the person and the ragdoll.
    GameObject* person = nullptr;
    Ragdoll* ragdoll = nullptr;
};
Thrown ragdoll_at(Street& street, glm::vec3 pelvis) {
    Scene& s = street.h.scene();
    GameObject& person = s.create_object("person");
    person.set_tag("Human");
    GameObject& model = s.create_object("model", &person);
    GameObject& hips = s.create_object("pelvis", &model);
    // Only the pelvis is placed, and the chest follows as its child. The person object stays where
    // it was created, so the body's whereabouts must be read from the bones.
    hips.transform().set_position(pelvis);
    GameObject& chest = s.create_object("torso", &hips);
    chest.transform().set_local_position({0.0f, 0.15f, 0.0f});
    Ragdoll& r = model.add_component<Ragdoll>();
    RagdollBone root;
    root.object = Handle<GameObject>(&hips);
    root.radius = 0.15f;
    root.mass = 11.0f;
    RagdollBone spine;
    spine.object = Handle<GameObject>(&chest);
    // An index into the bones list, so the pelvis has to stay first in it.
    spine.parent = 0;
    spine.radius = 0.14f;
    spine.length = 0.25f;
    spine.center = {0.0f, 0.27f, 0.0f};
    spine.mass = 22.0f;
    r.bones = {root, spine};
    // The tag is on the person and the bones carry none. Reporting their touches as the person is
    // what lets the prop see "Human".
    r.reported_as = Handle<GameObject>(&person);
    return {&person, &r};
}

TEST(KnockOverProp, ARagdollThrownAtItKnocksItOverOneLandingBesideItDoesNot) {
    struct Case {
        const char* how;
        glm::vec3 from;
        glm::vec3 velocity;
        bool knocked;
    };
    // The bin is 0.3 m to each side. The body thrown past has a radius of about 0.15 m at z = 1.4
    // and clears it by roughly 0.95 m; the dropped one starts about 0.75 m clear.
    const Case cases[] = {
        {"thrown at it", {-3.0f, 0.6f, 0.0f}, {7.0f, 1.5f, 0.0f}, true},
        {"thrown past it", {-3.0f, 0.6f, 1.4f}, {7.0f, 1.5f, 0.0f}, false},
        {"dropped beside it", {0.0f, 1.2f, 1.2f}, {0.0f, 0.0f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Street street(false, true);
        const Thrown t = ragdoll_at(street, c.from);
        street.h.step();
        PhysicsWorld& world = street.h.scene().system<PhysicsWorld>();
        EXPECT_EQ(world.reported_count(), 0u) << "nothing listed while it is off";
        t.ragdoll->activate(c.velocity);
        // One entry for each of the two bones. They must be listed only while the ragdoll is
        // active, which the counts before and after this check.
        EXPECT_EQ(world.reported_count(), 2u);
        street.h.step_seconds(1.5);
        EXPECT_EQ(street.prop->knocked_over(), c.knocked);
        EXPECT_EQ(street.sound_objects(), c.knocked ? 1 : 0);
        if (c.knocked) {
            EXPECT_GT(street.h.get("bin").transform().position().x, 0.05f) << "pushed on the way it flew";
        }
        t.ragdoll->deactivate();
        EXPECT_EQ(world.reported_count(), 0u) << "off again, nothing left listed";
    }
}

TEST(KnockOverProp, ARagdollKnocksOnlyPropsThatFallForPeople) {
    // A bollard for cars only stays put under a body; its bones still hit it.
    Street street(true, false);
    const Thrown t = ragdoll_at(street, {-3.0f, 0.6f, 0.0f});
    street.h.step();
    t.ragdoll->activate({7.0f, 1.5f, 0.0f});
    street.h.step_seconds(1.5);
    EXPECT_FALSE(street.prop->knocked_over());
    // Bone 0 is the pelvis. It starts at x = -3 and flies towards +x, so ending short of the
    // origin means that the bin, still a solid obstacle, held it back.
    EXPECT_LT(t.ragdoll->bone_position(0).x, 0.0f) << "stopped by the standing bin";
}

TEST(KnockOverProp, StandingPropsAddNothingToTheFrame) {
    Harness h;
    h.load_fixture([](Scene& s) { s.create_object("ground").add_component<BoxCollider>(glm::vec3(10.0f)); });
    h.step();
    // Counts the components listed for each of the three per-frame hooks. The first reading comes
    // after one step, when the ground is already set up, so a later difference can only come from
    // the props.
    const auto hooks = [&] {
        return std::array<std::size_t, 3>{h.scene().listed_count(Component::hook_update),
                                          h.scene().listed_count(Component::hook_fixed_update),
                                          h.scene().listed_count(Component::hook_late_update)};
    };
    const auto before = hooks();
    const std::size_t bodies = h.scene().system<PhysicsWorld>().body_count();
    for (int i = 0; i < 200; ++i) {
        GameObject& o = h.scene().create_object("bin");
        // Rows of 20 at 2 m spacing: i = 45 lands at x = 10, z = 4. The boxes are 0.6 m wide and
        // never touch each other, and those beyond the ground's edge need no support because
        // static bodies do not fall.
        o.transform().set_position({static_cast<float>(i % 20) * 2.0f, 5.0f, static_cast<float>(i / 20) * 2.0f});
        o.add_component<BoxCollider>(glm::vec3(0.6f, 0.9f, 0.6f));
        o.add_component<Physics_forObjects_and_destroy>().vehicle_s = true;
    }
    // Several frames, so that anything a prop registers in its set-up or shortly after would show
    // in the counts.
    h.step(10);
    EXPECT_EQ(hooks(), before) << "no per-frame hook of any kind";
    // Exactly 200 more: the collider and the prop component on one object must share a single
    // body.
    EXPECT_EQ(h.scene().system<PhysicsWorld>().body_count(), bodies + 200) << "one static body each";
    EXPECT_EQ(h.scene().routines().active_count(), 0u) << "no routine waits on them";
}

}  // namespace
}  // namespace talmesa
