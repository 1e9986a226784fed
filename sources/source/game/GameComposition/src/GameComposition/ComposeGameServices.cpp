#include "GameComposition/ComposeGameServices.h"

#include <utility>

#include "Boosters/BoosterControlService.h"
#include "Buddies/BuddiesLevelHooks.h"
#include "Characters/CharactersLevelHooks.h"
#include "Entities/EntitiesLevelHooks.h"
#include "GUI/HUD/HudService.h"
#include "GameLevel/BoosterControl.h"
#include "GameLevel/BuddyControl.h"
#include "GameLevel/HudControl.h"
#include "GameLevel/RunMode.h"
#include "GameModes/GameModesLevelHooks.h"
#include "GameModes/GameModesService.h"
#include "Goals/GoalsLevelHooks.h"
#include "Inbox/InboxMgr.h"
#include "PreRender/PreRenderLevelHooks.h"
#include "Profile/ProfileLevelHooks.h"
#include "ScriptApi/ScriptApiLevelHooks.h"

RoleServices::RoleServices(std::unique_ptr<BoosterControl> boosters, std::unique_ptr<HudControl> hud,
                           std::unique_ptr<BuddyControl> buddies, std::unique_ptr<RunMode> mode)
    : boosters_(std::move(boosters)), hud_(std::move(hud)), buddies_(std::move(buddies)), mode_(std::move(mode)) {}

RoleServices::~RoleServices() = default;

std::unique_ptr<RoleServices> ComposeGameServices(const ComposeOptions& options) {
  InstallEntitiesLevelHooks();
  InstallCharactersLevelHooks();
  InstallGoalsLevelHooks();
  InstallGameModesLevelHooks();
  InstallPreRenderLevelHooks();
  InstallProfileLevelHooks();
  if (options.withBoosters) RegisterBoosterRecordTypes();
  InstallBuddiesLevelHooks();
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
  std::unique_ptr<RunMode> mode;
  if (options.withGameModes)
    mode = std::make_unique<GameModesService>();
  else
    mode = std::make_unique<NullRunMode>();
  return std::make_unique<RoleServices>(std::move(boosters), std::move(hud), std::make_unique<BuddyService>(),
                                        std::move(mode));
}
