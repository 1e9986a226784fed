#pragma once
// LevelHooks: what the level asks of the game libraries above it. The level's library sits below
// the entities, characters and game modes, so each of them installs its part here at start (the
// game installs every part; tests through testkit's LevelHarness). A hook left empty leaves its step
// out: a manager that is not made is not listed, a missing factory makes no entities.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "GameLevel/LevelDefinition.h"
#include "core/TypeIdentity.h"

class CollisionFilter;
class DataEntity;
class Entity;
class GameLevel;
class LevelCameraObserver;
class LevelGameMode;
class LevelGameModeGui;
class LevelManagerBase;
class LuaVM;
struct EntityTemplate;
namespace kiv::scene {
class Camera;
}
namespace kiv::video {
struct LightData;
class Texture;
}  // namespace kiv::video

// The per-level managers in the order in which the level makes them.
enum class LevelManagerSlot : std::size_t {
  kMagnetManager,
  kMgrGridNodeChunks,
  kMgrEnemies,
  kMgrCollectibles,
  kMgrGimmicks,
  kMgrCharacterMain,
  kMgrGoals,
  kMgrAnimals,
  kPreRenderManager,
  kMiniGamesManager,
  kBackgroundManager,
  kCount,
};

struct LevelHooks {
  static constexpr std::size_t kManagerCount = static_cast<std::size_t>(LevelManagerSlot::kCount);
  // Makes a manager; null when there is none to make (the pre-render manager that exists already).
  using ManagerMaker = std::function<std::unique_ptr<LevelManagerBase>()>;

  std::array<ManagerMaker, kManagerCount> managerMakers;
  // The camera priority manager.
  std::function<std::unique_ptr<LevelCameraObserver>()> makeCameraObserver;
  // The pair filter of the level's physics world.
  std::function<std::unique_ptr<CollisionFilter>()> makePairFilter;
  // The game mode of a run (it adds itself to the level's listeners).
  std::function<std::unique_ptr<LevelGameMode>(GameLevel& level)> makeGameMode;
  // The level definition's "Initialize" script function, run when a run begins (nothing without a
  // level definition).
  std::function<void()> runLevelScriptInitialize;
  // A restart: the run's record store emptied and marked reset, the run information reset.
  std::function<void()> resetRunRecords;
  std::function<void()> resetRunInfo;
  // The level definition's background made the current one (a run's start and a restart).
  std::function<void()> restoreLevelBackground;

  // The entity library's record-type table: an entity for a template, or null.
  std::function<DataEntity*(const EntityTemplate& entityTemplate)> createByType;
  // A game entity's deactivation (the level's particle systems are deactivated this way).
  std::function<bool(Entity* entity)> deactivate;
  // The type of the particle-system entities the level lists (null: none is listed).
  kiv::TypeId particleSystemType = nullptr;
  // Whether the scene has its level definition entity.
  std::function<bool()> hasLevelDefinition;
  // Works off released pooled entities within what is left of the level's spawn budget.
  std::function<void()> returnReleased;
  // Destroys every pooled and released entity.
  std::function<void()> destroyAllPools;
  // The global gravity of the level's parameters (false: none to give).
  std::function<bool(float gravity[3])> globalGravity;
  // Whether a root entity is put under distance culling, and its bounding-sphere radius.
  std::function<bool(Entity* entity, float& radius)> cullRadius;
  // An entity whose update the culling leaves alone (a broken breakable).
  std::function<bool(Entity* entity)> cullKeepsUpdate;

  // Hands the activity window around the tracked x to the chunk streaming (gameplay levels).
  std::function<void(float trackedX)> updateChunkActivity;
  // The main character's x, the level's tracked x when no camera tracks one; false when there is
  // none.
  std::function<bool(float& x)> mainCharacterX;
  // Registers the script functions (the core and the game script interfaces).
  std::function<void(LuaVM& vm)> registerScriptInterfaces;
  // Releases what the collectibles keep process-wide for a level (their icons).
  std::function<void()> releaseCollectibleIcons;

  // What the chunk streaming reads of the level data and tells the run (gameplay levels).
  // The current mission's level definition, or null when the level has none.
  std::function<const LevelDefinition*()> currentLevelDefinition;
  // The level data's sequence of a level name, or null.
  std::function<std::shared_ptr<const ChunkSequence>(const kiv::String& name)> findSequence;
  // Every mission has its three stars.
  std::function<bool()> allMissionsCompleted;
  // The zone index of the current mission's location (0 to 3 name the zone codes "mvl", "dnw",
  // "pyx" and "vqt"); false when the mission table has no current mission.
  std::function<bool(std::int32_t& zone)> currentZoneIndex;
  // A run statistic reset, then raised by the value.
  std::function<void(std::int32_t kind, float value)> setRunStatistic;

  // The level render's share of the libraries above.
  // The current background's render-to-texture pass while its layers wait for their textures:
  // true when it drew them this frame (the frame then draws nothing else).
  std::function<bool()> renderBackgroundLayers;
  // The background manager's drawing after the level's scene.
  std::function<void()> renderBackground;
  // The shadow camera of a light marked for shadows (null: the light has none).
  std::function<kiv::scene::Camera*(kiv::video::LightData* light)> shadowCamera;
  // The level definition's depth of field: false when there is no definition or it is not enabled,
  // else true with its focus depth centre and half width.
  std::function<bool(float& focusCenter, float& focusHalf)> levelDepthOfField;
  // Whether the current mini-game (when any) lets the level draw its depth of field.
  std::function<bool()> miniGameAllowsDepthOfField;
  // The post-effect stack: advanced each frame by the milliseconds, and its current texture (empty:
  // none) that the level post effect's vignette slot shows.
  std::function<void(std::uint32_t ms)> advancePostEffectStack;
  std::function<std::shared_ptr<kiv::video::Texture>()> postEffectStackTexture;

  // The process-wide hooks.
  static LevelHooks& Instance();
};
