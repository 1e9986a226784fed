#pragma once
// LevelAssembly: how a level is put together from the libraries above it: its per-level managers
// (from the entities, characters, goals, game modes and pre-render libraries), the pair filter of
// its physics world and the script functions its script machine knows. The game's composition, the
// one library that knows every maker, serves it; the level takes it at its construction
// (GameLevel::Assembly). A level handed a NullLevelAssembly runs without managers, pair filter and
// script functions, and says so once in the log.
#include <atomic>
#include <cstddef>
#include <memory>

#include "core/TypeIdentity.h"

class CollisionFilter;
class LevelManagerBase;
class LuaVM;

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

class LevelAssembly {
 public:
  static constexpr std::size_t kManagerCount = static_cast<std::size_t>(LevelManagerSlot::kCount);

  virtual ~LevelAssembly() = default;

  // The manager of a slot; null when there is none to make (the pre-render manager that exists
  // already).
  virtual std::unique_ptr<LevelManagerBase> MakeManager(LevelManagerSlot slot) = 0;
  // The pair filter of the level's physics world, with the class of the buddies' clones whose bodies
  // the triggers naming buddy clones take (null: none is recognised); null: no filter.
  virtual std::unique_ptr<CollisionFilter> MakePairFilter(kiv::TypeId buddyCloneType) = 0;
  // Registers the script functions (the core and the game script interfaces).
  virtual void RegisterScriptInterfaces(LuaVM& vm) = 0;
};

// The assembly left out: no manager is made, the physics world filters no pairs and the scripts
// know no game functions. The first call says so in the log ("no level assembly service: managers
// off"), once per object.
class NullLevelAssembly : public LevelAssembly {
 public:
  std::unique_ptr<LevelManagerBase> MakeManager(LevelManagerSlot slot) override;
  std::unique_ptr<CollisionFilter> MakePairFilter(kiv::TypeId buddyCloneType) override;
  void RegisterScriptInterfaces(LuaVM& vm) override;

 private:
  void Absent() const;
  mutable std::atomic<bool> logged_ = false;
};
