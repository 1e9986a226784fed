// The collision mesh reader on arbitrary bytes: reads stay inside the data, a refused file leaves
// the mesh empty, an accepted one holds finite vertices and lists whose sizes and indices agree
// (every vertex index below V, every material index below M when there are materials), and a shape
// built from it gets Bullet's tree exactly when it has a triangle of some area.
#include <cmath>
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
  for (const Point3& vertex : mesh.vertices) {
    fuzz::Check(std::isfinite(vertex[0]) && std::isfinite(vertex[1]) && std::isfinite(vertex[2]));
  }
  for (std::uint32_t index : mesh.indices) fuzz::Check(index < mesh.vertices.size());
  if (!mesh.materialIds.empty()) {
    for (std::uint8_t material : mesh.triangleMaterials) fuzz::Check(material < mesh.materialIds.size());
  }

  CollisionDef def;
  def.AddShape(*mesh.Clone());
  PhysicsShape shape(def);
  shape.BuildCollisionShape();
  bool someArea = false;
  for (std::uint32_t t = 0; t < mesh.triangleCount && !someArea; ++t) {
    const Point3& a = mesh.vertices[mesh.indices[3 * t]];
    const Point3& b = mesh.vertices[mesh.indices[3 * t + 1]];
    const Point3& c = mesh.vertices[mesh.indices[3 * t + 2]];
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    someArea = u[1] * v[2] - u[2] * v[1] != 0 || u[2] * v[0] - u[0] * v[2] != 0 || u[0] * v[1] - u[1] * v[0] != 0;
  }
  fuzz::Check((shape.GetCollisionShape() != nullptr) == someArea);
  return 0;
}
