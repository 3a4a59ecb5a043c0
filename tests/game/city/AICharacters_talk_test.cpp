// Talking pairs and traffic paint.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/nav_crowd.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/city/AICharacterControl.hpp"
#include "game/city/AICharacters_talk.hpp"
#include "game/city/AIcar_randomcolor.hpp"
#include "kits/character/character_walker.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/nav_fixture.hpp"

namespace talmesa {
namespace {

// Makes a walking person under the given name. The agent starts at speed 1.2, not the 1.35 the
// pair test expects after the talk, so that check passes only if the speed is set again on
// release.
std::shared_ptr<const Template> walker_template(std::string name) {
    auto t = std::make_shared<Template>();
    t->name = name;
    t->build = [](GameObject& root) {
        root.add_component<NavMeshAgent>().set_speed(1.2f);
        root.add_component<CharacterWalker>();
        root.add_component<AICharacterControl>();
    };
    return t;
}

// The spot puts out its pair and goes in the same frame; this reads what it
// did in that frame's late update, before the end of the frame takes it.
class SpotProbe : public Component {
public:
    Handle<AICharacters_talk> spot;
    Handle<GameObject> first, second;
    // Stays at -1 if late_update never finds the spot. That is below the shortest talk of 12, so a
    // missed frame fails the range checks.
    float length = -1.0f;

    void late_update() override {
        // Once the spot is destroyed its handle gives null and the last values read are kept,
        // which lets the tests look at them after the spot has gone.
        if (const AICharacters_talk* t = spot.get()) {
            first = Handle<GameObject>(t->first_talker());
            second = Handle<GameObject>(t->second_talker());
            length = t->conversation_length();
        }
    }
};

class TalkTest : public ::testing::Test {
protected:
    testing::Harness h{5};

    // Loads a new scene and lays out the spot without stepping, so the caller's first step is the
    // spot's first frame. The probe returned lives in that scene; the next call replaces the
    // scene, so an older reference must not be read after it.
    SpotProbe& spot(std::vector<std::shared_ptr<const Template>> people) {
        h.load_fixture([](Scene& s) { s.system<NavCrowd>().set_nav_mesh(testing::open_square_mesh()); });
        GameObject& o = h.scene().create_object("talk");
        GameObject& a = h.scene().create_object("a", &o);
        a.transform().set_position({5, 0.2f, 5});
        // Yaw 90 looks along +x and yaw 270 along -x. With a at x 5 and b at x 6.5 the two points
        // look at each other across 1.5 units.
        a.transform().set_euler_angles({0, 90, 0});
        GameObject& b = h.scene().create_object("b", &o);
        b.transform().set_position({6.5f, 0.2f, 5});
        b.transform().set_euler_angles({0, 270, 0});
        AICharacters_talk& t = o.add_component<AICharacters_talk>();
        t.humansTemplates = std::move(people);
        t.AI_1_point = Handle<GameObject>(&a);
        t.AI_2_point = Handle<GameObject>(&b);
        // The probe sits on an object of its own because the talk object is destroyed in the frame
        // it works in, and the readings would go with it.
        SpotProbe& probe = h.scene().create_object("probe").add_component<SpotProbe>();
        probe.spot = Handle<AICharacters_talk>(&t);
        return probe;
    }
};

TEST_F(TalkTest, PairFacesEachOtherTalksAsLongAndWalksOnTogether) {
    const SpotProbe& t = spot({walker_template("x"), walker_template("y")});
    h.step();
    GameObject* one = t.first.get();
    GameObject* two = t.second.get();
    ASSERT_TRUE(one && two);
    const float length = t.length;
    EXPECT_EQ(length, std::floor(length));
    EXPECT_GE(length, 12.0f);
    EXPECT_LE(length, 44.0f);
    h.step();
    EXPECT_EQ(h.find("talk"), nullptr) << "the spot stays after putting out its pair";
    AICharacterControl* c1 = one->get_component<AICharacterControl>();
    AICharacterControl* c2 = two->get_component<AICharacterControl>();
    EXPECT_TRUE(c1->talk_mode && c2->talk_mode);
    EXPECT_NEAR(one->transform().forward().x, 1.0f, 1e-4f);
    EXPECT_NEAR(two->transform().forward().x, -1.0f, 1e-4f);
    EXPECT_TRUE(c1->agent()->is_stopped() && c2->agent()->is_stopped());

    // Stops half a second short of the end. The loop below then has 60 frames, one second, to see
    // the release, so the end may come about half a second late at most.
    h.step_seconds(length - 0.5);
    EXPECT_TRUE(c1->agent()->is_stopped() && c2->agent()->is_stopped()) << "walked off before the end";
    bool released_together = false;
    for (int i = 0; i < 60 && !released_together; ++i) {
        h.step();
        // Compared in each frame, so a release of one walker even a single frame before the other
        // fails.
        EXPECT_EQ(c1->agent()->is_stopped(), c2->agent()->is_stopped());
        released_together = !c1->agent()->is_stopped();
    }
    ASSERT_TRUE(released_together);
    EXPECT_EQ(c1->agent()->speed(), 1.35f);
    EXPECT_EQ(c2->agent()->speed(), 1.35f);
}

// The range 12 to 44 holds 33 whole lengths. Over 120 draws both ends must turn up and more than
// 25 different values, so a range one short at either end, or a draw that repeats on each load,
// would show.
TEST_F(TalkTest, LengthsVaryOverTheWholeRange) {
    std::set<int> lengths;
    for (int i = 0; i < 120; ++i) {
        const SpotProbe& t = spot({walker_template("x")});
        h.step();
        lengths.insert(static_cast<int>(t.length));
    }
    EXPECT_EQ(*lengths.begin(), 12);
    EXPECT_EQ(*lengths.rbegin(), 44);
    EXPECT_GT(lengths.size(), 25u);
}

TEST_F(TalkTest, OneTemplateMakesTwoCopiesAndNoTemplateNobody) {
    const SpotProbe& t = spot({walker_template("only")});
    h.step();
    ASSERT_TRUE(t.first && t.second);
    EXPECT_NE(t.first.get(), t.second.get());
    EXPECT_EQ(t.first->name(), t.second->name());

    // An empty list still makes a valid spot: it places nobody and removes itself. The count of
    // zero walkers also shows that the pair from the load above is gone.
    spot({});
    h.step(2);
    EXPECT_EQ(h.find("talk"), nullptr);
    EXPECT_EQ(h.scene().find_components<AICharacterControl>().size(), 0u);
}

TEST(AIcarRandomcolor, PaintsFromTheListOnItsOwnMaterial) {
    testing::Harness h(9);
    auto shared = std::make_shared<Material>();
    shared->color = glm::vec4(1.0f);
    const std::vector<glm::vec4> colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    std::vector<MeshRenderer*> bodies;
    h.load_fixture([&](Scene& s) {
        for (int i = 0; i < 30; ++i) {
            GameObject& car = s.create_object("car");
            // All cars start on the same material, so painting it directly would recolour the
            // others and fail the check on it at the end.
            MeshRenderer& r = car.add_component<MeshRenderer>(nullptr, shared);
            car.add_component<AIcar_randomcolor>().car_colors = colors;
            bodies.push_back(&r);
        }
        GameObject& plain = s.create_object("plain");
        plain.add_component<MeshRenderer>(nullptr, shared);
    });
    h.step();
    std::set<int> seen;
    for (MeshRenderer* r : bodies) {
        ASSERT_TRUE(r->has_own_material());
        const glm::vec4 c = r->material().color;
        int found = -1;
        for (std::size_t k = 0; k < colors.size(); ++k)
            if (c == colors[k]) found = static_cast<int>(k);
        EXPECT_GE(found, 0);
        seen.insert(found);
    }
    EXPECT_EQ(seen.size(), colors.size()) << "every colour of the list comes up";
    EXPECT_EQ(shared->color, glm::vec4(1.0f)) << "the shared material was painted";
}

TEST(AIcarRandomcolor, OneColourPaintsEveryCarAlike) {
    testing::Harness h;
    std::vector<AIcar_randomcolor*> paints;
    h.load_fixture([&](Scene& s) {
        for (int i = 0; i < 5; ++i) {
            GameObject& car = s.create_object("car");
            // No material is given here, so the paint also has to work on a renderer that starts
            // without one.
            car.add_component<MeshRenderer>(nullptr);
            paints.push_back(&car.add_component<AIcar_randomcolor>());
            paints.back()->car_colors = {{0.2f, 0.3f, 0.4f, 1.0f}};
        }
    });
    h.step();
    for (AIcar_randomcolor* p : paints) {
        // The test never sets thisRenderer; the component has to find the renderer on its own
        // object by the end of the first frame.
        ASSERT_TRUE(p->thisRenderer);
        EXPECT_EQ(p->thisRenderer->material().color, glm::vec4(0.2f, 0.3f, 0.4f, 1.0f));
    }
}

}  // namespace
}  // namespace talmesa
