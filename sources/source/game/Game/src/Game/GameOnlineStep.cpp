/*
 * Advances the online managers by one frame using only the values in the input; a manager that
 * does not exist is skipped and the rest still run.
 */
#include "Game/GameOnlineStep.h"

#include <memory>

#include "GameServices/GameServices.h"
#include "Online/CRM/PointcutsMgr.h"
#include "Online/CloudAutoSave.h"
#include "Online/CrmConfigMgr.h"
#include "Online/Leaderboard.h"
#include "Online/OnlineManager.h"
#include "Online/Tasks/OnlineJobMgr.h"
#include "Online/VersionUpdateMgr.h"
#include "crm/CrmManager.h"
#include "online-client/core/Nyra.h"

void RunOnlineStep(const OnlineStepInput& input) {
  if (GameServices::Instance() && input.onlineWork) {
    if (OnlineJobMgr* jobs = OnlineJobMgr::Instance()) jobs->Update(input.elapsedMs);
    if (CrmConfigMgr* config = CrmConfigMgr::Instance()) config->Update();
    if (LeaderboardMgr* boards = LeaderboardMgr::Instance()) boards->Update();
    if (OnlineManager* online = OnlineManager::Instance()) online->Update();
    // Setting crmRuns is not enough by itself: with onlineWork false this point is not reached.
    if (input.crmRuns) {
      const std::shared_ptr<CrmManager> crm = CrmManager::GetInstance();
      if (crm && crm->enabled) crm->Update();
    }
    if (PointcutsMgr* pointcuts = PointcutsMgr::Instance()) pointcuts->Update();
  }
  // Kept outside the block above so the wait goes on while online work is off: with onlineWork
  // false and elapsedMs 16, Update is skipped but these 16 ms still count.
  if (CrmConfigMgr* config = CrmConfigMgr::Instance()) config->WaitForInitialConfig(input.elapsedMs);
  if (CloudAutoSave* cloud = CloudAutoSave::Instance()) cloud->Update(static_cast<std::int32_t>(input.elapsedMs));
  if (VersionUpdateMgr* versions = VersionUpdateMgr::Instance()) versions->Update(input.frameSeconds);
  Nyra::DispatchPendingCallbacks();
}
