#pragma once
// Item spawn markers: a definition ("ItemSpawnMarkerDef") lists, per game mode, the entities to
// spawn; a marker ("ItemSpawnMarker") placed in the level names its definition ("Template"). Both
// only hold the data; what spawns from them is the game modes' business.
#include <vector>

#include "Entities/Base/GameEntity.h"

class ItemSpawnMarkerDef : public GameEntity {
  DECLARE_TYPE_IDENTITY(ItemSpawnMarkerDef, "ItemSpawnMarkerDef", GameEntity)
 public:
  static const kiv::String kRecordType;  // "ItemSpawnMarkerDef"

  explicit ItemSpawnMarkerDef(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), GameEntity(entityTemplate) {}

  // GameEntity's step, then the three lists ("NormalModeList", "TimeAttackList", "TimeTrialList"):
  // empty paths skipped, unresolved or foreign entities kept as null.
  void SyncTransformFromNode() override;

  std::vector<GameEntity*> normalMode;
  std::vector<GameEntity*> timeAttack;
  std::vector<GameEntity*> timeTrial;
};

class ItemSpawnMarker : public GameEntity {
  DECLARE_TYPE_IDENTITY(ItemSpawnMarker, "ItemSpawnMarker", GameEntity)
 public:
  static const kiv::String kRecordType;  // "ItemSpawnMarker"

  explicit ItemSpawnMarker(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}

  // GameEntity's step, then the definition "Template" names (null when it names none).
  void SyncTransformFromNode() override;
  // A copy shares the source's definition and takes only the record; its steps are not run.
  void Create(GameEntity* prototype) override;

  ItemSpawnMarkerDef* definition = nullptr;
};
