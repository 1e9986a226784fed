/*
 * Answers requests for managers and a pair filter with null, and logs on the first call only.
 */
#include "GameLevel/LevelAssembly.h"

#include "GameLevel/LevelManagerBase.h"
#include "Physics/PhysicsWorld.h"
#include "core/Log.h"

// The slot is ignored: kMgrEnemies and kMgrGoals alike give null, so callers must accept null.
std::unique_ptr<LevelManagerBase> NullLevelAssembly::MakeManager(LevelManagerSlot) {
  Absent();
  return nullptr;
}

std::unique_ptr<CollisionFilter> NullLevelAssembly::MakePairFilter([[maybe_unused]] kiv::TypeId buddyCloneType) {
  Absent();
  return nullptr;
}

void NullLevelAssembly::RegisterScriptInterfaces(LuaVM&) { Absent(); }

void NullLevelAssembly::Absent() const {
  if (!logged_.exchange(true)) KIV_LOG(kiv::kLogWarning, "no level assembly service: managers off");
}
