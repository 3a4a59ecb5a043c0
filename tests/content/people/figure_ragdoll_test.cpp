// A figure's ragdoll on a flat ground: off it is only a description; thrown
// forward it goes forward, lands, comes to rest within seconds on the
// ground, stays in one piece, keeps every joint within its limits, and the
// figure's joints lie where the bodies do.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <string>

#include "content/people/figure.hpp"
#include "content/people/figure_ragdoll.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/ragdoll.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

class FigureRagdollTest : public ::testing::Test {
protected:
    testing::Harness h;
    GameObject* model = nullptr;
    Ragdoll* ragdoll = nullptr;

    void SetUp() override {
        h.load_fixture([](Scene& s) {
            GameObject& ground = s.create_object("ground");
            ground.transform().set_position({0, -0.5f, 0});
            ground.add_component<BoxCollider>(glm::vec3(200, 1, 200));
        });
        GameObject& person = h.scene().create_object("person");
        FigureLook look;
        look.height_scale = 1.04f;
        model = &build_figure(h.scene(), look, &person);
        ragdoll = &add_figure_ragdoll(*model);
        h.step(5);  // the figure stands in its idle pose
        // As a pedestrian dies: its animation stops posing it.
        model->get_component<Animator>()->set_enabled(false);
    }

    // Steps until the ragdoll rests, checking every frame; how long that took.
    double run(double most_seconds, const std::function<void()>& each_frame) {
        const double start = h.time();
        while (h.time() - start < most_seconds) {
            h.step();
            each_frame();
            if (ragdoll->resting()) break;
        }
        return h.time() - start;
    }
};

TEST_F(FigureRagdollTest, OffItHasNoBodiesAndNoFrameCalls) {
    PhysicsWorld& world = h.scene().system<PhysicsWorld>();
    const int objects = world.bullet_world().getNumCollisionObjects();
    EXPECT_FALSE(ragdoll->active());
    EXPECT_FALSE(ragdoll->enabled()) << "called every frame while off";
    EXPECT_EQ(world.bullet_world().getNumConstraints(), 0);
    ragdoll->activate(glm::vec3(0.0f));
    EXPECT_TRUE(ragdoll->enabled());
    EXPECT_TRUE(world.fine_steps()) << "a tumbling body in whole steps bends its joints past their stops";
    EXPECT_EQ(world.bullet_world().getNumCollisionObjects(), objects + 11);
    EXPECT_EQ(world.bullet_world().getNumConstraints(), 10);
    // Hidden while it tumbles it asks for none; shown again it asks anew.
    model->parent()->set_active(false);
    EXPECT_FALSE(world.fine_steps());
    model->parent()->set_active(true);
    h.step();
    EXPECT_TRUE(world.fine_steps());
    ragdoll->deactivate();
    EXPECT_EQ(world.bullet_world().getNumCollisionObjects(), objects);
    EXPECT_EQ(world.bullet_world().getNumConstraints(), 0);
    EXPECT_FALSE(ragdoll->enabled());
    EXPECT_FALSE(world.fine_steps());
}

TEST_F(FigureRagdollTest, ThrownItGoesForwardRestsOnTheGroundInOnePieceWithinItsLimits) {
    struct Case {
        const char* name;
        glm::vec3 velocity;
    };
    const Case cases[] = {{"a bump", {0, 0, 3}}, {"a car in town", {0, 0, 12}}, {"sideways and fast", {18, 0, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const glm::vec3 start = ragdoll->bones[0].object->transform().position();
        ragdoll->activate(c.velocity);
        ASSERT_TRUE(ragdoll->active());
        float worst_limit = 0.0f;
        std::string worst;
        float lowest = 1e9f;
        float spread = 0.0f;
        const double took = run(8.0, [&] {
            const glm::vec3 pelvis = ragdoll->bone_position(0);
            for (std::size_t i = 0; i < ragdoll->bones.size(); ++i) {
                const RagdollBone& b = ragdoll->bones[i];
                const glm::vec3 p = ragdoll->bone_position(i);
                lowest = std::min(lowest, p.y - b.radius * 1.04f);
                spread = std::max(spread, glm::distance(p, pelvis));
                if (b.parent < 0) continue;
                const RagdollJointState s = ragdoll->joint_state(i);
                float over = 0.0f;
                if (b.kind == RagdollJointKind::hinge)
                    over = std::max(b.low - s.hinge, s.hinge - b.high);
                else
                    over = std::max(s.swing - std::max(b.swing_y, b.swing_z), std::abs(s.twist) - b.twist);
                if (over > worst_limit) {
                    worst_limit = over;
                    worst = b.object->name() + " hinge " + std::to_string(s.hinge) + " swing " + std::to_string(s.swing) +
                            " twist " + std::to_string(s.twist) + " t " + std::to_string(h.time());
                }
            }
        });
        EXPECT_LT(took, 7.0) << "still moving";
        for (std::size_t i = 0; i < ragdoll->bones.size(); ++i)
            if (glm::length(ragdoll->bone_velocity(i)) > 0.2f)
                std::printf("moving: %s %.2f at %.2f\n", ragdoll->bones[i].object->name().c_str(),
                            glm::length(ragdoll->bone_velocity(i)), ragdoll->bone_position(i).y);
        EXPECT_TRUE(ragdoll->resting());
        h.step();
        // At rest the world goes back to whole steps: the whole city pays for fine ones.
        EXPECT_FALSE(h.scene().system<PhysicsWorld>().fine_steps());
        const glm::vec3 end = ragdoll->bone_position(0);
        const glm::vec3 along = glm::normalize(c.velocity);
        EXPECT_GT(glm::dot(end - start, along), 0.15f * glm::length(c.velocity)) << "did not fly the way it was hit";
        EXPECT_LT(end.y, 0.4f) << "not lying down";
        EXPECT_GT(lowest, -0.03f) << "a body went into the ground";
        EXPECT_LT(spread, 1.3f) << "came apart";
        // Soft limits give a little under a hard landing (a knee about 0.15
        // rad past its stop for a moment, in fine steps; 0.57 in whole ones).
        EXPECT_LT(worst_limit, 0.25f) << worst;
        std::printf("%s: rested after %.2f s, %.2f m on, worst limit %.3f (%s), lowest %.3f, spread %.2f\n", c.name, took,
                    glm::dot(end - start, along), worst_limit, worst.c_str(), lowest, spread);
        // The figure lies where its bodies are: the head on the head's body, the hand at the forearm's end.
        const glm::vec3 head_joint = ragdoll->bones[2].object->transform().position();
        EXPECT_LT(glm::distance(head_joint, ragdoll->bone_position(2)), 0.2f);
        const GameObject* hand = model->find_descendant("hand_r");
        const glm::vec3 forearm = ragdoll->bone_position(6);
        EXPECT_LT(glm::distance(hand->transform().position(), forearm), 0.3f);
        // At rest every joint is within its limits, give or take the soft edge.
        for (std::size_t i = 1; i < ragdoll->bones.size(); ++i) {
            const RagdollBone& b = ragdoll->bones[i];
            const RagdollJointState st = ragdoll->joint_state(i);
            if (b.kind == RagdollJointKind::hinge) {
                EXPECT_GT(st.hinge, b.low - 0.15f) << b.object->name();
                EXPECT_LT(st.hinge, b.high + 0.15f) << b.object->name();
            } else {
                EXPECT_LT(st.swing, std::max(b.swing_y, b.swing_z) + 0.15f) << b.object->name();
                EXPECT_LT(std::abs(st.twist), b.twist + 0.15f) << b.object->name();
            }
        }
        // And stays there.
        const glm::vec3 rest = ragdoll->bone_position(0);
        h.step_seconds(2.0);
        EXPECT_LT(glm::distance(rest, ragdoll->bone_position(0)), 0.01f);
    }
}

TEST_F(FigureRagdollTest, DestroyedWhileActiveLeavesNothingInTheWorld) {
    PhysicsWorld& world = h.scene().system<PhysicsWorld>();
    const int objects = world.bullet_world().getNumCollisionObjects();
    ragdoll->activate({0, 0, 5});
    h.step(10);
    model->parent()->destroy();
    h.step();
    EXPECT_EQ(world.bullet_world().getNumCollisionObjects(), objects);
    EXPECT_EQ(world.bullet_world().getNumConstraints(), 0);
    EXPECT_FALSE(world.fine_steps());
    h.step(10);
}

}  // namespace
}  // namespace talmesa

namespace talmesa {
namespace {

TEST_F(FigureRagdollTest, AFigureStandingFarAsItsStandInFallsWithItsOwnParts) {
    Animator& animator = *model->get_component<Animator>();
    FigureAnimation& figure = *animator.driver_as<FigureAnimation>();
    figure.detail_changed(animator, DetailBand::far);
    ASSERT_TRUE(figure.showing_stand_in());
    ragdoll->activate({0, 0, 6});
    EXPECT_FALSE(figure.showing_stand_in());
    const MeshRenderer* head = model->find_descendant("head")->get_component<MeshRenderer>();
    EXPECT_TRUE(head->enabled()) << "the ragdoll falls unseen";
    h.step_seconds(1.0);
    EXPECT_LT(model->find_descendant("head")->transform().position().y, 1.0f);
}

}  // namespace
}  // namespace talmesa
