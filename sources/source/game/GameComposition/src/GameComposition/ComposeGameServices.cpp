#include "GameComposition/ComposeGameServices.h"

#include <utility>

#include "Boosters/BoosterControlService.h"
#include "Buddies/BuddyService.h"
#include "Characters/CharactersLevelHooks.h"
#include "Characters/RunnerService.h"
#include "Entities/EntitiesLevelHooks.h"
#include "Entities/Runner.h"
#include "GUI/HUD/HudService.h"
#include "GameLevel/BoosterControl.h"
#include "GameLevel/BuddyControl.h"
#include "GameLevel/HudControl.h"
#include "GameModes/GameModesLevelHooks.h"
#include "Goals/GoalsLevelHooks.h"
#include "Inbox/InboxMgr.h"
#include "PreRender/PreRenderLevelHooks.h"
#include "Profile/ProfileLevelHooks.h"
#include "ScriptApi/ScriptApiLevelHooks.h"

RoleServices::RoleServices(std::unique_ptr<BoosterControl> boosters, std::unique_ptr<HudControl> hud,
                           std::unique_ptr<BuddyControl> buddies, std::unique_ptr<::Runner> runner)
    : boosters_(std::move(boosters)), hud_(std::move(hud)), buddies_(std::move(buddies)), runner_(std::move(runner)) {}

RoleServices::~RoleServices() = default;

std::unique_ptr<RoleServices> ComposeGameServices(const ComposeOptions& options) {
  InstallEntitiesLevelHooks();
  InstallCharactersLevelHooks();
  InstallGoalsLevelHooks();
  InstallGameModesLevelHooks();
  InstallPreRenderLevelHooks();
  InstallProfileLevelHooks();
  if (options.withBoosters) RegisterBoosterRecordTypes();
  RegisterBuddies();
  InstallScriptApiLevelHooks();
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
  return std::make_unique<RoleServices>(std::move(boosters), std::move(hud), std::move(buddies), std::move(runner));
}
