// The collision mesh reader on arbitrary bytes: reads stay inside the data, a refused file leaves
// the mesh empty, an accepted one holds lists whose sizes and indices agree (every vertex index
// below V, every material index below M when there are materials), and a shape built from it gets
// Bullet's tree exactly when it has triangles.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Physics/CollisionMeshLoader.h"
#include "Physics/PhysicsShape.h"
#include "stream/MemoryStream.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  CollisionMesh mesh("fuzz.col");
  mesh.AttachSource(
      std::make_unique<kiv::MemoryViewStream>(static_cast<const void*>(data), static_cast<std::uint32_t>(size)));
  const bool ok = mesh.Load();
  fuzz::Check(!mesh.source->IsOpen());
  if (!ok) {
    fuzz::Check(mesh.vertices.empty() && mesh.indices.empty() && mesh.triangleMaterials.empty());
    return 0;
  }
  fuzz::Check(12ull * mesh.vertices.size() + 7ull * mesh.triangleCount <= size);
  fuzz::Check(mesh.indices.size() == 3ull * mesh.triangleCount);
  fuzz::Check(mesh.triangleMaterials.size() == mesh.triangleCount);
  fuzz::Check(mesh.materialNames.size() == mesh.materialIds.size());
  for (std::uint32_t index : mesh.indices) fuzz::Check(index < mesh.vertices.size());
  if (!mesh.materialIds.empty()) {
    for (std::uint8_t material : mesh.triangleMaterials) fuzz::Check(material < mesh.materialIds.size());
  }

  CollisionDef def;
  def.AddShape(*mesh.Clone());
  PhysicsShape shape(def);
  shape.BuildCollisionShape();
  fuzz::Check((shape.GetCollisionShape() != nullptr) == (mesh.triangleCount > 0));
  return 0;
}
