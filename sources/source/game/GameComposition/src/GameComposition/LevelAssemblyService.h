#pragma once
// LevelAssemblyService: how the game puts a level together (LevelAssembly): the per-level managers
// of the entities, characters, goals, game-mode and pre-render libraries, the characters' pair
// filter and the script API's functions. The composition serves it because it is the one library
// that knows every maker.
#include "GameLevel/LevelAssembly.h"

class LevelAssemblyService : public LevelAssembly {
 public:
  // The pre-render manager outlives the menu level: a new one is made only while none exists.
  std::unique_ptr<LevelManagerBase> MakeManager(LevelManagerSlot slot) override;
  std::unique_ptr<CollisionFilter> MakePairFilter(kiv::TypeId buddyCloneType) override;
  // The core functions first, then the game functions, then every added installer in the order
  // added (a later registration of a name replaces the earlier one).
  void RegisterScriptInterfaces(LuaVM& vm) override;

  // Libraries above the composition add their script functions here; an installer added twice
  // runs once.
  using ScriptInstaller = void (*)(LuaVM&);
  static void AddScriptInstaller(ScriptInstaller installer);
};
