#pragma once
// Level-of-detail generator: an edge-collapse reducer on one KobSubMesh.
//
// The reducer builds a vertex-and-face graph with adjacency (LODMesh), marks the vertices that lie on
// an edge used by fewer than two faces as border vertices (they are never removed), then repeatedly
// draws six random interior vertices, prices the collapse of each onto its cheapest neighbour
// (distance times the curvature the collapse would flatten) and collapses the cheapest. The survivors
// are renumbered in their original order and written back: positions, normals, tangents0, colours
// and uv0 come from the graph; the other per-vertex streams (tangents1-3, uv1-3, skin) follow their
// surviving vertices. A collapse keeps the target's position and texture coordinates; the target
// takes the removed vertex's colour and the removed vertex's normal is blended into its neighbours'.
//
// All messages go to the engine log at level 72.
//
// Callers: KobSubMesh::GenerateLods (factor) reduces one sub-mesh with the process-wide settings;
// GenerateLodLevel rebuilds one level of a mesh node from the level before it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Kob/KobMesh.h"

// The switch, random source and clock of the generator.
struct LodGeneratorSettings {
  // The genLODs rendering switch: while off, sub-meshes are left as they are (levels are still
  // copied from the level before).
  bool genLODs = true;
  // Random numbers in [0, RAND_MAX] like the standard library's rand(); empty: std::rand.
  std::function<int()> random;
  // Wall clock in microseconds, for the duration message; empty: gettimeofday.
  std::function<std::int64_t()> clockMicros;

  int Random() const;
  std::int64_t NowMicros() const;
};

// The settings that KobSubMesh::GenerateLods and GenerateLodLevel use. Filled at start-up (the
// application copies its genLODs switch here) before the model loader's thread runs; tests replace
// them and restore them.
LodGeneratorSettings& CurrentLodGeneratorSettings();

// Sub-meshes with more vertices than this are reduced when a level is generated.
constexpr std::uint32_t kLodMinReducedVertices = 1000;

// Reduces the sub-mesh in place with the given settings (KobSubMesh::GenerateLods uses the current
// ones). factor is the share of the interior vertices that the reduction starts from: with n =
// trunc(candidates x factor), n - 1 vertices are removed when n >= 2. Factors outside [0, 1] are
// taken as the nearest end; a NaN factor removes nothing.
void GenerateSubMeshLods(KobSubMesh& subMesh, float factor, const LodGeneratorSettings& settings);

// Level generation of one level of a mesh node: logs the 1-based level number (levelIndex + 1),
// makes level a copy of previous, then reduces every sub-mesh of level with more than
// kLodMinReducedVertices vertices by lodFactor. Callers run it for levels 1, 2, ... in order, so each
// level is reduced from the already reduced one before it.
void GenerateLodLevel(const KobMeshData& previous, KobMeshData& level, std::size_t levelIndex, float lodFactor,
                      const LodGeneratorSettings& settings);
void GenerateLodLevel(const KobMeshData& previous, KobMeshData& level, std::size_t levelIndex, float lodFactor);
// Runs GenerateLodLevel for levels 1 .. size - 1 of the list.
void GenerateLodLevels(std::vector<KobMeshData>& levels, float lodFactor);

// One vertex of the working graph. Vertex and face references are source indices (the vertex's
// index in the sub-mesh) and face numbers (the triangle's place among the kept faces).
struct LODVertex {
  KobFloat3 position{};
  KobFloat3 normal{};
  KobFloat4 tangent{};
  std::uint32_t color = 0;
  KobFloat2 uv{};
  std::int32_t index = 0;
  std::vector<std::int32_t> neighbours;  // vertices that share a face with it (may repeat)
  std::vector<std::int32_t> faces;       // faces that use it
  float cost = 0;                        // cost of its cheapest collapse, when it was last priced
  std::int32_t target = -1;              // neighbour it collapses onto, -1 for none
  bool border = false;                   // lies on an edge used by fewer than two faces
  bool alive = false;
};

struct LODFace {
  std::int32_t vertices[3] = {0, 0, 0};  // in the triangle's order
  KobFloat3 normal{};
  bool alive = false;
};

// The working graph of one sub-mesh; lives for one reduction.
class LODMesh {
 public:
  // random: numbers in [0, RAND_MAX]; empty: std::rand.
  explicit LODMesh(std::function<int()> random = {});
  ~LODMesh();
  LODMesh(const LODMesh&) = delete;
  LODMesh& operator=(const LODMesh&) = delete;

  // One vertex per index 0 .. vertexCount - 1 with the values of its streams (0 where a stream is
  // absent). False (logged) when the positions do not cover vertexCount; the graph stays empty.
  bool AddVertices(const KobSubMesh& subMesh);
  // Faces from the triangles (a triangle with a repeated index, or with an index that is not a
  // vertex, is dropped), adjacency, border marking and the candidate list.
  void BuildEdges(const KobSubMesh& subMesh);
  // Makes trunc(candidates x factor) - 1 collapses (none when that product is below 2).
  void Reduce(float factor);
  // Writes the surviving vertices (renumbered in ascending source index) and faces back.
  void Apply(KobSubMesh& subMesh);

  // Removes the vertex: its normal is blended into each neighbour's, it leaves every neighbour list,
  // and faces that still use it are destroyed with it.
  void RemoveVertex(std::int32_t u);
  // Drops b from a's neighbours when no face of a contains b.
  void PruneNeighbour(std::int32_t a, std::int32_t b);
  // Prices the cheapest collapse of u: fills its cost and target.
  void ComputeCost(std::int32_t u);
  // Collapses u onto its target (faces over the edge are destroyed, the others move to the target);
  // without a target u is removed with its faces.
  void Collapse(std::int32_t u);

  // Inspection. Vertex: null when the index is not a live vertex.
  const LODVertex* Vertex(std::int32_t index) const;
  const std::vector<LODFace>& Faces() const { return faces_; }
  std::int32_t LiveVertexCount() const { return liveVertices_; }
  std::int32_t LiveFaceCount() const { return liveFaces_; }
  std::int32_t CandidateCount() const;
  // Source index of the k-th candidate (0-based, ascending source index).
  std::int32_t Candidate(std::int32_t k) const;
  std::int32_t BorderCount() const { return borderCount_; }

 private:
  class CandidateSet;

  void DestroyFace(std::int32_t f);
  void UpdateFaceNormal(LODFace& face);
  int Random();

  std::function<int()> random_;
  std::vector<LODVertex> vertices_;  // indexed by source index; alive marks the live ones
  std::vector<LODFace> faces_;       // in the sub-mesh's triangle order; alive marks the live ones
  std::int32_t liveVertices_ = 0;
  std::int32_t liveFaces_ = 0;
  std::int32_t borderCount_ = 0;
  std::unique_ptr<CandidateSet> candidates_;
  // Scratch of ComputeCost, kept between calls: the bend between each pair of faces of the vertex,
  // each neighbour's slot (-1 outside a call), the sides and the curvature (-1 until known) of
  // each slot.
  std::vector<float> bend_;
  std::vector<std::int32_t> slot_;
  std::vector<std::vector<std::int32_t>> sides_;
  std::vector<float> slotCurvature_;
};
