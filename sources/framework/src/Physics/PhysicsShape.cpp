#include "Physics/PhysicsShape.h"

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btMaterial.h>
#include <BulletCollision/CollisionShapes/btMultimaterialTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexMaterialArray.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <cmath>

#include "Physics/BulletMath.h"
#include "core/FloatCompare.h"
#include "core/Log.h"

namespace {

bool AtOrigin(const ShapeDef& shape) {
  for (float c : shape.position) {
    if (std::fabs(c) > kiv::kFloatEpsilon) return false;
  }
  btScalar yaw = 0, pitch = 0, roll = 0;
  btMatrix3x3(physics_math::ToBulletRotation(shape.rotation)).getEulerZYX(yaw, pitch, roll);
  return std::fabs(yaw) <= kiv::kFloatEpsilon && std::fabs(pitch) <= kiv::kFloatEpsilon &&
         std::fabs(roll) <= kiv::kFloatEpsilon;
}

// Whether the points lie in one plane (or on a line, or are fewer than four): the plane through
// the first point, the point farthest from it and the point farthest from that line holds them all,
// to a millionth of their extent.
bool IsFlat(const std::vector<Point3>& points) {
  if (points.size() < 4) return true;
  auto at = [&](std::size_t i) { return btVector3(points[i][0], points[i][1], points[i][2]); };
  const btVector3 origin = at(0);
  btVector3 far = origin;
  for (std::size_t i = 1; i < points.size(); ++i) {
    if ((at(i) - origin).length2() > (far - origin).length2()) far = at(i);
  }
  const btVector3 axis = far - origin;
  const btScalar extent = axis.length();
  if (!(extent > 0)) return true;
  btVector3 normal(0, 0, 0);
  for (std::size_t i = 1; i < points.size(); ++i) {
    const btVector3 n = axis.cross(at(i) - origin);
    if (n.length2() > normal.length2()) normal = n;
  }
  if (!(normal.length2() > 0)) return true;
  normal.normalize();
  const btScalar tolerance = 1e-6f * extent;
  for (const Point3& p : points) {
    const btScalar distance = normal.dot(btVector3(p[0], p[1], p[2]) - origin);
    if (!(std::fabs(distance) <= tolerance)) return false;
  }
  return true;
}

// Why a mesh cannot go to Bullet's tree builders (which would read outside its arrays), or null.
const char* MeshFault(const MeshShapeDef& mesh, std::size_t triangles) {
  const std::size_t vertices = mesh.vertices.size();
  for (std::size_t i = 0; i < 3 * triangles; ++i) {
    if (mesh.indices[i] < 0 || static_cast<std::size_t>(mesh.indices[i]) >= vertices) {
      return "a triangle indexes outside the vertices";
    }
  }
  if (!mesh.materialIds.empty()) {
    if (mesh.triangleMaterials.size() < triangles) return "fewer triangle materials than triangles";
    for (std::size_t t = 0; t < triangles; ++t) {
      if (mesh.triangleMaterials[t] >= mesh.materialIds.size()) return "a triangle indexes outside the materials";
    }
  }
  return nullptr;
}

// Whether the triangle's corners span no area (they coincide or lie on one line). Such a
// triangle cannot be touched, but Bullet's internal-edge pass compares it with every triangle
// whose box meets its own, so many of them in one place take that pass quadratic time.
bool HasNoArea(const MeshShapeDef& mesh, std::size_t triangle) {
  auto corner = [&](std::size_t k) {
    const Point3& p = mesh.vertices[static_cast<std::size_t>(mesh.indices[3 * triangle + k])];
    return btVector3(p[0], p[1], p[2]);
  };
  const btVector3 a = corner(0);
  return (corner(1) - a).cross(corner(2) - a).isZero();
}

}  // namespace

PhysicsShape::PhysicsShape(const CollisionDef& definition) {
  for (const auto& shape : definition.shapes) definition_.shapes.push_back(shape->Clone());
  definition_.bounds = definition.bounds;
  definition_.materialId = definition.materialId;
}

// The compound goes before its children, the mesh shapes before their interfaces and tables.
PhysicsShape::~PhysicsShape() {
  compound_.reset();
  children_.clear();
}

std::uint32_t PhysicsShape::GetMaterialId(std::int32_t, std::int32_t) const { return definition_.materialId; }

void PhysicsShape::BuildCollisionShape() {
  struct Placed {
    const ShapeDef* shape;
    btCollisionShape* child;
  };
  std::vector<Placed> placed;
  for (const auto& shape : definition_.shapes) {
    std::unique_ptr<btCollisionShape> child = BuildChild(*shape);
    if (!child) continue;
    child->setLocalScaling(btVector3(shape->scale[0], shape->scale[1], shape->scale[2]));
    placed.push_back({shape.get(), child.get()});
    children_.push_back(std::move(child));
  }
  if (placed.empty()) return;
  if (placed.size() == 1 && AtOrigin(*placed[0].shape)) {
    root_ = placed[0].child;
  } else {
    compound_ = std::make_unique<btCompoundShape>(true, 0);
    for (const Placed& p : placed) {
      const float* at = p.shape->position;
      compound_->addChildShape(
          btTransform(physics_math::ToBulletRotation(p.shape->rotation), btVector3(at[0], at[1], at[2])), p.child);
    }
    root_ = compound_.get();
  }
  root_->setUserPointer(this);
}

std::unique_ptr<btCollisionShape> PhysicsShape::BuildChild(const ShapeDef& shape) {
  switch (shape.GetKind()) {
    case ShapeDef::kBox: {
      const auto& box = static_cast<const BoxShapeDef&>(shape);
      return std::make_unique<btBoxShape>(btVector3(box.width / 2, box.length / 2, box.height / 2));
    }
    case ShapeDef::kSphere:
      return std::make_unique<btSphereShape>(static_cast<const SphereShapeDef&>(shape).radius);
    case ShapeDef::kCapsule: {
      const auto& capsule = static_cast<const CapsuleShapeDef&>(shape);
      return std::make_unique<btCapsuleShapeZ>(capsule.radius, capsule.height);
    }
    case ShapeDef::kCylinder: {
      const auto& cylinder = static_cast<const CylinderShapeDef&>(shape);
      return std::make_unique<btCylinderShapeZ>(btVector3(cylinder.radius, cylinder.radius, cylinder.height / 2));
    }
    case ShapeDef::kConvexHull: {
      const auto& hull = static_cast<const ConvexHullShapeDef&>(shape);
      auto first = std::make_unique<btConvexHullShape>(reinterpret_cast<const btScalar*>(hull.points.data()),
                                                       static_cast<int>(hull.points.size()), 12);
      // Bullet's simplifier can crash on points in one plane; such a hull stays as given.
      if (!hull.simplify || IsFlat(hull.points)) return first;
      btShapeHull reduced(first.get());
      reduced.buildHull(first->getMargin());
      // The simplifier gives nothing for points it cannot use (not finite): the hull stays as given.
      if (reduced.numVertices() == 0) return first;
      return std::make_unique<btConvexHullShape>(reinterpret_cast<const btScalar*>(reduced.getVertexPointer()),
                                                 reduced.numVertices(), static_cast<int>(sizeof(btVector3)));
    }
    case ShapeDef::kMesh:
      return BuildMesh(static_cast<const MeshShapeDef&>(shape));
  }
  return nullptr;
}

std::unique_ptr<btCollisionShape> PhysicsShape::BuildMesh(const MeshShapeDef& mesh) {
  std::size_t triangles = mesh.indices.size() / 3;
  if (triangles == 0) return nullptr;
  if (const char* fault = MeshFault(mesh, triangles)) {
    KIV_LOG(kiv::kLogError, "[PhysicsShape] mesh '%s' left out: %s", mesh.name.CStr(), fault);
    return nullptr;
  }
  std::size_t flat = 0;
  for (std::size_t t = 0; t < triangles; ++t) flat += HasNoArea(mesh, t) ? 1 : 0;
  // The definition copy is never changed after this, so Bullet may point into its arrays.
  int* indices = const_cast<int*>(mesh.indices.data());
  const std::uint8_t* materials = mesh.triangleMaterials.data();
  std::vector<std::uint8_t> keptMaterials;
  if (flat != 0) {
    KIV_LOG(kiv::kLogWarning, "[PhysicsShape] mesh '%s': %zu triangles of zero area left out", mesh.name.CStr(), flat);
    if (flat == triangles) return nullptr;
    // The triangles that remain in an index array of this shape's own; their materials are copied
    // below like every mesh's.
    std::vector<std::int32_t>& kept = keptIndices_.emplace_back();
    kept.reserve(3 * (triangles - flat));
    for (std::size_t t = 0; t < triangles; ++t) {
      if (HasNoArea(mesh, t)) continue;
      kept.insert(kept.end(), mesh.indices.begin() + static_cast<std::ptrdiff_t>(3 * t),
                  mesh.indices.begin() + static_cast<std::ptrdiff_t>(3 * t + 3));
      if (!mesh.materialIds.empty()) keptMaterials.push_back(mesh.triangleMaterials[t]);
    }
    indices = kept.data();
    materials = keptMaterials.data();
    triangles -= flat;
  }
  btScalar* vertices = const_cast<btScalar*>(reinterpret_cast<const btScalar*>(mesh.vertices.data()));
  const int triangleCount = static_cast<int>(triangles);
  const int vertexCount = static_cast<int>(mesh.vertices.size());

  std::unique_ptr<btBvhTriangleMeshShape> child;
  if (mesh.materialIds.empty()) {
    auto array = std::make_unique<btTriangleIndexVertexArray>(triangleCount, indices, 12, vertexCount, vertices, 12);
    child = std::make_unique<btBvhTriangleMeshShape>(array.get(), true, true);
    meshes_.push_back(std::move(array));
  } else {
    std::vector<btMaterial>& table = materialTables_.emplace_back(mesh.materialIds.size(), btMaterial(0, 0));
    for (std::size_t m = 0; m < table.size(); ++m) {
      table[m].pad[0] = static_cast<int>(mesh.materialIds[m]);
      table[m].pad[1] = 0;
    }
    std::vector<std::int32_t>& perTriangle =
        triangleMaterials_.emplace_back(materials, materials + static_cast<std::ptrdiff_t>(triangleCount));
    auto array = std::make_unique<btTriangleIndexVertexMaterialArray>(
        triangleCount, indices, 12, vertexCount, vertices, 12, static_cast<int>(table.size()),
        reinterpret_cast<unsigned char*>(table.data()), static_cast<int>(sizeof(btMaterial)), perTriangle.data(), 4);
    child = std::make_unique<btMultimaterialTriangleMeshShape>(array.get(), true, true);
    meshes_.push_back(std::move(array));
  }
  auto info = std::make_unique<btTriangleInfoMap>();
  btGenerateInternalEdgeInfo(child.get(), info.get());
  triangleInfos_.push_back(std::move(info));
  return child;
}
