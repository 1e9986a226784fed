/*
 * Builds the set of services a level runs on and fills the hooks through which the run statistics
 * reach the boosters and mini-games. ComposeGameServices does the registrations first, then makes
 * either the working service or the null object for each optional role, and moves them into a
 * RoleServices that owns them and hands out references. Screens and time come from the caller as
 * plain pointers, and null ones are replaced inside RoleServices. The hooks are static, so each
 * further composition sets them again to the same functions.
 */
#include "GameComposition/ComposeGameServices.h"

#include <utility>

#include "Boosters/Booster.h"
#include "Boosters/BoosterControlService.h"
#include "Boosters/BoosterDef.h"
#include "Boosters/BoosterMgr.h"
#include "Boosters/BoosterParams.h"
#include "Buddies/BuddyService.h"
#include "Characters/CharacterRecordTypes.h"
#include "Characters/RunnerService.h"
#include "Entities/LevelContentService.h"
#include "Entities/LevelPhysicsRows.h"
#include "Entities/Runner.h"
#include "GUI/HUD/HudService.h"
#include "GameComposition/LevelAssemblyService.h"
#include "GameLevel/BoosterControl.h"
#include "GameLevel/BuddyControl.h"
#include "GameLevel/GameTime.h"
#include "GameLevel/HudControl.h"
#include "GameLevel/RunMode.h"
#include "GameLevel/RunScreens.h"
#include "GameModes/GameModesService.h"
#include "GameModes/MiniGameFlyBonusLevel.h"
#include "GameModes/MiniGamesManager.h"
#include "Inbox/InboxMgr.h"
#include "Profile/MgrStatistics.h"
#include "Profile/RunRecordsService.h"

// Members are initialised in the order the class declares them, not the order written here. The
// null objects must stay declared before screens_ and time_, which read their pointers.
RoleServices::RoleServices(Owned owned, RunScreens* screens, GameTime* time)
    : owned_(std::move(owned)),
      nullScreens_(screens ? nullptr : std::make_unique<NullRunScreens>()),
      nullTime_(time ? nullptr : std::make_unique<NullGameTime>()),
      screens_(screens ? screens : nullScreens_.get()),
      time_(time ? time : nullTime_.get()) {}

// Defined here because destroying the owned pointers needs the complete role types, which the
// header only forward-declares.
RoleServices::~RoleServices() = default;

namespace {

// What the boosters, the bonus level and the buddies do to the run statistics: collected rings
// charge the equipped booster unless it runs, the bonus level flies or a last dash runs (the bonus
// level's rings are also its own in the run record); a charge
// that reaches the booster's threshold starts it; an active ConvertEnemies booster multiplies the
// enemies defeated.
void InstallStatisticsEffects() {
  // The managers are looked up at each call rather than captured, since they may come and go with
  // levels. A missing manager does not block charging: without boosters and mini-games only a
  // running last dash does.
  MgrStatistics::RingsChargeBooster() = [] {
    const BoosterMgr* boosters = BoosterMgr::Instance();
    if (boosters && boosters->IsSkillActive()) return false;
    const MiniGamesManager* games = MiniGamesManager::Instance();
    if (games && kiv::IsKindOf<MiniGameFlyBonusLevel>(games->GetActive())) return false;
    return !IsLastDashRunning();
  };
  MgrStatistics::FlyBonusLevelRunning() = [] {
    const MiniGamesManager* games = MiniGamesManager::Instance();
    return games && kiv::IsKindOf<MiniGameFlyBonusLevel>(games->GetActive());
  };
  // Returns whether the charge started a booster; without a manager that is false.
  MgrStatistics::ActivateBoosterWithCharge() = [](std::uint32_t charge) {
    BoosterMgr* boosters = BoosterMgr::Instance();
    return boosters && boosters->OnRingsCollected(charge);
  };
  // Only the first active booster with fitting parameters counts, so multipliers do not stack:
  // with mul 2, 3 enemies become 6 even if a second such booster is active. With none, the number
  // passes through unchanged.
  MgrStatistics::EnemiesFilter() = [](float enemies) {
    const BoosterMgr* boosters = BoosterMgr::Instance();
    if (!boosters) return enemies;
    const auto active = boosters->Active().find(BoosterDef::kConvertEnemies);
    if (active == boosters->Active().end()) return enemies;
    for (const std::unique_ptr<Booster>& booster : active->second) {
      if (const auto* params = kiv::Cast<BoosterConvertEnemiesParams>(booster->params.get()))
        return enemies * params->mul;
    }
    return enemies;
  };
}

}  // namespace

std::unique_ptr<RoleServices> ComposeGameServices(const ComposeOptions& options) {
  InstallLevelPhysicsRows();
  RegisterCharacterRecordTypes();
  // Of the record types and buddies registered here, only the boosters' depend on an option;
  // leaving out the runner or the buddies swaps just the service.
  if (options.withBoosters) RegisterBoosterRecordTypes();
  RegisterBuddies();
  InstallStatisticsEffects();
  // The online coordinator holds the inbox the inbox library makes.
  if (options.withInbox) InstallInboxMaker();

  // Each branch sets its pointer, here and for the roles below, because RoleServices dereferences
  // them without a check.
  std::unique_ptr<BoosterControl> boosters;
  if (options.withBoosters)
    boosters = std::make_unique<BoosterControlService>();
  else
    boosters = std::make_unique<NullBoosterControl>();
  std::unique_ptr<HudControl> hud;
  if (options.withHud)
    hud = std::make_unique<HudService>();
  else
    hud = std::make_unique<NullHudControl>();
  std::unique_ptr<RunMode> mode;
  if (options.withGameModes)
    mode = std::make_unique<GameModesService>();
  else
    mode = std::make_unique<NullRunMode>();
  std::unique_ptr<BuddyControl> buddies;
  if (options.withBuddies)
    buddies = std::make_unique<BuddyService>();
  else
    buddies = std::make_unique<NullBuddyControl>();
  std::unique_ptr<Runner> runner;
  if (options.withRunner)
    runner = std::make_unique<RunnerService>();
  else
    runner = std::make_unique<NullRunner>();
  // The initialisers are positional and must follow the member order of Owned. Content, assembly
  // and records have no option and are always the working services.
  RoleServices::Owned owned{std::move(boosters),
                            std::move(hud),
                            std::move(buddies),
                            std::make_unique<LevelContentService>(),
                            std::make_unique<LevelAssemblyService>(),
                            std::make_unique<RunRecordsService>(),
                            std::move(mode),
                            std::move(runner)};
  // The screens and time objects stay the caller's and must outlive the returned services, which
  // keep only their addresses.
  return std::make_unique<RoleServices>(std::move(owned), options.screens, options.time);
}
