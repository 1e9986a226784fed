#pragma once
// ParticleSystemSlot: the indirection through which definitions name a particle effect (record type
// "ParticleSystemSlot"): empty, holding the particle-system entity directly ("Object", the first
// entry of "ParticleSystem"), or naming it by a scene path ("Reference", "ParticleSystemRef"), so
// that one effect can be swapped for many definitions by editing the slot.
#include <cstdint>

#include "Entities/Base/GameEntity.h"

class ParticleSystemEntity;

class ParticleSystemSlot : public GameEntity {
  DECLARE_TYPE_IDENTITY(ParticleSystemSlot, "ParticleSystemSlot", GameEntity)
 public:
  static const kiv::String kRecordType;  // "ParticleSystemSlot"
  enum SlotType : std::uint8_t { kEmpty = 0, kObject = 1, kReference = 2 };

  explicit ParticleSystemSlot(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), GameEntity(entityTemplate) {}

  // GameEntity's step, then "Type" ("Empty", "Object" or "Reference", any letter case; anything else
  // is logged and gives Empty) and the particle system it names.
  void SyncTransformFromNode() override;

  std::uint8_t slotType = kEmpty;
  ParticleSystemEntity* particleSystem = nullptr;
};
