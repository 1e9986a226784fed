/*
 * Checks the mesh records in memory, with no file or engine involved. Small quads are built,
 * changed by one operation and compared with values worked out by hand. The operations share one
 * rule: a stream named in the mask holds one entry per vertex, so growing, appending and merging
 * must fill gaps and shift indices. Sub-meshes are covered first, then the mesh that holds them,
 * whose merge and bounds build on theirs. Transforms and the swapping of whole streams come last.
 */
#include "Kob/KobMesh.h"

#include <gtest/gtest.h>

#include "KobTestMeshes.h"

namespace {

using kobtest::Quad;

// The default box is the cube from -1 to 1, not an empty one, so code that unites boxes must skip
// records without vertices. The default tags also differ: all bits set for a sub-mesh, 0 for a
// mesh.
TEST(KobMeshTest, NewRecordsHoldTheDefaults) {
  const KobSubMesh s;
  EXPECT_EQ(s.attributeMask, 0u);
  EXPECT_EQ(s.vertexCount, 0u);
  EXPECT_EQ(s.tag, 0xFFFFFFFFu);
  EXPECT_EQ(s.bounds, Aabb(-1, -1, -1, 1, 1, 1));
  const KobMeshData m;
  EXPECT_EQ(m.tag, 0u);
  EXPECT_EQ(m.bounds, Aabb(-1, -1, -1, 1, 1, 1));
  const KobSkinBone b;
  EXPECT_EQ(b.matrix[0], 1);
  EXPECT_EQ(b.matrix[5], 1);
  EXPECT_EQ(b.matrix[1], 0);
  EXPECT_EQ(b.boxMin[2], -1);
}

TEST(KobMeshTest, EnsureStreamAndResizeFillNewEntriesByStream) {
  KobSubMesh s;
  s.EnsureStream(KobSubMesh::kPositions);
  s.Resize(3);
  s.positions[1] = {1, 2, 3};
  s.EnsureStream(KobSubMesh::kColors);
  // Shifting kUv0 by the set number selects the set, so this adds uv[2].
  s.EnsureStream(KobSubMesh::kUv0 << 2);
  s.EnsureStream(KobSubMesh::kSkin);
  EXPECT_EQ(s.attributeMask,
            KobSubMesh::kPositions | KobSubMesh::kColors | (KobSubMesh::kUv0 << 2) | KobSubMesh::kSkin);
  ASSERT_EQ(s.colors.size(), 3u);
  EXPECT_EQ(s.colors[2], 0xFFFFFFFFu);
  EXPECT_EQ(s.uv[2].size(), 3u);
  EXPECT_TRUE(s.uv[0].empty());  // only the named set
  s.positions[1] = {4, 5, 6};
  s.EnsureStream(KobSubMesh::kPositions);  // present: untouched
  EXPECT_EQ(s.positions[1][0], 4);
  // Growing keeps the three old entries and fills the two new ones by stream: white for colours,
  // zero for positions and skin weights.
  s.Resize(5);
  EXPECT_EQ(s.vertexCount, 5u);
  EXPECT_EQ(s.colors[4], 0xFFFFFFFFu);
  EXPECT_EQ(s.skin.size(), 5u);
  EXPECT_EQ(s.skin[4].nodeweights[0], 0);
  EXPECT_EQ(s.positions[4][2], 0);
  EXPECT_TRUE(s.normals.empty());  // absent streams stay absent
  // Shrinking cuts entries off the end, so vertex 1 keeps its values.
  s.Resize(2);
  EXPECT_EQ(s.colors.size(), 2u);
  EXPECT_EQ(s.positions[1][0], 4);
}

TEST(KobMeshTest, AppendPadsMissingStreamsAndOffsetsIndices) {
  // A 4-vertex sub-mesh with normals appended to a 10-vertex one without normals.
  KobSubMesh big = Quad(0);
  // Vertices 4 to 9 have no face yet; the triangle added next uses the last three. The quad brings
  // two triangles, so the count becomes 3.
  big.Resize(10);
  big.triangles.push_back({7, 8, 9});
  big.triangleCount = 3;
  KobSubMesh small = Quad(5);
  small.EnsureStream(KobSubMesh::kNormals);
  for (auto& n : small.normals) n = {0, 0, 1};
  small.colors.clear();
  small.attributeMask &= ~KobSubMesh::kColors;

  big.colors.assign(10, 0xFF00FF00u);
  big.attributeMask |= KobSubMesh::kColors;
  // The result has the streams of both sides. Vertices without a stream on their own side get its
  // filler: zero normals for the first ten, white for the last four.
  big.Append(small);
  EXPECT_EQ(big.vertexCount, 14u);
  EXPECT_EQ(big.triangleCount, 5u);
  ASSERT_EQ(big.normals.size(), 14u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(big.normals[i][2], 0) << i;
  for (int i = 10; i < 14; ++i) EXPECT_EQ(big.normals[i][2], 1) << i;
  EXPECT_EQ(big.positions[11][0], 6);  // second quad vertex at x = 5 + 1
  ASSERT_EQ(big.colors.size(), 14u);
  EXPECT_EQ(big.colors[9], 0xFF00FF00u);
  EXPECT_EQ(big.colors[10], 0xFFFFFFFFu);  // other lacked colours: padded with white
  ASSERT_EQ(big.triangles.size(), 5u);
  // Appended indices move up by the old vertex count: (0, 1, 2) becomes (10, 11, 12).
  EXPECT_EQ(big.triangles[3], (KobTriangle{10, 11, 12}));
  EXPECT_EQ(big.triangles[4], (KobTriangle{10, 12, 13}));
}

// Source and target are the same object, so the old counts, 4 vertices and 2 triangles, must
// decide what is copied; the source grows during the work.
TEST(KobMeshTest, AppendToItselfDoublesTheGeometry) {
  KobSubMesh s = Quad(0);
  s.Append(s);
  EXPECT_EQ(s.vertexCount, 8u);
  EXPECT_EQ(s.triangles.size(), 4u);
  EXPECT_EQ(s.triangles[2], (KobTriangle{4, 5, 6}));
  EXPECT_EQ(s.positions[5], s.positions[1]);
}

TEST(KobMeshTest, CopyReproducesEveryField) {
  KobSubMesh a = Quad(2);
  a.material = "rock";
  a.textures = {"rock.pvr", "rock_n.pvr"};
  a.tag = 100;
  a.bones.resize(2);
  a.bones[1].node = 7;
  a.EnsureStream(KobSubMesh::kSkin);
  a.skin[3].nodeindices[0] = 1;
  a.bounds = Aabb(-5, -5, -5, 5, 5, 5);  // kept as is, not recomputed
  // The target starts as a different quad, so a field that Copy leaves out would keep a wrong
  // value.
  KobSubMesh b = Quad(9);
  b.Copy(a);
  EXPECT_EQ(b.vertexCount, 4u);
  EXPECT_EQ(b.attributeMask, a.attributeMask);
  EXPECT_EQ(b.positions, a.positions);
  EXPECT_EQ(b.triangles, a.triangles);
  EXPECT_EQ(b.material, "rock");
  EXPECT_EQ(b.textures, a.textures);
  EXPECT_EQ(b.tag, 100u);
  ASSERT_EQ(b.bones.size(), 2u);
  EXPECT_EQ(b.bones[1].node, 7);
  EXPECT_EQ(b.skin[3].nodeindices[0], 1);
  EXPECT_EQ(b.bounds, a.bounds);
}

TEST(KobMeshTest, MergeNeedsTheSameMaterialByteForByte) {
  KobSubMesh a = Quad(0);
  a.material = "Rock";
  a.bones.resize(1);
  KobSubMesh b = Quad(3);
  b.material = "rock";
  b.bones.resize(2);
  b.bones[0].node = 4;
  // "Rock" and "rock" differ in case, which is enough to refuse the merge, and a refusal leaves
  // the target as it was.
  EXPECT_FALSE(a.Merge(b));
  EXPECT_EQ(a.vertexCount, 4u);
  b.material = "Rock";
  ASSERT_TRUE(a.Merge(b));
  EXPECT_EQ(a.vertexCount, 8u);
  ASSERT_EQ(a.bones.size(), 3u);
  // The bones of `b` follow the single bone of `a`, so b.bones[0] is now at index 1.
  EXPECT_EQ(a.bones[1].node, 4);
  EXPECT_EQ(a.bounds, Aabb(0, 0, 0, 4, 1, 0));  // recomputed over both quads
}

TEST(KobMeshTest, MeshMergePairsSubMeshesByPosition) {
  KobMeshData a;
  a.tag = 5;
  a.subMeshes.push_back(Quad(0));
  a.subMeshes[0].material = "a";
  KobMeshData b;
  b.tag = 0xFFFFFFFFu;  // -1 as signed: smaller than 5
  b.subMeshes.push_back(Quad(10));
  b.subMeshes[0].material = "b";
  b.subMeshes.push_back(Quad(20));
  b.subMeshes[1].material = "a";  // position 1: no partner, appended although the material matches 0
  // Sub-mesh 0 of each side is compared first: "b" does not match "a", so it is appended at index
  // 1, and the second one follows at index 2. The tag stays 5 because the larger signed value
  // wins.
  a.Merge(b);
  EXPECT_EQ(a.tag, 5u);
  ASSERT_EQ(a.subMeshes.size(), 3u);
  EXPECT_EQ(a.subMeshes[0].vertexCount, 4u);
  EXPECT_EQ(a.subMeshes[1].material, "b");
  EXPECT_EQ(a.subMeshes[2].material, "a");
  EXPECT_EQ(a.bounds, Aabb(0, 0, 0, 21, 1, 0));

  KobMeshData c;
  c.subMeshes.push_back(Quad(0));
  c.subMeshes[0].material = "a";
  // This time the pair at position 0 shares the material "a" and is merged into 8 vertices; the
  // other two have no partner and are appended.
  c.Merge(a);
  ASSERT_EQ(c.subMeshes.size(), 3u);
  EXPECT_EQ(c.subMeshes[0].vertexCount, 8u);  // merged with a's first sub-mesh
}

TEST(KobMeshTest, ComputeBoundsSkipsEmptySubMeshes) {
  KobMeshData m;
  // A mesh without sub-meshes gets a box of zeros, whereas a sub-mesh without positions keeps the
  // box it had.
  m.ComputeBounds();
  EXPECT_EQ(m.bounds, Aabb(0, 0, 0, 0, 0, 0));
  m.subMeshes.emplace_back();  // no vertices; its default box must not count
  m.subMeshes.push_back(Quad(3));
  m.subMeshes.push_back(Quad(-2));
  m.ComputeBounds();
  EXPECT_EQ(m.bounds, Aabb(-2, 0, 0, 4, 1, 0));

  KobSubMesh s;
  s.bounds = Aabb(1, 2, 3, 4, 5, 6);
  s.ComputeBounds();  // no positions: unchanged
  EXPECT_EQ(s.bounds, Aabb(1, 2, 3, 4, 5, 6));
}

TEST(KobMeshTest, MirrorTransformNegatesAndFlipsWinding) {
  KobSubMesh s = Quad(1);
  s.EnsureStream(KobSubMesh::kNormals);
  s.EnsureStream(KobSubMesh::kTangents0);
  s.normals[0] = {0.6f, 0, 0.8f};
  s.tangents[0][0] = {1, 0, 0, -1};
  const float mirror[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Negating one axis turns the faces inside out, so each triangle swaps its first and last index.
  // The tangent direction is mirrored but its w is kept.
  s.Transform(mirror);
  EXPECT_EQ(s.positions[1], (KobFloat3{-2, 0, 0}));
  EXPECT_EQ(s.positions[2], (KobFloat3{-2, 1, 0}));
  EXPECT_FLOAT_EQ(s.normals[0][0], -0.6f);
  EXPECT_FLOAT_EQ(s.normals[0][2], 0.8f);
  EXPECT_EQ(s.tangents[0][0], (KobFloat4{-1, 0, 0, -1}));
  EXPECT_EQ(s.triangles[0], (KobTriangle{2, 1, 0}));
  EXPECT_EQ(s.triangles[1], (KobTriangle{3, 2, 0}));
}

TEST(KobMeshTest, GeneralTransformMovesPositionsAndKeepsNormalsPerpendicular) {
  KobSubMesh s = Quad(0);
  s.EnsureStream(KobSubMesh::kNormals);
  s.normals[0] = {0, 0, 1};
  s.normals[1] = {1, 1, 0};  // any length is kept
  // Scale x by 2, shear y into x, translate.
  const float m[16] = {2, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
  s.Transform(m);
  EXPECT_EQ(s.positions[2], (KobFloat3{8, 7, 7}));    // (1, 1, 0) -> (2 + 1 + 5, 1 + 6, 7)
  EXPECT_EQ(s.triangles[0], (KobTriangle{0, 1, 2}));  // positive determinant: winding kept
  EXPECT_FLOAT_EQ(s.normals[0][2], 1);
  // The surface tangent (1, -1, 0) maps to (1, -1, 0) . A = (2 - 1, -1, 0) = (1, -1, 0); the normal
  // (1, 1, 0) must stay perpendicular to it with its old length.
  const KobFloat3 n = s.normals[1];
  // Treated as a direction like the tangent, the normal would become (3, 1, 0), whose dot product
  // with (1, -1, 0) is 2. The inverse transpose gives (0.5, 0.5, 0), which is perpendicular, and
  // rescaling makes it (1, 1, 0).
  EXPECT_NEAR(n[0] * 1 + n[1] * -1, 0, 1e-6);
  EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 2, 1e-5);
}

TEST(KobMeshTest, SwapStreamsFollowsTheNewListsAndKeepsTheMask) {
  KobSubMesh s = Quad(0);
  const std::uint32_t mask = s.attributeMask;
  std::vector<KobFloat3> p{{1, 1, 1}, {2, 2, 2}};
  std::vector<KobFloat3> n{{0, 0, 1}, {0, 0, 1}};
  std::vector<KobFloat4> t;
  std::vector<std::uint32_t> c{1, 2};
  std::vector<KobFloat2> uv;
  std::vector<KobTriangle> tris{{0, 1, 1}};
  // The counts follow the new positions and triangles, but the mask does not follow the streams,
  // so a caller that adds or drops a stream has to update it. The old contents come back in the
  // arguments.
  s.SwapStreams(p, n, t, c, uv, tris);
  EXPECT_EQ(s.vertexCount, 2u);
  EXPECT_EQ(s.triangleCount, 1u);
  EXPECT_EQ(s.attributeMask, mask);
  EXPECT_EQ(s.normals.size(), 2u);
  EXPECT_EQ(p.size(), 4u);  // the old positions came back
  EXPECT_EQ(tris.size(), 2u);
}

}  // namespace
