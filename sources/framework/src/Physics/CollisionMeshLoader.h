#pragma once
// Collision meshes: the triangle meshes level geometry collides against, stored in binary files
// found by name through the stream registry, each read once per level load.
//
// File layout (little-endian, no padding):
//   u32 version (100), u32 V, V x 3 f32 vertices,
//   u8 M, M x (u16 length + bytes) material names, M x u32 material ids (only when M > 0),
//   u32 T, T x (3 x u16 vertex index, u8 material index), u32 E, E x 12 bytes (skipped).
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "KivSystem/Resource.h"
#include "Math/Aabb.h"
#include "Physics/CollisionDef.h"

class CollisionMesh final : public kiv::Resource {
 public:
  static constexpr std::uint32_t kVersion = 100;

  explicit CollisionMesh(kiv::String meshName) : Resource(std::move(meshName)) {}

  // Keeps the stream; always accepted.
  bool AttachSource(std::unique_ptr<kiv::IStream> stream) override;
  // Reads the file from its start. False for another version (nothing else is read), and for a
  // file whose counts run past its end, whose vertices hold a number that is not finite, or whose
  // triangles index past the vertices or materials (logged; the mesh keeps nothing of it).
  bool Load() override;
  void Unload() override {}

  // A new mesh definition with the base defaults and copies of the vertices, indices, material
  // ids and triangle materials (names and bounds are not copied).
  std::unique_ptr<MeshShapeDef> Clone() const;
  // Renames a material: when a material has the old name and a material (not necessarily the
  // same) has the old id, the first such name becomes the new name and the first such id the new
  // id; otherwise nothing changes.
  void RemapMaterial(const kiv::String& oldName, std::uint32_t oldId, const kiv::String& newName, std::uint32_t newId);

  std::vector<Point3> vertices;
  std::vector<kiv::String> materialNames;
  std::vector<std::uint32_t> materialIds;
  std::uint32_t triangleCount = 0;
  std::vector<std::uint32_t> indices;           // three per triangle
  std::vector<std::uint8_t> triangleMaterials;  // one per triangle
  Aabb bounds;
};

// Reads each mesh once per level load and hands it out; users copy it (CollisionMesh::Clone) and
// release it at once. A name whose file is missing is remembered as missing.
class CollisionMeshLoader {
 public:
  // Installs itself as the process-wide loader; the destructor clears that pointer and releases
  // every cached mesh.
  CollisionMeshLoader();
  ~CollisionMeshLoader();
  CollisionMeshLoader(const CollisionMeshLoader&) = delete;
  CollisionMeshLoader& operator=(const CollisionMeshLoader&) = delete;

  static CollisionMeshLoader* Instance();

  // The mesh of that name, or null: a missing file is logged once and answers null from then on;
  // a file that does not load is not cached, so the next call reads it again.
  CollisionMesh* Load(const kiv::String& name);
  // Removes one outstanding load of the mesh.
  void Release(const CollisionMesh* mesh);
  // Forgets a loaded mesh (a user that changed its materials): its cache entry and its outstanding
  // loads go, the mesh is destroyed, and the next load of its name reads the file afresh.
  void Unload(const CollisionMesh* mesh);

  bool IsCached(const kiv::String& name) const { return cache_.count(name) != 0; }
  std::size_t OutstandingCount() const { return outstanding_.size(); }

 private:
  std::unordered_map<kiv::String, std::shared_ptr<CollisionMesh>> cache_;
  std::vector<CollisionMesh*> outstanding_;
};
