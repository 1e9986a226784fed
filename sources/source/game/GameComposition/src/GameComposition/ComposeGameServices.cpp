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
#include "GameLevel/GameTime.h"
#include "GameLevel/HudControl.h"
#include "GameLevel/RunScreens.h"
#include "GameLevel/RunMode.h"
#include "GameModes/GameModesService.h"
#include "Inbox/InboxMgr.h"
#include "Profile/RunRecordsService.h"

RoleServices::RoleServices(Owned owned, RunScreens* screens, GameTime* time)
    : owned_(std::move(owned)),
      nullScreens_(screens ? nullptr : std::make_unique<NullRunScreens>()),
      nullTime_(time ? nullptr : std::make_unique<NullGameTime>()),
      screens_(screens ? screens : nullScreens_.get()),
      time_(time ? time : nullTime_.get()) {}

RoleServices::~RoleServices() = default;

std::unique_ptr<RoleServices> ComposeGameServices(const ComposeOptions& options) {
  InstallLevelPhysicsRows();
  InstallCharactersLevelHooks();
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
  std::unique_ptr<RunMode> mode;
  if (options.withGameModes)
    mode = std::make_unique<GameModesService>();
  else
    mode = std::make_unique<NullRunMode>();
  RoleServices::Owned owned{std::move(boosters),
                            std::move(hud),
                            std::make_unique<BuddyService>(),
                            std::make_unique<LevelContentService>(),
                            std::make_unique<LevelAssemblyService>(),
                            std::make_unique<RunRecordsService>(),
                            std::move(mode)};
  return std::make_unique<RoleServices>(std::move(owned), options.screens, options.time);
}
