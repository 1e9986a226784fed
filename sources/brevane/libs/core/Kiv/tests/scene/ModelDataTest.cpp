// The model file reader: the node table and its mesh-node records, level slots, cameras, trailing
// pairs, materials, sub-mesh headers (padding, extended form, packed blocks, bones), and damaged
// files that must fail with a log line instead of being followed.
#include <cmath>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "scene/Node.h"
#include "scene/SubMesh.h"

using kiv::String;
using kiv::scene::ModelData;
using kiv::scene::SubMesh;
using models_test::LoadModel;
using models_test::NamedNode;
using models_test::Triangle;
using testkit::ModelFile;
using testkit::ModelFileNode;

namespace {

// Nodes, mesh-node names, levels, cameras and pairs of one file.
ModelFile RichFile() {
  // Several tests address these records by index, so keep the order: 0 root, 1 body, 2 lod10, 3
  // lod2, 4 lod1, 5 to 7 the camera names, 8 signed, 9 "123". NamedNode defaults to parent 0,
  // which puts every node but the root directly under it.
  ModelFile file;
  file.nodes = {
      NamedNode("root", -1),   NamedNode("body", 0, 1), NamedNode("lod10", 0, 1),
      NamedNode("lod2", 0, 1), NamedNode("lod1", 0, 1), NamedNode("Camera"),
      NamedNode("CAMERA"),     NamedNode("camera1"),    NamedNode("signed", 0, static_cast<std::int8_t>(0x81)),
      NamedNode("123", 0, 1)};
  file.nodes[2].properties = {{"key", "value"}, {"", "x"}};
  file.lodCount = 3;
  testkit::ModelFileBody a, b, c;
  a.subMeshes = {Triangle("metal", {"t0", "t1"}), Triangle("metal", {"other"})};
  b.subMeshes = {Triangle("glass", {"g0"})};
  c.subMeshes = {Triangle("paint")};
  testkit::ModelFileMesh mesh;
  mesh.node = 0x10001;  // only the low 16 bits are kept
  // Level byte 7 ends up in slot 0. Both b and c claim slot 2, so the file holds three bodies for
  // two filled slots.
  mesh.entries = {{7, a}, {2, b}, {2, c}};
  file.meshes.push_back(mesh);
  testkit::ModelFileCamera camera;
  camera.node = NamedNode("cam", 0);
  camera.target = "cam";
  camera.fieldOfView = 90;
  camera.aspect = 1;
  camera.nearPlane = 0.5f;
  camera.farPlane = 500;
  camera.orthographic = 1;
  file.cameras.push_back(camera);
  file.pairs = {{"scene", "one"}, {"sky", "blue"}};
  return file;
}

}  // namespace

// ModelTest installs the fake driver before each test and restores the previous one afterwards;
// its log_ is what the damage tests search.
class ModelFileRead : public models_test::ModelTest {};

TEST_F(ModelFileRead, NodesFlagsAndMeshNodeRecords) {
  bool ok = false;
  auto data = LoadModel(testkit::WriteModel(RichFile()), &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(data->loaded, 1);
  ASSERT_EQ(data->nodes.size(), 10u);
  // The whole name has to match, ignoring case: "Camera" and "CAMERA" get the flag, "camera1" does
  // not.
  EXPECT_EQ(data->nodes[5].flags, kiv::scene::Node::kFlagCamera);
  EXPECT_EQ(data->nodes[6].flags, kiv::scene::Node::kFlagCamera);
  EXPECT_EQ(data->nodes[7].flags, 0);
  // The flags byte is read as signed: 0x81 is 129 - 256 = -127. Its low bit is still set, so this
  // node also counts as a mesh node below.
  EXPECT_EQ(data->nodes[8].flags, -127);
  EXPECT_EQ(data->nodes[0].children, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(data->FindNode("LOD2"), 3);
  EXPECT_EQ(data->FindNode("missing"), -1);

  // Within the base name "lod" the suffixes stand in ascending order.
  std::vector<std::pair<std::string, std::uint32_t>> lods;
  for (const auto& record : data->meshNodes) {
    if (record.baseName == String("lod")) lods.emplace_back(std::string(record.baseName.View()), record.suffix);
  }
  // The file lists lod10, lod2, lod1. Suffixes compare as numbers; as text, "10" would come before
  // "2".
  EXPECT_EQ(lods, (std::vector<std::pair<std::string, std::uint32_t>>{{"lod", 1}, {"lod", 2}, {"lod", 10}}));
  // One record for each node with flag bit 0 set: body, lod10, lod2, lod1, signed and "123".
  ASSERT_EQ(data->meshNodes.size(), 6u);
  bool body = false, digits = false;
  for (const auto& record : data->meshNodes) {
    // A name without trailing digits keeps its full text as the base name and gets suffix 0.
    if (record.baseName == String("body")) body = record.suffix == 0 && record.nodeIndex == 1;
    // A name made only of digits leaves an empty base name, so the record is recognised by its
    // node index instead.
    if (record.nodeIndex == 9) digits = record.baseName.Length() == 0 && record.suffix == 123;
  }
  EXPECT_TRUE(body);
  EXPECT_TRUE(digits);
}

TEST_F(ModelFileRead, LevelSlotsCamerasPairsAndMaterials) {
  auto data = LoadModel(testkit::WriteModel(RichFile()));
  ASSERT_EQ(data->meshes.size(), 1u);
  const auto& mesh = data->meshes[0];
  EXPECT_EQ(mesh.nodeIndex, 1);
  ASSERT_TRUE(mesh.levels[0]);  // level byte 7
  ASSERT_TRUE(mesh.levels[2]);
  EXPECT_EQ(mesh.levels[2]->subMeshes[0]->material, String("paint"));  // the later entry wins
  EXPECT_FALSE(mesh.levels[1]);
  EXPECT_EQ(data->lodCount, 3);
  // Sub-meshes are counted as they are read, including those of the replaced body: 2 from a, 1
  // from b, 1 from c. Each is a single triangle, hence the same total on the next line.
  EXPECT_EQ(data->subMeshCount, 4u);
  EXPECT_EQ(data->triangleCount, 4u);

  ASSERT_EQ(data->cameras.size(), 1u);
  // The file gives degrees and the reader stores radians. With aspect 1 the horizontal and
  // vertical angles are equal, so 90 becomes pi / 2.
  EXPECT_NEAR(data->cameras[0].verticalFov, M_PI / 2, 1e-6);
  EXPECT_EQ(data->cameras[0].orthographic, 1);
  EXPECT_FLOAT_EQ(data->cameras[0].farPlane, 500);
  EXPECT_EQ(data->FindCamera("CAM"), 0);

  ASSERT_EQ(data->pairs.size(), 2u);
  EXPECT_EQ(data->pairs[1].second, String("blue"));

  // The first sub-mesh naming a material defines its textures.
  const std::int32_t metal = data->FindMaterial("metal");
  ASSERT_GE(metal, 0);
  EXPECT_EQ(data->materials[metal].textures, (std::vector<String>{"t0", "t1"}));
  // Metal, glass and paint: the second "metal" sub-mesh adds no entry, and glass stays although
  // its body lost the slot.
  EXPECT_EQ(data->materials.size(), 3u);
}

TEST_F(ModelFileRead, FileEndingAfterCamerasHasNoPairs) {
  ModelFile file = RichFile();
  file.writePairs = false;
  bool ok = false;
  auto data = LoadModel(testkit::WriteModel(file), &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(data->pairs.empty());
  EXPECT_EQ(data->cameras.size(), 1u);
}

TEST_F(ModelFileRead, RecordsWithOtherTagsStayEmpty) {
  ModelFile file = RichFile();
  file.nodes[7].tag = 99;
  testkit::ModelFileMesh other;
  other.tag = 5;
  // Inserting at the front moves the original mesh to index 1, which is why the sub-mesh change
  // below goes through meshes[1].
  file.meshes.insert(file.meshes.begin(), other);
  file.cameras[0].node.tag = 7;
  file.meshes[1].entries[1].second.subMeshes[0].tag = 3;
  bool ok = false;
  auto data = LoadModel(testkit::WriteModel(file), &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(data->nodes[7].name.Length(), 0u);
  EXPECT_EQ(data->nodes[7].parentIndex, -1);
  // The mesh record with the other tag keeps its place in the list, with every level slot empty.
  ASSERT_EQ(data->meshes.size(), 2u);
  for (const auto& slot : data->meshes[0].levels) EXPECT_FALSE(slot);
  EXPECT_EQ(data->cameras[0].node.parentIndex, 0);
  EXPECT_EQ(data->cameras[0].target.Length(), 0u);
  // Body b loses its only sub-mesh, so the total drops from 4 to 3.
  EXPECT_EQ(data->subMeshCount, 3u);
}

TEST_F(ModelFileRead, FirstWordMustBeTheTag) {
  ModelFile file = RichFile();
  file.tag = 101;
  bool ok = true;
  LoadModel(testkit::WriteModel(file), &ok);
  EXPECT_FALSE(ok);
  // This ModelData was never given a stream, and Load has to report failure.
  auto data = std::make_shared<ModelData>(String("none"));
  EXPECT_FALSE(data->Load());
}

TEST_F(ModelFileRead, EveryTruncationFailsOrStopsAtARecordBoundary) {
  const std::string full = testkit::WriteModel(RichFile());
  std::size_t loaded = 0;
  // The cuts stop one byte short of the full size, so the complete file is never among them and
  // the count of successful loads covers prefixes only.
  for (std::size_t cut = 0; cut < full.size(); ++cut) {
    // Without this, a message left by an earlier cut could satisfy the check for the current one.
    log_.Clear();
    bool ok = false;
    auto data = LoadModel(full.substr(0, cut), &ok);
    if (ok) {
      ++loaded;
      // Only the whole-section ends load: counts never exceed what was written.
      EXPECT_LE(data->meshes.size(), 1u);
      EXPECT_LE(data->cameras.size(), 1u);
      EXPECT_EQ(data->pairs.size(), 0u);
    } else if (cut >= 4) {
      EXPECT_TRUE(log_.Contains("is damaged")) << "cut at " << cut;
    }
    // The stream must be closed after a failed load as well as after a successful one.
    EXPECT_FALSE(data->GetStream()->IsOpen());
  }
  // After the nodes, after lodCount, after the meshes and after the cameras.
  EXPECT_EQ(loaded, 4u);
}

TEST_F(ModelFileRead, ParentCyclesAreRefusedAndStrayParentsDropped) {
  ModelFile cycle;
  // Following parents from node 0 gives 0, 2, 1 and back to 0, so no root is ever reached.
  cycle.nodes = {NamedNode("a", 2), NamedNode("b", 0), NamedNode("c", 1)};
  bool ok = true;
  LoadModel(testkit::WriteModel(cycle), &ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(log_.Contains("cycle"));

  ModelFile self;
  self.nodes = {NamedNode("a", 0)};
  LoadModel(testkit::WriteModel(self), &ok);
  EXPECT_FALSE(ok);

  ModelFile stray;
  // With three nodes, parent 7 is past the end and -3 is below the table. Both become -1 and the
  // load goes on, unlike a cycle.
  stray.nodes = {NamedNode("a", -1), NamedNode("b", 7), NamedNode("c", -3)};
  auto data = LoadModel(testkit::WriteModel(stray), &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(data->nodes[1].parentIndex, -1);
  EXPECT_EQ(data->nodes[2].parentIndex, -1);
  EXPECT_TRUE(data->nodes[0].children.empty());
}

TEST_F(ModelFileRead, CountsAndSizesBeyondTheFileFail) {
  struct Case {
    const char* what;
    void (*damage)(ModelFile&);
  };
  // Each entry breaks one field of a valid triangle, which needs 3 * 12 bytes of positions and 3 *
  // 2 of indices, 42 in all. Eight bytes are therefore too few, and 60000 vertices would need
  // 720000 bytes of positions.
  const Case cases[] = {
      {"index count", [](ModelFile& f) { f.meshes[0].entries[0].second.subMeshes[0].indexCountOverride = 0x7FFFFFFF; }},
      {"data size", [](ModelFile& f) { f.meshes[0].entries[0].second.subMeshes[0].dataSizeOverride = 0x10000000; }},
      {"short data", [](ModelFile& f) { f.meshes[0].entries[0].second.subMeshes[0].dataSizeOverride = 8; }},
      {"vertex count", [](ModelFile& f) { f.meshes[0].entries[0].second.subMeshes[0].vertexCount = 60000; }},
      {"format 3", [](ModelFile& f) { f.meshes[0].entries[0].second.subMeshes[0].formatFlags = 3; }},
      {"packed size",
       [](ModelFile& f) {
         auto& sub = f.meshes[0].entries[0].second.subMeshes[0];
         sub.packVertices = true;
         // This size lies just under the signed 32-bit limit: adding 16 already reaches
         // 0x80000000, so a bounds check must not add to it in signed 32-bit arithmetic.
         sub.dataSizeOverride = 0x7FFFFFF0;
       }},
  };
  for (const Case& c : cases) {
    // A fresh model for each case keeps one damage from hiding another.
    ModelFile file = testkit::SimpleModel({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    c.damage(file);
    bool ok = true;
    LoadModel(testkit::WriteModel(file), &ok);
    EXPECT_FALSE(ok) << c.what;
  }
}

TEST_F(ModelFileRead, SubMeshHeaderPaddingAndExtendedForm) {
  // Material names of every length move the header end through all 16 alignments.
  for (std::size_t length = 1; length <= 16; ++length) {
    ModelFile file = testkit::SimpleModel({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    auto& sub = file.meshes[0].entries[0].second.subMeshes[0];
    sub.material = std::string(length, 'm');
    // Even lengths use the extended header and odd ones the short form, so eight name lengths go
    // through each.
    sub.extendedHeader = length % 2 == 0;
    sub.extraWords[0] = 0xA1;
    sub.extraWords[1] = 0xB2;
    bool ok = false;
    auto data = LoadModel(testkit::WriteModel(file), &ok);
    ASSERT_TRUE(ok) << length;
    const SubMesh& read = *data->meshes[0].levels[1]->subMeshes[0];
    // For example, a size word at offset 96 puts the data at 100, and 100 - 4 is a multiple of 16.
    EXPECT_EQ((read.dataOffset - 4) % 16, 0u);  // the aligned size word, then the block
    EXPECT_EQ(read.attributeMask, 1u);
    // The extra words are set for every length but come back only from the extended form; the
    // short form must leave them at 0.
    EXPECT_EQ(read.extraWords[0], sub.extendedHeader ? 0xA1u : 0u);
    EXPECT_EQ(read.extraWords[1], sub.extendedHeader ? 0xB2u : 0u);
    EXPECT_EQ(read.indexCount, 3u);
    EXPECT_EQ(read.material.Length(), length);
  }
}

TEST_F(ModelFileRead, QuantisedPositionsReadOffsetAndScale) {
  ModelFile file = testkit::SimpleModel({}, {0, 1, 2});
  auto& sub = file.meshes[0].entries[0].second.subMeshes[0];
  sub.formatFlags = 1 | (1u << 31);  // bit 31 is cleared on reading
  // SimpleModel was given no positions here, so the vertex count has to be set by hand to match
  // the stream below.
  sub.vertexCount = 3;
  sub.streams.clear();
  // Four 16-bit values per vertex, x, y, z and a fourth left at 0: twelve values for three
  // vertices, 24 bytes.
  testkit::AppendInt16(sub.streams, {0, 0, 0, 0, 32767, 0, 0, 0, 0, -32767, 0, 0});
  sub.positionOffset[0] = 5;
  sub.positionScale[1] = 2;
  auto data = LoadModel(testkit::WriteModel(file));
  const SubMesh& read = *data->meshes[0].levels[1]->subMeshes[0];
  EXPECT_EQ(read.formatFlags, 1u);
  EXPECT_FLOAT_EQ(read.positionOffset[0], 5);
  EXPECT_FLOAT_EQ(read.positionScale[1], 2);
}
