#pragma once
// Collision definitions: the collision geometry of a game object as a list of primitive and mesh
// shapes, each with its own name, placement and sizes, plus one material id for the whole
// definition. They come from small XML files found by name through the stream registry, or are
// assembled in code; PhysicsShape turns one into Bullet shapes.
//
//   <def materialId="7">
//     <shape type="sphere" name="head" radius="2" position="1 0 0" scale="1 1 1"/>
//     <shape type="mesh" file="rock.col"/>
//     <shape type="convex hull"><vertices count="4">0 0 0 1 0 0 0 1 0 0 0 1</vertices></shape>
//   </def>
//
// Points are three floats (x, y, z); rotations are engine quaternions (x, y, z, w).
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Math/Aabb.h"
#include "core/KivString.h"

namespace kiv {
class IStream;
}

using Point3 = std::array<float, 3>;
static_assert(sizeof(Point3) == 12, "points are handed to Bullet as packed float triples");

// The abstract base of the six kinds of shape definition.
class ShapeDef {
 public:
  enum Kind : std::int32_t { kBox = 0, kSphere = 1, kCapsule = 2, kCylinder = 3, kConvexHull = 4, kMesh = 5 };

  ShapeDef() = default;
  ShapeDef(const ShapeDef&) = delete;
  ShapeDef& operator=(const ShapeDef&) = delete;
  virtual ~ShapeDef() = default;

  virtual Kind GetKind() const = 0;
  // A deep copy of the same kind.
  virtual std::unique_ptr<ShapeDef> Clone() const = 0;
  // Copies name, position, rotation and scale into another definition.
  virtual void CopyBase(ShapeDef& other) const;
  // The box of the shape in the space of its collision definition: the local box of the kind,
  // turned by the rotation and scaled per axis, then moved by the position.
  Aabb GetLocalBounds() const;

  kiv::String name;
  float position[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 1};
  float scale[3] = {1, 1, 1};

 protected:
  // The box of the kind around its own origin, before rotation, scale and position.
  virtual Aabb GetKindBounds() const = 0;
};

// Full extents along x, y and z.
class BoxShapeDef final : public ShapeDef {
 public:
  Kind GetKind() const override { return kBox; }
  std::unique_ptr<ShapeDef> Clone() const override;
  float width = 0, length = 0, height = 0;

 protected:
  Aabb GetKindBounds() const override;
};

class SphereShapeDef final : public ShapeDef {
 public:
  Kind GetKind() const override { return kSphere; }
  std::unique_ptr<ShapeDef> Clone() const override;
  float radius = 0;

 protected:
  Aabb GetKindBounds() const override;
};

// Along Z; height is the distance between the centres of the two end spheres.
class CapsuleShapeDef final : public ShapeDef {
 public:
  Kind GetKind() const override { return kCapsule; }
  std::unique_ptr<ShapeDef> Clone() const override;
  float radius = 0, height = 0;

 protected:
  Aabb GetKindBounds() const override;
};

// Along Z; height is the full height.
class CylinderShapeDef final : public ShapeDef {
 public:
  Kind GetKind() const override { return kCylinder; }
  std::unique_ptr<ShapeDef> Clone() const override;
  float radius = 0, height = 0;

 protected:
  Aabb GetKindBounds() const override;
};

class ConvexHullShapeDef final : public ShapeDef {
 public:
  Kind GetKind() const override { return kConvexHull; }
  std::unique_ptr<ShapeDef> Clone() const override;
  std::vector<Point3> points;
  bool simplify = true;  // always set when read or cloned

 protected:
  // Minimum and maximum of the points; a hull without points gives the empty box at the origin.
  Aabb GetKindBounds() const override;
};

// A triangle mesh: three vertex indices per triangle; with material ids, one material index per
// triangle into them.
class MeshShapeDef final : public ShapeDef {
 public:
  Kind GetKind() const override { return kMesh; }
  std::unique_ptr<ShapeDef> Clone() const override;
  std::vector<Point3> vertices;
  std::vector<std::int32_t> indices;
  std::vector<std::uint32_t> materialIds;
  std::vector<std::uint8_t> triangleMaterials;

 protected:
  Aabb GetKindBounds() const override;
};

class CollisionDef {
 public:
  CollisionDef() = default;
  CollisionDef(const CollisionDef&) = delete;
  CollisionDef& operator=(const CollisionDef&) = delete;
  CollisionDef(CollisionDef&&) = default;
  CollisionDef& operator=(CollisionDef&&) = default;
  ~CollisionDef() = default;

  // Reads the XML file of that name (through the stream registry) into this empty definition.
  // False, with nothing added, for a missing file, XML that does not parse, a document without
  // "def", a number that is not finite, or lists that together declare more numbers than the file
  // could hold (the last two logged).
  bool Load(const kiv::String& name);
  // The same from an open stream (the stream's whole content) under the file's name, which the log
  // lines give; Load runs it on the file's stream.
  bool Read(kiv::IStream& stream, const kiv::String& name);
  // Appends a clone of the shape and updates the bounds.
  void AddShape(const ShapeDef& shape);
  // A new definition with clones of the shapes whose name begins with the prefix (bytes; an empty
  // prefix takes every shape), in their order, with its bounds and this material id.
  std::shared_ptr<CollisionDef> ExtractByPrefix(const kiv::String& prefix) const;
  // Bounds = the union of the shapes' local bounds; left as they are when there is no shape.
  void UpdateBounds();

  std::vector<std::unique_ptr<ShapeDef>> shapes;
  Aabb bounds = Aabb::Unit();
  std::uint32_t materialId = 0;
};

// The definitions of one level load, by name. Entities take one at a time: Get, optionally
// override the material id, build the shape (which copies the definition), then Remove.
class CollisionDefCache {
 public:
  // Installs itself as the process-wide cache; the destructor clears that pointer.
  CollisionDefCache();
  ~CollisionDefCache();
  CollisionDefCache(const CollisionDefCache&) = delete;
  CollisionDefCache& operator=(const CollisionDefCache&) = delete;

  static CollisionDefCache* Instance();

  // The cached definition of that name, or a newly loaded one (then cached); null when it cannot
  // be loaded (nothing is cached, so the next call tries again).
  CollisionDef* Get(const kiv::String& name);
  // Destroys the entry holding the definition; false for null or a definition it does not hold.
  bool Remove(const CollisionDef* definition);
  void Clear();
  std::size_t Size() const { return definitions_.size(); }

 private:
  std::unordered_map<kiv::String, std::unique_ptr<CollisionDef>> definitions_;
};
