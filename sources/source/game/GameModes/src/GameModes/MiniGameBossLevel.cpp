/*
 * Takes a boss entity from its template, puts it into the fight and gives it back. Setup obtains
 * it, OnIntroDone registers and activates it, and RemoveBoss undoes both from Finish or the
 * destructor. boss_ is null whenever no boss is held, and the later steps check it.
 */
#include "GameModes/MiniGameBossLevel.h"

#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Enemies/BossEnemyEntity.h"
#include "Entities/Enemies/MgrEnemies.h"
#include "Entities/MiniGameConfigEntity.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelGameMode.h"
#include "GameLevel/MissionBossDef.h"
#include "Profile/MissionManager.h"
#include "core/Log.h"
#include "mirel/Project.h"

namespace {

std::int32_t CurrentTrack() {
  const MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  return chunks ? static_cast<std::int32_t>(chunks->GetCurrentTrackIndex()) : 0;
}

}  // namespace

// Covers a mini-game deleted before it ran: Destroy skips Finish during the intro, when Setup has
// already taken the boss.
MiniGameBossLevel::~MiniGameBossLevel() { RemoveBoss(); }

void MiniGameBossLevel::Setup() {
  // The const is taken off only for the cast; the result is const again.
  const auto* config = kiv::Cast<BossMiniGameConfigEntity>(const_cast<MiniGameConfigEntity*>(&GetConfig()));
  mirel::Project* project = mirel::Project::Instance();
  GameEntity* prototype = config && project ? kiv::Cast<GameEntity>(project->FindEntity(config->bossEnemy)) : nullptr;
  GameEntity* made = prototype ? GameEntityFactory::CreateFromTemplate(prototype) : nullptr;
  boss_ = made ? kiv::Cast<BossEnemyEntity>(made) : nullptr;
  if (!boss_) {
    // An entity that was made but is no boss is still given back, since boss_ will not remember
    // it.
    if (made) made->Unlink();
    KIV_LOG(kiv::kLogError, "[%s] The boss configuration '%s' names no boss", "MiniGameBossLevel",
            GetConfig().GetName().IsNull() ? "" : GetConfig().GetName().CStr());
    return;
  }
  const MissionManager* missions = MissionManager::Instance();
  const LevelDefinition* mission = missions ? missions->GetCurrentLevelDefinition() : nullptr;
  boss_->SetConfig(mission ? mission->boss : nullptr);
}

void MiniGameBossLevel::OnIntroDone() {
  if (!boss_) return;
  if (MgrEnemies* enemies = MgrEnemies::Instance()) {
    // The track is remembered because the runner may be on another one when the boss is
    // unregistered, and the same track must be named then.
    registeredTrack_ = CurrentTrack();
    enemies->RegisterEnemy(registeredTrack_, nullptr, boss_);
    registered_ = true;
  }
  boss_->PlaceForFight();
  boss_->Activate();
  GameLevel* level = GameLevel::Current();
  if (LevelGameModeGui* hud = level ? level->GetGameModeGui() : nullptr) hud->RefreshWidgets();
}

void MiniGameBossLevel::Finish() {
  MiniGameBase::Finish();
  RemoveBoss();
}

void MiniGameBossLevel::RemoveBoss() {
  if (!boss_) return;
  BossEnemyEntity* boss = boss_;
  // Clearing the member first makes a second call, such as the destructor's after Finish, return
  // at once, and GetBoss gives null during the removal.
  boss_ = nullptr;
  if (registered_) {
    if (MgrEnemies* enemies = MgrEnemies::Instance()) enemies->UnregisterEnemy(registeredTrack_, nullptr, boss);
    registered_ = false;
  }
  boss->Unlink();
}
