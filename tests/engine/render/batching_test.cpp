// Grouping of instances into draw calls.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/batching.hpp"
#include "engine/render/mesh.hpp"

namespace talmesa {
namespace {

// Feeds instances to a BatchBuilder and checks the draw batches that come out. The builder tests
// add instances with a mesh pointer, a transparency flag and a distance, call finish, and only
// then read batches and instances. The meshes are left empty, since here only their addresses
// matter, as keys. The x translation set by the helper doubles as a tag: it comes back as row0.w,
// which shows where an instance ended up.
InstanceData at(float x, glm::vec4 color = glm::vec4(1.0f)) {
    return InstanceData::from(glm::translate(glm::mat4(1.0f), glm::vec3(x, 0, 0)), color, 0.0f);
}

TEST(RenderBatching, SameMeshGoesInOneBatchWhateverTheColour) {
    Mesh box, tree;
    BatchBuilder b;
    // Colour and distance both change with i, red running from 0 to 0.98 and distance from 0 to
    // 49, so neither may split the boxes into more batches.
    for (int i = 0; i < 50; ++i) b.add(&box, false, at(float(i), glm::vec4(float(i) / 50.0f, 0, 0, 1)), float(i));
    for (int i = 0; i < 7; ++i) b.add(&tree, false, at(float(i)), 5.0f);
    b.finish();
    ASSERT_EQ(b.batches().size(), 2u);
    EXPECT_EQ(b.instance_count(), 57u);
    std::size_t boxes = 0, trees = 0;
    // Counts are summed by mesh, not read by index, so this test does not depend on which batch
    // comes first.
    for (const Batch& batch : b.batches()) (batch.key.mesh == &box ? boxes : trees) += batch.count;
    EXPECT_EQ(boxes, 50u);
    EXPECT_EQ(trees, 7u);
    // Batches cover the instance array exactly once, in order.
    std::size_t next = 0;
    for (const Batch& batch : b.batches()) {
        EXPECT_EQ(batch.first, next);
        next += batch.count;
    }
    EXPECT_EQ(next, b.instance_count());
}

TEST(RenderBatching, OpaqueNearestFirstThenTransparentFarthestFirstBackToFront) {
    Mesh near_mesh, far_mesh, glass, water;
    BatchBuilder b;
    // Instances go in out of order, so the order checked below can only come from the sorting.
    b.add(&far_mesh, false, at(0), 80.0f);
    b.add(&glass, true, at(1), 10.0f);
    b.add(&glass, true, at(2), 30.0f);
    b.add(&glass, true, at(3), 20.0f);
    b.add(&near_mesh, false, at(4), 5.0f);
    b.add(&water, true, at(5), 60.0f);
    b.finish();
    ASSERT_EQ(b.batches().size(), 4u);
    EXPECT_EQ(b.batches()[0].key.mesh, &near_mesh);
    EXPECT_EQ(b.batches()[1].key.mesh, &far_mesh);
    EXPECT_EQ(b.batches()[2].key.mesh, &water);
    EXPECT_EQ(b.batches()[3].key.mesh, &glass);
    // Inside the glass batch: 30 m, 20 m, 10 m.
    const Batch& g = b.batches()[3];
    // The x tags tell which instance is which: 2 was added at 30 m, 3 at 20 m and 1 at 10 m.
    EXPECT_FLOAT_EQ(b.instances()[g.first + 0].row0.w, 2.0f);
    EXPECT_FLOAT_EQ(b.instances()[g.first + 1].row0.w, 3.0f);
    EXPECT_FLOAT_EQ(b.instances()[g.first + 2].row0.w, 1.0f);
}

TEST(RenderBatching, SameMeshOpaqueAndTransparentAreTwoBatches) {
    Mesh box;
    BatchBuilder b;
    b.add(&box, false, at(0), 1.0f);
    b.add(&box, true, at(1), 1.0f);
    b.finish();
    ASSERT_EQ(b.batches().size(), 2u);
    EXPECT_FALSE(b.batches()[0].key.transparent);
    EXPECT_TRUE(b.batches()[1].key.transparent);
}

TEST(RenderBatching, ClearStartsAFreshPass) {
    Mesh a, c;
    BatchBuilder b;
    b.add(&a, false, at(0), 1.0f);
    b.finish();
    // Without the clear, the instance of the first mesh would still be there, giving two batches
    // and three instances.
    b.clear();
    b.add(&c, false, at(0), 1.0f);
    b.add(&c, false, at(1), 1.0f);
    b.add(nullptr, false, at(2), 1.0f);  // no mesh: nothing to draw
    b.finish();
    ASSERT_EQ(b.batches().size(), 1u);
    EXPECT_EQ(b.batches()[0].key.mesh, &c);
    EXPECT_EQ(b.instance_count(), 2u);
}

TEST(RenderBatching, InstanceDataKeepsTheAffineMatrix) {
    // Translation, a turn about a skewed axis and uneven scale together leave no two rows alike,
    // so a swapped or transposed row shows up.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3));
    m = glm::rotate(m, 0.7f, glm::normalize(glm::vec3(0.2f, 1, 0.3f)));
    m = glm::scale(m, glm::vec3(2, 3, 4));
    const InstanceData d = InstanceData::from(m, {0.1f, 0.2f, 0.3f, 0.4f}, 0.5f);
    const glm::mat4 back = d.matrix();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(back[c][r], m[c][r], 1e-6f) << c << "," << r;
    // What the vertex shader computes: dot(row, p).
    const glm::vec4 p(0.5f, -1, 2, 1);
    const glm::vec3 world = glm::vec3(m * p);
    EXPECT_NEAR(glm::dot(d.row0, p), world.x, 1e-5f);
    EXPECT_NEAR(glm::dot(d.row1, p), world.y, 1e-5f);
    EXPECT_NEAR(glm::dot(d.row2, p), world.z, 1e-5f);
    EXPECT_FLOAT_EQ(d.params.x, 0.5f);
}

}  // namespace
}  // namespace talmesa
