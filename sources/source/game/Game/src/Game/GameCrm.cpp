/*
 * Builds the callback tables through which the configuration manager and the pointcuts manager
 * reach the rest of the game. The callbacks look their managers up when called, not when the table
 * is built, so a table can be made before those managers exist. Callbacks that read the game
 * capture it by reference, so the Game must outlive both tables and their copies.
 */
#include "Game/GameCrm.h"

#include "Achievements/AchievementsDB.h"
#include "Game/Game.h"
#include "GameStates/PopUps/GS_PopUpRateGame.h"
#include "Profile/StoreManager.h"
#include "Rewards/RewardsManager.h"
#include "crm/CrmManager.h"
#include "tracking/TrackingManager.h"

CrmConfigMgr::Environment MakeCrmConfigEnvironment(Game& game) {
  CrmConfigMgr::Environment environment;
  environment.internet = [&game] { return game.internetAvailable; };
  environment.firstStart = [&game] { return game.firstStart; };
  // The achievements take their rewards from the packs again once the packs are merged.
  environment.mergeRewardPacks = [](const Json::Value& section) {
    if (RewardsManager* rewards = RewardsManager::Instance()) rewards->LoadPacksJson(section);
    if (AchievementsDB* achievements = AchievementsDB::Instance()) achievements->LinkRewards();
  };
  environment.mergeRewardPools = [](const Json::Value& section) {
    if (RewardsManager* rewards = RewardsManager::Instance()) rewards->LoadPoolsJson(section);
  };
  environment.refreshCatalog = [] {
    if (StoreManager* store = StoreManager::Instance()) store->RefreshCatalog(true);
  };
  environment.setRateGameAllowed = [](bool allowed) { GS_PopUpRateGame::SetShouldShowOnline(allowed); };
  return environment;
}

PointcutsMgr::Environment MakePointcutsEnvironment(Game& game) {
  PointcutsMgr::Environment environment;
  environment.internet = [&game] { return game.internetAvailable; };
  environment.paused = [&game] { return game.paused; };
  environment.crmStarted = [] { return CrmManager::IsInitialized(); };
  environment.trackingReady = [] {
    // The local shared pointer keeps the tracking manager alive between the null test and the
    // call.
    const std::shared_ptr<vtotv3::TrackingManager> tracking = vtotv3::TrackingManager::GetInstance();
    return tracking && tracking->IsResumed();
  };
  environment.trigger = [](const std::string& name, bool internet, const Json::Value& arguments,
                           std::int64_t serverSeconds) -> std::int32_t {
    const std::shared_ptr<CrmManager> crm = CrmManager::GetInstance();
    // -1 stands for a missing CRM manager; otherwise the caller receives Trigger's own result. The
    // fired flag is passed in but not handed on.
    if (!crm) return -1;
    bool fired = false;
    return crm->Trigger(name, fired, internet, arguments, serverSeconds);
  };
  return environment;
}
