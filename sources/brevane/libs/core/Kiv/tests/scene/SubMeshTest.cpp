// Sub-mesh geometry: only the requested streams are uploaded, copies, packed blocks, index deltas,
// the hardware/CPU skinning threshold, per-owner bindings following frame ages, and CPU skinning.
#include <cstring>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "scene/Node.h"
#include "scene/SubMesh.h"
#include "video/GLES20/GLES20Geometry.h"

using kiv::String;
using kiv::scene::SubMesh;
using kiv::video::GLES20Geometry;
using models_test::LoadModel;
using testkit::ModelFile;

namespace {

// Four corners of the unit square at z = 0, three floats per vertex.
const std::vector<float> kQuad = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};

// Levels are addressed by their slot number, and the files here use slot 1. The reference points
// into data, so the caller has to keep the shared pointer alive while using it.
SubMesh& FirstSub(const std::shared_ptr<kiv::scene::ModelData>& data) {
  return *data->meshes[0].levels[1]->subMeshes[0];
}

}  // namespace

using models_test::IndexData;
using models_test::StreamData;

namespace {

// A quad with positions, normals, colours and uv0.
ModelFile FullQuad() {
  ModelFile file = testkit::SimpleModel(kQuad, {0, 1, 2, 0, 2, 3});
  auto& sub = file.meshes[0].entries[0].second.subMeshes[0];
  // The stream block has no separators, so the mask must name exactly what it contains and the
  // data must follow in reading order: positions, 12 normal floats, 16 colour bytes and 8 uv
  // floats for four vertices.
  sub.attributeMask = SubMesh::kPositions | SubMesh::kNormals | SubMesh::kColors | SubMesh::kUv0;
  testkit::AppendFloats(sub.streams, std::vector<float>(12, 0.5f));
  testkit::AppendBytes(sub.streams, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  testkit::AppendFloats(sub.streams, {0, 0, 1, 0, 1, 1, 0, 1});
  return file;
}

// Two bones (identity bind moved up by 10; bind moved by -1 in x under a quarter turn about z),
// three vertices with float positions and normals.
ModelFile SkinnedFile(std::uint16_t boneCount, bool pack = false) {
  ModelFile file;
  file.nodes.resize(2);
  file.nodes[0].name = "root";
  file.nodes[1].name = "skin";
  file.nodes[1].flags = 1;
  file.nodes[1].parent = 0;
  testkit::ModelFileSubMesh sub;
  sub.attributeMask = SubMesh::kPositions | SubMesh::kNormals;
  sub.vertexCount = 3;
  testkit::AppendFloats(sub.streams, {1, 2, 3, 2, 0, 0, 2, 0, 0});
  testkit::AppendFloats(sub.streams, {0, 0, 1, 1, 0, 0, 0, 1, 0});
  // Four bone indices per vertex, followed by four weights per vertex in the next block, where 255
  // stands for 1.
  testkit::AppendBytes(sub.streams, {0, 1, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0});
  // Vertex 0 has a weight of 128 behind a zero weight, which shows that blending stops at the
  // first zero. Vertex 2 shares 128 + 127 = 255 between both bones.
  testkit::AppendBytes(sub.streams, {255, 0, 128, 0, 255, 0, 0, 0, 128, 127, 0, 0});
  sub.indices = {0, 1, 2};
  sub.packVertices = pack;
  sub.packBones = pack;
  sub.bones.resize(boneCount);
  // The vertices refer to bones 0 and 1 only; further bones merely raise the count for the limit
  // test.
  for (std::uint16_t b = 0; b < boneCount; ++b) sub.bones[b].node = 1;
  // Element 12 is the x translation. The check keeps a file with a single bone from being indexed
  // past its end.
  if (boneCount > 1) sub.bones[1].bind[12] = -1;
  testkit::ModelFileBody body;
  body.skinned = 1;
  body.subMeshes.push_back(sub);
  testkit::ModelFileMesh mesh;
  mesh.node = 1;
  mesh.entries.emplace_back(1, body);
  file.meshes.push_back(mesh);
  return file;
}

}  // namespace

class SubMeshGeometry : public models_test::ModelTest {};

TEST_F(SubMeshGeometry, UploadsOnlyTheRequestedStreams) {
  auto data = LoadModel(testkit::WriteModel(FullQuad()));
  SubMesh& sub = FirstSub(data);
  EXPECT_EQ(sub.GetGeometry(), nullptr);  // nothing requested yet
  // Bit 3 is none of the four attributes in the file, so it is dropped from the stored mask.
  sub.SetAttributeMask(SubMesh::kPositions | SubMesh::kUv0 | (1u << 3));
  EXPECT_EQ(sub.requestedMask, SubMesh::kPositions | SubMesh::kUv0);
  auto geometry = sub.GetGeometry();
  ASSERT_TRUE(geometry);
  ASSERT_EQ(geometry->GetStreamCount(), 2u);
  EXPECT_EQ(geometry->FindStream(String("normals")), -1);
  EXPECT_EQ(geometry->FindStream(String("colors")), -1);
  EXPECT_EQ(StreamData<float>(*geometry, "positions"), kQuad);
  // uv0 comes last in the block, so these values are right only if the loader steps over the 48
  // bytes of normals and 16 bytes of colours it does not upload.
  EXPECT_EQ(StreamData<float>(*geometry, "uv0"), (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}));
  EXPECT_EQ(IndexData(*geometry), (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(geometry->GetVertexCount(), 4u);
  EXPECT_EQ(geometry->GetPrimitiveType(), 3);

  // The same mask keeps the geometry; another drops it and the next request reloads.
  const std::uint32_t generation = sub.generation;
  // The mask now lacks bit 3 but equals the reduced one from before, so nothing is dropped.
  sub.SetAttributeMask(SubMesh::kPositions | SubMesh::kUv0);
  EXPECT_EQ(sub.geometry, geometry);
  sub.SetAttributeMask(SubMesh::kPositions | SubMesh::kColors);
  EXPECT_FALSE(sub.geometry);
  auto reloaded = sub.GetGeometry();
  ASSERT_TRUE(reloaded);
  EXPECT_NE(reloaded, geometry);
  // Drop and reload together advance the generation by two, so a holder of the old number can tell
  // that the geometry is another one.
  EXPECT_EQ(sub.generation, generation + 2);
  EXPECT_EQ(StreamData<std::uint8_t>(*reloaded, "colors").size(), 16u);
  // Colours take four bytes per vertex, so byte 5 is the second component of vertex 1.
  EXPECT_EQ(StreamData<std::uint8_t>(*reloaded, "colors")[5], 6);
}

TEST_F(SubMeshGeometry, PackedAndPlainBlocksGiveTheSameGeometry) {
  ModelFile plain = FullQuad();
  ModelFile packed = FullQuad();
  packed.meshes[0].entries[0].second.subMeshes[0].packVertices = true;
  auto a = LoadModel(testkit::WriteModel(plain));
  auto b = LoadModel(testkit::WriteModel(packed));
  // Makes sure the second file really takes the packed path; otherwise the comparison below would
  // prove nothing.
  ASSERT_NE(FirstSub(b).packedSize, 0u);
  for (auto* sub : {&FirstSub(a), &FirstSub(b)}) sub->SetAttributeMask(SubMesh::kAllAttributes);
  auto ga = FirstSub(a).GetGeometry();
  auto gb = FirstSub(b).GetGeometry();
  ASSERT_TRUE(ga && gb);
  ASSERT_EQ(ga->GetStreamCount(), 4u);
  // Float streams are read as bytes too, which makes the comparison bit-exact.
  for (const char* name : {"positions", "normals", "colors", "uv0"})
    EXPECT_EQ(StreamData<std::uint8_t>(*ga, name), StreamData<std::uint8_t>(*gb, name)) << name;
  EXPECT_EQ(IndexData(*ga), IndexData(*gb));
}

TEST_F(SubMeshGeometry, CopiesRepeatVerticesAndNumberThem) {
  kiv::scene::ModelLoadParams params;
  params.copies = 3;
  auto data = LoadModel(testkit::WriteModel(testkit::SimpleModel(kQuad, {0, 1, 2, 0, 2, 3})), nullptr, params);
  SubMesh& sub = FirstSub(data);
  sub.SetAttributeMask(SubMesh::kPositions);
  auto geometry = sub.GetGeometry();
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->GetVertexCount(), 12u);
  const auto& indices = IndexData(*geometry);
  ASSERT_EQ(indices.size(), 18u);
  // Each copy has its own four vertices, so the indices of copy 2 are those of copy 0 plus 2 * 4 =
  // 8.
  for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(indices[12 + k], indices[k] + 8);
  const auto nodeIndices = StreamData<std::uint8_t>(*geometry, "nodeindices");
  ASSERT_EQ(nodeIndices.size(), 48u);
  std::vector<std::uint8_t> first;
  // Each vertex has four index bytes, 12 * 4 = 48 in all, and the first of them holds the number
  // of its copy.
  for (std::size_t v = 0; v < 12; ++v) first.push_back(nodeIndices[v * 4]);
  EXPECT_EQ(first, (std::vector<std::uint8_t>{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}));
  EXPECT_EQ(StreamData<float>(*geometry, "positions").size(), 36u);
}

TEST_F(SubMeshGeometry, IndicesAreRunningSumsOfDeltas) {
  // Seven vertices keep the indices 5 and 6 in range.
  std::vector<float> positions(3 * 7, 0.0f);
  // As differences the indices are 5, +1 and -1, so the running sum must also be able to go down.
  auto data = LoadModel(testkit::WriteModel(testkit::SimpleModel(positions, {5, 6, 5})));
  SubMesh& sub = FirstSub(data);
  sub.SetAttributeMask(SubMesh::kPositions);
  auto geometry = sub.GetGeometry();
  ASSERT_TRUE(geometry);
  EXPECT_EQ(IndexData(*geometry), (std::vector<std::uint16_t>{5, 6, 5}));
}

TEST_F(SubMeshGeometry, HardwareSkinningBelowTheBoneLimit) {
  struct Case {
    std::uint16_t bones;
    std::uint32_t limit;
    bool hardware;
  };
  // The limit is exclusive: 36 bones pass a limit of 37, 37 bones do not. A limit of 0 rules out
  // hardware skinning even for two bones.
  for (const Case c : {Case{36, 37, true}, Case{37, 37, false}, Case{2, 0, false}, Case{2, 37, true}}) {
    kiv::scene::BoneLimit() = c.limit;
    // Without this the warning from an earlier case would still be found in the log.
    log_.Clear();
    bool ok = false;
    auto data = LoadModel(testkit::WriteModel(SkinnedFile(c.bones)), &ok);
    ASSERT_TRUE(ok);
    SubMesh& sub = FirstSub(data);
    EXPECT_EQ(sub.UsesHardwareSkinning(), c.hardware) << c.bones << " bones, limit " << c.limit;
    EXPECT_EQ(log_.Contains("PERFORMANCE WARNING: Cannot use hardware vertex skinning since model \"test_model\""),
              !c.hardware);
    sub.SetAttributeMask(SubMesh::kPositions | SubMesh::kNormals);
    auto geometry = sub.GetGeometry();
    if (c.hardware) {
      ASSERT_TRUE(geometry);
      EXPECT_EQ(StreamData<float>(*geometry, "positions").size(), 9u);
      EXPECT_EQ(StreamData<std::uint8_t>(*geometry, "nodeindices")[1], 1);
      // Weights are uploaded as raw bytes. This is the third influence of vertex 0, present in the
      // stream although a zero weight precedes it.
      EXPECT_EQ(StreamData<std::uint8_t>(*geometry, "nodeweights")[2], 128);
      EXPECT_TRUE(sub.SkinBuffer().empty());
    } else {
      // Positions and normals are skinned on the CPU: the shared geometry has no stream of its own,
      // and the binding brings its own position and normal streams over the shared indices.
      ASSERT_TRUE(geometry);
      EXPECT_EQ(geometry->GetStreamCount(), 0u);
      // The CPU path keeps one source entry per vertex; the hardware path above leaves this buffer
      // empty.
      EXPECT_EQ(sub.SkinBuffer().size(), 3u);
      log_.Clear();
      // The fixture's address serves only as the owner's identity.
      kiv::scene::SubMeshBinding* binding = sub.GetBinding(this);
      ASSERT_NE(binding, nullptr);
      ASSERT_TRUE(binding->geometry);
      EXPECT_GE(binding->geometry->FindStream(kiv::String("positions")), 0);
      EXPECT_GE(binding->geometry->FindStream(kiv::String("normals")), 0);
      EXPECT_EQ(binding->geometry->GetIndexCount(), geometry->GetIndexCount());
      EXPECT_FALSE(log_.Contains("doesn't have any loaded attributes"));
      // Without any requested stream there is no source geometry to bind.
      sub.SetAttributeMask(0);
      EXPECT_EQ(sub.GetBinding(this), nullptr);
      EXPECT_TRUE(log_.Contains("The geometry for model 'test_model' doesn't have any loaded attributes."));
    }
  }
}

TEST_F(SubMeshGeometry, CpuSkinningBlendsBindAndNodeMatrices) {
  for (bool pack : {false, true}) {
    // A limit of 0 forces the CPU path for the two bones.
    kiv::scene::BoneLimit() = 0;
    auto data = LoadModel(testkit::WriteModel(SkinnedFile(2, pack)));
    SubMesh& sub = FirstSub(data);
    sub.SetAttributeMask(SubMesh::kPositions | SubMesh::kNormals);
    // Called for its effect: loading the geometry is what fills the skin buffer checked next.
    sub.GetGeometry();
    ASSERT_EQ(sub.SkinBuffer().size(), 3u);
    const float up[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 10, 0, 1};
    const float turn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // x -> y
    // One world matrix per bone, in bone order. Both bones name the same node in the file, but the
    // caller is free to pass different matrices.
    const float* worlds[2] = {up, turn};
    float positions[3][4] = {}, normals[3][4] = {};
    kiv::scene::SkinTarget target;
    target.positions = &positions[0][0];
    target.normals = &normals[0][0];
    // Strides are in bytes. Four floats per vertex leave one unused float between entries, so the
    // writer has to honour the stride and not assume 12.
    target.positionStride = target.normalStride = 16;
    kiv::scene::SceneStatistics::Reset();
    sub.SkinVertices(target, 3, worlds);
    // Weights (1, 0, 0.5): only the first influence counts.
    EXPECT_FLOAT_EQ(positions[0][0], 1);
    // 2 + 10 from bone 0. The normal below stays (0, 0, 1), since translation does not apply to
    // directions.
    EXPECT_FLOAT_EQ(positions[0][1], 12);
    EXPECT_FLOAT_EQ(positions[0][2], 3);
    EXPECT_FLOAT_EQ(normals[0][2], 1);
    // Bone 1: moved by -1 in x, then turned: (2, 0, 0) -> (1, 0, 0) -> (0, 1, 0); its normal turns.
    EXPECT_NEAR(positions[1][0], 0, 1e-6);
    EXPECT_FLOAT_EQ(positions[1][1], 1);
    EXPECT_NEAR(normals[1][0], 0, 1e-6);
    EXPECT_FLOAT_EQ(normals[1][1], 1);
    // Blend of both bones with 128/255 and 127/255.
    const float w0 = 128.0f / 255.0f, w1 = 127.0f / 255.0f;
    // Bone 0 takes (2, 0, 0) to (2, 10, 0) and bone 1 takes it to (0, 1, 0). Weighted, x is 2 *
    // w0, about 1.004, and y is 10 * w0 + w1, about 5.518.
    EXPECT_NEAR(positions[2][0], 2 * w0, 1e-5);
    EXPECT_NEAR(positions[2][1], 10 * w0 + w1, 1e-5);
    EXPECT_EQ(kiv::scene::SceneStatistics::counters[kiv::scene::SceneStatistics::kCpuSkinningCalls], 1u);
    EXPECT_EQ(kiv::scene::SceneStatistics::counters[kiv::scene::SceneStatistics::kSkinnedVertices], 3u);
    // Counts the 24 bytes written per vertex, three floats each for position and normal, and not
    // the padding within the strides.
    EXPECT_EQ(kiv::scene::SceneStatistics::counters[kiv::scene::SceneStatistics::kSkinnedBytes], 3u * 24u);
  }
}

TEST_F(SubMeshGeometry, VertexNamingAMissingBoneRefusesTheGeometry) {
  ModelFile file = SkinnedFile(2);
  auto& subFile = file.meshes[0].entries[0].second.subMeshes[0];
  // Positions and normals take 36 bytes each for three vertices; byte 5 after them is vertex 1,
  // influence 1. Its weight is zero, yet the index is still checked.
  subFile.streams[36 + 36 + 5] = 9;  // node index of vertex 1, influence 1
  auto data = LoadModel(testkit::WriteModel(file));
  SubMesh& sub = FirstSub(data);
  sub.SetAttributeMask(SubMesh::kPositions);
  // The model itself loads; the refusal comes with the request for geometry, even though only
  // positions were asked for.
  EXPECT_EQ(sub.GetGeometry(), nullptr);
  EXPECT_TRUE(log_.Contains("naming bone 9"));
}

TEST_F(SubMeshGeometry, BindingsFollowFrameAges) {
  auto data = LoadModel(testkit::WriteModel(FullQuad()));
  SubMesh& sub = FirstSub(data);
  sub.SetAttributeMask(SubMesh::kPositions | SubMesh::kNormals);
  // Only the addresses matter: they stand for three different owners.
  int a = 0, b = 0, c = 0;
  Frames(1);
  // In the first frames two owners never share one binding.
  auto* first = sub.GetBinding(&a);
  auto* second = sub.GetBinding(&b);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_NE(first->geometry, second->geometry);
  EXPECT_EQ(first->source, sub.geometry);
  EXPECT_EQ(first->geometry->FindStream(String("normals")), 1);
  EXPECT_EQ(sub.GetBinding(&a), first);  // the owner gets its own record back

  // Idle for 20 frames: still a's; idle for 21: handed to the next asker.
  Frames(20);
  // Using b's record now keeps it fresh, so that only a's record comes of age in the next frame.
  sub.GetBinding(&b);
  EXPECT_NE(sub.GetBinding(&c), first);
  // The list has grown, yet first is still dereferenced below, so records must keep their address
  // when others are added.
  EXPECT_EQ(sub.bindings.size(), 3u);
  Frames(1);
  const auto kept = first->geometry;
  // c already owns the third record but is answered with the expired one, whose geometry is taken
  // over and not built anew.
  EXPECT_EQ(sub.GetBinding(&c), first);
  EXPECT_EQ(first->owner, &c);
  EXPECT_EQ(first->geometry, kept);

  // Idle for 501 frames: released during any scan.
  Frames(480);
  sub.GetBinding(&c);
  // By the last call second has gone unused for 1 + 480 + 21 = 502 frames, while c's record was
  // used 21 frames ago.
  Frames(21);
  sub.GetBinding(&c);
  // A release clears the owner and the geometry but leaves the record in place, so the pointer can
  // still be read.
  EXPECT_EQ(second->owner, nullptr);
  EXPECT_FALSE(second->geometry);
}

TEST_F(SubMeshGeometry, ReleaseAndTrimFollowTheLastUse) {
  auto data = LoadModel(testkit::WriteModel(FullQuad()));
  SubMesh& sub = FirstSub(data);
  sub.SetAttributeMask(SubMesh::kPositions);
  Frames(2);
  ASSERT_TRUE(sub.GetGeometry());
  // After 9 unused frames Trim(10) keeps the geometry and answers false; the tenth frame makes it
  // due, so the bound is inclusive.
  Frames(9);
  EXPECT_FALSE(data->Trim(10));
  Frames(1);
  EXPECT_TRUE(data->Trim(10));
  EXPECT_FALSE(sub.geometry);
  // Trimming is not final: the next request loads the geometry again.
  ASSERT_TRUE(sub.GetGeometry());
  int owner = 0;
  ASSERT_TRUE(sub.GetBinding(&owner));
  // Unlike Trim, this ignores the age: geometry and bindings used in this very frame go as well,
  // so binding pointers must not be kept across the call.
  data->ReleaseGpu();
  EXPECT_FALSE(sub.geometry);
  EXPECT_TRUE(sub.bindings.empty());
}
