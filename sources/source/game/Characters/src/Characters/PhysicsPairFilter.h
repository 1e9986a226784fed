#pragma once
// PhysicsPairFilter: the collision filter of the level's physics world. Two objects pair only when
// each one's group meets the other's mask, at least one of them is a ghost or not static (static
// geometry never pairs with static geometry), and every trigger volume among their owners names
// the other owner's kind among its clients: a camera entity (bit value 2), else the main character
// (1), else a buddy clone (4: an instance of the clone class the filter is made with; none without
// one). A trigger never pairs with an object without an owner or with an
// owner of any other kind. Before the narrow phase every pair is let through.
//
// A physics object's user data is its owner's Entity part (or null). The filter only reads objects,
// classes and masks, so the physics step may ask it from its own thread.
#include "Physics/PhysicsWorld.h"
#include "core/TypeIdentity.h"

class Entity;

class PhysicsPairFilter final : public CollisionFilter {
 public:
  // buddyCloneType: the class of the buddies' clones (null: no owner is a buddy clone).
  explicit PhysicsPairFilter(kiv::TypeId buddyCloneType = nullptr) : buddyCloneType_(buddyCloneType) {}

  // Asked when the broadphase finds a new overlapping pair.
  bool ShouldCollide(PhysicsObject* a, PhysicsObject* b) override;
  // Asked before the narrow phase: always true.
  bool NeedsCollision(PhysicsObject* a, PhysicsObject* b) override;
  // Whether the entity (the owner of one object) accepts the other object: true unless the entity
  // is a trigger volume whose clients mask lacks the other owner's kind.
  bool AcceptsClient(const Entity* entity, const PhysicsObject* other) const;

  // The owner of an object, or null.
  static Entity* OwnerOf(const PhysicsObject* object);

 private:
  kiv::TypeId buddyCloneType_;
};
