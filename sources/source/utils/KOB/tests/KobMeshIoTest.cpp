// Writing and reading Kob meshes as model-file mesh bodies: every stream in every storage format,
// the quantisation choice, the header forms, and damaged input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Kob/KobMesh.h"
#include "KobTestMeshes.h"
#include "scene/ModelData.h"
#include "scene/SubMesh.h"
#include "stream/MemoryStream.h"
#include "testkit/FakeVideo.h"
#include "testkit/LogCapture.h"
#include "video/GLES20/GLES20Geometry.h"

namespace {

using kobtest::Quad;
using kobtest::ReadBody;
using kobtest::WriteBody;

// A skinned mesh of one sub-mesh with every stream: a 3 x 3 grid of positions inside
// (-0.8, -0.6, 0)-(0.8, 0.6, 0.1), unit normals, all four tangent sets, colours, uv0 inside [0, 1)
// (16-bit eligible), uv1 crossing 1 (never eligible), uv2 and uv3, skin, two bones; a second
// sub-mesh of positions only.
KobMeshData FullMesh() {
  KobSubMesh s;
  s.tag = 100;
  s.material = "body_mat";
  s.textures = {"diffuse.pvr", "normal.pvr"};
  const std::uint32_t all = 0x7FF | KobSubMesh::kSkin;
  // The loop hands EnsureStream one stream bit at a time and skips bits below kSkin that `all`
  // leaves out.
  for (std::uint32_t bit = 1; bit <= KobSubMesh::kSkin; bit <<= 1) {
    if (all & bit) s.EnsureStream(bit);
  }
  // Every stream must hold nine entries before the loop below writes into it by index.
  s.Resize(9);
  for (std::uint32_t v = 0; v < 9; ++v) {
    // The remainder gives the column and the quotient the row: v = 5 is column 2, row 1, so x =
    // 0.8, y = 0 and z = 0.0125 * 5 = 0.0625.
    const float x = -0.8f + 0.8f * (v % 3), y = -0.6f + 0.6f * (v / 3);
    s.positions[v] = {x, y, 0.0125f * v};
    const float len = std::sqrt(x * x + y * y + 1);
    s.normals[v] = {x / len, y / len, 1 / len};
    // (0.6, 0.8) has length 1, so each component fits the range -1 to 1. Even sets get y = 0.8 and
    // odd ones -0.8, and w changes sign from vertex to vertex, so reading an odd set for an even
    // one or losing a sign shows up.
    for (std::uint32_t i = 0; i < 4; ++i) s.tangents[i][v] = {0.6f, -0.8f * (i % 2 ? 1 : -1), 0, v % 2 ? 1.0f : -1.0f};
    // At v = 8 the product is 0x810180, still within 24 bits, so the top byte stays 0xFF.
    s.colors[v] = 0xFF000000u | (v * 0x102030u);
    s.uv[0][v] = {0.1f * v, 0.95f - 0.1f * v};
    s.uv[1][v] = {0.5f + 0.1f * v, 2.0f};
    s.uv[2][v] = {-3.5f, 7.25f};
    s.uv[3][v] = {0, 0};
    s.skin[v].nodeindices[0] = static_cast<std::uint8_t>(v % 2);
    s.skin[v].nodeindices[1] = 1;
    // The two weights add up to 1. 0.75 is 191.25 steps of 1/255, so the read-back check allows
    // one step of error.
    s.skin[v].nodeweights[0] = 0.75f;
    s.skin[v].nodeweights[1] = 0.25f;
  }
  for (std::uint32_t r = 0; r < 2; ++r) {
    for (std::uint32_t c = 0; c < 2; ++c) {
      // `a` is the first corner of a cell and the next row starts 3 further on: the last cell has
      // a = 4 and gives (4, 5, 8) and (4, 8, 7).
      const std::uint32_t a = r * 3 + c;
      s.triangles.push_back({a, a + 1, a + 4});
      s.triangles.push_back({a, a + 4, a + 3});
    }
  }
  // The count is a field of its own that pushing triangles does not change, so it is set once the
  // eight triangles are in.
  s.triangleCount = static_cast<std::uint32_t>(s.triangles.size());
  s.bones.resize(2);
  s.bones[0].node = 3;
  s.bones[1].node = 9;
  // Sixteen different values reveal a transposed or shifted matrix, and multiples of 0.5 are exact
  // floats, which suits the byte comparison after reading.
  for (int k = 0; k < 16; ++k) s.bones[1].matrix[k] = 0.5f * k;
  s.bones[1].boxMin[0] = -0.25f;
  s.bones[1].boxMax[2] = 2.5f;
  s.ComputeBounds();

  KobMeshData m;
  m.tag = 100;
  m.skinned = 1;
  m.subMeshes.push_back(s);
  KobSubMesh second = Quad(-0.5f);
  second.material = "other";
  second.tag = 100;
  // The mask and the vectors have to agree about which streams exist, so the colours leave both.
  second.attributeMask = KobSubMesh::kPositions;
  second.colors.clear();
  m.subMeshes.push_back(second);
  // The box is taken once both sub-meshes are in. The quad reaches y = 1, so the y extent, from
  // -0.6, is 1.6 like the x extent.
  m.ComputeBounds();
  return m;
}

// One set of write options with the errors it may cause. A step of 0 demands equality, because
// EXPECT_NEAR accepts a difference up to and including its tolerance.
struct FormatCase {
  const char* label;
  KobWriteOptions options;
  float positionStep;  // largest error of a read-back position
  float vectorStep;    // of normals and tangents
  // When true, uv0 may be off by 1/32767; when false it must come back unchanged.
  bool uv0Compact;
};

void ExpectNear3(const KobFloat3& a, const KobFloat3& b, float tolerance) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tolerance) << "component " << k;
}

TEST(KobMeshIoTest, EveryStreamRoundTripsInEveryStorageFormat) {
  // Mesh extent 1.6 is raised to E = 1.6 (x); 16-bit steps are E / 32767, 8-bit ones E / 127.
  const FormatCase cases[] = {
      {"floats", {0, 0, 0, 0}, 0, 0, false},
      {"16-bit", {1, 1, 0.0005f, 1}, 1.6f / 32767 * 1.01f, 1.0f / 32767, true},
      {"8-bit", {2, 2, 0.01f, 1}, 1.6f / 127 * 1.01f, 1.0f / 127, true},
      {"mixed", {2, 0, 0.0005f, 0}, 1.6f / 32767 * 1.01f, 1.0f / 127, false},
  };
  const KobMeshData original = FullMesh();
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.label);
    bool written = false;
    const std::string bytes = WriteBody(original, c.options, 0, &written);
    ASSERT_TRUE(written);
    KobMeshData back;
    ASSERT_TRUE(ReadBody(bytes, back));
    EXPECT_EQ(back.tag, 100u);
    EXPECT_EQ(back.skinned, 1);
    // The mesh box must match exactly even where 8-bit positions may be off by about 0.0127. The
    // box of the sub-mesh, checked further down, is held only to the position step.
    EXPECT_EQ(back.bounds, original.bounds);
    ASSERT_EQ(back.subMeshes.size(), 2u);
    const KobSubMesh& a = original.subMeshes[0];
    const KobSubMesh& b = back.subMeshes[0];
    EXPECT_EQ(b.attributeMask, a.attributeMask);
    EXPECT_EQ(b.vertexCount, 9u);
    EXPECT_EQ(b.triangles, a.triangles);
    EXPECT_EQ(b.triangleCount, 8u);
    EXPECT_EQ(b.material, "body_mat");
    EXPECT_EQ(b.textures, a.textures);
    EXPECT_EQ(b.tag, 100u);
    EXPECT_EQ(b.colors, a.colors);
    for (std::uint32_t v = 0; v < 9; ++v) {
      SCOPED_TRACE(v);
      ExpectNear3(b.positions[v], a.positions[v], c.positionStep);
      ExpectNear3(b.normals[v], a.normals[v], c.vectorStep);
      for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(b.tangents[i][v][k], a.tangents[i][v][k], c.vectorStep);
      }
      const float uvStep = c.uv0Compact ? 1.0f / 32767 : 0;
      EXPECT_NEAR(b.uv[0][v][0], a.uv[0][v][0], uvStep);
      EXPECT_NEAR(b.uv[0][v][1], a.uv[0][v][1], uvStep);
      EXPECT_EQ(b.uv[1][v], a.uv[1][v]);  // crosses 1: always floats
      EXPECT_EQ(b.uv[3][v], a.uv[3][v]);
      for (int k = 0; k < 4; ++k) {
        // An index picks a bone, so it must be exact; a weight may lose a step.
        EXPECT_EQ(b.skin[v].nodeindices[k], a.skin[v].nodeindices[k]);
        EXPECT_NEAR(b.skin[v].nodeweights[k], a.skin[v].nodeweights[k], 1.0f / 255);
      }
    }
    ASSERT_EQ(b.bones.size(), 2u);
    EXPECT_EQ(b.bones[0].node, 3);
    EXPECT_EQ(b.bones[1].node, 9);
    // The matrix comes back bit for bit in each format, so the storage options leave bones alone.
    EXPECT_EQ(0, std::memcmp(b.bones[1].matrix, a.bones[1].matrix, sizeof(a.bones[1].matrix)));
    EXPECT_EQ(b.bones[1].boxMin[0], -0.25f);
    EXPECT_EQ(b.bones[1].boxMax[2], 2.5f);
    // Bounds are recomputed from the read positions.
    EXPECT_NEAR(b.bounds.max[0], 0.8f, c.positionStep);
    const KobSubMesh& second = back.subMeshes[1];
    EXPECT_EQ(second.material, "other");
    // The quad went out with positions alone. Because the mesh is marked skinned, it comes back
    // with a skin stream too, one entry for each of its 4 vertices.
    EXPECT_EQ(second.attributeMask, KobSubMesh::kPositions | KobSubMesh::kSkin);  // skinned body
    EXPECT_EQ(second.skin.size(), 4u);
    ExpectNear3(second.positions[2], original.subMeshes[1].positions[2], c.positionStep);
  }
}

TEST(KobMeshIoTest, QuantisationFollowsPrecisionAndExtent) {
  struct Case {
    Aabb bounds;
    float precision;
    std::int32_t format;
    float offset[3];
    // One value serves the three axes: the frame is a cube with the side E, not the box itself.
    float scale;
  } cases[] = {
      // Every extent raised to 1: E = 1 > 0.1275 but <= 32.7675: 16 bits.
      {Aabb(0, 0, 0, 0.2f, 0.1f, 0.1f), 0.0005f, KobSubMesh::kShort, {0.1f, 0.05f, 0.05f}, 1},
      {Aabb(-20, 0, 0, 20, 1, 1), 0.0005f, KobSubMesh::kFloat, {0, 0, 0}, 0},  // 40 > 32.7675
      {Aabb(0, 0, 0, 2, 3, 1), 0.0005f, KobSubMesh::kShort, {1, 1.5f, 0.5f}, 3},
      {Aabb(0, 0, 0, 2, 3, 1), 0.02f, KobSubMesh::kByte, {1, 1.5f, 0.5f}, 3},  // 3 <= 5.1
      {Aabb(0, 0, 0, 0.2f, 0.1f, 0.1f), 0, KobSubMesh::kFloat, {0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.precision);
    // An empty sub-mesh keeps positions of its own out of the choice, so c.bounds alone sets the
    // frame.
    KobSubMesh s;
    KobWriteOptions options;
    options.positionPrecision = c.precision;
    const KobQuantization q = s.ChooseQuantization(options, c.bounds);
    EXPECT_EQ(q.positionFormat, c.format);
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(q.positionOffset[k], c.offset[k]);
      EXPECT_FLOAT_EQ(q.positionScale[k], c.scale);
    }
  }
}

// The writer has to fit its frame to the positions it writes and not rely on the stored box. The
// tolerance is one step of a frame with extent 30, about 0.0009.
TEST(KobMeshIoTest, StaleBoundsStillHoldEveryWrittenPosition) {
  KobMeshData mesh;
  mesh.subMeshes.push_back(Quad(0));
  mesh.ComputeBounds();
  mesh.subMeshes[0].positions[2] = {30, 1, 0};  // moved after the bounds were computed
  // In the stale frame (extent 1) x = 30 would lie far outside the 16-bit range.
  KobMeshData back;
  ASSERT_TRUE(ReadBody(WriteBody(mesh, KobWriteOptions::GameLoader()), back));
  for (int v = 0; v < 4; ++v)
    ExpectNear3(back.subMeshes[0].positions[v], mesh.subMeshes[0].positions[v], 30.0f / 32767);
}

TEST(KobMeshIoTest, TheEngineReadsTheQuantisationFrameAndDecodesTheSamePositions) {
  // Declared first, so it is destroyed last, after the model data and the geometry below.
  testkit::FakeVideo video;
  KobMeshData mesh;
  mesh.tag = 100;
  KobSubMesh s = Quad(0);
  s.tag = 100;
  s.material = "quad_mat";
  // Three corners at z = 0.1 and one at 0 give the box a depth, so the z offset becomes 0.05 and
  // differs from the other two axes.
  for (auto& p : s.positions) p[2] = 0.1f;
  s.positions[2] = {0.2f, 0.1f, 0.0f};
  s.ComputeBounds();
  mesh.subMeshes.push_back(s);
  mesh.ComputeBounds();
  const std::string file = kobtest::ModelFileWithBody(mesh, KobWriteOptions::GameLoader());
  auto data = std::make_shared<kiv::scene::ModelData>(kiv::String("kob_quantised"));
  data->params.defaultTechnique = 0;
  data->params.loadTextures = 0;
  data->SetStream(std::make_unique<kiv::MemoryStream>(file.data(), static_cast<std::uint32_t>(file.size())));
  ASSERT_TRUE(data->Load());
  ASSERT_EQ(data->meshes.size(), 1u);
  ASSERT_TRUE(data->meshes[0].levels[0]);
  ASSERT_EQ(data->meshes[0].levels[0]->subMeshes.size(), 1u);
  kiv::scene::SubMesh& sub = *data->meshes[0].levels[0]->subMeshes[0];
  ASSERT_TRUE(sub.valid);
  EXPECT_EQ(sub.formatFlags & 3, 1u);         // positions in 16 bits
  EXPECT_EQ((sub.formatFlags >> 2) & 3, 2u);  // normal format 2 as asked (no normals stored)
  EXPECT_EQ(sub.vertexCount, 4);
  EXPECT_EQ(sub.indexCount, 6u);
  EXPECT_STREQ(sub.material.CStr(), "quad_mat");
  // Bounds (0, 0, 0)-(1, 1, 0.1): E = 1, offset at the centre.
  const float offset[3] = {0.5f, 0.5f, 0.05f};
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(sub.positionOffset[k], offset[k]);
    EXPECT_FLOAT_EQ(sub.positionScale[k], 1);
  }
  // The geometry is loaded explicitly before GetGeometry is asked for it; Load alone has only been
  // relied on for the description checked above.
  ASSERT_TRUE(sub.LoadGeometry(kiv::scene::SubMesh::kPositions));
  auto geometry = sub.GetGeometry();
  ASSERT_TRUE(geometry);
  const std::int32_t stream = geometry->FindStream(kiv::String("positions"));
  ASSERT_GE(stream, 0);
  const kiv::video::GeometryStreamDesc desc = geometry->GetStream(stream);
  const std::uint8_t* raw = geometry->MapAttribute(stream, false);
  ASSERT_NE(raw, nullptr);
  for (std::uint32_t v = 0; v < 4; ++v) {
    std::int16_t q[4];
    // The bytes are copied out because `raw` has no promised alignment for 16-bit values. As an
    // example, x = 1 is stored as (1 - 0.5) * 32767 = 16383.5, rounded to a whole number, and
    // decodes to 1 within one step.
    std::memcpy(q, raw + v * desc.stride, sizeof(q));
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(q[k] / 32767.0f * sub.positionScale[k] + sub.positionOffset[k], s.positions[v][k], 1.0f / 32767)
          << v << "," << k;
    }
  }
  geometry->UnmapAttribute(stream);
  const std::uint16_t* indices = geometry->MapIndices(false);
  ASSERT_NE(indices, nullptr);
  // The two triangles of the quad, (0, 1, 2) and (0, 2, 3), as a flat list of 16-bit indices.
  const std::uint16_t expected[6] = {0, 1, 2, 0, 2, 3};
  EXPECT_EQ(0, std::memcmp(indices, expected, sizeof(expected)));
  geometry->UnmapIndices();
}

}  // namespace
