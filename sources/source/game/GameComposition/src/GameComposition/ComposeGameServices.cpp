#include "GameComposition/ComposeGameServices.h"

#include <utility>

#include "Boosters/BoosterControlService.h"
#include "Buddies/BuddiesLevelHooks.h"
#include "Characters/CharactersLevelHooks.h"
#include "Entities/LevelContentService.h"
#include "Entities/LevelPhysicsRows.h"
#include "GUI/HUD/HudService.h"
#include "GameLevel/BoosterControl.h"
#include "GameLevel/BuddyControl.h"
#include "GameComposition/LevelAssemblyService.h"
#include "GameLevel/HudControl.h"
#include "GameModes/GameModesLevelHooks.h"
#include "Goals/GoalsLevelHooks.h"
#include "Inbox/InboxMgr.h"
#include "Profile/RunRecordsService.h"

RoleServices::RoleServices(std::unique_ptr<BoosterControl> boosters, std::unique_ptr<HudControl> hud,
                           std::unique_ptr<BuddyControl> buddies, LevelRoles level)
    : boosters_(std::move(boosters)), hud_(std::move(hud)), buddies_(std::move(buddies)), level_(std::move(level)) {}

RoleServices::~RoleServices() = default;

std::unique_ptr<RoleServices> ComposeGameServices(const ComposeOptions& options) {
  InstallLevelPhysicsRows();
  InstallCharactersLevelHooks();
  InstallGoalsLevelHooks();
  InstallGameModesLevelHooks();
  if (options.withBoosters) RegisterBoosterRecordTypes();
  InstallBuddiesLevelHooks();
  // The online coordinator holds the inbox the inbox library makes.
  if (options.withInbox) InstallInboxMaker();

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
  RoleServices::LevelRoles level{std::make_unique<LevelContentService>(), std::make_unique<LevelAssemblyService>(),
                                 std::make_unique<RunRecordsService>()};
  return std::make_unique<RoleServices>(std::move(boosters), std::move(hud), std::make_unique<BuddyService>(),
                                        std::move(level));
}
