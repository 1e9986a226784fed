#pragma once
// PlatformDef: one kind of platform (record type "PlatformDef"). It names a model ("Model", a
// decoration) and a collision body ("Collision", a collision entity) placed beside it in the design
// library; their offsets from the definition's own position are where a platform's copies of them
// stand relative to the platform.
#include "Entities/Base/GameEntity.h"

class CollisionEntity;
class Deco;

class PlatformDef : public GameEntity {
  DECLARE_TYPE_IDENTITY(PlatformDef, "PlatformDef", GameEntity)
 public:
  static const kiv::String kRecordType;  // "PlatformDef"

  explicit PlatformDef(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}

  // Reads the two references, then GameEntity's creation. A reference that is missing or holds more
  // than one object is logged and leaves its part null; one of the wrong class leaves it null quietly.
  void OnCreated() override;

  Deco* modelPrototype = nullptr;
  CollisionEntity* collisionPrototype = nullptr;
};
