#pragma once
// PhysicsShape: the bridge between a collision definition and Bullet. It keeps its own copy of the
// definition, builds one Bullet collision shape for all of it (the single child itself, or a
// compound of every child) and owns every Bullet object made for it. Immutable once built; bodies
// and ghosts stand on it and must be gone before it is destroyed.
#include <cstdint>
#include <memory>
#include <vector>

#include "Physics/CollisionDef.h"

class btCollisionShape;
class btCompoundShape;
class btStridingMeshInterface;
struct btTriangleInfoMap;
class btMaterial;

class PhysicsShape {
 public:
  // Copies the definition (shapes cloned, bounds and material id copied); BuildCollisionShape
  // then builds the Bullet shape from the copy.
  explicit PhysicsShape(const CollisionDef& definition);
  PhysicsShape(const PhysicsShape&) = delete;
  PhysicsShape& operator=(const PhysicsShape&) = delete;
  virtual ~PhysicsShape();

  // The material id of contacts and ray hits on any part of the shape: the definition's, whatever
  // the part and triangle (hits without part information pass -1, -1).
  virtual std::uint32_t GetMaterialId(std::int32_t part, std::int32_t triangle) const;
  virtual const CollisionDef& GetDefinition() const { return definition_; }

  // Builds the children in definition order and the root: none without children; the child itself
  // when it is the only one and sits at the origin unrotated; otherwise a compound of all of them
  // at their placements. The root's user pointer is this shape. A mesh whose indices reach outside
  // its vertices or materials is left out (logged), and so is a mesh without triangles. Triangles
  // of zero area never reach Bullet (logged with their number); a mesh of nothing else is left out.
  void BuildCollisionShape();

  // The root Bullet shape; null when the definition gave no child.
  btCollisionShape* GetCollisionShape() const { return root_; }

 private:
  std::unique_ptr<btCollisionShape> BuildChild(const ShapeDef& shape);
  std::unique_ptr<btCollisionShape> BuildMesh(const MeshShapeDef& mesh);

  CollisionDef definition_;
  btCollisionShape* root_ = nullptr;
  std::vector<std::unique_ptr<btCollisionShape>> children_;
  std::unique_ptr<btCompoundShape> compound_;
  std::vector<std::unique_ptr<btStridingMeshInterface>> meshes_;
  std::vector<std::unique_ptr<btTriangleInfoMap>> triangleInfos_;
  std::vector<std::vector<btMaterial>> materialTables_;
  // Per-triangle material indices widened to 32 bits: Bullet reads them as integers.
  std::vector<std::vector<std::int32_t>> triangleMaterials_;
  // The indices of meshes that had triangles of zero area, without those triangles.
  std::vector<std::vector<std::int32_t>> keptIndices_;
};
