/*
 * Builds small meshes, reduces them by collapsing vertices, and checks both the collapse graph and
 * the sub-mesh written back from it. A graph test fills an LODMesh through BuildGraph, prices,
 * collapses or reduces vertices, and may then call Apply to write the survivors into a sub-mesh.
 * Other tests go through GenerateSubMeshLods or the level functions, which do that whole path
 * under one settings object. Exact vertex counts can be expected because the number of collapses
 * follows from the candidate count and the factor, while the seeded random source fixes which
 * vertices go. Colours carry source indices, so a survivor can be traced to the vertices it
 * absorbed.
 */
#include "Kob/LodGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "testkit/LodMeshes.h"
#include "testkit/LogCapture.h"

using testkit::ColorIndex;
using testkit::Cube;
using testkit::Grid;
using testkit::SeededRandom;

namespace {

// Every stream the generator writes has vertexCount entries; every index is a vertex; no triangle
// repeats an index.
void ExpectWellFormed(const KobSubMesh& s) {
  // Normals, tangents, colours and uv are expected even when the attribute mask lacks them,
  // because the write-back fills absent streams with zeros. A sub-mesh that has not been through
  // the generator need not pass this check.
  EXPECT_EQ(s.positions.size(), s.vertexCount);
  EXPECT_EQ(s.normals.size(), s.vertexCount);
  EXPECT_EQ(s.tangents[0].size(), s.vertexCount);
  EXPECT_EQ(s.colors.size(), s.vertexCount);
  EXPECT_EQ(s.uv[0].size(), s.vertexCount);
  EXPECT_EQ(s.triangles.size(), s.triangleCount);
  for (const KobTriangle& t : s.triangles) {
    // The assertion leaves only this helper, so the calling test carries on after a bad index.
    for (std::uint32_t i : t) ASSERT_LT(i, s.vertexCount);
    EXPECT_TRUE(t[0] != t[1] && t[1] != t[2] && t[0] != t[2]) << t[0] << " " << t[1] << " " << t[2];
  }
}

// The graph's adjacency agrees with its faces: neighbours are live and mutual, every face a vertex
// lists is live and uses it, every live face's vertices are live, distinct and list the face, and
// the live counts match.
void ExpectConsistentGraph(const LODMesh& mesh, std::int32_t sourceVertexCount) {
  std::int32_t liveVertices = 0;
  for (std::int32_t i = 0; i < sourceVertexCount; ++i) {
    // Graph indices are source indices: a removed vertex leaves a null slot and the others are not
    // renumbered until Apply. That is why the loop runs over the source count and not over the
    // live count.
    const LODVertex* v = mesh.Vertex(i);
    if (!v) continue;
    ++liveVertices;
    for (std::int32_t q : v->neighbours) {
      const LODVertex* n = mesh.Vertex(q);
      ASSERT_NE(n, nullptr) << "vertex " << i << " lists removed neighbour " << q;
      EXPECT_NE(std::find(n->neighbours.begin(), n->neighbours.end(), i), n->neighbours.end())
          << q << " does not list " << i;
    }
    for (std::int32_t f : v->faces) {
      const LODFace& face = mesh.Faces()[static_cast<std::size_t>(f)];
      EXPECT_TRUE(face.alive);
      EXPECT_TRUE(face.vertices[0] == i || face.vertices[1] == i || face.vertices[2] == i);
    }
  }
  EXPECT_EQ(liveVertices, mesh.LiveVertexCount());
  std::int32_t liveFaces = 0;
  // Dead faces stay in the list with alive cleared, so the face numbers held by the vertices
  // remain valid after a collapse.
  for (std::size_t f = 0; f < mesh.Faces().size(); ++f) {
    const LODFace& face = mesh.Faces()[f];
    if (!face.alive) continue;
    ++liveFaces;
    EXPECT_TRUE(face.vertices[0] != face.vertices[1] && face.vertices[1] != face.vertices[2] &&
                face.vertices[0] != face.vertices[2]);
    for (std::int32_t vi : face.vertices) {
      const LODVertex* v = mesh.Vertex(vi);
      ASSERT_NE(v, nullptr) << "face " << f << " uses removed vertex " << vi;
      EXPECT_NE(std::find(v->faces.begin(), v->faces.end(), static_cast<std::int32_t>(f)), v->faces.end());
      for (std::int32_t other : face.vertices) {
        if (other != vi) {
          EXPECT_NE(std::find(v->neighbours.begin(), v->neighbours.end(), other), v->neighbours.end());
        }
      }
    }
  }
  EXPECT_EQ(liveFaces, mesh.LiveFaceCount());
}

// A sub-mesh of positions and normals with the given triangles.
KobSubMesh Shape(std::vector<KobFloat3> positions, std::vector<KobFloat3> normals, std::vector<KobTriangle> triangles) {
  KobSubMesh s;
  s.EnsureStream(KobSubMesh::kPositions);
  s.EnsureStream(KobSubMesh::kNormals);
  // The vertex count comes from this call, so it has to match the positions moved in below. It is
  // taken before the move, while the parameter still holds its elements.
  s.Resize(static_cast<std::uint32_t>(positions.size()));
  s.positions = std::move(positions);
  s.normals = std::move(normals);
  s.triangles = std::move(triangles);
  // Counted from the member, since the parameter has been moved from by now.
  s.triangleCount = static_cast<std::uint32_t>(s.triangles.size());
  return s;
}

// Builds the graph of the sub-mesh (vertices, faces, borders, candidates).
bool BuildGraph(LODMesh& mesh, const KobSubMesh& s) {
  // Adding vertices can fail, for instance when there are fewer positions than vertices. Edges are
  // then not built, and the caller must not go on with the graph.
  if (!mesh.AddVertices(s)) return false;
  mesh.BuildEdges(s);
  return true;
}

// Settings with a seeded random source and a clock that does not move.
LodGeneratorSettings Seeded(std::uint32_t seed) {
  LodGeneratorSettings s;
  s.random = SeededRandom(seed);
  // With the clock frozen, the reported duration is 0 ms, which lets the message test compare the
  // text exactly.
  s.clockMicros = [] { return std::int64_t{0}; };
  return s;
}

// A random source that plays a list of numbers round and round.
std::function<int()> Playing(std::vector<int> numbers) {
  // The position is shared, so copies of the returned function continue one sequence instead of
  // each starting over. The list must not be empty, because the position is taken modulo its size.
  auto at = std::make_shared<std::size_t>(0);
  return [numbers, at] { return numbers[(*at)++ % numbers.size()]; };
}

// Source index of every vertex of the original mesh, by position.
std::map<std::vector<float>, std::uint32_t> SourceByPosition(const KobSubMesh& original) {
  std::map<std::vector<float>, std::uint32_t> map;
  for (std::uint32_t i = 0; i < original.vertexCount; ++i) {
    const auto& p = original.positions[i];
    // Keys are exact float coordinates. This works because a surviving vertex keeps its position
    // bit for bit, and it needs distinct positions in the original: of two equal ones, the later
    // index would win.
    map[{p[0], p[1], p[2]}] = i;
  }
  return map;
}

// Each reduced vertex is an original vertex that kept its place, uv and tangent; its colour is its
// own or that of a vertex that was removed. Returns the source index of every reduced vertex.
std::vector<std::uint32_t> ExpectCarriedFromSources(const KobSubMesh& original, const KobSubMesh& reduced) {
  const auto byPosition = SourceByPosition(original);
  std::vector<std::uint32_t> sources;
  for (std::uint32_t i = 0; i < reduced.vertexCount; ++i) {
    const auto& p = reduced.positions[i];
    auto it = byPosition.find({p[0], p[1], p[2]});
    if (it == byPosition.end()) {
      ADD_FAILURE() << "vertex " << i << " is not an original vertex";
      continue;
    }
    sources.push_back(it->second);
  }
  EXPECT_TRUE(std::is_sorted(sources.begin(), sources.end())) << "survivors keep their order";
  const std::set<std::uint32_t> alive(sources.begin(), sources.end());
  // Sorted order alone would let one source appear twice in a row. Comparing the set size rules
  // that out, so the sources are strictly increasing.
  EXPECT_EQ(alive.size(), sources.size());
  for (std::uint32_t i = 0; i < sources.size(); ++i) {
    const std::uint32_t src = sources[i];
    EXPECT_EQ(reduced.uv[0][i], original.uv[0][src]) << "uv of source " << src;
    if (!original.tangents[0].empty()) {
      EXPECT_EQ(reduced.tangents[0][i], original.tangents[0][src]);
    }
    // A collapse hands the removed vertex's colour to its target, so a survivor may show the index
    // of a vertex that is gone. Showing the index of another live vertex would mean that
    // attributes were mixed up.
    const std::uint32_t colorSource = ColorIndex(reduced.colors[i]);
    EXPECT_TRUE(colorSource == src || !alive.count(colorSource))
        << "vertex " << src << " carries the colour of live vertex " << colorSource;
  }
  return sources;
}

// Counts the lines that contain the text anywhere. A line that holds it twice still counts once.
std::size_t CountAbove(const std::vector<std::string>& lines, const std::string& text) {
  return static_cast<std::size_t>(std::count_if(
      lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Graph building

TEST(LodGraph, GridOutlineIsBorderAndInteriorAreCandidatesInOrder) {
  // In a 10 x 10 grid the outline has 4 x 10 - 4 = 36 vertices, so the border share is 36 / 100 =
  // 0.36 and 64 candidates remain. The 9 x 9 cells give 162 triangles. Candidate order matters
  // because random draws are turned into positions in this list.
  testkit::LogCapture log;
  const KobSubMesh grid = Grid(10, 10);
  LODMesh mesh(SeededRandom(1));
  ASSERT_TRUE(BuildGraph(mesh, grid));

  std::vector<std::int32_t> interior;
  for (std::int32_t y = 0; y < 10; ++y) {
    for (std::int32_t x = 0; x < 10; ++x) {
      const bool outline = x == 0 || y == 0 || x == 9 || y == 9;
      EXPECT_EQ(mesh.Vertex(y * 10 + x)->border, outline) << x << "," << y;
      if (!outline) interior.push_back(y * 10 + x);
    }
  }
  EXPECT_EQ(mesh.BorderCount(), 36);
  ASSERT_EQ(mesh.CandidateCount(), static_cast<std::int32_t>(interior.size()));
  for (std::size_t k = 0; k < interior.size(); ++k)
    EXPECT_EQ(mesh.Candidate(static_cast<std::int32_t>(k)), interior[k]);
  EXPECT_TRUE(log.Contains("[LODsGenerator] statistics on borders: 0.360000"));
  // One "bad edge hash size" line per edge of every face.
  EXPECT_EQ(log.Count("bad edge hash size"), 3u * 162u);
  ExpectConsistentGraph(mesh, 100);
}

// A closed surface has no outline, so nothing is held back from the reduction and the candidate
// count equals the vertex count.
TEST(LodGraph, ClosedMeshHasNoBorder) {
  testkit::LogCapture log;
  const KobSubMesh cube = Cube(4);
  LODMesh mesh;
  ASSERT_TRUE(BuildGraph(mesh, cube));
  EXPECT_EQ(mesh.BorderCount(), 0);
  EXPECT_EQ(mesh.CandidateCount(), static_cast<std::int32_t>(cube.vertexCount));
  EXPECT_EQ(mesh.LiveFaceCount(), static_cast<std::int32_t>(cube.triangleCount));
  EXPECT_TRUE(log.Contains("[LODsGenerator] statistics on borders: 0.000000"));
}

TEST(LodGraph, NeighboursDropOnlyAdjacentRepeats) {
  // Vertex 0 meets 2 in two consecutive faces (kept once) and 1 again after 3 (kept twice).
  KobSubMesh s = Grid(3, 3);
  // Face by face, vertex 0 first gets 1 and 2. The second face offers 2 again, which is the last
  // entry and is skipped, then adds 3. The third skips 3 and appends 1, since the earlier 1 is not
  // adjacent. Code that walks neighbours must therefore expect repeats.
  s.triangles = {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}};
  s.triangleCount = 3;
  LODMesh mesh;
  ASSERT_TRUE(BuildGraph(mesh, s));
  EXPECT_EQ(mesh.Vertex(0)->neighbours, (std::vector<std::int32_t>{1, 2, 3, 1}));
  EXPECT_EQ(mesh.Vertex(0)->faces, (std::vector<std::int32_t>{0, 1, 2}));
}

TEST(LodGraph, FaceNormalIsTheNormalisedAverageOrTheAverageWhenShort) {
  KobSubMesh s = Grid(3, 3);
  // The three faces split the nine vertices between them, so each face has its own set of normals.
  // The first averages to (1/3, 1/3, 1/3), whose length is 1 / sqrt 3, and dividing by that length
  // gives about 0.577 per component. The last averages to zero, where a division would yield NaN.
  s.normals[0] = {1, 0, 0};
  s.normals[1] = {0, 1, 0};
  s.normals[4] = {0, 0, 1};
  for (std::uint32_t i : {2u, 3u, 5u}) s.normals[i] = {3e-8f, 0, 0};
  for (std::uint32_t i : {6u, 7u, 8u}) s.normals[i] = {0, 0, 0};
  s.triangles = {{0, 1, 4}, {3, 5, 2}, {6, 7, 8}};
  s.triangleCount = 3;
  LODMesh mesh;
  ASSERT_TRUE(BuildGraph(mesh, s));
  const float k = 1.0f / std::sqrt(3.0f);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(mesh.Faces()[0].normal[static_cast<std::size_t>(c)], k, 1e-6f);
  EXPECT_FLOAT_EQ(mesh.Faces()[1].normal[0], 3e-8f) << "too short to divide: the average itself";
  EXPECT_EQ(mesh.Faces()[2].normal, (KobFloat3{0, 0, 0}));
}

// ---------------------------------------------------------------------------------------------
// Collapse cost

TEST(LodCost, NearestNeighbourTimesCurvature) {
  // Two faces that meet only at vertex 0, with normals (0, 0, 1) and (2, 0, 1) / sqrt 5: every
  // neighbour sees the same curvature, so the nearest one (3, at distance 1) wins.
  const KobSubMesh s = Shape({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {-1, 0, 0}, {0, -3, 0}},
                             {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}}, {{0, 1, 2}, {0, 3, 4}});
  LODMesh mesh;
  ASSERT_TRUE(BuildGraph(mesh, s));
  mesh.ComputeCost(0);
  const float dot = 1.0f / std::sqrt(5.0f);
  EXPECT_EQ(mesh.Vertex(0)->target, 3);
  // The dot product is about 0.447, so the curvature is (1 - 0.447) / 2 = 0.276. Times the
  // distance this costs 0.276 for vertex 3, 0.553 for vertices 1 and 2, and 0.829 for vertex 4.
  EXPECT_NEAR(mesh.Vertex(0)->cost, 1.0f * (1.0f - dot) / 2.0f, 1e-6f);
}

TEST(LodCost, SharedEdgeIsFreeWhereFacesBend) {
  // Faces (0, 1, 2) and (0, 2, 3) bend along 0-2: collapsing 0 onto 2 keeps both faces' shapes.
  KobSubMesh s = Shape({{0, 0, 0}, {0.1f, 0, 0}, {5, 5, 0}, {0, 0.1f, 0}}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}},
                       {{0, 1, 2}, {0, 2, 3}});
  LODMesh mesh;
  ASSERT_TRUE(BuildGraph(mesh, s));
  mesh.ComputeCost(0);
  EXPECT_EQ(mesh.Vertex(0)->target, 2);
  // Vertex 2 is about 7.07 away and still wins, because both faces of vertex 0 contain it and each
  // finds itself as a perfect match. Vertices 1 and 3 are only 0.1 away but pay for the bend: (1 -
  // 0.894) / 2 x 0.1 is about 0.005, well above this tolerance.
  EXPECT_NEAR(mesh.Vertex(0)->cost, 0.0f, 1e-5f);

  // Coplanar: every collapse is free and the first neighbour wins.
  s.normals[3] = {0, 0, 1};
  LODMesh flat;
  ASSERT_TRUE(BuildGraph(flat, s));
  flat.ComputeCost(0);
  // A later neighbour has to be strictly cheaper to replace the current choice, so equal costs of
  // zero leave the first one in place.
  EXPECT_EQ(flat.Vertex(0)->target, 1);
  EXPECT_EQ(flat.Vertex(0)->cost, 0.0f);
}

TEST(LodCost, VertexWithoutNeighboursIsCheapestAndHasNoTarget) {
  KobSubMesh s = Grid(4, 4);
  // The extra vertex 16 is used by no triangle. It lies on no border and so stays a candidate, and
  // its negative cost puts it below a free collapse, which costs 0.
  s.Resize(17);
  s.positions[16] = {50, 50, 0};
  LODMesh mesh;
  ASSERT_TRUE(BuildGraph(mesh, s));
  mesh.ComputeCost(16);
  EXPECT_EQ(mesh.Vertex(16)->target, -1);
  EXPECT_FLOAT_EQ(mesh.Vertex(16)->cost, -0.01f);
  EXPECT_FALSE(mesh.Vertex(16)->border);
}

// ---------------------------------------------------------------------------------------------
// Collapse

TEST(LodCollapse, TargetTakesFacesAndColourOfRemovedVertex) {
  const KobSubMesh s = Grid(4, 4);
  LODMesh mesh;
  ASSERT_TRUE(BuildGraph(mesh, s));
  // Collapse works from the stored target, so the cost has to be computed first.
  mesh.ComputeCost(5);
  const std::int32_t target = mesh.Vertex(5)->target;
  ASSERT_EQ(target, mesh.Vertex(5)->neighbours.front()) << "flat: the first neighbour is as cheap as any";
  // Collected before the collapse, because vertex 5 and its face list are gone afterwards. Faces
  // that already hold the target are left out: they would use it twice and are removed instead of
  // moved.
  const std::vector<std::int32_t> movedFaces = [&] {
    std::vector<std::int32_t> moved;
    for (std::int32_t f : mesh.Vertex(5)->faces) {
      const auto& v = mesh.Faces()[static_cast<std::size_t>(f)].vertices;
      if (v[0] != target && v[1] != target && v[2] != target) moved.push_back(f);
    }
    return moved;
  }();
  const std::int32_t facesBefore = mesh.LiveFaceCount();

  mesh.Collapse(5);

  EXPECT_EQ(mesh.Vertex(5), nullptr);
  EXPECT_EQ(mesh.LiveVertexCount(), 15);
  EXPECT_EQ(mesh.LiveFaceCount(), facesBefore - 2) << "the two faces over the edge vanish";
  EXPECT_EQ(mesh.Vertex(target)->color, s.colors[5]);
  for (std::int32_t f : movedFaces) {
    const auto& v = mesh.Faces()[static_cast<std::size_t>(f)].vertices;
    EXPECT_TRUE(v[0] == target || v[1] == target || v[2] == target) << "face " << f << " moved to the target";
  }
  // The inner vertices of a 4 x 4 grid are 5, 6, 9 and 10, so losing 5 leaves three candidates.
  EXPECT_EQ(mesh.CandidateCount(), 3);
  ExpectConsistentGraph(mesh, 16);
}

TEST(LodCollapse, RemovedVertexNormalBlendsIntoNeighbours) {
  KobSubMesh s = Grid(3, 3);
  s.normals[4] = {1, 0, 0};
  LODMesh mesh;
  ASSERT_TRUE(BuildGraph(mesh, s));
  // Copied by value, since removing the vertex destroys the list it comes from. Repeats are kept
  // on purpose, as they decide how often the normal is added.
  const std::vector<std::int32_t> neighbours = mesh.Vertex(4)->neighbours;
  mesh.RemoveVertex(4);
  const float k = 1.0f / std::sqrt(2.0f);
  for (std::int32_t q : neighbours) {
    const auto& n = mesh.Vertex(q)->normal;
    // Each listing of 4 adds its normal once: once gives (1, 0, 1) / sqrt 2, twice tilts further.
    const auto times = std::count(neighbours.begin(), neighbours.end(), q);
    if (times == 1) {
      EXPECT_NEAR(n[0], k, 1e-6f);
      EXPECT_NEAR(n[2], k, 1e-6f);
    } else {
      // The neighbours start at (0, 0, 1). A second addition of (1, 0, 0) pushes x past the 0.707
      // that a single one gives, and the result is still scaled back to unit length.
      EXPECT_GT(n[0], k);
    }
    EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5f);
  }
  ExpectConsistentGraph(mesh, 9);
}

TEST(LodCollapse, VertexWithoutTargetLeavesNoFaceBehind) {
  // Coordinates 1e12 units apart and bent faces price every collapse above the no-collapse cost.
  KobSubMesh s = Grid(3, 3);
  for (std::uint32_t i = 0; i < 9; ++i) {
    const auto& p = s.positions[i];
    s.positions[i] = {p[0] * 1.0e12f, p[1] * 1.0e12f, 0};
    const float a = static_cast<float>(i) * 2.0f;
    // Normals that turn by 2 radians from one vertex to the next make the faces disagree strongly,
    // so the curvature stays above zero and the huge distances count in full.
    s.normals[i] = {std::cos(a), std::sin(a), 0.2f};
  }
  LODMesh mesh;
  ASSERT_TRUE(BuildGraph(mesh, s));
  mesh.ComputeCost(4);
  ASSERT_EQ(mesh.Vertex(4)->target, -1);
  mesh.Collapse(4);
  EXPECT_EQ(mesh.Vertex(4), nullptr);
  // The 2 x 2 cells give 8 triangles, and 6 of them touch the centre. With no target to move to,
  // those 6 die with the vertex.
  EXPECT_EQ(mesh.LiveFaceCount(), 2) << "only the corner faces (1, 2, 5) and (3, 7, 6) do not use the centre";
  ExpectConsistentGraph(mesh, 9);
  KobSubMesh out = s;
  mesh.Apply(out);
  EXPECT_EQ(out.vertexCount, 8u);
  EXPECT_EQ(out.triangleCount, 2u);
  ExpectWellFormed(out);
}

// ---------------------------------------------------------------------------------------------
// Reduction

TEST(LodReduce, DrawsSixAndCollapsesTheCheapestFirstDrawn) {
  // Candidates of a 4 x 4 grid plus an unused vertex: 5, 6, 9, 10, 16 (flat: all cost 0, 16 costs
  // -0.01). n = trunc(5 x 0.4) = 2 gives one collapse.
  KobSubMesh s = Grid(4, 4);
  s.Resize(17);
  s.positions[16] = {50, 50, 0};
  {
    // Each collapse draws six times, and each number picks a candidate by its position in the
    // list. This sequence reaches all five, with vertex 16 drawn fifth, so it wins by cost and not
    // by order.
    LODMesh mesh(Playing({0, 1, 2, 3, 4, 0}));
    ASSERT_TRUE(BuildGraph(mesh, s));
    ASSERT_EQ(mesh.CandidateCount(), 5);
    mesh.Reduce(0.4f);
    EXPECT_EQ(mesh.Vertex(16), nullptr) << "the lonely vertex wins wherever it is drawn";
    EXPECT_EQ(mesh.LiveVertexCount(), 16);
  }
  {
    // The lonely vertex, at position 4, is not drawn here, so the drawn candidates all cost 0 and
    // the first, vertex 10 at position 3, goes.
    LODMesh mesh(Playing({3, 1, 8, 0, 2, 1}));  // draws 10, 6, 10 (8 mod 5), 5, 9, 6
    ASSERT_TRUE(BuildGraph(mesh, s));
    mesh.Reduce(0.4f);
    EXPECT_EQ(mesh.Vertex(10), nullptr) << "equal costs: the first drawn goes";
    EXPECT_EQ(mesh.LiveVertexCount(), 16);
    ExpectConsistentGraph(mesh, 17);
  }
}

TEST(LodReduce, NoCollapseBelowTwoAndNoRandomDrawn) {
  // 17 x 12 grid: 150 interior vertices; factor 0.01 gives n = 1.
  KobSubMesh s = Grid(17, 12);
  const std::vector<KobTriangle> kept = s.triangles;
  // One degenerate triangle sits inside the list and one at its end, to show that dropping them
  // does not disturb the order. The message going in already reports 352, the count without them.
  s.triangles.insert(s.triangles.begin() + 3, KobTriangle{4, 4, 5});
  s.triangles.push_back({7, 8, 7});
  s.triangleCount = static_cast<std::uint32_t>(s.triangles.size());
  testkit::LogCapture log;
  // 150 x 0.01 = 1.5 is cut to 1, and n - 1 collapses means none. The random source fails the test
  // if it is called at all.
  LODMesh mesh([] {
    ADD_FAILURE() << "no vertex is drawn";
    return 0;
  });
  ASSERT_TRUE(BuildGraph(mesh, s));
  ASSERT_EQ(mesh.CandidateCount(), 150);
  mesh.Reduce(0.01f);
  mesh.Apply(s);
  EXPECT_EQ(s.vertexCount, 17u * 12u);
  EXPECT_EQ(s.triangles, kept) << "degenerate triangles are dropped, the others kept in order";
  EXPECT_EQ(s.triangleCount, kept.size());
  EXPECT_TRUE(log.Contains("[LODsGenerator] calculator  in: vertices: 204, triangles, 352"));
  EXPECT_TRUE(log.Contains("[LODsGenerator] calculator out: vertices: 204, triangles: 352"));
}

struct GridCase {
  std::uint32_t w, h;
  float factor;
  std::uint32_t seed;
};

class LodGridReduce : public ::testing::TestWithParam<GridCase> {};

TEST_P(LodGridReduce, BorderSurvivesAndAttributesFollowTheirVertices) {
  const GridCase c = GetParam();
  const KobSubMesh original = Grid(c.w, c.h);
  KobSubMesh s = original;
  testkit::LogCapture log;
  const auto interior = static_cast<std::int32_t>((c.w - 2) * (c.h - 2));
  // The product is cut toward zero and one less than that is removed. For the 10 x 10 grid at 0.5,
  // 64 interior vertices give n = 32, so 31 go and 69 of 100 stay. Values of n below 2 remove
  // nothing, which also keeps the count from turning negative.
  const auto n = static_cast<std::int32_t>(static_cast<float>(interior) * c.factor);
  const std::int32_t removed = n >= 2 ? n - 1 : 0;

  LODMesh mesh(SeededRandom(c.seed));
  ASSERT_TRUE(BuildGraph(mesh, s));
  mesh.Reduce(c.factor);
  EXPECT_EQ(mesh.LiveVertexCount(), static_cast<std::int32_t>(c.w * c.h) - removed);
  EXPECT_EQ(mesh.CandidateCount(), interior - removed);
  ExpectConsistentGraph(mesh, static_cast<std::int32_t>(c.w * c.h));
  // Read from the graph before the write-back, so that the written triangle count is compared with
  // an independent number.
  const std::int32_t faces = mesh.LiveFaceCount();
  mesh.Apply(s);

  EXPECT_EQ(s.vertexCount, c.w * c.h - static_cast<std::uint32_t>(removed));
  EXPECT_EQ(s.triangleCount, static_cast<std::uint32_t>(faces));
  EXPECT_EQ(s.attributeMask, original.attributeMask);
  ExpectWellFormed(s);
  const auto sources = ExpectCarriedFromSources(original, s);
  const std::set<std::uint32_t> alive(sources.begin(), sources.end());
  for (std::uint32_t y = 0; y < c.h; ++y) {
    for (std::uint32_t x = 0; x < c.w; ++x) {
      // Border vertices are not candidates and can only be collapse targets, so the whole outline
      // must survive at any factor.
      if (x == 0 || y == 0 || x == c.w - 1 || y == c.h - 1) {
        EXPECT_TRUE(alive.count(y * c.w + x)) << "border vertex " << x << "," << y;
      }
    }
  }
  EXPECT_TRUE(log.Contains("calculator out: vertices: " + std::to_string(s.vertexCount) +
                           ", triangles: " + std::to_string(s.triangleCount)));
}

// The factor 1.0 case is the extreme: n equals the number of candidates, and one interior vertex
// is still left.
INSTANTIATE_TEST_SUITE_P(Grids, LodGridReduce,
                         ::testing::Values(GridCase{10, 10, 0.5f, 1}, GridCase{10, 10, 1.0f, 2},
                                           GridCase{33, 21, 0.7f, 3}, GridCase{40, 40, 0.25f, 4},
                                           GridCase{5, 60, 0.9f, 5}));

TEST(LodReduce, ClosedMeshKeepsItsValuesOnEveryVertex) {
  for (std::uint32_t seed : {11u, 12u, 13u}) {
    const KobSubMesh original = Cube(8);
    const auto count = static_cast<std::int32_t>(original.vertexCount);
    KobSubMesh s = original;
    LODMesh mesh(SeededRandom(seed));
    ASSERT_TRUE(BuildGraph(mesh, s));
    mesh.Reduce(0.5f);
    ExpectConsistentGraph(mesh, count);
    mesh.Apply(s);
    const std::int32_t n = count / 2;  // every vertex is a candidate
    // Integer halving matches the cut of count x 0.5. With no border, the full vertex count enters
    // the formula.
    EXPECT_EQ(s.vertexCount, static_cast<std::uint32_t>(count - (n - 1)));
    ExpectWellFormed(s);
    ExpectCarriedFromSources(original, s);
    for (const auto& normal : s.normals) {
      // Normals are blended again and again as vertices vanish, so this shows that each blend ends
      // in a unit vector. The tolerance leaves room for accumulated rounding.
      EXPECT_NEAR(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2], 1.0f, 1e-4f);
    }
  }
}

TEST(LodReduce, SameSeedSameResult) {
  KobSubMesh a = Cube(6), b = Cube(6);
  GenerateSubMeshLods(a, 0.6f, Seeded(77));
  GenerateSubMeshLods(b, 0.6f, Seeded(77));
  EXPECT_EQ(a.triangles, b.triangles);
  EXPECT_EQ(a.positions, b.positions);
  EXPECT_EQ(a.colors, b.colors);
}

TEST(LodReduce, FactorsOutsideTheRangeAreClamped) {
  const KobSubMesh original = Grid(12, 12);
  KobSubMesh one = original, above = original, below = original, nan = original;
  GenerateSubMeshLods(one, 1.0f, Seeded(5));
  GenerateSubMeshLods(above, 1.5f, Seeded(5));
  GenerateSubMeshLods(below, -0.5f, Seeded(5));
  // NaN acts like a factor of 0 and leaves the mesh unreduced. A clamp made of plain comparisons
  // can let NaN through, because each comparison with it is false.
  GenerateSubMeshLods(nan, std::numeric_limits<float>::quiet_NaN(), Seeded(5));
  EXPECT_EQ(above.triangles, one.triangles);
  EXPECT_EQ(above.vertexCount, 144u - 99u);  // 100 candidates, 99 collapses: one interior vertex left
  EXPECT_EQ(below.vertexCount, 144u);
  EXPECT_EQ(below.triangles, original.triangles);
  EXPECT_EQ(nan.vertexCount, 144u);
  ExpectWellFormed(above);
}

// ---------------------------------------------------------------------------------------------
// Write-back

TEST(LodApply, StreamsOutsideTheGraphFollowTheirVerticesAndMaskIsKept) {
  KobSubMesh original = Grid(12, 9);
  original.EnsureStream(KobSubMesh::kUv0 << 1);
  original.EnsureStream(KobSubMesh::kTangents0 << 2);
  original.EnsureStream(KobSubMesh::kSkin);
  for (std::uint32_t i = 0; i < original.vertexCount; ++i) {
    // Each extra stream gets values that differ from vertex to vertex, so a row taken from the
    // wrong source would show. The skin weight holds the source index itself. At 0.8, the 70
    // interior vertices give n = 56, so 55 collapses leave 53 of 108.
    original.uv[1][i] = {original.uv[0][i][0] * 2, original.uv[0][i][1] * 3};
    original.tangents[2][i] = {original.positions[i][0], original.positions[i][1], 7, 1};
    original.skin[i].nodeindices[0] = static_cast<std::uint8_t>(i);
    original.skin[i].nodeweights[0] = static_cast<float>(i);
  }
  KobSubMesh s = original;
  GenerateSubMeshLods(s, 0.8f, Seeded(9));
  ASSERT_LT(s.vertexCount, original.vertexCount);
  const auto sources = ExpectCarriedFromSources(original, s);
  ASSERT_EQ(s.uv[1].size(), s.vertexCount);
  ASSERT_EQ(s.tangents[2].size(), s.vertexCount);
  ASSERT_EQ(s.skin.size(), s.vertexCount);
  for (std::uint32_t i = 0; i < s.vertexCount; ++i) {
    EXPECT_EQ(s.uv[1][i], original.uv[1][sources[i]]);
    EXPECT_EQ(s.tangents[2][i], original.tangents[2][sources[i]]);
    EXPECT_EQ(s.skin[i].nodeweights[0], static_cast<float>(sources[i]));
  }
  EXPECT_EQ(s.attributeMask, original.attributeMask);
}

TEST(LodApply, AbsentStreamsComeBackAsZeros) {
  KobSubMesh s;
  s.EnsureStream(KobSubMesh::kPositions);
  const KobSubMesh grid = Grid(6, 6);
  s.Resize(grid.vertexCount);
  s.positions = grid.positions;
  s.triangles = grid.triangles;
  s.triangleCount = grid.triangleCount;
  GenerateSubMeshLods(s, 1.0f, Seeded(3));
  // The zero-filled arrays exist but their bits stay clear. Code that wants to know whether a
  // stream is really present must ask the mask and not the array size.
  EXPECT_EQ(s.attributeMask, KobSubMesh::kPositions);
  ExpectWellFormed(s);
  for (std::uint32_t i = 0; i < s.vertexCount; ++i) {
    EXPECT_EQ(s.normals[i], (KobFloat3{0, 0, 0}));
    EXPECT_EQ(s.colors[i], 0u);
    EXPECT_EQ(s.uv[0][i], (KobFloat2{0, 0}));
  }
}

TEST(LodApply, TrianglesWithVerticesThatDoNotExistAreDropped) {
  KobSubMesh s = Grid(5, 5);
  const std::size_t before = s.triangles.size();
  s.triangles.push_back({3, 99, 4});
  // This index reads as -1 once converted to the graph's signed type, so the range has to be
  // checked on the unsigned value or against both ends.
  s.triangles.push_back({0xFFFFFFFFu, 1, 2});
  s.triangleCount = static_cast<std::uint32_t>(s.triangles.size());
  testkit::LogCapture log;
  // Factor 0 allows no collapse, so any change in the triangle count comes from dropping the bad
  // ones.
  GenerateSubMeshLods(s, 0.0f, Seeded(1));
  EXPECT_EQ(s.triangles.size(), before);
  ExpectWellFormed(s);
  EXPECT_TRUE(log.Contains("2 triangles use vertices beyond 25, dropped"));
}

TEST(LodApply, MissingPositionsLeaveTheSubMeshAlone) {
  KobSubMesh s = Grid(5, 5);
  s.positions.resize(10);
  // Copied after the positions were cut short, so the comparison is with the input as the
  // generator received it. The failure has to be noticed before anything is written.
  const KobSubMesh before = s;
  testkit::LogCapture log;
  GenerateSubMeshLods(s, 0.5f, Seeded(1));
  EXPECT_EQ(s.vertexCount, before.vertexCount);
  EXPECT_EQ(s.triangles, before.triangles);
  EXPECT_EQ(s.colors, before.colors);
  EXPECT_TRUE(log.Contains("10 positions for 25 vertices, not reduced"));
}

// ---------------------------------------------------------------------------------------------
// Entry points, switch, clock and messages

TEST(LodGenerate, SwitchOffLeavesTheSubMeshAsItIs) {
  const KobSubMesh original = Grid(20, 20);
  KobSubMesh s = original;
  LodGeneratorSettings settings = Seeded(1);
  settings.genLODs = false;
  testkit::LogCapture log;
  GenerateSubMeshLods(s, 0.5f, settings);
  EXPECT_EQ(s.vertexCount, original.vertexCount);
  EXPECT_EQ(s.triangles, original.triangles);
  // The switch is tested before the first message, so a disabled generator is silent as well as
  // idle.
  EXPECT_FALSE(log.Contains("[LODsGenerator]"));
}

struct ClockCase {
  std::int64_t start, end;
  long long ms;
};

TEST(LodGenerate, DurationIsTheDifferenceOfWholeMillisecondsAndNeverNegative) {
  // Each reading is cut to whole milliseconds before subtracting. From 7000999 to 7004000 is 7004
  // - 7000 = 4, though only 3001 microseconds passed, and a step of 1 microsecond across a
  // boundary counts as 1. A clock that runs backwards gives 0.
  for (const ClockCase& c : {ClockCase{7000999, 7004000, 4}, ClockCase{7000000, 7000999, 0},
                             ClockCase{7000999, 7001000, 1}, ClockCase{9000000, 1000000, 0}}) {
    LodGeneratorSettings settings = Seeded(1);
    // Shared, because the settings may copy the clock function and the copies must advance one
    // counter. The first read returns the start and later ones the end.
    auto reads = std::make_shared<int>(0);
    settings.clockMicros = [c, reads] { return (*reads)++ == 0 ? c.start : c.end; };
    testkit::LogCapture log;
    KobSubMesh s = Grid(4, 4);
    GenerateSubMeshLods(s, 0.5f, settings);
    EXPECT_EQ(*reads, 2);
    EXPECT_TRUE(log.Contains("[LODsGenerator] finished in: " + std::to_string(c.ms) + ", ms")) << c.start;
  }
}

TEST(LodGenerate, MessagesAreInfoLinesInOrder) {
  KobSubMesh s = Grid(10, 10, "stone");
  testkit::LogCapture log;
  GenerateSubMeshLods(s, 0.5f, Seeded(2));
  std::vector<std::string> mine;
  for (const std::string& line : log.Lines()) {
    if (line.find("[LODsGenerator]") != std::string::npos) mine.push_back(line);
  }
  // Exactly five lines carry the tag. The edge lines do not, which is why they are checked
  // separately below.
  ASSERT_EQ(mine.size(), 5u);
  const char* expected[] = {
      "[LODsGenerator] material 'stone', reduce factor: 0.50",
      "[LODsGenerator] statistics on borders: 0.360000",
      "[LODsGenerator] calculator  in: vertices: 100, triangles, 162",
      "[LODsGenerator] calculator out: vertices: 69, triangles: ",
      "[LODsGenerator] finished in: 0, ms",
  };
  for (std::size_t i = 0; i < mine.size(); ++i) {
    EXPECT_NE(mine[i].find(expected[i]), std::string::npos) << mine[i];
    EXPECT_NE(mine[i].find(": info: "), std::string::npos) << mine[i];
  }
  for (const std::string& line : log.Lines()) {
    if (line.find("bad edge hash size") != std::string::npos) {
      EXPECT_NE(line.find(": info: "), std::string::npos);
    }
  }
}

// Saves the process-wide settings and puts them back after each test, even when an assertion ends
// it early. Without this, a seeded source or a disabled switch would leak into later tests.
class LodCurrentSettings : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = CurrentLodGeneratorSettings(); }
  void TearDown() override { CurrentLodGeneratorSettings() = saved_; }
  LodGeneratorSettings saved_;
};

TEST_F(LodCurrentSettings, SubMeshMemberUsesTheCurrentSettings) {
  CurrentLodGeneratorSettings() = Seeded(21);
  KobSubMesh a = Grid(9, 9);
  a.GenerateLods(0.5f);
  KobSubMesh b = Grid(9, 9);
  // A fresh source with the same seed is needed here. Sharing the one already used for the first
  // mesh would continue its sequence and pick other vertices.
  GenerateSubMeshLods(b, 0.5f, Seeded(21));
  EXPECT_EQ(a.triangles, b.triangles);
  EXPECT_LT(a.vertexCount, 81u);

  CurrentLodGeneratorSettings().genLODs = false;
  KobSubMesh c = Grid(9, 9);
  c.GenerateLods(0.5f);
  EXPECT_EQ(c.vertexCount, 81u);
}

TEST(LodLevels, OnlySubMeshesAboveAThousandVerticesAreReduced) {
  KobMeshData previous;
  previous.subMeshes.push_back(Grid(40, 25, "exact"));  // 1000 vertices
  previous.subMeshes.push_back(Grid(7, 143, "above"));  // 1001 vertices
  previous.tag = 100;
  KobMeshData level;
  level.subMeshes.push_back(Grid(3, 3, "stale"));
  testkit::LogCapture log;
  // The level number is counted from zero, while the message counts from one, so level 1 is logged
  // as LOD 2. The old content of the target level is replaced, including its tag.
  GenerateLodLevel(previous, level, 1, 0.5f, Seeded(4));

  ASSERT_EQ(level.subMeshes.size(), 2u);
  EXPECT_EQ(level.tag, 100u);
  EXPECT_EQ(level.subMeshes[0].material, "exact");
  // The limit is exclusive: exactly 1000 vertices are copied unchanged, and no material line is
  // logged for them.
  EXPECT_EQ(level.subMeshes[0].vertexCount, 1000u);
  EXPECT_EQ(level.subMeshes[0].triangles, previous.subMeshes[0].triangles);
  EXPECT_EQ(level.subMeshes[1].material, "above");
  // 5 x 141 interior vertices, n = 352: 351 collapses.
  EXPECT_EQ(level.subMeshes[1].vertexCount, 1001u - 351u);
  EXPECT_EQ(previous.subMeshes[1].vertexCount, 1001u) << "the level before is not touched";
  EXPECT_TRUE(log.Contains("[LODsGenerator] LOD: 2"));
  EXPECT_EQ(log.Count("[LODsGenerator] material '"), 1u);
  EXPECT_TRUE(log.Contains("[LODsGenerator] material 'above', reduce factor: 0.50"));
}

TEST_F(LodCurrentSettings, EachLevelIsReducedFromTheOneBefore) {
  CurrentLodGeneratorSettings() = Seeded(8);
  std::vector<KobMeshData> levels(3);
  levels[0].subMeshes.push_back(Grid(40, 60));
  levels[1].subMeshes.push_back(Grid(2, 2));
  testkit::LogCapture log;
  GenerateLodLevels(levels, 0.5f);
  // 2204 interior vertices: n = 1102 (1101 collapses); then 1103 left: n = 551 (550 collapses).
  EXPECT_EQ(levels[0].subMeshes[0].vertexCount, 2400u);
  // The 196 outline vertices survive both steps, so level 1 holds 196 + 1103 = 1299 vertices. That
  // is still above the limit of 1000, so level 2 is reduced again, down to 749.
  EXPECT_EQ(levels[1].subMeshes[0].vertexCount, 2400u - 1101u);
  EXPECT_EQ(levels[2].subMeshes[0].vertexCount, 2400u - 1101u - 550u);
  ExpectWellFormed(levels[2].subMeshes[0]);
  const auto lines = log.Lines();
  EXPECT_EQ(CountAbove(lines, "[LODsGenerator] LOD: 2"), 1u);
  EXPECT_EQ(CountAbove(lines, "[LODsGenerator] LOD: 3"), 1u);
}

TEST_F(LodCurrentSettings, LevelsAreCopiedEvenWithTheSwitchOff) {
  // The switch stops only the reduction. The level is still filled from the one before, so later
  // levels hold full-size geometry instead of being empty.
  CurrentLodGeneratorSettings().genLODs = false;
  std::vector<KobMeshData> levels(2);
  levels[0].subMeshes.push_back(Grid(40, 60));
  GenerateLodLevels(levels, 0.5f);
  ASSERT_EQ(levels[1].subMeshes.size(), 1u);
  EXPECT_EQ(levels[1].subMeshes[0].vertexCount, 2400u);
  EXPECT_EQ(levels[1].subMeshes[0].triangles, levels[0].subMeshes[0].triangles);
}
