/*
 * Finds the current level's runner and holds the NullRunner methods that need complete record
 * types; each of them drops its request and goes through Absent.
 */
#include "Entities/Runner.h"

#include "Entities/Base/Parameters.h"
#include "Entities/BreakableEntity.h"
#include "Entities/Enemies/BossAnimator.h"
#include "GameLevel/GameLevel.h"
#include "core/Log.h"

Runner* LevelRunner() {
  GameLevel* level = GameLevel::Current();
  return level ? &level->Runner() : nullptr;
}

// The records are complete here, so a dropped one is destroyed here.
void NullRunner::RequestContact(std::unique_ptr<Parameters>, std::uint8_t) { Absent(); }

std::unique_ptr<BossAnimator> NullRunner::MakeBossAnimator(BossEnemyEntity&, const kiv::String&, const kiv::String&) {
  Absent();
  return nullptr;
}

void NullRunner::RequestBounce(std::int32_t, std::unique_ptr<Parameters>) { Absent(); }

void NullRunner::RequestBreak(GameEntity&, std::unique_ptr<BreakableParameters>) { Absent(); }

bool NullRunner::Absent() const {
  // The atomic exchange lets just one caller see false, so simultaneous first calls still log a
  // single line.
  if (!logged_.exchange(true)) KIV_LOG(kiv::kLogWarning, "no runner service: runner off");
  return false;
}
