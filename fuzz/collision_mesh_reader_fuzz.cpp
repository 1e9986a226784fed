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

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  CollisionMesh mesh("fuzz.col");
  mesh.AttachSource(std::make_unique<kiv::MemoryViewStream>(static_cast<const void*>(data),
                                                            static_cast<std::uint32_t>(size)));
  const bool ok = mesh.Load();
  Check(!mesh.source->IsOpen());
  if (!ok) {
    Check(mesh.vertices.empty() && mesh.indices.empty() && mesh.triangleMaterials.empty());
    return 0;
  }
  Check(12ull * mesh.vertices.size() + 7ull * mesh.triangleCount <= size);
  Check(mesh.indices.size() == 3ull * mesh.triangleCount);
  Check(mesh.triangleMaterials.size() == mesh.triangleCount);
  Check(mesh.materialNames.size() == mesh.materialIds.size());
  for (std::uint32_t index : mesh.indices) Check(index < mesh.vertices.size());
  if (!mesh.materialIds.empty()) {
    for (std::uint8_t material : mesh.triangleMaterials) Check(material < mesh.materialIds.size());
  }

  CollisionDef def;
  def.AddShape(*mesh.Clone());
  PhysicsShape shape(def);
  shape.BuildCollisionShape();
  Check((shape.GetCollisionShape() != nullptr) == (mesh.triangleCount > 0));
  return 0;
}
