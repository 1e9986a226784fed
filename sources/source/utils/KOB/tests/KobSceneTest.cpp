// Kob scene trees: building the tree from a model file, writing it back (name order, parent
// indices, sections), node operations (merge, clone, copy, transform, attach), damaged files, and
// loading written scenes through the engine's model reader.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Kob/KobNode.h"
#include "Kob/KobScene.h"
#include "KobTestMeshes.h"
#include "scene/ModelData.h"
#include "scene/SubMesh.h"
#include "stream/MemoryStream.h"
#include "testkit/LogCapture.h"
#include "testkit/ModelWriter.h"
#include "testkit/MountedDir.h"

namespace {

using kobtest::Quad;
using testkit::ModelFile;
using testkit::ModelFileNode;

// `parent` is an index into the node list of the file, with -1 for none. Only x of the position is
// set, which is enough to tell nodes apart.
ModelFileNode FileNode(const std::string& name, std::int16_t parent, float x = 0) {
  ModelFileNode node;
  node.name = name;
  node.parent = parent;
  node.position[0] = x;
  return node;
}

// The stream gets exactly the bytes given, so a shortened string acts as a file that ends there.
bool ParseBytes(KobScene& scene, const std::string& bytes) {
  kiv::MemoryStream stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return scene.Parse(stream);
}

std::string WriteScene(KobScene& scene, const KobWriteOptions& options = KobWriteOptions{}) {
  kiv::MemoryStream stream;
  EXPECT_TRUE(scene.Write(stream, options));
  // The length is passed explicitly because the bytes are binary and may contain zeros. The copy
  // is needed because the stream ends with this function.
  return std::string(reinterpret_cast<const char*>(stream.Data()), stream.GetSize());
}

// Reads the bytes with the engine's own loader, so that written files are checked by a reader
// other than KobScene::Parse. A failed load is reported but the data is still returned, since
// ASSERT macros cannot be used in a function that returns a value.
std::shared_ptr<kiv::scene::ModelData> LoadModelData(const std::string& bytes) {
  auto data = std::make_shared<kiv::scene::ModelData>(kiv::String("kob_scene"));
  data->params.defaultTechnique = 0;
  data->params.loadTextures = 0;
  data->SetStream(std::make_unique<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  EXPECT_TRUE(data->Load());
  return data;
}

// Lists direct children only, in stored order, so the tests can check order and membership
// together.
std::vector<std::string> ChildNames(const KobNode& node) {
  std::vector<std::string> names;
  for (const auto& child : node.children) names.push_back(child->name);
  return names;
}

// A node made in code with the engine's tag.
template <typename T = KobNode>
std::unique_ptr<T> Made(const std::string& name, float x = 0) {
  auto node = std::make_unique<T>();
  node->name = name;
  node->tag = 100;
  node->position[0] = x;
  return node;
}

// `number` is the level number kept in the record, separate from the place in the levels list. The
// mesh box is computed here because the sub-mesh is added by hand.
KobMeshLevel QuadLevel(float x, int number) {
  KobMeshLevel level;
  level.level = number;
  level.mesh.tag = 100;
  KobSubMesh s = Quad(x);
  s.tag = 100;
  s.material = "quad";
  level.mesh.subMeshes.push_back(s);
  level.mesh.ComputeBounds();
  return level;
}

// Parent indices refer to the file list: "c" names 1 and lands under "a". The node with the root
// name becomes the scene itself, so its tag and name are found on the scene.
TEST(KobSceneTest, NodesHangUnderTheirParentsInFileOrder) {
  ModelFile file;
  file.nodes = {FileNode("<root>", -1), FileNode("a", 0, 1), FileNode("b", 0, 2), FileNode("stray", -1),
                FileNode("c", 1, 3)};
  file.nodes[1].properties = {{"k", "first"}, {"k", "second"}, {"other", "x"}};
  file.pairs = {{"scene", "one"}, {"scene", "two"}};
  KobScene scene;
  ASSERT_TRUE(ParseBytes(scene, testkit::WriteModel(file)));
  EXPECT_EQ(scene.name, "<root>");
  EXPECT_EQ(scene.sceneTag, 100u);
  EXPECT_EQ(scene.tag, 100u);
  ASSERT_EQ(ChildNames(scene), (std::vector<std::string>{"a", "b"}));  // "stray" has no parent: gone
  const KobNode& a = *scene.children[0];
  EXPECT_EQ(a.parent, &scene);
  EXPECT_EQ(a.position[0], 1);
  EXPECT_EQ(a.properties.at("k"), "second");  // a repeated key keeps its last value
  EXPECT_EQ(a.properties.at("other"), "x");
  ASSERT_EQ(ChildNames(a), (std::vector<std::string>{"c"}));
  EXPECT_EQ(scene.sceneProperties.at("scene"), "two");
  EXPECT_FALSE(kiv::IsKindOf<KobMeshNode>(&a));
}

// A node starts out plain, and a mesh record that names its index turns it into a mesh node. Name,
// position, properties and parent must survive the change, as the checks show.
TEST(KobSceneTest, AMeshRecordTurnsItsNodeIntoAMeshNode) {
  ModelFile file = testkit::SimpleModel({0, 0, 0, 1, 0, 0, 1, 1, 0}, {0, 1, 2});
  file.nodes[0].name = "<root>";
  file.nodes[1].position[1] = 7;
  file.nodes[1].properties = {{"lod", "yes"}};
  file.meshes[0].node = 1;
  KobScene scene;
  ASSERT_TRUE(ParseBytes(scene, testkit::WriteModel(file)));
  ASSERT_EQ(scene.children.size(), 1u);
  auto* mesh = kiv::Cast<KobMeshNode>(scene.children[0].get());
  ASSERT_NE(mesh, nullptr);
  // The mesh node also answers to the base type, so code that looks for plain nodes still accepts
  // it.
  EXPECT_TRUE(mesh->IsKindOf(KobNode::StaticTypeId()));
  EXPECT_STREQ(mesh->GetTypeName(), "KobMeshNode");
  EXPECT_EQ(mesh->name, "body");
  EXPECT_EQ(mesh->position[1], 7);
  EXPECT_EQ(mesh->properties.at("lod"), "yes");
  EXPECT_EQ(mesh->parent, &scene);
  EXPECT_EQ(mesh->meshTag, 100u);
  ASSERT_EQ(mesh->levels.size(), 1u);
  ASSERT_EQ(mesh->levels[0].mesh.subMeshes.size(), 1u);
  const KobSubMesh& s = mesh->levels[0].mesh.subMeshes[0];
  EXPECT_EQ(s.vertexCount, 3u);
  EXPECT_EQ(s.positions[2], (KobFloat3{1, 1, 0}));
  EXPECT_EQ(s.triangles, (std::vector<KobTriangle>{{0, 1, 2}}));

  // A mesh record naming a node that is not there is dropped.
  file.meshes[0].node = 9;
  KobScene dropped;
  ASSERT_TRUE(ParseBytes(dropped, testkit::WriteModel(file)));
  ASSERT_EQ(dropped.children.size(), 1u);
  EXPECT_FALSE(kiv::IsKindOf<KobMeshNode>(dropped.children[0].get()));
}

TEST(KobSceneTest, PackedBlocksOfEngineFilesAreRead) {
  ModelFile file = testkit::SimpleModel({0, 0, 0, 2, 0, 0, 2, 2, 0}, {0, 1, 2});
  file.nodes[0].name = "<root>";
  // With the vertex block packed, the positions must come out the same as from a plain block.
  file.meshes[0].entries[0].second.subMeshes[0].packVertices = true;
  KobScene scene;
  ASSERT_TRUE(ParseBytes(scene, testkit::WriteModel(file)));
  auto* mesh = kiv::Cast<KobMeshNode>(scene.children.at(0).get());
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->levels.at(0).mesh.subMeshes.at(0).positions[2], (KobFloat3{2, 2, 0}));
}

TEST(KobSceneTest, CamerasFollowThePlainNodesAndTakeTheTargetName) {
  ModelFile file;
  file.nodes = {FileNode("<root>", -1), FileNode("a", 0)};
  testkit::ModelFileCamera camera;
  // The camera's own node record supplies the parent and position, while its name is replaced by
  // the target.
  camera.node = FileNode("ignored", 0, 4);
  camera.target = "cam";
  camera.fieldOfView = 90;
  camera.aspect = 1.5f;
  camera.nearPlane = 0.5f;
  camera.farPlane = 300;
  camera.orthographic = 1;
  file.cameras.push_back(camera);
  // Indices run on from the plain nodes: 0 and 1 are nodes, so the first camera is 2 and the
  // second hangs under it.
  camera.node = FileNode("ignored", 2);  // parent 2: the first camera (index after the plain nodes)
  camera.target = "child_cam";
  file.cameras.push_back(camera);
  KobScene scene;
  ASSERT_TRUE(ParseBytes(scene, testkit::WriteModel(file)));
  ASSERT_EQ(ChildNames(scene), (std::vector<std::string>{"a", "cam"}));
  auto* cam = kiv::Cast<KobCameraNode>(scene.children[1].get());
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->position[0], 4);
  EXPECT_EQ(cam->fieldOfView, 90);
  EXPECT_EQ(cam->aspect, 1.5f);
  EXPECT_EQ(cam->nearPlane, 0.5f);
  EXPECT_EQ(cam->farPlane, 300);
  EXPECT_TRUE(cam->orthographic);
  EXPECT_EQ(ChildNames(*cam), (std::vector<std::string>{"child_cam"}));
}

// A file without a node named "<root>" is not an error to Parse: it returns true, logs the name
// and leaves no children.
TEST(KobSceneTest, WithoutARootNodeTheSceneIsEmpty) {
  ModelFile file;
  file.nodes = {FileNode("top", -1), FileNode("a", 0)};
  KobScene scene;
  // The old child shows that parsing empties the scene even when nothing replaces its contents.
  scene.AddChild(Made("old"));
  testkit::LogCapture log;
  EXPECT_TRUE(ParseBytes(scene, testkit::WriteModel(file)));
  EXPECT_TRUE(scene.children.empty());
  EXPECT_TRUE(log.Contains("<root>"));
}

// Nodes that cannot be reached from the root are left out, including "d", which is in no cycle
// itself but hangs under one. Parse reports false, yet the sound part of the tree, "e", is kept.
TEST(KobSceneTest, CyclicParentLinksAreRefused) {
  ModelFile file;
  // a and b name each other; c names itself; d hangs under a; e is fine.
  file.nodes = {FileNode("<root>", -1), FileNode("a", 2), FileNode("b", 1),
                FileNode("c", 3),       FileNode("d", 1), FileNode("e", 0)};
  testkit::LogCapture log;
  KobScene scene;
  EXPECT_FALSE(ParseBytes(scene, testkit::WriteModel(file)));
  EXPECT_TRUE(log.Contains("cycle"));
  EXPECT_EQ(ChildNames(scene), (std::vector<std::string>{"e"}));
  std::vector<KobNode*> all;
  scene.CollectNodes(all);
  // The scene counts itself, so the two nodes are the root and "e".
  EXPECT_EQ(all.size(), 2u);

  // The root naming one of its own descendants as parent stays the root.
  ModelFile rooted;
  // The parent of the root is ignored, so this loop is broken at the root and parsing succeeds.
  rooted.nodes = {FileNode("<root>", 1), FileNode("a", 0)};
  KobScene kept;
  EXPECT_TRUE(ParseBytes(kept, testkit::WriteModel(rooted)));
  EXPECT_EQ(ChildNames(kept), (std::vector<std::string>{"a"}));
  EXPECT_EQ(kept.parent, nullptr);
}

// Parses each shorter prefix of a file that has nodes, a mesh, a camera and properties, so the end
// falls once at each byte of each section.
TEST(KobSceneTest, TruncatedFilesNeverReadPastTheEnd) {
  ModelFile file = testkit::SimpleModel({0, 0, 0, 1, 0, 0, 1, 1, 0}, {0, 1, 2});
  file.nodes[0].name = "<root>";
  file.nodes[1].properties = {{"p", "q"}};
  testkit::ModelFileCamera camera;
  camera.node = FileNode("c", 0);
  file.cameras.push_back(camera);
  file.pairs = {{"k", "v"}};
  const std::string bytes = testkit::WriteModel(file);
  testkit::LogCapture log;
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    KobScene scene;
    // The result is not checked, because a cut may leave either answer; what matters is that the
    // tree stays usable.
    ParseBytes(scene, bytes.substr(0, cut));
    std::vector<KobNode*> all;
    scene.CollectNodes(all);
    // The whole file holds three nodes: the root, the mesh node and the camera. A cut file must
    // not yield more.
    EXPECT_LE(all.size(), 3u) << cut;
  }
  EXPECT_TRUE(log.Contains("ends early"));
  KobScene whole;
  ASSERT_TRUE(ParseBytes(whole, bytes));
  EXPECT_EQ(whole.sceneProperties.at("k"), "v");

  // Counts far beyond the bytes are not believed.
  std::string huge;
  testkit::Put32(huge, 100);
  testkit::Put16(huge, 0xFFFF);
  KobScene scene;
  // The stream has six bytes and claims 65535 entries. Parse gives up on the missing ones and
  // still returns true, with an empty scene.
  EXPECT_TRUE(ParseBytes(scene, huge));
  EXPECT_TRUE(scene.children.empty());
}

TEST(KobSceneTest, DeepChainsAreBuiltWrittenAndFreedWithoutRecursion) {
  // 30000 nodes, each the child of the one before: tree walks, transforms and destruction must not
  // recurse once per level.
  ModelFile file;
  file.nodes.push_back(FileNode("<root>", -1));
  // Parent indices are signed 16-bit numbers, up to 32767, so the highest one here, 29998, still
  // fits.
  for (int i = 1; i < 30000; ++i) file.nodes.push_back(FileNode("n", static_cast<std::int16_t>(i - 1)));
  KobScene scene;
  ASSERT_TRUE(ParseBytes(scene, testkit::WriteModel(file)));
  std::vector<KobNode*> all;
  scene.CollectNodes(all);
  ASSERT_EQ(all.size(), 30000u);
  // In a chain, the node before the last in the collected list is its parent, so parents come
  // ahead of their children.
  EXPECT_EQ(all.back()->parent, all[all.size() - 2]);
  const float shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1};
  scene.Transform(shift);
  // The last node moves by 2, not by 2 for each level above it: the matrix is applied to its own
  // position and does not add up along the chain.
  EXPECT_EQ(all.back()->position[0], 2);
  KobScene again;
  ASSERT_TRUE(ParseBytes(again, WriteScene(scene)));
  std::vector<KobNode*> reread;
  again.CollectNodes(reread);
  EXPECT_EQ(reread.size(), 30000u);
}

// Names are compared by bytes, so "A" (65) comes before "b" (98). Parent indices refer to the
// sorted list: "b" is at position 2, and "ba" and "bat" therefore name 2.
TEST(KobSceneTest, WritingSortsByNameAndLinksBySortedPosition) {
  KobScene scene;
  scene.tag = 100;
  scene.sceneTag = 100;
  KobNode* b = scene.AddChild(Made("b", 1));
  scene.AddChild(Made("A", 2));
  scene.AddChild(Made("c", 3));
  b->AddChild(Made("bat", 4));
  // Added after "bat" on purpose, so that the order found below must come from sorting.
  b->AddChild(Made("ba", 5));  // a proper prefix sorts first
  scene.sceneProperties = {{"z", "1"}, {"a", "2"}};
  const std::string bytes = WriteScene(scene);

  auto data = LoadModelData(bytes);
  ASSERT_EQ(data->nodes.size(), 6u);
  const char* order[6] = {"<root>", "A", "b", "ba", "bat", "c"};
  const int parents[6] = {-1, 0, 0, 2, 2, 0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(data->nodes[i].name.CStr(), order[i]) << i;
    EXPECT_EQ(data->nodes[i].parentIndex, parents[i]) << i;
  }
  ASSERT_EQ(data->pairs.size(), 2u);
  EXPECT_STREQ(data->pairs[0].first.CStr(), "a");  // map order

  KobScene back;
  ASSERT_TRUE(ParseBytes(back, bytes));
  // The children were added as b, A, c. Order of insertion is lost by writing, so code must not
  // depend on it after a round trip.
  EXPECT_EQ(ChildNames(back), (std::vector<std::string>{"A", "b", "c"}));
  EXPECT_EQ(ChildNames(*back.children[1]), (std::vector<std::string>{"ba", "bat"}));
  // The position confirms that the data moved along with the name during sorting.
  EXPECT_EQ(back.children[1]->position[0], 1);
  EXPECT_EQ(back.sceneProperties, scene.sceneProperties);
}

// Writes one scene with a group, a mesh node and a camera, then checks it with two readers: the
// engine's loader for layout and derived values, and Parse for the tree.
TEST(KobSceneTest, AWrittenSceneRoundTripsAndTheEngineReadsIt) {
  KobScene scene;
  scene.tag = 100;
  scene.sceneTag = 100;
  KobNode* group = scene.AddChild(Made("group"));
  // A quarter turn about z as a quaternion: sine and cosine of 45 degrees are both the square root
  // of 0.5.
  group->rotation[2] = std::sqrt(0.5f);
  group->rotation[3] = std::sqrt(0.5f);
  group->scale[1] = 3;
  // The corners lie 4 and 2 from the origin, so the radius expected below is 4 / 2 = 2.
  group->bounds = Aabb(-4, 0, 0, 2, 0, 0);  // radius: half of the larger corner distance (4)
  group->flags = 4;
  auto mesh = Made<KobMeshNode>("wheel", 2);
  mesh->flags = 1;
  mesh->meshTag = 100;
  mesh->levels.push_back(QuadLevel(0, 0));
  mesh->levels.push_back(QuadLevel(0, 1));
  // The tree owns the node from here on; the pointer is kept to compare the positions later.
  KobMeshNode* wheel = static_cast<KobMeshNode*>(group->AddChild(std::move(mesh)));
  auto camera = Made<KobCameraNode>("Camera", 5);
  camera->fieldOfView = 90;
  // With an aspect of 1 the horizontal and vertical angles are equal, so 90 degrees must be read
  // as pi / 2 in either sense.
  camera->aspect = 1;
  camera->nearPlane = 1;
  camera->farPlane = 50;
  scene.AddChild(std::move(camera));
  const std::string bytes = WriteScene(scene, KobWriteOptions::GameLoader());

  auto data = LoadModelData(bytes);
  ASSERT_EQ(data->nodes.size(), 3u);  // <root>, group, wheel; the camera only in its section
  EXPECT_STREQ(data->nodes[2].name.CStr(), "wheel");
  EXPECT_EQ(data->nodes[2].parentIndex, 1);
  EXPECT_FLOAT_EQ(data->nodes[1].radius, 2);
  EXPECT_EQ(data->lodCount, 2);
  ASSERT_EQ(data->meshes.size(), 1u);
  // The mesh refers to its node by position in the written list, where "wheel" is third.
  EXPECT_EQ(data->meshes[0].nodeIndex, 2);
  ASSERT_TRUE(data->meshes[0].levels[0]);
  ASSERT_TRUE(data->meshes[0].levels[1]);
  EXPECT_EQ(data->meshes[0].levels[0]->subMeshes[0]->vertexCount, 4);
  // Two levels of two triangles each: the engine's count covers both levels.
  EXPECT_EQ(data->triangleCount, 4u);
  ASSERT_EQ(data->meshNodes.size(), 1u);
  ASSERT_EQ(data->cameras.size(), 1u);
  EXPECT_STREQ(data->cameras[0].target.CStr(), "Camera");
  EXPECT_NEAR(data->cameras[0].verticalFov, 3.14159265f / 2, 1e-5);

  KobScene back;
  ASSERT_TRUE(ParseBytes(back, bytes));
  // "Camera" would sort before "group", but cameras are read from their own section after the
  // plain nodes and so come last.
  ASSERT_EQ(ChildNames(back), (std::vector<std::string>{"group", "Camera"}));
  const KobNode& g = *back.children[0];
  EXPECT_EQ(g.rotation[2], std::sqrt(0.5f));
  EXPECT_EQ(g.scale[1], 3);
  EXPECT_EQ(g.flags, 4);
  auto* w = kiv::Cast<KobMeshNode>(g.children.at(0).get());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->position[0], 2);
  ASSERT_EQ(w->levels.size(), 2u);
  EXPECT_EQ(w->levels[1].level, 1);
  ASSERT_EQ(w->levels[0].mesh.subMeshes.size(), 1u);
  for (int v = 0; v < 4; ++v) {
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(w->levels[0].mesh.subMeshes[0].positions[v][k], wheel->levels[0].mesh.subMeshes[0].positions[v][k],
                  1e-4);
  }
  EXPECT_TRUE(kiv::IsKindOf<KobCameraNode>(back.children[1].get()));
}

// Parse replaces the contents of later levels with meshes made from the level before, whatever the
// file holds for them. The material name tells the two sources apart.
TEST(KobSceneTest, LaterLevelsAreGeneratedFromTheOneBefore) {
  ModelFile file = testkit::SimpleModel({0, 0, 0, 1, 0, 0, 1, 1, 0}, {0, 1, 2});
  file.nodes[0].name = "<root>";
  testkit::ModelFileBody other = file.meshes[0].entries[0].second;
  other.subMeshes[0].material = "other";
  // The list on the right is built in full before the assignment, so it may read the entry it is
  // about to replace.
  file.meshes[0].entries = {{0, file.meshes[0].entries[0].second}, {1, other}, {2, other}};
  testkit::LogCapture log;
  KobScene scene;
  ASSERT_TRUE(ParseBytes(scene, testkit::WriteModel(file)));
  auto* mesh = kiv::Cast<KobMeshNode>(scene.children.at(0).get());
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->levels.size(), 3u);
  // What was read for levels 1 and 2 is replaced by copies of level 0 (3 vertices: not reduced).
  for (const KobMeshLevel& level : mesh->levels) EXPECT_EQ(level.mesh.subMeshes.at(0).material, "mat");
  // The replaced level keeps its number. The log counts from 1, so level index 1 is announced as
  // LOD 2.
  EXPECT_EQ(mesh->levels[2].level, 2);
  EXPECT_TRUE(log.Contains("[LODsGenerator] LOD: 2"));
  EXPECT_TRUE(log.Contains("[LODsGenerator] LOD: 3"));
}

// Small meshes are merely copied into the next level, so this grid is large enough to be reduced.
// The reduction takes place in Parse, not in Write.
TEST(KobSceneTest, LevelsOfLargeMeshesAreReducedWhenRead) {
  // A flat 40 x 40 grid (1600 vertices) as level 0 and a placeholder level 1.
  KobSubMesh grid;
  grid.tag = 100;
  grid.material = "grid";
  grid.EnsureStream(KobSubMesh::kPositions);
  grid.Resize(1600);
  for (std::uint32_t y = 0; y < 40; ++y) {
    for (std::uint32_t x = 0; x < 40; ++x) {
      grid.positions[y * 40 + x] = {static_cast<float>(x), static_cast<float>(y), 0};
      // The last column and row start no cell, which leaves 39 x 39 cells and 3042 triangles.
      if (x == 39 || y == 39) continue;
      const std::uint32_t a = y * 40 + x;
      // A row has 40 vertices, so a + 40 is the vertex in the next row and a + 41 the one
      // diagonally across.
      grid.triangles.push_back({a, a + 1, a + 41});
      grid.triangles.push_back({a, a + 41, a + 40});
    }
  }
  grid.triangleCount = static_cast<std::uint32_t>(grid.triangles.size());
  grid.ComputeBounds();
  KobScene scene;
  scene.tag = 100;
  auto mesh = Made<KobMeshNode>("terrain");
  mesh->levels.resize(2);
  mesh->levels[0].mesh.subMeshes.push_back(grid);
  mesh->levels[0].mesh.ComputeBounds();
  mesh->levels[1] = QuadLevel(0, 1);
  scene.AddChild(std::move(mesh));
  const std::string bytes = WriteScene(scene);

  KobScene back;
  ASSERT_TRUE(ParseBytes(back, bytes));
  auto* terrain = kiv::Cast<KobMeshNode>(back.children.at(0).get());
  ASSERT_NE(terrain, nullptr);
  ASSERT_EQ(terrain->levels.size(), 2u);
  const KobSubMesh& fine = terrain->levels[0].mesh.subMeshes.at(0);
  const KobSubMesh& coarse = terrain->levels[1].mesh.subMeshes.at(0);
  EXPECT_EQ(fine.vertexCount, 1600u);
  EXPECT_EQ(coarse.material, "grid");  // a copy of level 0, not the quad that was written
  EXPECT_LT(coarse.vertexCount, 1600u);
  // The outline has 4 x 40 - 4 = 156 vertices, the corners being shared by two sides.
  EXPECT_GE(coarse.vertexCount, 156u);  // the 156 outline vertices are never removed
  for (const KobTriangle& t : coarse.triangles) {
    // After vertices are removed, the triangles must refer to the shortened list; an old index
    // could reach up to 1599.
    for (std::uint32_t i : t) EXPECT_LT(i, coarse.vertexCount);
  }
}

// Merge takes ownership of the other node. Children with a name the target already has are merged
// into it, and the others are moved over to the end of the list.
TEST(KobSceneTest, MergeFoldsChildrenByNameAndAppendsTheRest) {
  auto target = Made("t");
  target->AddChild(Made("q", 1));
  auto other = Made("o", 10);
  other->tag = 200;
  other->flags = 2;
  other->AddChild(Made("p", 5));
  other->AddChild(Made("q", 2));
  // Scales the position of the incoming node before it is added, here halving x.
  const float offsetScale[3] = {0.5f, 1, 1};
  KobNode* result = target->Merge(std::move(other), offsetScale);
  EXPECT_EQ(result, target.get());
  EXPECT_EQ(target->tag, 200u);
  EXPECT_EQ(target->flags, 2);
  EXPECT_EQ(target->position[0], 5);  // 10 x 0.5
  ASSERT_EQ(ChildNames(*target), (std::vector<std::string>{"q", "p"}));
  // The scale reaches the children too: 1 + 2 * 0.5 = 2.
  EXPECT_EQ(target->children[0]->position[0], 1 + 2 * 0.5f);
  // An adopted child must point to its new parent, since the old one is destroyed by the merge.
  EXPECT_EQ(target->children[1]->parent, target.get());
}

// Clone builds the copy by merging children of equal names, so it may have fewer nodes than the
// original. Positions add (1 + 3 = 4), scales multiply (2 * 5 = 10) and rotations combine, two
// quarter turns making a half turn.
TEST(KobSceneTest, CloningMergesChildrenOfOneName) {
  auto node = Made("n");
  KobNode* first = node->AddChild(Made("twin", 1));
  first->rotation[2] = std::sqrt(0.5f);  // quarter turns about z
  first->rotation[3] = std::sqrt(0.5f);
  first->scale[0] = 2;
  KobNode* second = node->AddChild(Made("twin", 3));
  second->rotation[2] = std::sqrt(0.5f);
  second->rotation[3] = std::sqrt(0.5f);
  second->scale[0] = 5;
  second->AddChild(Made("leaf"));
  std::unique_ptr<KobNode> copy = node->Clone();
  ASSERT_EQ(ChildNames(*copy), (std::vector<std::string>{"twin"}));
  const KobNode& twin = *copy->children[0];
  EXPECT_EQ(twin.position[0], 4);
  EXPECT_EQ(twin.scale[0], 10);
  EXPECT_NEAR(twin.rotation[2], 1, 1e-6);  // a half turn
  EXPECT_NEAR(twin.rotation[3], 0, 1e-6);
  // The child of the second twin moves under the merged one and is not lost.
  EXPECT_EQ(ChildNames(twin), (std::vector<std::string>{"leaf"}));
  EXPECT_EQ(node->children.size(), 2u);  // the original is untouched
}

// The result has to be a mesh node, so the incoming node survives and takes over the name, parent
// and children of the plain one. Callers must go on with the returned pointer, because the node
// they called may be destroyed.
TEST(KobSceneTest, AMeshNodeAbsorbsAPlainNodeAndTakesItsPlace) {
  KobScene scene;
  KobNode* plain = scene.AddChild(Made("slot", 1));
  plain->AddChild(Made("kid"));
  scene.AddChild(Made("after"));
  auto mesh = Made<KobMeshNode>("mesh_part", 2);
  mesh->levels.push_back(QuadLevel(0, 0));
  const float unit[3] = {1, 1, 1};
  KobNode* result = plain->Merge(std::move(mesh), unit);  // plain is gone after this
  ASSERT_NE(result, nullptr);
  auto* merged = kiv::Cast<KobMeshNode>(result);
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->name, "slot");
  EXPECT_EQ(merged->position[0], 3);
  EXPECT_EQ(merged->parent, &scene);
  EXPECT_EQ(merged->levels.size(), 1u);
  EXPECT_EQ(ChildNames(*merged), (std::vector<std::string>{"kid"}));
  // The survivor is added at the end, so "slot" loses its first place among the children.
  EXPECT_EQ(ChildNames(scene), (std::vector<std::string>{"after", "slot"}));

  // Two mesh nodes: levels paired by position, materials merged.
  auto more = Made<KobMeshNode>("more");
  more->levels.push_back(QuadLevel(5, 0));
  more->levels.push_back(QuadLevel(5, 1));
  merged->Merge(std::move(more), unit);
  ASSERT_EQ(merged->levels.size(), 2u);
  // Level 0 has the same material on both sides, so the two quads become one sub-mesh of 8
  // vertices. The second level has no partner and is taken over as it is.
  EXPECT_EQ(merged->levels[0].mesh.subMeshes.at(0).vertexCount, 8u);
  EXPECT_EQ(merged->levels[1].level, 1);

  // Cameras and scenes do not merge.
  KobCameraNode camera;
  // Refusal is reported by a null result, which callers have to check before using it.
  EXPECT_EQ(camera.Merge(Made("x"), unit), nullptr);
  EXPECT_EQ(scene.Merge(Made("x"), unit), nullptr);
}

// The parent belongs to the target's place in the tree and is not copied. Copying a camera into a
// plain node carries over only what a plain node has; between two cameras the view settings come
// along.
TEST(KobSceneTest, CopyFromReplacesChildrenAndKeepsThePlace) {
  KobScene scene;
  KobNode* node = scene.AddChild(Made("n"));
  node->AddChild(Made("old"));
  auto source = Made<KobCameraNode>("src", 9);
  source->properties["k"] = "v";
  source->lodFactor = 0.5f;
  source->fieldOfView = 45;
  source->AddChild(Made("new"));
  node->CopyFrom(*source);
  EXPECT_EQ(node->name, "src");
  EXPECT_EQ(node->position[0], 9);
  EXPECT_EQ(node->lodFactor, 0.5f);
  EXPECT_EQ(node->parent, &scene);  // still the child it was
  EXPECT_EQ(ChildNames(*node), (std::vector<std::string>{"new"}));

  KobCameraNode camera;
  camera.CopyFrom(*source);
  EXPECT_EQ(camera.fieldOfView, 45);
  EXPECT_EQ(camera.properties.at("k"), "v");

  // Copying a node's own child into it.
  KobNode* inner = node->children[0].get();
  inner->AddChild(Made("deep"));
  // The source is owned by the list that this call replaces, so its contents must be taken before
  // the old children go. `inner` must not be used afterwards.
  node->CopyFrom(*inner);
  EXPECT_EQ(node->name, "new");
  EXPECT_EQ(ChildNames(*node), (std::vector<std::string>{"deep"}));
}

// Adding a node that already has a parent moves it: it leaves the old list before it joins the new
// one, so it keeps one owner. Adding it again where it already is changes nothing.
TEST(KobSceneTest, AttachingMovesNodesAndRefusesCycles) {
  KobScene scene;
  KobNode* a = scene.AddChild(Made("a"));
  KobNode* b = scene.AddChild(Made("b"));
  KobNode* c = a->AddChild(Made("c"));
  EXPECT_EQ(b->AddChild(c), c);
  EXPECT_EQ(c->parent, b);
  EXPECT_TRUE(a->children.empty());
  EXPECT_EQ(b->AddChild(c), c);  // already a child: nothing
  EXPECT_EQ(b->children.size(), 1u);

  testkit::LogCapture log;
  // Accepting this would make "b" its own ancestor and cut the loop off from the scene. The call
  // returns null and leaves both nodes where they were.
  EXPECT_EQ(c->AddChild(b), nullptr);  // b is c's parent
  EXPECT_EQ(c->AddChild(c), nullptr);
  EXPECT_EQ(b->parent, &scene);
  EXPECT_TRUE(log.Contains("its own subtree"));

  // RemoveChild hands ownership back, so `c` stays valid for as long as `removed` lives.
  std::unique_ptr<KobNode> removed = b->RemoveChild(c);
  ASSERT_EQ(removed.get(), c);
  EXPECT_EQ(c->parent, nullptr);
  // A node that is not a child gives null, so removing it twice does no harm.
  EXPECT_EQ(b->RemoveChild(c), nullptr);
}

// The matrix is applied to the local position of each node and to the mesh vertices: "a" goes from
// 2 to -2 and "m" from 3 to -3, while the quad from 1 to 2 ends up at -2 to -1. The triangles swap
// their ends to keep facing the same way.
TEST(KobSceneTest, MirroringMovesNodesAndFlipsTheirMeshes) {
  KobScene scene;
  KobNode* a = scene.AddChild(Made("a", 2));
  auto mesh = Made<KobMeshNode>("m", 3);
  mesh->levels.push_back(QuadLevel(1, 0));
  KobMeshNode* m = static_cast<KobMeshNode*>(a->AddChild(std::move(mesh)));
  const float mirror[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  scene.Transform(mirror);
  EXPECT_EQ(a->position[0], -2);
  EXPECT_EQ(m->position[0], -3);
  const KobMeshData& level = m->levels[0].mesh;
  EXPECT_EQ(level.subMeshes[0].positions[1], (KobFloat3{-2, 0, 0}));
  EXPECT_EQ(level.subMeshes[0].triangles[0], (KobTriangle{2, 1, 0}));
  // Bounds follow, so the writer's quantisation frame holds the mirrored positions.
  EXPECT_EQ(level.bounds, Aabb(-2, 0, 0, -1, 1, 0));
  EXPECT_EQ(level.subMeshes[0].bounds, Aabb(-2, 0, 0, -1, 1, 0));
}

// A cleared scene differs from a new one: its name is empty rather than "<root>", and the LOD
// factor set earlier remains.
TEST(KobSceneTest, ClearKeepsParentAndLodFactor) {
  KobScene scene;
  scene.sceneTag = 100;
  scene.sceneProperties["a"] = "b";
  scene.lodFactor = 0.25f;
  scene.position[1] = 3;
  scene.AddChild(Made("x"));
  scene.Clear();
  EXPECT_EQ(scene.sceneTag, 0xFFFFFFFFu);
  EXPECT_TRUE(scene.sceneProperties.empty());
  EXPECT_TRUE(scene.children.empty());
  EXPECT_EQ(scene.name, "");
  EXPECT_EQ(scene.position[1], 0);
  EXPECT_EQ(scene.lodFactor, 0.25f);
  EXPECT_EQ(KobScene().name, "<root>");
}

// The base fixture supplies the mounted directory and the File helper, so that scenes can be
// opened by name.
class KobSceneLoadTest : public testkit::MountedDirTest {};

TEST_F(KobSceneLoadTest, LoadsByNameThroughTheStreamRegistry) {
  ModelFile file;
  file.nodes = {FileNode("<root>", -1), FileNode("only", 0)};
  File("level.kob", testkit::WriteModel(file));
  KobScene scene;
  ASSERT_TRUE(scene.Load(kiv::String("level.kob")));
  EXPECT_EQ(ChildNames(scene), (std::vector<std::string>{"only"}));
  // A name that cannot be opened makes Load return false, unlike a readable file without a root,
  // for which Parse returns true.
  KobScene missing;
  EXPECT_FALSE(missing.Load(kiv::String("nothing.kob")));
}

}  // namespace
