#pragma once
// Collision entities: the level's solid geometry. A CollisionEntity (record type "Collision") owns a
// rigid body of the level's physics world built from a box, a named collision definition or a
// collision mesh and tagged with a collision material: static (a mesh), kinematic (moved by its
// entity) or dynamic (its entity follows the simulated body). The body is in the world exactly
// while the entity's update is on; changing that, or destroying the entity, waits for a running
// asynchronous step first, so the world never changes during one.
//
// Collision materials: the low byte is the kind (0 "coll_unspecified", 1 "coll_ground",
// 2 "coll_wall", 3 "coll_character", 4 "coll_platform", 5 "coll_breakable"), bit 8 the flare
// variant inside collision meshes. Ground, wall and platform bodies are in group 64, the others in
// group 1; every body has mask 93.
//
//   "CollisionShape" ("Box", "Mesh", "ShapeDef"), "RespawnPoint" (path), "CollisionMaterial",
//   "ShapeDef", "MeshModel", "OverrideGroundMaterials", "IsDynamic", "Mass", "Friction"
#include <cstdint>

#include "Entities/Base/GameEntity.h"
#include "Entities/Base/GameEntityHandle.h"
#include "Entities/LevelPhysicsLink.h"
#include "mirel/PhysicsClient.h"

class PhysicsBody;
class PhysicsShape;
class RespawnPoint;

class CollisionEntity : public GameEntity, public PhysicsClient {
  DECLARE_TYPE_IDENTITY(CollisionEntity, "CollisionEntity", GameEntity, PhysicsClient)
 public:
  enum ShapeKind : std::int32_t { kShapeBox = 0, kShapeMesh = 1, kShapeDefinition = 2 };
  enum Material : std::uint32_t {
    kMaterialUnspecified = 0,
    kMaterialGround = 1,
    kMaterialWall = 2,
    kMaterialCharacter = 3,
    kMaterialPlatform = 4,
    kMaterialBreakable = 5,
    kMaterialFlare = 256,
  };
  static constexpr std::uint16_t kSolidGroup = 64;
  static constexpr std::uint16_t kOtherGroup = 1;
  static constexpr std::uint16_t kBodyMask = 93;
  static constexpr std::int32_t kPhysicsOrder = 1000;

  explicit CollisionEntity(const EntityTemplate& entityTemplate);
  // Takes the body out of the world (after a running step) and destroys it with its shape.
  ~CollisionEntity() override;

  // The id of a material name (letter case ignored); false for any other text.
  static bool MaterialId(const kiv::String& name, std::uint32_t& id);
  // The name of an id: the kind's name for kinds 0 to 4, "coll_invalid_material" for any other;
  // the flare bit adds "_flare" (to nothing else for the other kinds).
  static kiv::String MaterialName(std::uint32_t id);
  // The body group of a material: 64 for ground, wall and platform, else 1.
  static std::uint16_t GroupOf(std::uint32_t material);

  // GameEntity's step, the shape, the respawn point and the material, then the body.
  void SyncTransformFromNode() override;
  // Activation switches the update on (the body joins the world); deactivation switches it off.
  bool Activate() override;
  bool Deactivate() override;
  // The bit; the body follows it into or out of the world.
  void SetUpdateFlag(bool on) override;
  // The body shape's box; the default box without a body.
  const Aabb& GetLocalBounds() const override;
  // Moving the entity moves the body.
  void TransformChangedHook(std::uint32_t flags) override;
  // A collision entity is stepped by the level only when its body is dynamic.
  bool IsPhysicsEnabled() const override { return IsDynamic(); }
  void OnPhysicsUpdate() override { UpdateFromBody(); }

  // After a step: an awake body's transform becomes the entity's (in the frame of the node it is
  // attached to, when it is attached).
  virtual void UpdateFromBody();
  virtual bool IsDynamic() const;
  // Wakes a dynamic body and places it at the entity.
  virtual void SyncBodyTransform();

  PhysicsBody* GetBody() const { return body_; }
  PhysicsShape* GetShape() const { return shape_; }
  bool IsInWorld() const { return inWorld_ != 0; }
  std::uint32_t GetMaterial() const { return material_; }
  // The respawn point the record names, while it lives.
  RespawnPoint* GetRespawnPoint() const;

 protected:
  // The material, the shape and the body of a shape kind; false (no body) after a logged error.
  bool BuildBody(ShapeKind kind);
  void DestroyBody();
  // Into or out of the world, after a running step has finished.
  void SetInWorld(bool on);

  PhysicsBody* body_ = nullptr;
  PhysicsShape* shape_ = nullptr;
  GameEntityHandle respawnPoint_;
  std::uint8_t inWorld_ = 0;
  std::uint32_t material_ = 0;
  LevelPhysicsLink physics_;
  // Set while the entity follows its body, so that the move is not written back.
  std::uint8_t followingBody_ = 0;
};

// SpecialCollisionEntity (record type "SpecialCollision"): a collision body that follows its entity
// (moved by an animation, a parent or a script) and gives the physics world the velocities of that
// movement. Its "CollisionShape" is a number (1 a collision definition, else a box); the body is
// built at creation, in group 1 with mask 12.
class SpecialCollisionEntity : public CollisionEntity {
  DECLARE_TYPE_IDENTITY(SpecialCollisionEntity, "SpecialCollisionEntity", CollisionEntity)
 public:
  static constexpr std::uint16_t kSpecialGroup = 1;
  static constexpr std::uint16_t kSpecialMask = 12;

  explicit SpecialCollisionEntity(const EntityTemplate& entityTemplate);

  void OnCreated() override;
  // Stepped whatever its body's motion: a kinematic body needs its velocities every frame too.
  bool IsPhysicsEnabled() const override { return true; }
  // Velocities from the movement since the last update over the frame time (none for a frame time
  // of 0), then the current transform is remembered.
  void UpdateFromBody() override;

  float lastPosition[3] = {0, 0, 0};
  float lastRotation[4] = {0, 0, 0, 1};
};
