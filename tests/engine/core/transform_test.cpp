#include <gtest/gtest.h>

#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

TEST(Transform, EulerAnglesReadBackAsSetInDegrees) {
    struct Case {
        glm::vec3 set;
        glm::vec3 read;
    };
    // Angles read back from 0 up to 360, whatever was set: -90 comes back as 270, 450 as 90 and
    // -10 as 350.
    const Case cases[] = {
        {{0, 90, 0}, {0, 90, 0}},
        {{0, 36.3f, 0}, {0, 36.3f, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{0, 450, 0}, {0, 90, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, 0, 0}, {350, 0, 0}},
    };
    for (const Case& c : cases) {
        const glm::vec3 got = euler_degrees_from_quat(quat_from_euler_degrees(c.set));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.read[i], 2e-3f) << "set " << c.set[i] << " axis " << i;
    }
}

TEST(Transform, HeadingFacesTheWayTheGameExpects) {
    testing::Harness h;
    h.load_fixture([](Scene& s) { s.create_object("car"); });
    Transform& t = h.get("car").transform();
    t.set_euler_angles({0, 90, 0});
    // A yaw of 90 degrees turns forward from +z to +x, and right from +x to -z.
    EXPECT_NEAR(t.forward().x, 1.0f, 1e-6f);
    EXPECT_NEAR(t.right().z, -1.0f, 1e-6f);
    // Positive pitch looks down.
    t.set_euler_angles({30, 0, 0});
    // At 30 degrees forward.y is -sin(30) = -0.5, so the limit leaves a little room for rounding.
    EXPECT_LT(t.forward().y, -0.49f);
}

TEST(Transform, ChildrenFollowParentsAndKeepWorldWhenReparented) {
    testing::Harness h;
    h.load_fixture([](Scene& s) {
        GameObject& car = s.create_object("car");
        car.transform().set_position({100, 20, 50});
        car.transform().set_euler_angles({0, 90, 0});
        GameObject& seat = s.create_object("seat", &car);
        seat.transform().set_local_position({0, 1, 2});  // two metres ahead of the car's centre
        s.create_object("player").transform().set_position({1, 2, 3});
    });
    GameObject& car = h.get("car");
    GameObject& seat = h.get("seat");
    // The car's yaw of 90 degrees turns the seat's local +z into world +x: 100 + 2, 20 + 1 and 50
    // give (102, 21, 50).
    EXPECT_NEAR(glm::distance(seat.transform().position(), glm::vec3(102, 21, 50)), 0.0f, 1e-4f);
    car.transform().set_position({0, 0, 0});
    EXPECT_NEAR(glm::distance(seat.transform().position(), glm::vec3(2, 1, 0)), 0.0f, 1e-4f);

    GameObject& player = h.get("player");
    // Changing the parent rewrites the local values so that the world position stays. The local
    // position is then set to zero to show that the new parent does count.
    player.set_parent(&seat);
    EXPECT_NEAR(glm::distance(player.transform().position(), glm::vec3(1, 2, 3)), 0.0f, 1e-4f);
    player.transform().set_local_position({0, 0, 0});
    EXPECT_NEAR(glm::distance(player.transform().position(), seat.transform().position()), 0.0f, 1e-4f);
    // World rotation through the parent.
    player.transform().set_rotation(quat_from_euler_degrees({0, 180, 0}));
    EXPECT_NEAR(player.transform().euler_angles().y, 180.0f, 1e-3f);
    // The seat inherits the car's yaw of 90, so a world yaw of 180 leaves 90 for the local one.
    EXPECT_NEAR(player.transform().local_euler_angles().y, 90.0f, 1e-3f);
    player.set_parent(nullptr);
    EXPECT_NEAR(glm::distance(player.transform().position(), seat.transform().position()), 0.0f, 1e-4f);
}

// Whoever compares versions sees every change, however many came unread; a
// tree written joint by joint without marks is right after one mark at its top.
TEST(Transform, VersionsSeeEveryChangeAndBatchedWritesNeedOneMark) {
    testing::Harness h;
    h.load_fixture([](Scene& s) {
        GameObject& root = s.create_object("root");
        GameObject& hip = s.create_object("hip", &root);
        GameObject& knee = s.create_object("knee", &hip);
        knee.transform().set_local_position({0, -1, 0});
        s.create_object("foot", &knee).transform().set_local_position({0, -1, 0});
    });
    Transform& root = h.get("root").transform();
    Transform& hip = h.get("hip").transform();
    Transform& knee = h.get("knee").transform();
    Transform& foot = h.get("foot").transform();
    const std::uint64_t seen = foot.version();
    root.set_local_position({1, 0, 0});
    // The second change comes before anyone has read the first, and must not be lost because the
    // tree is already marked.
    root.set_local_position({2, 0, 0});
    EXPECT_NE(foot.version(), seen);
    EXPECT_NEAR(glm::distance(foot.position(), glm::vec3(2, -2, 0)), 0.0f, 1e-5f);
    // Read again: the next change moves it on again.
    const std::uint64_t again = foot.version();
    root.set_local_position({3, 0, 0});
    EXPECT_NE(foot.version(), again);

    // Joints written one by one without marks, then one mark at the top.
    (void)foot.world_matrix();
    const std::uint64_t before = foot.version();
    // After this pair of writes nothing below the hip has been told of the change. The mark must
    // come after the last write and sit on the topmost joint written, since it covers the tree
    // below it.
    hip.set_local_rotation_unmarked(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    knee.set_local_rotation_unmarked(glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 0, 1)));
    hip.mark_changed();
    EXPECT_NE(foot.version(), before);
    // The hip turns the thigh out to +x; the knee bends the shin back down.
    EXPECT_NEAR(glm::distance(knee.position(), glm::vec3(4, 0, 0)), 0.0f, 1e-5f);
    // The knee's -90 cancels the hip's +90, so the shin hangs straight down again: (3, 0, 0) plus
    // (1, 0, 0) plus (0, -1, 0).
    EXPECT_NEAR(glm::distance(foot.position(), glm::vec3(4, -1, 0)), 0.0f, 1e-5f);
}

// A move stops walking down at a child still stale from the last one, but
// never above an object that watches its moves: it is told of every move.
TEST(Transform, WatchersUnderAStaleChildHearOfEveryMove) {
    testing::Harness h;
    h.load_fixture([](Scene& s) {
        GameObject& root = s.create_object("root");
        GameObject& arm = s.create_object("arm", &root);
        s.create_object("hand", &arm);
        s.create_object("sleeve", &root);
    });
    GameObject& hand = h.get("hand");
    hand.watch_moves(true);
    Transform& root = h.get("root").transform();
    std::vector<GameObject*> moved;
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        root.set_local_position({float(i), 0, 0});  // nothing under the root is read between moves
        moved.clear();
        h.scene().take_moved_objects(moved);
        EXPECT_EQ(moved, std::vector<GameObject*>{&hand});
    }
    // Moved elsewhere, the hand takes its watcher along: the old tree no longer walks down for it.
    GameObject& other = h.scene().create_object("other");
    hand.set_parent(&other);
    h.scene().take_moved_objects(moved);  // the move to its new parent
    moved.clear();
    (void)h.get("arm").transform().world_matrix();
    root.set_local_position({9, 0, 0});
    root.set_local_position({10, 0, 0});
    moved.clear();
    h.scene().take_moved_objects(moved);
    EXPECT_TRUE(moved.empty());
    other.transform().set_local_position({0, 5, 0});
    h.scene().take_moved_objects(moved);
    EXPECT_EQ(moved, std::vector<GameObject*>{&hand});
    EXPECT_NEAR(glm::distance(h.get("sleeve").transform().position(), glm::vec3(10, 0, 0)), 0.0f, 1e-5f);
}

TEST(Transform, HidingAParentHidesTheTree) {
    testing::Harness h;
    h.load_fixture([](Scene& s) {
        GameObject& a = s.create_object("a");
        s.create_object("b", &a);
    });
    GameObject& a = h.get("a");
    GameObject* b = a.child("b");
    a.set_active(false);
    // active_self() is the object's own switch and stays on. active() also takes the parents into
    // account, so the child comes back without being switched itself.
    EXPECT_TRUE(b->active_self());
    EXPECT_FALSE(b->active());
    a.set_active(true);
    EXPECT_TRUE(b->active());
}

}  // namespace
}  // namespace talmesa
