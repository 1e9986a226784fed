// Scene nodes: bit-exact setters, identity flags, lazy local and world matrices driven by version
// counters, run-time links and the subtree update.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "scene/Node.h"

namespace {

using kiv::scene::Node;
using kiv::scene::NodeOwner;
using kiv::scene::NodeRecord;
using kiv::scene::SceneStatistics;

// A model stand-in: a node table built from records, parents by index.
class TestModel final : public NodeOwner {
 public:
  // The records are moved into the member before any address is taken, so the nodes are bound to
  // the model's own storage. The table must not grow afterwards, or those addresses would dangle.
  explicit TestModel(std::vector<NodeRecord> source) : records(std::move(source)) {
    for (std::size_t i = 0; i < records.size(); ++i) nodes.push_back(std::make_unique<Node>());
    // Binding waits for a second pass so that GetNode can already answer for every index,
    // including a parent that stands later in the table.
    for (std::size_t i = 0; i < records.size(); ++i) nodes[i]->Bind(this, &records[i]);
  }
  // Index -1, which marks a record without a parent, and indices past the table both give null.
  Node* GetNode(std::int32_t index) override {
    return index >= 0 && static_cast<std::size_t>(index) < nodes.size() ? nodes[index].get() : nullptr;
  }
  std::vector<NodeRecord> records;
  std::vector<std::unique_ptr<Node>> nodes;
};

// Parent index and child list are independent inputs and have to agree. Only the subtree test
// fills the list; the other tests get by with the parent index.
NodeRecord Record(std::int32_t parent, float x, float y, float z, std::vector<std::int32_t> children = {}) {
  NodeRecord r;
  r.parentIndex = parent;
  r.position[0] = x;
  r.position[1] = y;
  r.position[2] = z;
  r.children = std::move(children);
  return r;
}

TEST(SceneNode, EqualBitsChangeNothingAndNegativeZeroCounts) {
  TestModel model({Record(-1, 0, 0, 0)});
  Node& node = *model.nodes[0];
  // Both counters are read after binding, so the test relies on differences and not on their
  // starting values.
  const std::uint32_t version = node.localVersion;
  const std::uint32_t counter = model.changeCounter;
  const float same[3] = {0.0f, 0.0f, 0.0f};
  node.SetPosition(same);
  EXPECT_EQ(node.localVersion, version);
  EXPECT_EQ(model.changeCounter, counter);
  // -0.0f == 0.0f holds in floating point, so a plain comparison would miss this change. Only the
  // sign bit differs, and that must count as one step on both counters.
  const float negativeZero[3] = {-0.0f, 0.0f, 0.0f};
  node.SetPosition(negativeZero);
  EXPECT_EQ(node.localVersion, version + 1);
  EXPECT_EQ(model.changeCounter, counter + 1);
  // Several components in one call are one change.
  const float p[3] = {1, 2, 3};
  const float q[4] = {0, 0, 1, 0};
  const float s[3] = {2, 2, 2};
  // Position, rotation and scale all differ from the current values here, yet the version goes
  // from +1 to +2 and not to +4.
  node.SetTransform(p, q, s);
  EXPECT_EQ(node.localVersion, version + 2);
  node.SetTransform(p, q, s);
  node.SetPositionRotation(p, q);
  EXPECT_EQ(node.localVersion, version + 2);
}

TEST(SceneNode, IdentityFlagsUseTheEpsilon) {
  struct Case {
    float q[4];
    std::uint8_t hasRotation;
  };
  // The epsilon lies between the two kinds of deviation: about 1.2e-7 in w and 1e-7 in x still
  // pass as identity, 1e-6 does not. The quaternion (0, 0, 0, -1) describes the same orientation
  // as the identity but is flagged, because the components are compared and not the rotation.
  const Case cases[] = {{{0, 0, 0, 1.0000001f}, 0}, {{0, 0, 0, -1}, 1}, {{1e-7f, 0, 0, 1}, 0}, {{1e-6f, 0, 0, 1}, 1}};
  for (const Case& c : cases) {
    Node node;
    node.SetRotation(c.q);
    EXPECT_EQ(node.hasRotation, c.hasRotation) << c.q[0] << " " << c.q[3];
  }
  Node node;
  const float almostOne[3] = {1.0000001f, 1, 1};
  node.SetScale(almostOne);
  EXPECT_EQ(node.hasScale, 0);
  // One component away from 1 is enough to set the flag.
  const float two[3] = {1, 2, 1};
  node.SetScale(two);
  EXPECT_EQ(node.hasScale, 1);
}

TEST(SceneNode, FreshNodeRebuildsBothMatricesOnce) {
  // The counters are static and shared by all tests, so exact counts need a reset first.
  SceneStatistics::Reset();
  TestModel model({Record(-1, 4, 5, 6), Record(0, 1, 0, 0)});
  Node& child = *model.nodes[1];
  // Updating the child brings its parent up to date as well. The root needs no product of its own,
  // which leaves one world rebuild. Translation sits in elements 12 to 14: 4 + 1 = 5, 5 + 0 = 5, 6
  // + 0 = 6.
  child.UpdateWorld();
  EXPECT_EQ(SceneStatistics::counters[SceneStatistics::kLocalMatrixRebuilds], 2u);  // both local matrices
  EXPECT_EQ(SceneStatistics::counters[SceneStatistics::kWorldMatrixRebuilds], 1u);  // the child's world product
  EXPECT_FLOAT_EQ(child.worldMatrix[12], 5.0f);
  EXPECT_FLOAT_EQ(child.worldMatrix[13], 5.0f);
  EXPECT_FLOAT_EQ(child.worldMatrix[14], 6.0f);
  child.UpdateWorld();
  EXPECT_EQ(SceneStatistics::counters[SceneStatistics::kLocalMatrixRebuilds], 2u);
  EXPECT_EQ(SceneStatistics::counters[SceneStatistics::kWorldMatrixRebuilds], 1u);
}

TEST(SceneNode, RootWorldIsLocalAndChildFollowsMovedParent) {
  TestModel model({Record(-1, 0, 0, 0), Record(0, 0, 2, 0)});
  Node& root = *model.nodes[0];
  Node& child = *model.nodes[1];
  // Quarter turn about z: row 1 of the rotation is (1, 0, 0), so (0, 2, 0) maps to (2, 0, 0).
  const float half = std::sqrt(0.5f);
  // Quaternions are stored as x, y, z, w; sine and cosine of 45 degrees give the 90 degree turn.
  const float q[4] = {0, 0, half, half};
  const float p[3] = {10, 0, 0};
  root.SetPositionRotation(p, q);
  root.UpdateWorld();
  // The comparison is exact because a root's world matrix carries the same values as its local
  // one, with no rounding from a product.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(root.worldMatrix[i], root.localMatrix[i]) << i;
  // A parent's motion must reach the child's world matrix without counting as a change of the
  // child's local state.
  const std::uint32_t childVersion = child.localVersion;
  child.UpdateWorld();
  EXPECT_EQ(child.localVersion, childVersion);
  // The turned offset (2, 0, 0) plus the parent's position (10, 0, 0) gives 12.
  EXPECT_NEAR(child.worldMatrix[12], 12.0f, 1e-5f);
  EXPECT_NEAR(child.worldMatrix[13], 0.0f, 1e-5f);
  EXPECT_EQ(child.worldMatrix[3], 0.0f);
  EXPECT_EQ(child.worldMatrix[15], 1.0f);
  EXPECT_NEAR(child.worldRotation[2], half, 1e-6f);
  EXPECT_NEAR(child.worldRotation[3], half, 1e-6f);
  // Moving the parent again rebuilds the child on its next update.
  const float p2[3] = {20, 0, 0};
  root.SetPosition(p2);
  // The root is not updated by hand this time; the child's update has to pick up the new position
  // itself: 20 + 2 = 22.
  child.UpdateWorld();
  EXPECT_NEAR(child.worldMatrix[12], 22.0f, 1e-5f);
}

TEST(SceneNode, WorldRotationIsLocalThenParent) {
  TestModel model({Record(-1, 0, 0, 0), Record(0, 0, 0, 0)});
  const float half = std::sqrt(0.5f);
  const float aboutX[4] = {half, 0, 0, half};
  const float aboutZ[4] = {0, 0, half, half};
  model.nodes[0]->SetRotation(aboutZ);
  model.nodes[1]->SetRotation(aboutX);
  model.nodes[1]->UpdateWorld();
  // local (x) parent with the Hamilton product, local on the left.
  const float* r = model.nodes[1]->worldRotation;
  EXPECT_NEAR(r[0], 0.5f, 1e-6f);
  // The sign of y reveals the order of the factors: local on the left gives -(half * half) = -0.5,
  // the swapped product would give +0.5.
  EXPECT_NEAR(r[1], -0.5f, 1e-6f);
  EXPECT_NEAR(r[2], 0.5f, 1e-6f);
  EXPECT_NEAR(r[3], 0.5f, 1e-6f);
  // The world matrix agrees: row 0 stays (1, 0, 0) under the x turn, then the z turn makes it
  // (0, -1, 0).
  const float* m = model.nodes[1]->worldMatrix;
  EXPECT_NEAR(m[0], 0.0f, 1e-6f);
  EXPECT_NEAR(m[1], -1.0f, 1e-6f);
}

TEST(SceneNode, ScaleMultipliesRotationRows) {
  Node node;
  const float half = std::sqrt(0.5f);
  const float p[3] = {0, 0, 0};
  const float q[4] = {0, 0, half, half};
  const float s[3] = {2, 3, 4};
  node.SetTransform(p, q, s);
  node.UpdateWorld();
  EXPECT_NEAR(node.localMatrix[1], -2.0f, 1e-6f);  // row 0 = (0, -1, 0) * 2
  EXPECT_NEAR(node.localMatrix[4], 3.0f, 1e-6f);   // row 1 = (1, 0, 0) * 3
  EXPECT_NEAR(node.localMatrix[10], 4.0f, 1e-6f);
  const float identity[4] = {0, 0, 0, 1};
  node.SetRotation(identity);
  node.UpdateWorld();
  EXPECT_EQ(node.localMatrix[0], 2.0f);
  // This element held -2 under the quarter turn, so the rebuild without rotation must also write
  // the zeros off the diagonal.
  EXPECT_EQ(node.localMatrix[1], 0.0f);
  EXPECT_EQ(node.localMatrix[5], 3.0f);
}

TEST(SceneNode, InverseWorldFollowsWorldVersion) {
  Node node;
  const float p[3] = {1, 2, 3};
  node.SetPosition(p);
  // No UpdateWorld is called before, so the getter has to refresh the world matrix itself. The
  // inverse of a pure translation is its negative.
  const float* inverse = node.GetInverseWorld();
  EXPECT_FLOAT_EQ(inverse[12], -1.0f);
  EXPECT_FLOAT_EQ(inverse[14], -3.0f);
  const float p2[3] = {5, 0, 0};
  node.SetPosition(p2);
  EXPECT_EQ(node.GetInverseWorld(), inverse);  // same storage, refreshed
  EXPECT_FLOAT_EQ(inverse[12], -5.0f);
  EXPECT_FLOAT_EQ(inverse[14], 0.0f);
}

TEST(SceneNode, LinkedChildrenSurviveTheirParent) {
  TestModel model({Record(-1, 0, 0, 0), Record(0, 0, 0, 0)});
  auto runtimeParent = std::make_unique<Node>();
  Node& child = *model.nodes[1];
  child.LinkTo(runtimeParent.get());
  ASSERT_EQ(child.parent, runtimeParent.get());
  ASSERT_EQ(runtimeParent->GetLinkedChildren()->size(), 1u);
  // A moved run-time parent counts as a change of the child's model.
  const float p[3] = {1, 0, 0};
  runtimeParent->SetPosition(p);
  // Read after the parent has moved, so the single step counted below comes from the child's
  // update.
  const std::uint32_t counter = model.changeCounter;
  child.UpdateWorld();
  EXPECT_EQ(model.changeCounter, counter + 1);
  // The dying parent clears the pointer and the flag in its child, which would otherwise dangle.
  // The child does not fall back to node 0, its record parent.
  runtimeParent.reset();
  EXPECT_EQ(child.parent, nullptr);
  EXPECT_EQ(child.linked, 0);
}

TEST(SceneNode, ReattachParentReturnsToTheRecordParent) {
  TestModel model({Record(-1, 0, 0, 0), Record(0, 0, 0, 0)});
  Node other;
  Node& child = *model.nodes[1];
  child.LinkTo(&other);
  child.ReattachParent();
  EXPECT_EQ(child.parent, model.nodes[0].get());
  EXPECT_EQ(child.linked, 0);
  EXPECT_TRUE(other.GetLinkedChildren()->empty());
  // A node whose record has no parent keeps its run-time link.
  Node& root = *model.nodes[0];
  root.LinkTo(&other);
  root.ReattachParent();
  EXPECT_EQ(root.parent, &other);
  EXPECT_EQ(root.linked, 1);
  // Repeating the call must neither drop the link nor enter root twice in the other node's list.
  root.ReattachParent();
  EXPECT_EQ(other.GetLinkedChildren()->size(), 1u);
  // Unlinks root while both nodes are alive; other is declared after model and is therefore
  // destroyed before it.
  model.nodes[0]->LinkTo(nullptr);
}

TEST(SceneNode, SubtreeUpdateVisitsBreadthFirst) {
  SceneStatistics::Reset();
  TestModel model({Record(-1, 1, 0, 0, {1, 2}), Record(0, 1, 0, 0, {3}), Record(0, 0, 1, 0), Record(1, 1, 0, 0)});
  Node::UpdateSubtree(model.nodes[0].get());
  EXPECT_EQ(SceneStatistics::counters[SceneStatistics::kSubtreeNodesVisited], 4u);
  // The offsets along the chain 0, 1, 3 add up to 1 + 1 + 1 = 3, which requires each parent to be
  // current before its child.
  EXPECT_FLOAT_EQ(model.nodes[3]->worldMatrix[12], 3.0f);
  EXPECT_FLOAT_EQ(model.nodes[2]->worldMatrix[13], 1.0f);
  const std::uint32_t rebuilds = SceneStatistics::counters[SceneStatistics::kWorldMatrixRebuilds];
  Node::UpdateSubtree(model.nodes[0].get());
  EXPECT_EQ(SceneStatistics::counters[SceneStatistics::kWorldMatrixRebuilds], rebuilds);  // nothing moved
}

}  // namespace
