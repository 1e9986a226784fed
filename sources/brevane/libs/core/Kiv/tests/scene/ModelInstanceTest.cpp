// Model instances: effective level tables, the find helpers, poses, the change-counter refresh of
// transforms and bounds, attribute masks from the materials, and drawing the chosen level.
#include <cmath>
#include <cstring>
#include <vector>

#include "ModelFixture.h"
#include "scene/Model.h"
#include "scene/SubMesh.h"
#include "video/GLES20/GLES20Geometry.h"

using kiv::String;
using kiv::scene::Model;
using kiv::scene::SubMesh;
using models_test::LoadModel;
using models_test::NamedNode;
using testkit::ModelFile;

namespace {

// Builds one body with a single triangle sub-mesh. The box is written as a cube of half-width size
// whatever the triangle's vertices are, so bounds tests can work from round numbers: at x = 10
// with size 1 it spans 9 to 11.
testkit::ModelFileBody Body(const std::string& material, float size = 1) {
  testkit::ModelFileBody body;
  body.subMeshes.push_back(models_test::Triangle(material));
  for (int c = 0; c < 3; ++c) {
    body.boundsMin[c] = -size;
    body.boundsMax[c] = size;
  }
  return body;
}

// Nodes: root, wheel0 at x = 10 and wheel1 at x = -10 (mesh nodes), hub under wheel0; one mesh per
// wheel with the given level slots.
ModelFile Wheels(std::vector<std::uint8_t> slots, std::uint8_t lodCount = 5) {
  // Node indices follow this list: root 0, wheel0 1, wheel1 2, hub 3. The tests use these numbers
  // directly, so a new node belongs at the end.
  ModelFile file;
  file.nodes = {NamedNode("root", -1), NamedNode("wheel0", 0, 1, 10), NamedNode("wheel1", 0, 1, -10),
                NamedNode("hub", 1)};
  file.lodCount = lodCount;
  // Mesh order follows node order, which makes mesh 0 the one on node 1 and mesh 1 the one on node
  // 2.
  for (std::uint32_t node : {1u, 2u}) {
    testkit::ModelFileMesh mesh;
    mesh.node = node;
    // The material name depends on the slot alone, so both wheels share it: slots {1, 2} give two
    // materials, not four.
    for (std::uint8_t slot : slots) mesh.entries.emplace_back(slot, Body("paint" + std::to_string(slot)));
    file.meshes.push_back(mesh);
  }
  return file;
}

}  // namespace

// The empty body only names the suite; driver_ and Frames, used below, come from the base fixture.
class ModelInstance : public models_test::ModelTest {};

TEST_F(ModelInstance, EffectiveLevelTables) {
  struct Case {
    std::vector<std::uint8_t> slots;
    std::uint8_t lodCount;
    std::vector<int> expected;  // slot drawn at levels 1-5, -1 for none
    int top;
  };
  // An empty level borrows the next coarser filled slot: with {1, 3}, level 2 draws slot 3, while
  // levels 4 and 5 have nothing beyond them and stay empty. Slot 0 instead fills empty levels up
  // to lodCount, so {0} with a count of 3 covers levels 1 to 3 only.
  const Case cases[] = {
      {{1, 3}, 5, {1, 3, 3, -1, -1}, 3}, {{0}, 3, {0, 0, 0, -1, -1}, 1},
      {{4}, 5, {4, 4, 4, 4, -1}, 4},     {{2, 0}, 5, {0, 2, 0, 0, 0}, 2},  // slot 0 fills every empty level first
      {{}, 5, {-1, -1, -1, -1, -1}, 1},
  };
  for (const Case& c : cases) {
    auto data = LoadModel(testkit::WriteModel(Wheels(c.slots, c.lodCount)));
    Model model(data);
    const auto& mesh = model.meshes[0];
    EXPECT_EQ(mesh.topLevel, c.top);
    for (int level = 1; level <= 5; ++level) {
      // expected counts from zero while effective is indexed by the level itself, hence the minus
      // one.
      const int slot = c.expected[static_cast<std::size_t>(level - 1)];
      // Comparing addresses shows that a borrowed level points at the very node held in levels.
      EXPECT_EQ(mesh.effective[level], slot < 0 ? nullptr : mesh.levels[slot].get())
          << "slots " << c.slots.size() << " level " << level;
    }
  }
}

TEST_F(ModelInstance, DrawLevelFollowsBiasWithinTheDataLevels) {
  auto data = LoadModel(testkit::WriteModel(Wheels({1, 2, 3}, 3)));
  Model model(data);
  model.lod = 2;
  EXPECT_EQ(model.DrawLevel(), 2);
  // 2 - 5 = -3 is held at level 1, the finest.
  model.lodBias = -5;
  EXPECT_EQ(model.DrawLevel(), 1);
  // 2 + 9 = 11 is held at 3, the data's lodCount, not at the five levels of the tables.
  model.lodBias = 9;
  EXPECT_EQ(model.DrawLevel(), 3);
}

TEST_F(ModelInstance, FindHelpersAndDataInstances) {
  // The inner scope destroys the model while data lives on, so the last check can see that the
  // destructor took the model out of instances.
  auto data = LoadModel(testkit::WriteModel(Wheels({1})));
  {
    Model model(data);
    EXPECT_EQ(data->instances, std::vector<Model*>{&model});
    // The lookup joins the prefix and the number into a node name and ignores case, so "WHEEL"
    // with 1 finds wheel1.
    kiv::scene::Attachment* second = model.FindMeshNode("WHEEL", 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->suffix, 1u);
    EXPECT_EQ(second->node, model.GetNode(2));
    EXPECT_FLOAT_EQ(second->position[0], -10);
    EXPECT_EQ(model.FindMeshNode("wheel", 2), nullptr);
    // The result is a position in meshes, not a node index: wheel1 is node 2 but mesh 1. The hub
    // exists as a node without a mesh and therefore gives -1.
    EXPECT_EQ(model.FindMeshIndex("wheel1"), 1);
    EXPECT_EQ(model.FindMeshIndex("hub"), -1);
    EXPECT_EQ(model.FindNode("Hub"), model.GetNode(3));
    EXPECT_EQ(model.FindNode("none"), nullptr);
    // Four nodes make 3 the last valid index; one past it yields null.
    EXPECT_EQ(model.GetNode(4), nullptr);
    EXPECT_EQ(model.GetNode(3)->parent, model.GetNode(1));
  }
  EXPECT_TRUE(data->instances.empty());
}

TEST_F(ModelInstance, ChangesRefreshTransformsAndBoundsOnce) {
  auto data = LoadModel(testkit::WriteModel(Wheels({1})));
  Model model(data);
  // Built complete: the wheels' boxes around x = 10 and x = -10.
  EXPECT_FLOAT_EQ(model.boxMin[0], -11);
  EXPECT_FLOAT_EQ(model.boxMax[0], 11);
  EXPECT_FLOAT_EQ(model.sphereCentre[0], 0);
  // The radius is half the box diagonal, not half its longest side: the box measures 22 by 2 by 2,
  // so sqrt(492) / 2 is about 11.09.
  EXPECT_FLOAT_EQ(model.sphereRadius, std::sqrt(22.0f * 22 + 2 * 2 + 2 * 2) / 2);
  EXPECT_EQ(model.firstBoxTaken, 1);

  const std::uint32_t before = model.changeCounter;
  const float moved[3] = {20, 0, 0};
  model.GetNode(1)->SetPosition(moved);
  EXPECT_NE(model.changeCounter, before);
  // Resetting after the move leaves only the work of RefreshTransforms in the counters.
  kiv::scene::SceneStatistics::Reset();
  model.RefreshTransforms();
  EXPECT_EQ(kiv::scene::SceneStatistics::counters[kiv::scene::SceneStatistics::kBoundsComputations], 1u);
  EXPECT_GT(kiv::scene::SceneStatistics::counters[kiv::scene::SceneStatistics::kSubtreeNodesVisited], 0u);
  EXPECT_FLOAT_EQ(model.boxMax[0], 21);
  // The hub was not touched itself; it reaches x = 20 through its parent wheel0. Element 12 of the
  // matrix is the x translation.
  EXPECT_FLOAT_EQ(model.GetNode(3)->worldMatrix[12], 20);
  EXPECT_FLOAT_EQ(model.firstBoxMax[0], 11);  // the first box is kept

  kiv::scene::SceneStatistics::Reset();
  // Nothing has changed since the last refresh, so this call must neither walk the nodes nor
  // compute bounds.
  model.RefreshTransforms();
  EXPECT_EQ(kiv::scene::SceneStatistics::counters[kiv::scene::SceneStatistics::kBoundsComputations], 0u);
  EXPECT_EQ(kiv::scene::SceneStatistics::counters[kiv::scene::SceneStatistics::kSubtreeNodesVisited], 0u);

  float lo[3], hi[3];
  model.ComputeBounds(lo, hi);
  // wheel1 did not move, so the lower end stays at -10 - 1 = -11 while the upper end is 20 + 1 =
  // 21.
  EXPECT_FLOAT_EQ(lo[0], -11);
  EXPECT_FLOAT_EQ(hi[0], 21);
}

TEST_F(ModelInstance, PosesRoundTripAndShortListsLeaveTheRest) {
  auto data = LoadModel(testkit::WriteModel(Wheels({1})));
  Model model(data);
  std::vector<kiv::scene::PoseRecord> pose;
  model.GetPose(pose);
  // A pose holds one record per node in node order, including nodes without a mesh.
  ASSERT_EQ(pose.size(), 4u);
  EXPECT_FLOAT_EQ(pose[1].position[0], 10);
  EXPECT_FLOAT_EQ(pose[2].position[0], -10);
  // Only the records of root and wheel0 remain. SetPose must apply these two and leave wheel1 at x
  // = -10 instead of resetting it.
  pose.resize(2);
  pose[0].position[1] = 5;
  pose[1].position[0] = 3;
  pose[1].scale[2] = 2;
  model.SetPose(pose);
  std::vector<kiv::scene::PoseRecord> after;
  model.GetPose(after);
  EXPECT_FLOAT_EQ(after[0].position[1], 5);
  EXPECT_FLOAT_EQ(after[1].position[0], 3);
  EXPECT_FLOAT_EQ(after[1].scale[2], 2);
  EXPECT_FLOAT_EQ(after[2].position[0], -10);
}

TEST_F(ModelInstance, MaterialMasksGrowAndDrawSubmitsTheChosenLevel) {
  auto data = LoadModel(testkit::WriteModel(Wheels({1, 2})));
  Model model(data);
  ASSERT_EQ(model.materials.size(), 2u);
  model.Prepare();
  model.PrepareDraw();
  model.Draw();
  EXPECT_TRUE(driver_.submitted.empty());  // no material asks for a stream yet

  // The technique's stream names become the attribute masks of the materials; PrepareDraw then
  // carries them to the sub-meshes.
  models_test::UseTechnique(model, models_test::StreamTechnique({"positions", "normals"}));
  ASSERT_EQ(model.materials[0].attributeMask, SubMesh::kPositions | SubMesh::kNormals);
  model.PrepareDraw();
  // Level 1 is the finest level and the one drawn until lod is changed below.
  SubMesh& finest = *model.meshes[0].levels[1]->GetSubMesh(0);
  EXPECT_EQ(finest.requestedMask, SubMesh::kPositions);  // the file has no normals
  model.Draw();
  // One item per wheel, in mesh order, so the world x values below are 10 and then -10.
  ASSERT_EQ(driver_.submitted.size(), 2u);
  EXPECT_EQ(driver_.submitted[0].item.geometry, finest.geometry);
  EXPECT_FLOAT_EQ(driver_.submitted[0].item.world[12], 10);
  EXPECT_FLOAT_EQ(driver_.submitted[1].item.world[12], -10);
  EXPECT_EQ(model.drawCalls, 2);
  EXPECT_EQ(model.drawnTriangles, 2);

  model.lod = 2;
  // Hiding the second wheel leaves one new item. The submitted list keeps growing across draws, so
  // the total goes from 2 to 3.
  model.meshes[1].visible = 0;
  model.Draw();
  ASSERT_EQ(driver_.submitted.size(), 3u);
  EXPECT_EQ(driver_.submitted[2].item.material,
            &model.materials[static_cast<std::size_t>(data->FindMaterial("paint2"))]);

  Model::meshKindFilter = 2;  // skinned only
  model.Draw();
  // The filter is static and applies to every model, so it is put back before the checks;
  // otherwise later tests would draw with it too.
  Model::meshKindFilter = -1;
  EXPECT_EQ(driver_.submitted.size(), 3u);
  EXPECT_EQ(model.Prepare(), 1);
  EXPECT_EQ(model.drawCalls, 0);

  model.ReleaseGpu();
  EXPECT_EQ(finest.requestedMask, 0u);
  EXPECT_FALSE(finest.geometry);
  EXPECT_EQ(model.maskVersion, 0);
}

TEST_F(ModelInstance, CpuSkinnedMeshDrawsItsOwnBinding) {
  // BoneLimit hands out a reference, so this changes the shared limit. At 0 even the single bone
  // here exceeds it, and the mesh is skinned on the CPU.
  kiv::scene::BoneLimit() = 0;
  ModelFile file;
  file.nodes = {NamedNode("root", -1), NamedNode("bone", 0, 1, 5)};
  testkit::ModelFileBody body = Body("skin");
  body.skinned = 1;
  auto& sub = body.subMeshes[0];
  sub.attributeMask = SubMesh::kPositions | SubMesh::kColors;
  // Streams are appended in sequence, each with four bytes for each of the three vertices:
  // colours, then bone indices, then weights. Indices of 0 and a first weight of 255 tie every
  // vertex fully to bones[0], which is node 1 at x = 5.
  testkit::AppendBytes(sub.streams, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  testkit::AppendBytes(sub.streams, std::vector<std::uint8_t>(12, 0));
  testkit::AppendBytes(sub.streams, {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0});
  sub.bones.resize(1);
  sub.bones[0].node = 1;
  testkit::ModelFileMesh mesh;
  mesh.node = 1;
  mesh.entries.emplace_back(1, body);
  file.meshes.push_back(mesh);
  auto data = LoadModel(testkit::WriteModel(file));
  Model model(data);
  models_test::UseTechnique(model, models_test::StreamTechnique({"positions", "colors"}));
  Frames(1);
  model.Prepare();
  model.PrepareGpu();
  model.Draw();
  ASSERT_EQ(driver_.submitted.size(), 1u);
  // The fake driver does not execute draws: run the skinning callback as the draw would.
  auto* node = static_cast<kiv::scene::SkinnedMeshNode*>(model.meshes[0].levels[1].get());
  ASSERT_TRUE(node->skins[0].callback);
  node->skins[0].callback->Run();
  auto& geometry = *driver_.submitted[0].item.geometry;
  EXPECT_EQ(models_test::StreamData<float>(geometry, "positions"),
            (std::vector<float>{5, 0, 0, 6, 0, 0, 5, 1, 0}));  // moved with the bone node
  EXPECT_EQ(models_test::IndexData(geometry), (std::vector<std::uint16_t>{0, 1, 2}));
  // The shared streams are linked from the source geometry.
  const auto colors = models_test::StreamData<std::uint8_t>(geometry, "colors");
  ASSERT_EQ(colors.size(), 12u);
  EXPECT_EQ(colors[11], 12);

  // The binding was used in the current frame, so an age of 5 keeps it; after five more frames the
  // same call releases it and returns true.
  EXPECT_FALSE(model.Trim(5));
  Frames(5);
  EXPECT_TRUE(model.Trim(5));
  // Released: the item lets go of its geometry and the binding is free for any owner.
  EXPECT_FALSE(node->entries[0].item.IsReady());
  EXPECT_EQ(node->skins[0].binding, nullptr);
  EXPECT_EQ(model.meshes[0].levels[1]->GetSubMesh(0)->bindings[0]->lastUsedFrame, 0u);
  EXPECT_FALSE(model.Trim(0));  // nothing held any more
}

TEST_F(ModelInstance, TypeIdentityAnswersForModelAndRenderable) {
  auto data = LoadModel(testkit::WriteModel(Wheels({1})));
  Model model(data);
  // The queries go through the base pointer, so the answers must come from the object's real type.
  kiv::scene::Renderable* renderable = &model;
  EXPECT_STREQ(renderable->GetTypeName(), "Model");
  EXPECT_TRUE(kiv::IsKindOf<kiv::scene::Renderable>(renderable));
  EXPECT_EQ(kiv::Cast<Model>(renderable), &model);
}
