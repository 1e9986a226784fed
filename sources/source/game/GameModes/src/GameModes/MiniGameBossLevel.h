#pragma once
// MiniGameBossLevel: the boss fight of a boss mission. Its set-up takes a boss from the pool of
// the configuration's "BossEnemy" template and gives it the mission's boss record; when its intro
// is done the boss is registered with the enemy registry (under the current track, no chunk),
// placed ahead of the runner and activated, and the HUD's widgets are refreshed; its finish
// unregisters the boss and gives it back.
#include "GameModes/MiniGameBase.h"

class BossEnemyEntity;

class MiniGameBossLevel : public MiniGameBase {
  DECLARE_TYPE_IDENTITY(MiniGameBossLevel, "MiniGameBossLevel", MiniGameBase)
 public:
  using MiniGameBase::MiniGameBase;
  ~MiniGameBossLevel() override;

  void Setup() override;
  void OnIntroDone() override;
  void Finish() override;
  void UpdateRunning(std::uint32_t) override {}

  BossEnemyEntity* GetBoss() const { return boss_; }

 private:
  void RemoveBoss();

  BossEnemyEntity* boss_ = nullptr;  // from the pool, given back at the finish
  bool registered_ = false;
  std::int32_t registeredTrack_ = 0;
};
