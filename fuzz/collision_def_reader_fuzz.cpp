// The collision definition reader on arbitrary bytes: a refused text keeps no shape, an accepted one
// holds shapes of the six kinds whose lists the file could hold, reading the same bytes again gives
// the same shapes, and building the physics shape never lets Bullet read outside a mesh's arrays
// (bad meshes are left out).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Physics/CollisionDef.h"
#include "Physics/PhysicsShape.h"
#include "stream/MemoryStream.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool Read(const std::uint8_t* data, std::size_t size, CollisionDef& def) {
  kiv::MemoryViewStream stream(static_cast<const void*>(data), static_cast<std::uint32_t>(size));
  return def.Read(stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  CollisionDef def;
  const bool ok = Read(data, size, def);
  CollisionDef again;
  Check(Read(data, size, again) == ok);
  Check(again.shapes.size() == def.shapes.size());
  if (!ok) return 0;
  for (const auto& shape : def.shapes) {
    Check(shape->GetKind() >= ShapeDef::kBox && shape->GetKind() <= ShapeDef::kMesh);
    if (shape->GetKind() == ShapeDef::kConvexHull) {
      const auto& hull = static_cast<const ConvexHullShapeDef&>(*shape);
      Check(hull.simplify);
      Check(hull.points.size() <= size);
    }
    if (shape->GetKind() == ShapeDef::kMesh) {
      const auto& mesh = static_cast<const MeshShapeDef&>(*shape);
      Check(mesh.vertices.size() <= size && mesh.indices.size() <= size);
      Check(mesh.materialIds.size() <= size && mesh.triangleMaterials.size() <= size);
    }
  }
  Check(def.ExtractByPrefix("")->shapes.size() == def.shapes.size());
  PhysicsShape shape(def);
  shape.BuildCollisionShape();
  if (def.shapes.empty()) Check(shape.GetCollisionShape() == nullptr);
  return 0;
}
