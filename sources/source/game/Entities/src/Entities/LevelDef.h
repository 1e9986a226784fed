#pragma once
// LevelDef: the level definition entity (record type "leveldef"); it answers as a plain GameEntity.
// At most one exists, reachable process-wide while it exists; a gameplay or menu level cannot run
// without it. For now the definition itself, without its records.
#include "Entities/Base/GameEntity.h"

class LevelDef : public GameEntity {
 public:
  static const kiv::String kRecordType;  // "leveldef"

  // Becomes the process-wide level definition.
  explicit LevelDef(const EntityTemplate& entityTemplate);
  // Clears the process-wide pointer when it is this one.
  ~LevelDef() override;

  // The level definition of the loaded scene, or null.
  static LevelDef* Instance();
};
