#pragma once
// Layouts of collectible groups, records of the level's template library: a plain list of
// collectible definitions with one offset each ("CollectibleContainerDef"), or definitions spread
// evenly along a curve ("CollectiblePathContainerDef"). Both end as two parallel arrays: entry i
// of components stands at entry i of offsets, relative to the container. Reading a record again
// replaces both arrays.
#include <array>
#include <cstdint>
#include <vector>

#include "Entities/Base/GameEntity.h"

class CollectibleDef;

class CollectibleContainerDefAbstract : public GameEntity {
  DECLARE_TYPE_IDENTITY(CollectibleContainerDefAbstract, "CollectibleContainerDefAbstract", GameEntity)
 public:
  explicit CollectibleContainerDefAbstract(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), GameEntity(entityTemplate) {}

  std::vector<CollectibleDef*> components;  // not owned; an entry may be null
  std::vector<std::array<float, 3>> offsets;

 protected:
  // "Components": each non-empty reference appended, null (with a line) when it names no
  // collectible definition.
  void ReadComponents();
  // Says when the arrays do not pair; the spawn records then skip what is unpaired.
  void ReportUnpaired() const;
};

class CollectibleContainerDef : public CollectibleContainerDefAbstract {
  DECLARE_TYPE_IDENTITY(CollectibleContainerDef, "CollectibleContainerDef", CollectibleContainerDefAbstract)
 public:
  explicit CollectibleContainerDef(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), CollectibleContainerDefAbstract(entityTemplate) {}

  // GameEntity's step, then "Components" and "Offsets".
  void SyncTransformFromNode() override;
};

class CollectiblePathContainerDef : public CollectibleContainerDefAbstract {
  DECLARE_TYPE_IDENTITY(CollectiblePathContainerDef, "CollectiblePathContainerDef", CollectibleContainerDefAbstract)
 public:
  static constexpr std::uint32_t kDebugColour = 0x44555555u;
  // The most collectibles one path layout places; a record asking for more gets this many.
  static constexpr std::uint32_t kMaxCount = 4096;

  explicit CollectiblePathContainerDef(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), CollectibleContainerDefAbstract(entityTemplate) {}

  // GameEntity's step, then "Components", "InterpType" (0 linear, 1 cubic, 2 Catmull-Rom,
  // 3 spline), "NumSamples" (curves only), "Count", "Tension" and "Bias" (spline only),
  // "ShiftStart", "ShiftEnd" and the control "Points". "Count" offsets are laid along the curve
  // from ShiftStart, evenly over what ShiftEnd leaves (at most kMaxCount, with a line); the
  // components repeat in order until there is one per offset.
  void SyncTransformFromNode() override;
};
