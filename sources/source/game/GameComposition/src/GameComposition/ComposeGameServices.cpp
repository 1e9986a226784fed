#include "GameComposition/ComposeGameServices.h"

#include <utility>

#include "Boosters/BoosterControlService.h"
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
  RegisterCharacterRecordTypes();
  if (options.withBoosters) RegisterBoosterRecordTypes();
  RegisterBuddies();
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
  RoleServices::Owned owned{std::move(boosters),
                            std::move(hud),
                            std::move(buddies),
                            std::make_unique<LevelContentService>(),
                            std::make_unique<LevelAssemblyService>(),
                            std::make_unique<RunRecordsService>(),
                            std::move(mode),
                            std::move(runner)};
  return std::make_unique<RoleServices>(std::move(owned), options.screens, options.time);
}
