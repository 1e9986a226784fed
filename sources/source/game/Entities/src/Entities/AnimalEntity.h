#pragma once
// The animals that pop out of defeated enemies. The level holds one throw definition
// (`AnimalThrowDef`, record type "AnimalThrow") with the flight parameters every animal shares, and
// any number of animal definitions (`AnimalEntityDef`, record type "AnimalDef"), decorations that
// announce themselves to the animal manager. At level start the manager makes one thrown animal
// (`AnimalEntity`) per definition and launches them on releases (MgrAnimals).
//
// A flight: the animal rises from where it was released along a parabola of height H that returns
// to the start height after 2T seconds (T = sqrt(2H / |g|), g the physics world's gravity z), while x
// and its turn about z advance linearly with the progress p = elapsed / (2T x "EndProgressFactor").
// Height and width follow the runner's speed v through k = v / "SpeedDefault" - 1:
// H = "HeightAtSpeedDefault" (1 + k "HeightGrowFactor"), width = "WidthAtSpeedDefault" (1 + k
// "WidthGrowFactor"). Once p passes 1 the animal is deactivated and the manager counts a landing.
#include <cstdint>

#include "Entities/Deco.h"
#include "mirel/Entity.h"

// The level's flight parameters (a plain scene entity). A definition whose "SpeedDefault" is 0 has
// no usable arc: nothing is thrown with it.
class AnimalThrowDef : public Entity {
  DECLARE_TYPE_IDENTITY(AnimalThrowDef, "AnimalThrowDef", Entity)
 public:
  static const kiv::String kRecordType;  // "AnimalThrow"

  explicit AnimalThrowDef(const EntityTemplate& entityTemplate) : Entity(entityTemplate) {}
  // Entity's initialisation, then the seven parameters in order; the definition then becomes the
  // animal manager's throw definition (the last one read wins).
  void Init() override;
  // Whether an arc can be computed from it ("SpeedDefault" is not 0).
  bool IsUsable() const { return speedDefault != 0.0f; }

  float speedDefault = 0.0f;
  float heightAtSpeedDefault = 0.0f;
  float widthAtSpeedDefault = 0.0f;
  float heightGrowFactor = 0.0f;
  float widthGrowFactor = 0.0f;
  float endProgressFactor = 0.0f;
  float rotateDegreeAtEnd = 0.0f;
};

// An animal definition: a decoration placed in the level's library, never activated by the range.
class AnimalEntityDef : public Deco {
  DECLARE_TYPE_IDENTITY(AnimalEntityDef, "AnimalEntityDef", Deco)
 public:
  static const kiv::String kRecordType;  // "AnimalDef"

  explicit AnimalEntityDef(const EntityTemplate& entityTemplate);
  // The decoration's record, then the definition joins the animal manager's list.
  void SyncTransformFromNode() override;
};

// A thrown animal: a copy of its definition that flies when the manager releases it.
class AnimalEntity : public Deco {
  DECLARE_TYPE_IDENTITY(AnimalEntity, "AnimalEntity", Deco)
 public:
  explicit AnimalEntity(const EntityTemplate& entityTemplate);

  using GameEntity::Init;
  // Keeps both definitions, becomes a copy of the definition's record (the decoration's copy,
  // record reading and creation) and takes its rotation as the start rotation.
  void Init(AnimalEntityDef* def, AnimalThrowDef* throwDefinition);
  // Starts the flight from the current position. False, with an error line and nothing started,
  // without a usable throw definition or when the arc it gives cannot be flown (no height above
  // the start, or a flight that never ends).
  bool Throw();
  // While flying: the decoration's update, then one step of the flight by the scaled frame time.
  void Update() override;

  std::int32_t flying = 0;
  AnimalEntityDef* definition = nullptr;
  AnimalThrowDef* throwDef = nullptr;
  float arcHeight = 0.0f;  // H
  float startZ = 0.0f;
  float elapsed = 0.0f;         // seconds
  float apexTimeOffset = 0.0f;  // -T
  float gravityZ = 0.0f;
  float startX = 0.0f;
  float endX = 0.0f;
  float fullArcTime = 0.0f;  // 2T
  float startRotation[4] = {0, 0, 0, 1};
  float endRotation[4] = {0, 0, 0, 1};
};
