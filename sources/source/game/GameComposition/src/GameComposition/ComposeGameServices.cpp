#include "GameComposition/ComposeGameServices.h"

#include "Boosters/BoostersLevelHooks.h"
#include "Buddies/BuddiesLevelHooks.h"
#include "Characters/CharactersLevelHooks.h"
#include "Entities/EntitiesLevelHooks.h"
#include "GUI/HUD/GUILevelHooks.h"
#include "GameModes/GameModesLevelHooks.h"
#include "Goals/GoalsLevelHooks.h"
#include "Inbox/InboxMgr.h"
#include "PreRender/PreRenderLevelHooks.h"
#include "Profile/ProfileLevelHooks.h"
#include "ScriptApi/ScriptApiLevelHooks.h"

void ComposeGameServices(const ComposeOptions& options) {
  InstallEntitiesLevelHooks();
  InstallCharactersLevelHooks();
  InstallGoalsLevelHooks();
  InstallGameModesLevelHooks();
  InstallPreRenderLevelHooks();
  InstallProfileLevelHooks();
  InstallBoostersLevelHooks();
  InstallBuddiesLevelHooks();
  InstallScriptApiLevelHooks();
  if (options.withHud) InstallGUILevelHooks();
  // The online coordinator holds the inbox the inbox library makes.
  if (options.withInbox) InstallInboxMaker();
}
