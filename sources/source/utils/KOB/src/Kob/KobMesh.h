#pragma once
// The game's editable mesh geometry: KobMeshData is one level of detail of one mesh, made of
// KobSubMesh records (one per material), each holding a set of optional per-vertex streams.
//
// Both records read and write themselves as one mesh body of the model file (the layout the
// engine's kiv::scene::ModelData reads): the writer quantises positions into a frame shared by all
// sub-meshes of the mesh, stores normals and tangents in the format the caller asks for and packs
// texture coordinates into 16 bits where every triangle allows it. Strings are byte strings.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Math/Aabb.h"

namespace kiv {
class IStream;
class IWritableStream;
namespace scene {
class CheckedReader;
}
}  // namespace kiv

class KobNode;
class KobMeshData;
namespace kob {
class BlockReader;
struct BlockWriter;
}  // namespace kob

using KobFloat2 = std::array<float, 2>;
using KobFloat3 = std::array<float, 3>;
using KobFloat4 = std::array<float, 4>;
// Three vertex indices of one triangle, in winding order.
using KobTriangle = std::array<std::uint32_t, 3>;

// The skin record of one vertex: four bone numbers (into the sub-mesh's bone list) and their weights.
struct KobSkinVertex {
  std::uint8_t nodeindices[4] = {0, 0, 0, 0};
  float nodeweights[4] = {0, 0, 0, 0};
};

// One bone of a skinned sub-mesh.
struct KobSkinBone {
  std::uint16_t node = 0;                                               // index of the scene node that drives the bone
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // in stored order
  float boxMin[3] = {-1, -1, -1};
  float boxMax[3] = {1, 1, 1};
};

// How the caller wants the streams stored.
struct KobWriteOptions {
  std::int32_t normalFormat = 0;   // 0 floats, 1 signed 16-bit, 2 signed 8-bit
  std::int32_t tangentFormat = 0;  // as normalFormat
  float positionPrecision = 0;     // largest acceptable step of a quantised position; 0: floats
  std::uint8_t quantizeUVs = 0;    // store uv sets in 16 bits where every triangle allows it

  // The settings with which the game's model loader writes its scenes.
  static KobWriteOptions GameLoader() { return {2, 2, 0.0005f, 1}; }
};

// Handed unchanged through every writer: the scene nodes being written (in file order, so that node
// pointers turn into indices) and the options.
struct KobWriteContext {
  std::vector<KobNode*> nodes;
  const KobWriteOptions* options = nullptr;

  // The node's position in nodes, or -1. Looked up in an index built on first use (rebuilt when the
  // list's size changes).
  std::int32_t IndexOf(const KobNode* node) const;

 private:
  mutable std::unordered_map<const KobNode*, std::int32_t> index_;
};

// The storage frame of one sub-mesh, shared by its header and its stream readers and writers.
struct KobQuantization {
  float positionOffset[3] = {0, 0, 0};
  float positionScale[3] = {0, 0, 0};
  std::int32_t positionFormat = 0;
  std::int32_t normalFormat = 0;
  std::int32_t tangentFormat = 0;
  std::uint8_t uvCompact[4] = {0, 0, 0, 0};
};

class KobSubMesh {
 public:
  // Stream bits of attributeMask.
  static constexpr std::uint32_t kPositions = 0x001;
  static constexpr std::uint32_t kNormals = 0x002;
  static constexpr std::uint32_t kTangents0 = 0x004;  // tangent set i: kTangents0 << i, i = 0-3
  static constexpr std::uint32_t kColors = 0x040;
  static constexpr std::uint32_t kUv0 = 0x080;   // uv set i: kUv0 << i, i = 0-3
  static constexpr std::uint32_t kSkin = 0x800;  // nodeindices and nodeweights
  static constexpr std::uint32_t kSets = 4;
  static constexpr std::uint32_t kWhiteColor = 0xFFFFFFFFu;  // value of new colour entries

  // Storage formats of the formatFlags codes.
  static constexpr std::int32_t kFloat = 0;
  static constexpr std::int32_t kShort = 1;
  static constexpr std::int32_t kByte = 2;
  static constexpr std::int32_t kAbsent = 3;  // read as all zeros, nothing stored

  std::vector<KobTriangle> triangles;
  std::vector<KobFloat3> positions;
  std::vector<KobFloat3> normals;
  std::vector<std::uint32_t> colors;
  std::vector<KobFloat4> tangents[kSets];
  std::vector<KobFloat2> uv[kSets];
  std::vector<KobSkinVertex> skin;
  std::uint32_t vertexCount = 0;
  std::uint32_t triangleCount = 0;
  std::uint32_t attributeMask = 0;
  std::vector<KobSkinBone> bones;
  std::vector<std::string> textures;
  std::string material;
  Aabb bounds = Aabb::Unit();
  std::uint32_t tag = 0xFFFFFFFFu;

  bool HasStream(std::uint32_t bit) const { return (attributeMask & bit) != 0; }

  // Reads one sub-mesh record (tag first) of a mesh body whose skinned byte is given. False when the
  // stream ended early or a count does not fit the bytes that are there (logged); what was read
  // stays.
  bool Read(kiv::IStream& stream, bool skinned);
  // Writes the sub-mesh record, its vertex data block and, when the mesh body is skinned, its bone
  // block, in the quantisation frame of the mesh it belongs to. False (logged) when a count or
  // text does not fit its 16-bit field.
  bool Write(kiv::IWritableStream& stream, const KobWriteContext& context, const KobMeshData& mesh) const;

  // Becomes a copy of other (what this sub-mesh held before is dropped).
  void Copy(const KobSubMesh& other);
  // Appends other when the material names are equal byte for byte (bones appended, bounds
  // recomputed); false and unchanged otherwise.
  bool Merge(const KobSubMesh& other);
  // Adds other's vertices and triangles after this sub-mesh's own; bounds, bones, material,
  // textures and tag are not touched.
  void Append(const KobSubMesh& other);
  // Sets every present stream to n entries (new entries take the stream's new-entry value).
  void Resize(std::uint32_t n);
  // Creates the stream of the bit with vertexCount new entries unless it exists.
  void EnsureStream(std::uint32_t bit);
  // Bounds = the box of the positions; unchanged without vertices or positions.
  void ComputeBounds();
  // Applies a 4 x 4 row-vector matrix to positions, normals (by the inverse transpose, keeping their
  // length) and tangents (x, y, z by the 3 x 3 part, w kept); a mirroring matrix flips the winding of
  // every triangle. The bounds are recomputed from the moved positions.
  void Transform(const float matrix[16]);
  // Exchanges these six lists with the given ones; vertexCount and triangleCount follow the new
  // positions and triangles; attributeMask and the other streams are left as they are.
  void SwapStreams(std::vector<KobFloat3>& newPositions, std::vector<KobFloat3>& newNormals,
                   std::vector<KobFloat4>& newTangents0, std::vector<std::uint32_t>& newColors,
                   std::vector<KobFloat2>& newUv0, std::vector<KobTriangle>& newTriangles);
  // Reduces the sub-mesh in place by the factor (0-1); defined with the level-of-detail generator.
  void GenerateLods(float factor);

  // The quantisation frame and formats the writer uses for this sub-mesh, in the frame of the box
  // that the whole mesh shares (KobMeshData::QuantizationBox).
  KobQuantization ChooseQuantization(const KobWriteOptions& options, const Aabb& meshBox) const;
  // True when uv set i may be stored in 16 bits: for every triangle the integer parts of its three
  // u agree, those of its three v agree, and the three u (and the three v) lie on one side of 0.
  bool UvSetFitsCompact(std::uint32_t set) const;

  bool Read(kiv::scene::CheckedReader& in, bool skinned);
  // Writes in the given frame box; the skin streams and bone block are written exactly when the
  // mesh body is skinned, so that every reader finds what the body announces.
  bool Write(kiv::IWritableStream& stream, const KobWriteContext& context, const KobWriteOptions& options,
             const Aabb& meshBox, bool skinned) const;

 private:
  // The vertex data block: its size (or packed form), then the streams in file order, then the
  // triangles.
  bool ReadStreams(kiv::scene::CheckedReader& in, const KobQuantization& q, std::uint32_t mask,
                   std::uint32_t indexCount);
  bool WriteStreams(kiv::IWritableStream& stream, const KobQuantization& q, bool skinned) const;
  // One reader per stream kind: it creates its stream, then fills every entry. One writer per
  // stream kind: it writes vertexCount entries when its stream exists (missing entries take the
  // stream's new-entry value). Colours and node indices are written by WriteStreams itself.
  void ReadPositions(kob::BlockReader& in, const KobQuantization& q);
  void ReadNormals(kob::BlockReader& in, const KobQuantization& q);
  void ReadTangents(kob::BlockReader& in, const KobQuantization& q, std::uint32_t set);
  void ReadColors(kob::BlockReader& in);
  void ReadTexCoords(kob::BlockReader& in, const KobQuantization& q, std::uint32_t set);
  void ReadBoneIndices(kob::BlockReader& in);
  void ReadSkinWeights(kob::BlockReader& in);
  bool ReadTriangles(kob::BlockReader& in, std::uint32_t count);
  void WritePositions(kob::BlockWriter& out, const KobQuantization& q) const;
  void WriteNormals(kob::BlockWriter& out, const KobQuantization& q) const;
  void WriteTangents(kob::BlockWriter& out, const KobQuantization& q, std::uint32_t set) const;
  void WriteTexCoords(kob::BlockWriter& out, const KobQuantization& q, std::uint32_t set) const;
  void WriteSkinWeights(kob::BlockWriter& out) const;
  void WriteTriangles(kob::BlockWriter& out) const;
  bool ReadBones(kiv::scene::CheckedReader& in);
  bool WriteBones(kiv::IWritableStream& stream) const;
};

class KobMeshData {
 public:
  std::vector<KobSubMesh> subMeshes;
  Aabb bounds = Aabb::Unit();
  std::uint32_t tag = 0;
  std::uint8_t skinned = 0;
  std::uint8_t reserved = 0;

  // Reads one mesh body into this record. False when the stream ended early or a count does not
  // fit the bytes that are there (logged); what was read stays.
  bool Read(kiv::IStream& stream);
  bool Read(kiv::scene::CheckedReader& in);
  // Writes the mesh body.
  bool Write(kiv::IWritableStream& stream, const KobWriteContext& context) const;
  // Becomes equal to other.
  void Copy(const KobMeshData& other);
  // Folds other in: sub-meshes are paired by position and merged when their materials agree,
  // otherwise appended; the larger tag (signed) wins; bounds are recomputed.
  void Merge(const KobMeshData& other);
  // Bounds = the union of the bounds of the sub-meshes that have vertices; all zero without any.
  void ComputeBounds();
  // Applies the matrix to every sub-mesh, then recomputes the sub-mesh and mesh bounds so that the
  // writer's quantisation frame fits the moved positions.
  void Transform(const float matrix[16]);
  // The box the writer quantises positions in: the bounds, grown to hold every position of every
  // sub-mesh (stale bounds must not push positions outside the stored range).
  Aabb QuantizationBox() const;
};
