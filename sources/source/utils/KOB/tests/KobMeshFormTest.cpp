// The binary form of Kob sub-meshes byte by byte: index deltas, the zero-mask header, skinned
// masks, padding, empty blocks, 16-bit texture coordinates, packed blocks, and damaged input.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Kob/KobMesh.h"
#include "KobTestMeshes.h"
#include "scene/ModelData.h"
#include "scene/SubMesh.h"
#include "stream/MemoryStream.h"
#include "testkit/LittleEndian.h"
#include "testkit/LogCapture.h"
#include "testkit/ModelWriter.h"

namespace {

using kobtest::Quad;
using kobtest::ReadBody;
using kobtest::WriteBody;

std::uint32_t U32At(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

std::uint16_t U16At(const std::string& bytes, std::size_t at) {
  std::uint16_t v = 0;
  std::memcpy(&v, bytes.data() + at, 2);
  return v;
}

// Bytes of a sub-mesh written alone at stream position `at` with float positions.
std::string WriteSub(const KobSubMesh& s, std::uint32_t at = 0, bool skinned = false) {
  kiv::MemoryStream stream;
  const std::string filler(at, '\0');
  stream.Write(filler.data(), at);
  KobWriteContext context;
  const KobWriteOptions options;
  EXPECT_TRUE(s.Write(stream, context, options, s.bounds, skinned));
  return std::string(reinterpret_cast<const char*>(stream.Data()) + at, stream.GetSize() - at);
}

bool ReadSub(const std::string& bytes, KobSubMesh& s, bool skinned = false, std::uint32_t at = 0) {
  const std::string all = std::string(at, '\0') + bytes;
  kiv::MemoryStream stream(all.data(), static_cast<std::uint32_t>(all.size()));
  stream.Seek(at);
  return s.Read(stream, skinned);
}

// A hand-made sub-mesh record at stream position 0: tag 100, the flags, the mask words, centre 0,
// no quantisation frame, the counts, material "m", no textures, padding, then the block (its size
// first, or 0, the packed size and the size when packed).
std::string HandMadeSub(std::uint32_t flags, const std::vector<std::uint32_t>& maskWords, std::uint16_t vertices,
                        std::uint32_t indexCount, const std::string& block, bool packed = false) {
  std::string out;
  testkit::Put32(out, 100);
  testkit::Put32(out, flags);
  for (std::uint32_t w : maskWords) testkit::Put32(out, w);
  const float centre[3] = {0, 0, 0};
  testkit::PutFloats(out, centre, 3);
  testkit::Put16(out, vertices);
  testkit::Put32(out, indexCount);
  testkit::PutText(out, "m");
  testkit::Put16(out, 0);
  out.push_back(0);
  while (out.size() % 16 != 0) out.push_back(0);
  if (packed) {
    const std::string small = testkit::Lz4Pack(block);
    testkit::Put32(out, 0);
    testkit::Put32(out, static_cast<std::uint32_t>(small.size()));
    testkit::Put32(out, static_cast<std::uint32_t>(block.size()));
    out += small;
  } else {
    testkit::Put32(out, static_cast<std::uint32_t>(block.size()));
    out += block;
  }
  return out;
}

// Seven float positions and the given 16-bit deltas.
std::string PositionsAndDeltas(const std::vector<std::uint16_t>& deltas) {
  std::string block;
  for (int v = 0; v < 7; ++v) {
    const float p[3] = {static_cast<float>(v), 0, 0};
    testkit::PutFloats(block, p, 3);
  }
  for (std::uint16_t d : deltas) testkit::Put16(block, d);
  return block;
}

TEST(KobMeshFormTest, TrianglesAreStoredAsRunningDeltas) {
  KobSubMesh s = Quad(0);
  s.Resize(7);
  s.triangles = {{5, 6, 5}, {0, 1, 2}};
  s.triangleCount = 2;
  const std::string bytes = WriteSub(s);
  // Float positions and colours of 7 vertices, then the deltas: the block's last 12 bytes.
  const std::uint16_t expected[6] = {5, 1, 65535, 65531, 1, 1};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(U16At(bytes, bytes.size() - 12 + 2 * k), expected[k]) << k;

  KobSubMesh back;
  ASSERT_TRUE(ReadSub(HandMadeSub(0x80000000u, {1}, 7, 3, PositionsAndDeltas({5, 1, 65535})), back));
  ASSERT_EQ(back.triangles.size(), 1u);
  EXPECT_EQ(back.triangles[0], (KobTriangle{5, 6, 5}));
  EXPECT_EQ(back.positions[6][0], 6);
}

TEST(KobMeshFormTest, AZeroMaskIsFollowedByTwoWordsAndTheRealMask) {
  KobSubMesh back;
  ASSERT_TRUE(ReadSub(HandMadeSub(0, {0, 0xAAAAAAAAu, 0xBBBBBBBBu, 1}, 7, 0, PositionsAndDeltas({})), back));
  EXPECT_EQ(back.attributeMask, KobSubMesh::kPositions);
  EXPECT_EQ(back.positions[3][0], 3);

  // A sub-mesh without streams is written in that form, so that its zero mask reads back as zero.
  KobSubMesh empty;
  const std::string bytes = WriteSub(empty);
  EXPECT_EQ(U32At(bytes, 8), 0u);
  EXPECT_EQ(U32At(bytes, 20), 0u);  // the real mask after the two words
  KobSubMesh read;
  ASSERT_TRUE(ReadSub(bytes, read));
  EXPECT_EQ(read.attributeMask, 0u);
  EXPECT_EQ(read.vertexCount, 0u);
}

TEST(KobMeshFormTest, SkinnedBodiesAddTheSkinBitOnlyInMemory) {
  KobSubMesh s = Quad(0);
  s.EnsureStream(KobSubMesh::kSkin);
  s.bones.resize(1);
  const std::string bytes = WriteSub(s, 0, true);
  EXPECT_EQ(U32At(bytes, 8), KobSubMesh::kPositions | KobSubMesh::kColors);
  KobSubMesh back;
  ASSERT_TRUE(ReadSub(bytes, back, true));
  EXPECT_EQ(back.attributeMask, KobSubMesh::kPositions | KobSubMesh::kColors | KobSubMesh::kSkin);
  EXPECT_EQ(back.bones.size(), 1u);
}

TEST(KobMeshFormTest, HeadersArePaddedToSixteenBytePositions) {
  // Header of Quad(0) with material "m" and float positions: 35 bytes + the name = 36.
  KobSubMesh s = Quad(0);
  s.material = "m";
  for (std::uint32_t end : {0x1234u, 0x1240u}) {
    SCOPED_TRACE(end);
    const std::string bytes = WriteSub(s, end - 36);
    const std::size_t pad = end == 0x1234u ? 12 : 0;
    for (std::size_t i = 36; i < 36 + pad; ++i) EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(U32At(bytes, 36 + pad), 4u * 12 + 4u * 4 + 12u);  // dataSize at 0x1240
    KobSubMesh back;
    ASSERT_TRUE(ReadSub(bytes, back, false, end - 36));
    EXPECT_EQ(back.positions, s.positions);
    EXPECT_EQ(back.material, "m");
  }
}

TEST(KobMeshFormTest, EmptyBlocksAreNotMistakenForPackedOnes) {
  // An empty sub-mesh between two quads, in a skinned body whose middle sub-mesh has no bones.
  KobMeshData mesh;
  mesh.tag = 100;
  mesh.skinned = 1;
  for (int i = 0; i < 3; ++i) {
    KobSubMesh s = i == 1 ? KobSubMesh() : Quad(static_cast<float>(i));
    s.tag = 100;
    s.material = "mat" + std::to_string(i);
    if (i != 1) s.bones.resize(2);
    mesh.subMeshes.push_back(s);
  }
  mesh.ComputeBounds();
  const std::string file = kobtest::ModelFileWithBody(mesh, KobWriteOptions{});
  auto data = std::make_shared<kiv::scene::ModelData>(kiv::String("kob_empty"));
  data->params.defaultTechnique = 0;
  data->params.loadTextures = 0;
  data->SetStream(std::make_unique<kiv::MemoryStream>(file.data(), static_cast<std::uint32_t>(file.size())));
  ASSERT_TRUE(data->Load());
  const auto& subs = data->meshes[0].levels[0]->subMeshes;
  ASSERT_EQ(subs.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(subs[i]->valid);
    EXPECT_EQ(subs[i]->packedSize, 0u);
    EXPECT_NE(subs[i]->dataSize, 0u);
    EXPECT_STREQ(subs[i]->material.CStr(), ("mat" + std::to_string(i)).c_str());
    EXPECT_EQ(subs[i]->boneCount, i == 1 ? 0 : 2);
  }
  EXPECT_EQ(subs[2]->vertexCount, 4);

  KobMeshData back;
  ASSERT_TRUE(ReadBody(kobtest::WriteBody(mesh, KobWriteOptions{}), back));
  ASSERT_EQ(back.subMeshes.size(), 3u);
  EXPECT_EQ(back.subMeshes[1].vertexCount, 0u);
  EXPECT_EQ(back.subMeshes[2].positions, mesh.subMeshes[2].positions);
  EXPECT_EQ(back.subMeshes[2].bones.size(), 2u);
}

TEST(KobMeshFormTest, UvSetsGoToSixteenBitsOnlyWhenEveryTriangleAllows) {
  struct Case {
    float u[3];
    float v[3];
    bool compact;
  } cases[] = {
      {{0.2f, 0.9f, 0.5f}, {0, 0, 0}, true},
      {{0.9f, 1.1f, 0.5f}, {0, 0, 0}, false},    // integer parts differ
      {{-0.5f, 0.5f, 0.25f}, {0, 0, 0}, false},  // both truncate to 0, different sides of 0
      {{1.25f, 1.5f, 1.75f}, {-2.5f, -2.25f, -2.75f}, true},
      {{0.1f, 0.2f, 0.3f}, {0.5f, 1.5f, 0.5f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.u[1]);
    KobSubMesh s;
    s.EnsureStream(KobSubMesh::kUv0 << 1);
    s.Resize(3);
    for (int i = 0; i < 3; ++i) s.uv[1][i] = {c.u[i], c.v[i]};
    s.triangles = {{0, 1, 2}};
    EXPECT_EQ(s.UvSetFitsCompact(1), c.compact);
    KobWriteOptions options;
    options.quantizeUVs = 1;
    EXPECT_EQ(s.ChooseQuantization(options, Aabb::Unit()).uvCompact[1], c.compact ? 1 : 0);
    options.quantizeUVs = 0;
    EXPECT_EQ(s.ChooseQuantization(options, Aabb::Unit()).uvCompact[1], 0);
  }
  KobSubMesh none;  // no triangles: passes
  none.EnsureStream(KobSubMesh::kUv0);
  EXPECT_TRUE(none.UvSetFitsCompact(0));
  KobSubMesh outOfRange;  // an index past the stream never passes
  outOfRange.EnsureStream(KobSubMesh::kUv0);
  outOfRange.Resize(2);
  outOfRange.triangles = {{0, 1, 2}};
  EXPECT_FALSE(outOfRange.UvSetFitsCompact(0));
}

TEST(KobMeshFormTest, SixteenBitUvsKeepTheirFractionModuloTwo) {
  KobMeshData mesh;
  KobSubMesh s;
  s.EnsureStream(KobSubMesh::kPositions);
  s.EnsureStream(KobSubMesh::kUv0);
  s.Resize(3);
  s.uv[0] = {{1.5f, -0.25f}, {1.25f, -0.5f}, {1.75f, -0.75f}};
  s.triangles = {{0, 1, 2}};
  mesh.subMeshes.push_back(s);
  KobWriteOptions options;
  options.quantizeUVs = 1;
  KobMeshData back;
  ASSERT_TRUE(ReadBody(WriteBody(mesh, options), back));
  EXPECT_NEAR(back.subMeshes[0].uv[0][0][0], 1.5f, 1.0f / 32767);
  // -0.25 is stored as the low 16 bits of -8191 and read as unsigned: (65536 - 8191) / 32767.
  EXPECT_NEAR(back.subMeshes[0].uv[0][0][1], 1.75f, 1e-4f);
}

TEST(KobMeshFormTest, PackedBlocksAreRead) {
  KobSubMesh back;
  ASSERT_TRUE(ReadSub(HandMadeSub(0x80000000u, {1}, 7, 3, PositionsAndDeltas({2, 1, 1}), true), back));
  EXPECT_EQ(back.positions[5][0], 5);
  EXPECT_EQ(back.triangles[0], (KobTriangle{2, 3, 4}));

  testkit::LogCapture log;
  // The header is 36 bytes, padded to 48: then 0, the packed size and the size.
  const std::string good = HandMadeSub(0x80000000u, {1}, 7, 3, PositionsAndDeltas({2, 1, 1}), true);
  ASSERT_EQ(U32At(good, 48), 0u);
  std::string wrongSize = good;
  const std::uint32_t raw = U32At(good, 56) + 4;  // does not unpack to this
  std::memcpy(wrongSize.data() + 56, &raw, 4);
  KobSubMesh damaged;
  EXPECT_FALSE(ReadSub(wrongSize, damaged));
  EXPECT_TRUE(log.Contains("does not unpack"));
  std::string beyond = good;
  const std::uint32_t packed = 0xFFFF;  // more packed bytes than the stream holds
  std::memcpy(beyond.data() + 52, &packed, 4);
  KobSubMesh cut;
  EXPECT_FALSE(ReadSub(beyond, cut));
  EXPECT_TRUE(log.Contains("does not fit the stream"));
}

TEST(KobMeshFormTest, CountsBeyondTheStreamFailWithALogLine) {
  testkit::LogCapture log;
  KobSubMesh s;
  // Four billion indices announced with a block of 84 bytes: nothing is sized for them.
  EXPECT_FALSE(ReadSub(HandMadeSub(0x80000000u, {1}, 7, 0xFFFFFFF0u, PositionsAndDeltas({})), s));
  EXPECT_TRUE(log.Contains("shorter than its streams"));
  EXPECT_TRUE(s.triangles.empty());

  // 65535 vertices of float positions in a block of 84 bytes.
  KobSubMesh big;
  EXPECT_FALSE(ReadSub(HandMadeSub(0x80000000u, {1}, 65535, 0, PositionsAndDeltas({})), big));

  // A mesh body announcing 65535 sub-meshes in a few bytes.
  std::string body;
  testkit::Put32(body, 100);
  body.append(2, '\0');
  const float box[6] = {0, 0, 0, 1, 1, 1};
  testkit::PutFloats(body, box, 6);
  testkit::Put16(body, 0xFFFF);
  KobMeshData mesh;
  EXPECT_FALSE(ReadBody(body, mesh));
  EXPECT_TRUE(mesh.subMeshes.empty());
  EXPECT_TRUE(log.Contains("mesh body ends early"));
}

TEST(KobMeshFormTest, EveryTruncationFailsWithoutReadingPastTheEnd) {
  KobMeshData mesh;
  mesh.tag = 100;
  mesh.skinned = 1;
  KobSubMesh s = Quad(0);
  s.textures = {"t"};
  s.EnsureStream(KobSubMesh::kNormals);
  s.EnsureStream(KobSubMesh::kUv0);
  s.bones.resize(1);
  mesh.subMeshes = {s, s};
  mesh.ComputeBounds();
  const std::string bytes = WriteBody(mesh, KobWriteOptions::GameLoader());
  testkit::LogCapture log;
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    KobMeshData back;
    EXPECT_FALSE(ReadBody(bytes.substr(0, cut), back)) << cut;
  }
  KobMeshData whole;
  EXPECT_TRUE(ReadBody(bytes, whole));
  EXPECT_GT(log.Count("Kob mesh"), 0u);
}

TEST(KobMeshFormTest, WritingRefusesWhatTheFileCannotHold) {
  testkit::LogCapture log;
  KobSubMesh s;
  s.EnsureStream(KobSubMesh::kPositions);
  s.Resize(70000);
  kiv::MemoryStream stream;
  KobWriteContext context;
  const KobWriteOptions options;
  EXPECT_FALSE(s.Write(stream, context, options, Aabb::Unit(), false));
  EXPECT_TRUE(log.Contains("70000 vertices"));
}

TEST(KobMeshFormTest, ShortStreamsAreWrittenAtTheVertexCount) {
  // After a level reduction the streams the generator does not carry may be longer or shorter
  // than vertexCount; the block must still hold exactly vertexCount entries per stream.
  KobMeshData mesh;
  KobSubMesh s = Quad(0);
  s.EnsureStream(KobSubMesh::kUv0 << 2);
  s.uv[2].resize(2);
  s.colors.resize(9, 0x12345678u);
  mesh.subMeshes.push_back(s);
  KobMeshData back;
  ASSERT_TRUE(ReadBody(WriteBody(mesh, KobWriteOptions{}), back));
  const KobSubMesh& b = back.subMeshes[0];
  EXPECT_EQ(b.vertexCount, 4u);
  EXPECT_EQ(b.uv[2].size(), 4u);
  EXPECT_EQ(b.colors.size(), 4u);
  EXPECT_EQ(b.colors[3], 0xFFFFFFFFu);
  EXPECT_EQ(b.triangles, s.triangles);
}

}  // namespace
