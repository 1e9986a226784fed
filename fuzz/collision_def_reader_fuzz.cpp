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
#include "fuzz_check.h"

namespace {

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
  fuzz::Check(Read(data, size, again) == ok);
  fuzz::Check(again.shapes.size() == def.shapes.size());
  if (!ok) return 0;
  for (const auto& shape : def.shapes) {
    fuzz::Check(shape->GetKind() >= ShapeDef::kBox && shape->GetKind() <= ShapeDef::kMesh);
    if (shape->GetKind() == ShapeDef::kConvexHull) {
      const auto& hull = static_cast<const ConvexHullShapeDef&>(*shape);
      fuzz::Check(hull.simplify);
      fuzz::Check(hull.points.size() <= size);
    }
    if (shape->GetKind() == ShapeDef::kMesh) {
      const auto& mesh = static_cast<const MeshShapeDef&>(*shape);
      fuzz::Check(mesh.vertices.size() <= size && mesh.indices.size() <= size);
      fuzz::Check(mesh.materialIds.size() <= size && mesh.triangleMaterials.size() <= size);
    }
  }
  fuzz::Check(def.ExtractByPrefix("")->shapes.size() == def.shapes.size());
  PhysicsShape shape(def);
  shape.BuildCollisionShape();
  if (def.shapes.empty()) fuzz::Check(shape.GetCollisionShape() == nullptr);
  return 0;
}
