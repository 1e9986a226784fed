// The collision definition reader on arbitrary bytes: a refused text keeps no shape, an accepted one
// holds shapes of the six kinds with finite numbers only and lists whose numbers the file could
// hold all together, reading the same bytes again gives the same shapes, and building the physics
// shape never lets Bullet read outside a mesh's arrays (bad meshes are left out).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Physics/CollisionDef.h"
#include "Physics/PhysicsShape.h"
#include "stream/MemoryStream.h"
#include "fuzz_check.h"

namespace {

bool Read(const std::uint8_t* data, std::size_t size, CollisionDef& def) {
  kiv::MemoryViewStream stream(static_cast<const void*>(data), static_cast<std::uint32_t>(size));
  return def.Read(stream, "fuzz.xml");
}

bool AllFinite(const float* values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!std::isfinite(values[i])) return false;
  }
  return true;
}

bool PointsFinite(const std::vector<Point3>& points) {
  return AllFinite(reinterpret_cast<const float*>(points.data()), 3 * points.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  CollisionDef def;
  const bool ok = Read(data, size, def);
  CollisionDef again;
  fuzz::Check(Read(data, size, again) == ok);
  fuzz::Check(again.shapes.size() == def.shapes.size());
  if (!ok) {
    fuzz::Check(def.shapes.empty());
    return 0;
  }
  // Every number of every list takes a byte of the file at least.
  std::uint64_t numbers = 0;
  for (const auto& shape : def.shapes) {
    fuzz::Check(shape->GetKind() >= ShapeDef::kBox && shape->GetKind() <= ShapeDef::kMesh);
    fuzz::Check(AllFinite(shape->position, 3) && AllFinite(shape->rotation, 4) && AllFinite(shape->scale, 3));
    switch (shape->GetKind()) {
      case ShapeDef::kBox: {
        const auto& box = static_cast<const BoxShapeDef&>(*shape);
        fuzz::Check(std::isfinite(box.width) && std::isfinite(box.length) && std::isfinite(box.height));
        break;
      }
      case ShapeDef::kSphere:
        fuzz::Check(std::isfinite(static_cast<const SphereShapeDef&>(*shape).radius));
        break;
      case ShapeDef::kCapsule: {
        const auto& capsule = static_cast<const CapsuleShapeDef&>(*shape);
        fuzz::Check(std::isfinite(capsule.radius) && std::isfinite(capsule.height));
        break;
      }
      case ShapeDef::kCylinder: {
        const auto& cylinder = static_cast<const CylinderShapeDef&>(*shape);
        fuzz::Check(std::isfinite(cylinder.radius) && std::isfinite(cylinder.height));
        break;
      }
      case ShapeDef::kConvexHull: {
        const auto& hull = static_cast<const ConvexHullShapeDef&>(*shape);
        fuzz::Check(hull.simplify);
        fuzz::Check(PointsFinite(hull.points));
        numbers += 3 * hull.points.size();
        break;
      }
      case ShapeDef::kMesh: {
        const auto& mesh = static_cast<const MeshShapeDef&>(*shape);
        fuzz::Check(PointsFinite(mesh.vertices));
        numbers +=
            3 * mesh.vertices.size() + mesh.indices.size() + mesh.materialIds.size() + mesh.triangleMaterials.size();
        break;
      }
    }
  }
  fuzz::Check(numbers <= size);
  fuzz::Check(def.ExtractByPrefix("")->shapes.size() == def.shapes.size());
  PhysicsShape shape(def);
  shape.BuildCollisionShape();
  if (def.shapes.empty()) fuzz::Check(shape.GetCollisionShape() == nullptr);
  return 0;
}
