#pragma once
// LevelDef: the level definition entity (record type "leveldef"), one per level scene, the world
// map's included; it answers as a plain GameEntity. It holds the level's settings (name, default
// location, music, depth of field, low-detail models, pre-render configurations, mini-games, sounds
// to preload, background and, for the world map, the menu-map settings), sets the level scene's
// culling, and turns the script parameters of its record into functions of the level's script
// machine. At most one exists, reachable process-wide while it exists.
//
// The glue generator serves every entity with script parameters: each parameter of raw text (kind
// 16) that is not empty becomes a global function named "X_<owner>_<number>_<parameter>" (in the
// prefix, every character that is not a letter or a digit becomes '_'), whose arguments come from
// the caller's argument lists and whose body is the text; the runner keeps, by parameter name, the
// function's registry reference (-1 when it does not exist, after a compile error for example).
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Entities/Base/GameEntity.h"
#include "GameLevel/ScriptRunner.h"
#include "core/KivString.h"

class BackgroundEntity;
class MenuMapCharacterConfig;
class MenuMapConfig;
class MiniGameConfigEntity;
class PreRenderConfig;

// The world map's settings of a menu level definition.
struct MenuLevelConfig {
  std::map<std::int32_t, MenuMapConfig*> locationConfigs;
  std::map<std::int32_t, MenuMapCharacterConfig*> characterConfigs;
  float specialMissionUIElementShift[2] = {0, 0};
  float missionAnimationDuration = 1.0f;
  float starsObtainingGapDuration = 0.35f;
  float pathAppearingDuration = 1.0f;
  float pathAppearingGapDuration = 0.2f;
  float mainCharacterDelayPrerun = 1.0f;
  kiv::String starObtainingSound;
  float mainCharacterMovementDuration = 0.0f;
  float mainCharacterMovementSpeedToUnlockedLocation = 0.0f;
  float mainCharacterTriggerDistanceFastRun = 0.0f;
  float mainCharacterTriggerDistanceSuperRun = 0.0f;
};

class LevelDef : public GameEntity {
 public:
  static const kiv::String kRecordType;  // "leveldef"

  // Becomes the process-wide level definition.
  explicit LevelDef(const EntityTemplate& entityTemplate);
  // Clears the process-wide pointer when it is this one.
  ~LevelDef() override;

  // The level definition of the loaded scene, or null.
  static LevelDef* Instance();

  // GameEntity's step, then the script glue of the record and its settings.
  void SyncTransformFromNode() override;

  // Fills the runner with the owner's script functions (see above); argumentLists gives, by
  // parameter name, the Lua parameter list of the function.
  static void GenerateScriptGlue(ScriptRunner& runner, const DataEntity* record, Entity* owner,
                                 const std::map<kiv::String, kiv::String>& argumentLists);
  // Runs the text of "GlobalScript" in the level's script machine (nothing without one).
  void RunGlobalScript();
  // Starts the level's script function "Initialize" (nothing when the script has none).
  void RunInitialize();
  // The three low-detail multipliers, when the model is one of the low-detail models; out is left as
  // it was otherwise.
  void GetLowLodMultipliers(const kiv::String& modelName, float out[3]) const;

  std::unique_ptr<ScriptRunner> scriptRunner;
  std::int32_t defaultEvent = -1;
  kiv::String levelName;
  kiv::String defaultLocation;
  bool dofEnabled = false;
  float dofFocusDepthCenter = 0.0f;
  float dofFocusDepthHalf = 0.0f;
  std::vector<PreRenderConfig*> preRenderConfigs;
  std::vector<MiniGameConfigEntity*> miniGames;
  std::vector<kiv::String> preloadedSounds;
  float lowLodMultipliers[3] = {0, 0, 0};
  std::vector<kiv::String> lowModels;
  kiv::String levelMusic;
  BackgroundEntity* background = nullptr;
  std::unique_ptr<MenuLevelConfig> menuLevel;

 private:
  void ReadCulling();
  void ReadMenuLevel();
};
