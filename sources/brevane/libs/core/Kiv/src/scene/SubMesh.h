#pragma once
// kiv::scene::SubMesh: one drawable piece of one level of detail of a model mesh (one material, one
// vertex layout, one index list). The header is read with the model file; the vertex data is read
// from the model's stream when a geometry is first asked for, and only the streams the materials need
// are uploaded. Skinned sub-meshes with more bones than the hardware limit are skinned on the CPU
// into per-owner bindings.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/KivString.h"
#include "stream/Stream.h"

namespace kiv::video {
class GLES20Geometry;
}

namespace kiv::scene {

class CheckedReader;
struct MeshBody;

// A per-owner geometry: its own position, normal and tangent streams (written when skinning on the
// CPU) over the source geometry, whose remaining streams and indices it links.
struct SubMeshBinding {
  const void* owner = nullptr;
  std::uint32_t requestedMask = 0;
  std::shared_ptr<video::GLES20Geometry> geometry;
  std::shared_ptr<video::GLES20Geometry> source;  // the linked source geometry
  std::uint32_t lastUsedFrame = 0;
};

// The streams the CPU skinning writes, each with its stride in bytes; null streams are skipped.
struct SkinTarget {
  float* positions = nullptr;
  float* normals = nullptr;
  float* tangents = nullptr;
  std::uint32_t positionStride = 12;
  std::uint32_t normalStride = 12;
  std::uint32_t tangentStride = 16;
};

// One vertex of the CPU skinning copy: fixed-size so the loop runs over plain records.
struct SkinVertex {
  std::uint8_t nodes[4] = {0, 0, 0, 0};
  float weights[4] = {0, 0, 0, 0};
  float position[4] = {0, 0, 0, 1};
  float normal[4] = {0, 0, 0, 0};
  float tangent[4] = {0, 0, 0, 0};
};

class SubMesh {
 public:
  static constexpr std::uint32_t kTag = 100;
  static constexpr std::uint32_t kHardwareSkinning = 0x80000000u;
  static constexpr std::uint32_t kBoneRecordSize = 28;
  static constexpr std::uint32_t kBoneSize = kBoneRecordSize + 64;
  // Attribute bits of the streams in the file.
  static constexpr std::uint32_t kPositions = 1u << 0;
  static constexpr std::uint32_t kNormals = 1u << 1;
  static constexpr std::uint32_t kTangents0 = 1u << 2;
  static constexpr std::uint32_t kColors = 1u << 6;
  static constexpr std::uint32_t kUv0 = 1u << 7;
  static constexpr std::uint32_t kAllAttributes = 0x7FF;
  // Idle frames after which a binding is given to another owner, and after which it is released.
  static constexpr std::uint32_t kBindingReuseAge = 20;
  static constexpr std::uint32_t kBindingReleaseAge = 500;

  // Stream names by attribute index: positions, normals, tangents0-3, colors, uv0-3, nodeindices,
  // nodeweights.
  static const std::array<String, 13>& StreamNames();
  // Process-wide counters: bindings handed to a new owner, and binding geometries created.
  static std::uint32_t bindingReuses;
  static std::uint32_t bindingCreations;

  explicit SubMesh(MeshBody* body) : mesh(body) {}
  virtual ~SubMesh();
  SubMesh(const SubMesh&) = delete;
  SubMesh& operator=(const SubMesh&) = delete;

  // Reads a 32-bit tag and, when it is 100, the sub-mesh; false when the tag was not 100 or the
  // record did not fit (then valid tells which).
  virtual bool ReadTagged(IStream& stream);
  // Wanted streams = mask AND the streams in the file; a change drops the geometry and the bindings'
  // geometries so the next request rebuilds them.
  virtual void SetAttributeMask(std::uint32_t mask);
  // Reads the header and, for a skinned body, the bone block, and moves past the vertex data. False
  // for a record that is truncated or whose sizes and counts do not fit the stream.
  virtual bool Read(IStream& stream);

  // The geometry, loaded on the first request with a non-zero requested mask; null when nothing is
  // requested or the vertex data cannot be read.
  std::shared_ptr<video::GLES20Geometry> GetGeometry();
  bool LoadGeometry(std::uint32_t mask);
  void ReleaseGeometry();
  void ReleaseBindings();
  // The owner's binding (reusing one idle for more than 20 frames, clearing those idle for more than
  // 500); null when no geometry can be had.
  SubMeshBinding* GetBinding(const void* owner);
  // CPU skinning of the whole vertex copy: node world matrices in bone order (boneCount of them).
  void SkinVertices(const SkinTarget& destination, std::uint32_t count, const float* const* nodeMatrices) const;

  bool IsSkinned() const;
  bool UsesHardwareSkinning() const { return (formatFlags & kHardwareSkinning) != 0; }
  std::uint16_t BoneNode(std::uint32_t bone) const;
  void BoneBox(std::uint32_t bone, float boxMin[3], float boxMax[3]) const;
  void BindMatrix(std::uint32_t bone, float matrix[16]) const;
  // Skin matrix of a bone: its bind matrix times its node's world matrix.
  void SkinMatrix(std::uint32_t bone, const float world[16], float out[16]) const;
  const std::vector<SkinVertex>& SkinBuffer() const { return skinBuffer; }
  bool valid = true;        // false when the header did not fit
  bool loadFailed = false;  // the vertex data could not be read for the requested streams

  MeshBody* mesh = nullptr;
  std::uint32_t formatFlags = 0;
  std::uint32_t attributeMask = 0;
  std::uint32_t extraWords[2] = {0, 0};
  std::uint32_t copies = 1;
  std::uint32_t dataOffset = 0;
  std::uint32_t dataSize = 0;
  std::uint32_t packedSize = 0;
  std::uint32_t requestedMask = 0;
  float centre[3] = {0, 0, 0};
  float positionOffset[3] = {0, 0, 0};
  float positionScale[3] = {1, 1, 1};
  std::uint16_t vertexCount = 0;
  std::uint32_t indexCount = 0;
  String material;
  std::uint32_t generation = 0;
  std::vector<String> textures;
  std::vector<std::unique_ptr<SubMeshBinding>> bindings;
  std::uint16_t influences = 0;
  std::uint16_t boneCount = 0;
  std::vector<std::uint8_t> boneData;  // boneCount 28-byte records, then boneCount bind matrices
  std::vector<SkinVertex> skinBuffer;
  std::uint32_t skinStride = sizeof(SkinVertex);
  std::shared_ptr<video::GLES20Geometry> geometry;
  std::uint32_t lastUsedFrame = 0;

 private:
  IStream* Stream() const;
  String ModelName() const;
  bool ReadBones(CheckedReader& in);
  bool CopyStream(const std::uint8_t* data, std::uint32_t attribute, std::uint32_t length);
};

// Bytes per vertex of each attribute of a sub-mesh, by attribute index (0-12), as stored in the file.
std::uint32_t StoredStreamStride(std::uint32_t formatFlags, std::uint32_t attribute);

}  // namespace kiv::scene
