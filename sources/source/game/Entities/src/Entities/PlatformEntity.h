#pragma once
// PlatformEntity: a placed platform (record type "Platform"), a compound that builds its own copy
// of its definition's model and collision body as children, at their offsets from the definition.
// The definition is the entry of "LocationDef" for the current location's zone code when it names
// one, else the "PlatformDef" reference. A platform made from a prototype (the factory, Clone)
// builds its children; the prototype itself stays empty. Its own update and rendering are off: the
// children do the work.
#include <memory>

#include "Entities/CompoundEntity.h"

class CollisionEntity;
class Deco;
class PlatformDef;

class PlatformEntity : public CompoundEntity {
  DECLARE_TYPE_IDENTITY(PlatformEntity, "PlatformEntity", CompoundEntity)
 public:
  static const kiv::String kRecordType;  // "Platform"

  explicit PlatformEntity(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), CompoundEntity(entityTemplate) {}

  // Takes the two children out of the scene project, then destroys the platform with them.
  void Destroy() override;
  // Chooses the definition, runs GameEntity's creation, then switches its own update and rendering
  // off.
  void OnCreated() override;
  // GameEntity's sequence with the prototype, then the children.
  void Create(GameEntity* prototype) override;
  // A new platform of the same record made with this one as prototype (so with children of its
  // own), using this platform's definition and placed on its transform.
  virtual std::shared_ptr<PlatformEntity> Clone();

  PlatformDef* definition = nullptr;     // not owned
  Deco* model = nullptr;                 // a child
  CollisionEntity* collision = nullptr;  // a child

 private:
  // The copies of the definition's parts, under the pool bypass; a line without a definition.
  void BuildChildren();
};
