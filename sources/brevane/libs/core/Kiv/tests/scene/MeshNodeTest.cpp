// Mesh nodes on a fake driver: per-node culling inside the render queue (box for rigid nodes, sphere
// only for skinned ones, small nodes, occluded nodes), bounds refreshed only after moves, the level
// stored in the items, preparing again after trimming, GPU bone matrices and CPU skinning only when
// bones moved, and nodes that survive missing bones and dropped bindings.
#include <cmath>
#include <memory>
#include <vector>

#include "ModelFixture.h"
#include "scene/MeshNode.h"
#include "scene/Model.h"
#include "scene/RenderQueue.h"
#include "scene/SubMesh.h"

using kiv::scene::MeshNode;
using kiv::scene::Model;
using kiv::scene::RenderQueue;
using kiv::scene::SceneStatistics;
using kiv::scene::SkinnedMeshNode;
using kiv::scene::SubMesh;

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class MeshNodeTest : public models_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    SceneStatistics::Reset();
    queue_.SetCamera(&camera_);
  }

  std::unique_ptr<Model> Make(const testkit::ModelFile& file) {
    data_.push_back(models_test::LoadModel(testkit::WriteModel(file)));
    auto model = std::make_unique<Model>(data_.back());
    models_test::UseTechnique(*model, models_test::StreamTechnique({"positions"}));
    return model;
  }
  // A skinned quad from (-1, -1) to (1, 1) whose bone node sits at `at` with radius 1.
  std::unique_ptr<Model> Skinned(const float at[3], std::uint16_t boneNode = 2) {
    testkit::ModelFile file = models_test::SkinnedQuadModel(-1, -1, 1, 1, at, kIdentity);
    file.meshes[0].entries[0].second.subMeshes[0].bones[0].node = boneNode;
    return Make(file);
  }
  // Two quad meshes 40 apart (on node "body" at x = 0 and "side" at x = 40), placed `distance`
  // in front of the camera.
  std::unique_ptr<Model> TwoMeshes(float distance) {
    testkit::ModelFile file = models_test::QuadModel(-1, -1, 1, 1);
    file.nodes.push_back(models_test::NamedNode("side", 0, 1, 40));
    file.meshes.push_back(file.meshes[0]);
    file.meshes[1].node = 2;
    auto model = Make(file);
    const float position[3] = {0, -distance, 0};
    model->GetNode(0)->SetPosition(position);
    return model;
  }
  void Render(const std::vector<Model*>& models) {
    for (Model* model : models) queue_.Add(model);
    queue_.Render();
  }
  // A frame's model calls without a render queue.
  static void Draw(Model& model) {
    model.Prepare();
    model.PrepareDraw();
    model.Draw();
  }
  static MeshNode& NodeOf(Model& model) { return *model.meshes[0].levels[1]; }
  static SkinnedMeshNode& SkinOf(Model& model) { return static_cast<SkinnedMeshNode&>(NodeOf(model)); }
  static std::uint32_t Counter(int n) { return SceneStatistics::counters[static_cast<std::uint32_t>(n)]; }

  kiv::scene::Camera camera_;  // at the origin looking along -y
  RenderQueue queue_;
  std::vector<std::shared_ptr<kiv::scene::ModelData>> data_;
};

}  // namespace

TEST_F(MeshNodeTest, IntersectingRigidNodesTestTheirBoxSkinnedNodesOnlyTheirSphere) {
  // Both nodes: a box of +-1 around (0, 0.6, 0): the sphere reaches past the near plane at 0.5,
  // the box ends at -0.4, on the camera's side of it.
  testkit::ModelFile rigidFile = models_test::QuadModel(-1, -0.4f, 1, 1.6f);
  rigidFile.meshes[0].entries[0].second.boundsMin[2] = -1;
  rigidFile.meshes[0].entries[0].second.boundsMax[2] = 1;
  auto rigid = Make(rigidFile);
  const float at[3] = {0, 0.6f, 0};
  auto skinned = Skinned(at);
  ASSERT_TRUE(SkinOf(*skinned).IsSkinned());
  for (Model* model : {rigid.get(), skinned.get()}) model->boxTestable = 0;  // the model itself passes
  queue_.flags = RenderQueue::kFrustumCulling;
  Render({rigid.get(), skinned.get()});

  EXPECT_EQ(rigid->cullState, 2);
  EXPECT_EQ(skinned->cullState, 2);
  EXPECT_EQ(NodeOf(*rigid).cullState, 1);
  EXPECT_EQ(NodeOf(*skinned).cullState, 2);
  ASSERT_EQ(driver_.submitted.size(), 1u);
  EXPECT_EQ(driver_.submitted[0].item.geometry, SkinOf(*skinned).GetSubMesh(0)->geometry);
  EXPECT_EQ(driver_.submitted[0].item.boneMatrices.size(), 1u);
  EXPECT_FLOAT_EQ(driver_.submitted[0].item.boneMatrices[0][13], 0.6f);  // the bone's world position
  EXPECT_EQ(Counter(15), 1u);
  EXPECT_EQ(skinned->drawCalls, 1);
  EXPECT_EQ(rigid->drawCalls, 0);

  // Entirely inside, the model's state is 0 and the nodes make no frustum test of their own.
  const float away[3] = {0, -20, 0};
  rigid->GetNode(0)->SetPosition(away);
  Render({rigid.get()});
  EXPECT_EQ(rigid->cullState, 0);
  EXPECT_EQ(NodeOf(*rigid).cullState, 0);
  EXPECT_EQ(driver_.submitted.size(), 2u);
}

TEST_F(MeshNodeTest, SmallNodesAreCulledWhateverTheirDistance) {
  auto model = Make(models_test::QuadModel(-1, -1, 1, 1));
  const float position[3] = {0, -10, 0};
  model->GetNode(0)->SetPosition(position);
  queue_.flags = RenderQueue::kSmallObjectCulling;
  queue_.smallRadius = 2;
  queue_.smallDistance = 1000;  // the model is far nearer: it passes the queue's own test
  Render({model.get()});
  EXPECT_EQ(model->cullState, 0);
  EXPECT_EQ(NodeOf(*model).cullState, 1);
  EXPECT_EQ(Counter(8), 1u);
  EXPECT_TRUE(driver_.submitted.empty());

  model->distanceCullable = 0;
  Render({model.get()});
  EXPECT_EQ(driver_.submitted.size(), 1u);
}

TEST_F(MeshNodeTest, OccludersAreTestedPerNode) {
  // One mesh straight behind the wall, one far to the side; the model's sphere spans both.
  auto model = TwoMeshes(40);
  const float wallSize[3] = {6, 2, 6};
  kiv::scene::BoundsNode wall(wallSize);
  wall.position[1] = -20;
  queue_.AddOccluder(&wall);
  queue_.flags = RenderQueue::kOcclusionCulling;
  Render({model.get()});
  EXPECT_EQ(model->cullState, 0);
  EXPECT_EQ(model->meshes[0].levels[1]->cullState, 1);
  EXPECT_EQ(model->meshes[1].levels[1]->cullState, 0);
  ASSERT_EQ(driver_.submitted.size(), 1u);
  EXPECT_FLOAT_EQ(driver_.submitted[0].item.world[12], 40);
  EXPECT_EQ(Counter(9), 1u);
  EXPECT_EQ(Counter(10), 1u + 1u + 2u);  // the model's test and occlusion pass, one per node
}

TEST_F(MeshNodeTest, ProjectedSizeIsTestedPerNodeAtItsOwnDistance) {
  // The model's sphere is large, each node's is 1.5.
  auto model = TwoMeshes(100);
  queue_.flags = RenderQueue::kSizeCulling;
  queue_.minSize = 10;
  Render({model.get()});
  EXPECT_EQ(driver_.submitted.size(), 2u);
  // 768 x 1.5 / (tan(pi / 8) x 100) = 27.8 pixels for the near node, 25.8 for the one at 107.7.
  queue_.minSize = 27;
  Render({model.get()});
  EXPECT_EQ(model->cullState, 0);
  EXPECT_EQ(model->meshes[0].levels[1]->cullState, 0);
  EXPECT_EQ(model->meshes[1].levels[1]->cullState, 1);
  ASSERT_EQ(driver_.submitted.size(), 3u);
  EXPECT_FLOAT_EQ(driver_.submitted[2].item.world[12], 0);
  EXPECT_EQ(Counter(7), 1u);
  model->sizeCullable = 0;  // exempts the model and its nodes
  queue_.minSize = 1000;
  Render({model.get()});
  EXPECT_EQ(driver_.submitted.size(), 5u);
}

TEST_F(MeshNodeTest, BoundsFollowOnlyMoves) {
  auto model = Make(models_test::QuadModel(-1, -1, 1, 1));
  MeshNode& node = NodeOf(*model);
  EXPECT_NE(node.boundsStamp, MeshNode::kInitialBoundsStamp);  // the model's construction ran it
  EXPECT_FLOAT_EQ(node.radius, 1.5f);
  node.worldBox[0] = 123;  // a recomputation would overwrite this
  node.UpdateBounds();
  EXPECT_FLOAT_EQ(node.worldBox[0], 123);
  const float moved[3] = {5, 0, 0};
  model->GetNode(1)->SetPosition(moved);  // the mesh's own node, not yet brought up to date
  node.UpdateBounds();
  EXPECT_FLOAT_EQ(node.worldBox[0], 4);
  EXPECT_FLOAT_EQ(node.centre[0], 5);
  EXPECT_FLOAT_EQ(node.entries[0].centre[0], 5);  // the sub-mesh's reference point moves along

  float local[6];
  node.GetLocalBounds(local);
  EXPECT_FLOAT_EQ(local[0], -1);
  EXPECT_FLOAT_EQ(local[3], 1);

  // A flat box has radius 0 on a rigid node; a skinned node keeps at least 0.5.
  testkit::ModelFile flat = models_test::QuadModel(0, 0, 1, 1);
  auto& body = flat.meshes[0].entries[0].second;
  for (int c = 0; c < 3; ++c) body.boundsMin[c] = body.boundsMax[c] = 0;
  EXPECT_FLOAT_EQ(NodeOf(*Make(flat)).radius, 0);
  const float at[3] = {0, 0, 0};
  testkit::ModelFile tiny = models_test::SkinnedQuadModel(-1, -1, 1, 1, at, kIdentity, 4, 0.01f);
  auto skinned = Make(tiny);
  SkinnedMeshNode& skin = SkinOf(*skinned);
  skin.UpdateBounds();
  EXPECT_FLOAT_EQ(skin.radius, 0.5f);
  const std::uint32_t stamp = skin.boundsStamp;
  EXPECT_EQ(stamp, skinned->changeCounter);
  const float boneAt[3] = {3, 0, 0};
  skinned->FindNode("bone")->SetPosition(boneAt);
  skin.UpdateBounds();
  EXPECT_NE(skin.boundsStamp, stamp);
  EXPECT_FLOAT_EQ(skin.entries[0].centre[0], 3);  // the mean of the bone positions
  EXPECT_NEAR(skin.worldBox[0], 2.99f, 1e-6);
}

TEST_F(MeshNodeTest, LevelAndBiasAreClampedIntoTheItem) {
  testkit::ModelFile file = models_test::QuadModel(-1, -1, 1, 1);
  file.lodCount = 3;
  file.meshes[0].entries[0].first = 0;  // one body for every level
  auto model = Make(file);
  struct Case {
    std::int32_t lod, bias, level;
  };
  for (const Case c : {Case{2, 0, 2}, Case{2, -3, 1}, Case{2, 3, 3}, Case{3, -1, 2}}) {
    model->lod = c.lod;
    model->lodBias = c.bias;
    model->lodEnabled = 0;
    Draw(*model);
    ASSERT_FALSE(driver_.submitted.empty());
    EXPECT_EQ(driver_.submitted.back().item.flags & 0x0F, c.level) << c.lod << " " << c.bias;
    EXPECT_EQ(driver_.submitted.back().item.flags & 0x40, 0);  // the sphere is usable
  }
}

TEST_F(MeshNodeTest, ItemsOutsideTheBucketsPassesAreNotSubmitted) {
  auto model = Make(models_test::QuadModel(-1, -1, 1, 1));
  driver_.passMask = 1u << 2;
  Draw(*model);
  EXPECT_TRUE(driver_.submitted.empty());
  EXPECT_TRUE(NodeOf(*model).entries[0].item.IsReady());  // prepared all the same
  driver_.passMask = 1;
  Draw(*model);
  EXPECT_EQ(driver_.submitted.size(), 1u);
  NodeOf(*model).entries[0].enabled = 0;
  Draw(*model);
  EXPECT_EQ(driver_.submitted.size(), 1u);
}

TEST_F(MeshNodeTest, TrimmedGeometryIsPreparedAgainAndQuantisedPositionsDecodeOnTheGpu) {
  testkit::ModelFile file = models_test::QuadModel(-1, -1, 1, 1);
  auto& sub = file.meshes[0].entries[0].second.subMeshes[0];
  sub.formatFlags = 1;  // 16-bit positions
  sub.streams.clear();
  testkit::AppendInt16(sub.streams, {0, 0, 0, 0, 32767, 0, 0, 0, 32767, 0, 32767, 0, 32767, 32767, 0, 0});
  sub.positionOffset[0] = 10;
  sub.positionScale[0] = 2;
  sub.positionScale[1] = 3;
  sub.positionScale[2] = 4;
  auto model = Make(file);
  Frames(1);
  Draw(*model);
  ASSERT_EQ(driver_.submitted.size(), 1u);
  SubMesh& mesh = *NodeOf(*model).GetSubMesh(0);
  const auto first = mesh.geometry;
  ASSERT_TRUE(first);
  const auto& item = driver_.submitted[0].item;
  EXPECT_EQ(item.geometry, first);
  EXPECT_EQ(item.ownerValues[0], static_cast<std::int32_t>(mesh.generation));
  EXPECT_EQ(item.ownerValues[1], 1);
  EXPECT_FLOAT_EQ(item.world[0], 2);  // scale folded into the rows
  EXPECT_FLOAT_EQ(item.world[5], 3);
  EXPECT_FLOAT_EQ(item.world[10], 4);
  EXPECT_FLOAT_EQ(item.world[12], 10);  // offset through the node's (identity) matrix
  EXPECT_EQ(item.indexCount, 6);

  mesh.ReleaseGeometry();  // what trimming the data does
  Frames(2);
  Draw(*model);
  ASSERT_EQ(driver_.submitted.size(), 2u);
  EXPECT_TRUE(mesh.geometry);
  EXPECT_NE(mesh.geometry, first);
  EXPECT_EQ(driver_.submitted[1].item.geometry, mesh.geometry);
  EXPECT_EQ(driver_.submitted[1].item.ownerValues[1], 3);

  // The model's trim releases items idle for long enough, its GPU release every item.
  EXPECT_FALSE(model->Trim(2));
  Frames(2);
  EXPECT_TRUE(model->Trim(2));
  EXPECT_FALSE(NodeOf(*model).entries[0].item.IsReady());
  model->PrepareGpu();
  EXPECT_TRUE(NodeOf(*model).entries[0].item.IsReady());
  EXPECT_EQ(NodeOf(*model).entries[0].item.ownerValues[1], 5);
  model->ReleaseGpu();
  EXPECT_FALSE(NodeOf(*model).entries[0].item.IsReady());
  EXPECT_EQ(mesh.requestedMask, 0u);
}

TEST_F(MeshNodeTest, GpuSkinningRebuildsBoneMatricesAtEverySubmission) {
  const float at[3] = {2, 0, 0};
  auto model = Skinned(at);
  ASSERT_FALSE(SkinOf(*model).IsCpuSkinned(0));
  Draw(*model);
  Draw(*model);
  EXPECT_EQ(Counter(15), 2u);
  ASSERT_EQ(driver_.submitted.size(), 2u);
  const auto& item = driver_.submitted[1].item;
  EXPECT_EQ(item.variantFlags, 4);
  EXPECT_FLOAT_EQ(item.world[12], 0);  // the bone matrices carry the transform
  EXPECT_FLOAT_EQ(item.boneMatrices[0][12], 2);
  const float moved[3] = {7, 0, 0};
  model->FindNode("bone")->SetPosition(moved);
  Draw(*model);
  EXPECT_FLOAT_EQ(driver_.submitted[2].item.boneMatrices[0][12], 7);
}

TEST_F(MeshNodeTest, QuantisedGpuSkinnedPositionsDecodeThroughTheBoneMatrices) {
  const float at[3] = {2, 0, 0};
  testkit::ModelFile file = models_test::SkinnedQuadModel(-1, -1, 1, 1, at, kIdentity);
  auto& sub = file.meshes[0].entries[0].second.subMeshes[0];
  sub.formatFlags = 1;  // 16-bit positions, then the node indices and weights as before
  const std::string skin = sub.streams.substr(4 * 3 * 4);
  sub.streams.clear();
  testkit::AppendInt16(sub.streams, {0, 0, 0, 0, 32767, 0, 0, 0, 0, 32767, 0, 0, 32767, 32767, 0, 0});
  sub.streams += skin;
  sub.positionOffset[0] = 10;
  sub.positionScale[0] = 2;
  sub.positionScale[1] = 3;
  sub.positionScale[2] = 4;
  auto model = Make(file);
  Draw(*model);
  ASSERT_EQ(driver_.submitted.size(), 1u);
  const auto& bone = driver_.submitted[0].item.boneMatrices.at(0);
  EXPECT_FLOAT_EQ(bone[0], 2);
  EXPECT_FLOAT_EQ(bone[5], 3);
  EXPECT_FLOAT_EQ(bone[10], 4);
  EXPECT_FLOAT_EQ(bone[12], 12);                           // the bone's x plus the offset
  EXPECT_FLOAT_EQ(driver_.submitted[0].item.world[0], 1);  // the world matrix stays the identity
}

TEST_F(MeshNodeTest, CpuSkinningRunsOnlyAfterBonesMoved) {
  kiv::scene::BoneLimit() = 0;
  const float at[3] = {2, 0, 0};
  auto model = Skinned(at);
  SkinnedMeshNode& node = SkinOf(*model);
  ASSERT_TRUE(node.IsCpuSkinned(0));
  kiv::scene::SkinRecord& record = node.skins[0];
  Draw(*model);
  ASSERT_EQ(driver_.submitted.size(), 1u);
  EXPECT_TRUE(record.binding);
  EXPECT_EQ(driver_.submitted[0].item.geometry, record.binding->geometry);
  record.callback->Run();  // what the driver does when it draws the item
  EXPECT_EQ(Counter(12), 1u);
  EXPECT_EQ(Counter(13), 4u);
  EXPECT_EQ(models_test::StreamData<float>(*record.binding->geometry, "positions")[0], 1);  // -1 + 2

  // Unmoved: the matrices are not copied again and the callback skins nothing.
  record.boneMatrices[0][0] = 42;
  Draw(*model);
  record.callback->Run();
  EXPECT_EQ(record.boneMatrices[0][0], 42);
  EXPECT_EQ(Counter(12), 1u);
  EXPECT_EQ(Counter(15), 0u);

  const float moved[3] = {5, 0, 0};
  model->FindNode("bone")->SetPosition(moved);
  Draw(*model);
  record.callback->Run();
  EXPECT_EQ(record.boneMatrices[0][0], 1);
  EXPECT_EQ(Counter(12), 2u);
  EXPECT_EQ(models_test::StreamData<float>(*record.binding->geometry, "positions")[0], 4);
  EXPECT_EQ(model->drawCalls, 1);  // statistics of the last frame
}

TEST_F(MeshNodeTest, MissingBoneNodesAreSkipped) {
  for (std::uint32_t limit : {37u, 0u}) {
    kiv::scene::BoneLimit() = limit;
    const float at[3] = {2, 0, 0};
    auto model = Skinned(at, 9);  // the model has three nodes
    SkinnedMeshNode& node = SkinOf(*model);
    ASSERT_EQ(node.skins[0].bones.size(), 1u);
    EXPECT_EQ(node.skins[0].bones[0], nullptr);
    float box[6];
    node.GetWorldBounds(box);
    EXPECT_FLOAT_EQ(box[0], -1);  // no bone: the unit box
    EXPECT_FLOAT_EQ(box[3], 1);
    node.UpdateBounds();
    Draw(*model);
    ASSERT_EQ(driver_.submitted.size(), 1u) << limit;
    if (limit != 0) {
      EXPECT_FLOAT_EQ(driver_.submitted[0].item.boneMatrices[0][12], 0);  // the bind matrix alone
    } else {
      node.skins[0].callback->Run();
      EXPECT_EQ(models_test::StreamData<float>(*node.skins[0].binding->geometry, "positions")[0], -1);
    }
    driver_.submitted.clear();
  }
}

TEST_F(MeshNodeTest, DroppedBindingsAndDestroyedNodesAreNeverUsed) {
  kiv::scene::BoneLimit() = 0;
  const float at[3] = {2, 0, 0};
  auto model = Skinned(at);
  SkinnedMeshNode& node = SkinOf(*model);
  Draw(*model);
  ASSERT_TRUE(node.skins[0].binding);
  data_.back()->ReleaseGpu();  // the data drops every binding record
  EXPECT_EQ(node.HeldBinding(0), nullptr);
  Draw(*model);  // binds anew
  ASSERT_EQ(driver_.submitted.size(), 2u);
  ASSERT_TRUE(node.skins[0].binding);
  EXPECT_EQ(node.skins[0].binding->owner, &node);

  // A draw job may keep the callback past the model's life: it then does nothing.
  std::shared_ptr<kiv::scene::SkinDrawCallback> callback = node.skins[0].callback;
  model.reset();
  EXPECT_EQ(callback->node, nullptr);
  EXPECT_TRUE(callback->Run());
}
