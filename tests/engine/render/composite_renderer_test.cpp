// Which composite draws each member of a composite renderer.
#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/render/composite_renderer.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

// Checks how a composite renderer shares its members out among its composites: which set and piece
// each one gets, and which are left to draw alone. A rig loads one root with two composites and
// five parts. The tests change which parts are shown, which mesh a part has or whether the
// composite renderer is enabled, then read each member's assignment back. `refresh()` works the
// assignment out, so the tests call it after each change to a part. The boxes all have the same
// shape, so a part is matched to a piece by its mesh object, not by its geometry.
std::shared_ptr<Mesh> box() {
    MeshData d;
    d.add_box(glm::vec3(-1.0f), glm::vec3(1.0f), glm::vec4(1.0f));
    return Mesh::make(std::move(d));
}

// A far set (stand-in and torso) before a near set (limb twice and torso),
// as figures have them.
struct Rig {
    testing::Harness h;
    std::shared_ptr<Mesh> torso = box(), limb = box(), stand_in = box(), stray = box();
    // These point at components of the scene loaded through `h`, so they are good only as long as
    // the rig is.
    CompositeRenderer* drawn = nullptr;
    MeshRenderer *torso_r = nullptr, *left = nullptr, *right = nullptr, *stand_in_r = nullptr, *stray_r = nullptr;

    Rig() {
        h.load_fixture([&](Scene& s) {
            GameObject& root = s.create_object("root");
            drawn = &root.add_component<CompositeRenderer>();
            drawn->add_composite(std::make_shared<CompositeMesh>(std::vector<std::shared_ptr<Mesh>>{stand_in, torso}));
            drawn->add_composite(std::make_shared<CompositeMesh>(std::vector<std::shared_ptr<Mesh>>{torso, limb, limb}));
            auto member = [&](std::shared_ptr<Mesh> m) {
                MeshRenderer& r = s.create_object("part", &root).add_component<MeshRenderer>(std::move(m));
                drawn->add_member(r);
                return &r;
            };
            torso_r = member(torso);
            left = member(limb);
            right = member(limb);
            stand_in_r = member(stand_in);
            stray_r = member(stray);
        });
    }
    // Finds the member by its renderer's address. A renderer that was never added throws, which
    // fails the test instead of comparing against a wrong member.
    const CompositeRenderer::Member& of(const MeshRenderer* r) const {
        for (const CompositeRenderer::Member& m : drawn->members())
            if (m.renderer.get() == r) return m;
        throw std::logic_error("not a member");
    }
};

TEST(CompositeRenderer, SharedMemberGoesWithTheSetThatShowsOneOfItsOwn) {
    struct Case {
        const char* name;
        bool near_shown, far_shown;
        int torso_in;
    };
    const Case cases[] = {
        {"near", true, false, 1},
        {"far", false, true, 0},
        {"both: the first set", true, true, 0},
        {"neither: the first set that has it", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.left->set_enabled(c.near_shown);
        rig.right->set_enabled(c.near_shown);
        rig.stand_in_r->set_enabled(c.far_shown);
        rig.drawn->refresh();
        EXPECT_EQ(rig.of(rig.torso_r).composite, c.torso_in);
        // The torso is piece 1 of {stand_in, torso} but piece 0 of {torso, limb, limb}, so the
        // expected piece follows from the set it went to.
        EXPECT_EQ(rig.of(rig.torso_r).piece, c.torso_in == 0 ? 1 : 0);
        EXPECT_TRUE(rig.torso_r->drawn_by_composite);
    }
}

TEST(CompositeRenderer, MembersOfOneMeshTakeItsPiecesInTurnAndStraysDrawAlone) {
    Rig rig;
    rig.drawn->refresh();
    EXPECT_EQ(rig.of(rig.left).composite, 1);
    EXPECT_EQ(rig.of(rig.left).piece, 1);
    EXPECT_EQ(rig.of(rig.right).piece, 2);
    EXPECT_EQ(rig.of(rig.stand_in_r).composite, 0);
    EXPECT_EQ(rig.of(rig.stray_r).composite, -1);
    EXPECT_FALSE(rig.stray_r->drawn_by_composite);

    // A member given a mesh of no piece is drawn alone from the next frame on; given a piece's mesh, with it.
    rig.right->set_mesh(rig.stray);
    rig.drawn->refresh();
    EXPECT_EQ(rig.of(rig.right).composite, -1);
    EXPECT_FALSE(rig.right->drawn_by_composite);
    rig.stray_r->set_mesh(rig.limb);
    rig.drawn->refresh();
    // `right` has given up piece 2 and `left` still holds piece 1, so the former stray takes the
    // free one.
    EXPECT_EQ(rig.of(rig.stray_r).piece, 2);
    EXPECT_TRUE(rig.stray_r->drawn_by_composite);

    // Disabled, it gives every member back.
    rig.drawn->set_enabled(false);
    for (const MeshRenderer* r : {rig.torso_r, rig.left, rig.stand_in_r, rig.stray_r}) EXPECT_FALSE(r->drawn_by_composite);
}

}  // namespace
}  // namespace talmesa
