// The language switch and the game's reactions to the online client: everything that shows texts
// is told, and the online side learns the new language.
#include <cstdlib>
#include <memory>
#include <string>

#include "Buddies/BuddiesManager.h"
#include "Game/Game.h"
#include "Profile/ProfileManager.h"
#include "Game/GameIdentity.h"
#include "Online/SettingsStore.h"
#include "GameLevel/GameLevel.h"
#include "LegalManager/ConsentManager.h"
#include "LegalManager/LegalManager.h"
#include "Online/CloudAutoSave.h"
#include "Online/CrmConfigMgr.h"
#include "Online/MarketingLinks.h"
#include "core/PlatformConfig.h"
#include "Online/Tasks/Impl/TaskUpdateDeviceInfo.h"
#include "Online/Tasks/LanguageUpdater.h"
#include "Online/Tasks/OnlineJobMgr.h"
#include "ios/GameBridge.h"
#include "promotion/InGameBrowser.h"
#include "promotion/XplBridge.h"
#include "core/Log.h"
#include "crm/CrmManager.h"
#include "popupslib/PopUpsLib.h"
#include "text/LocalizationManager.h"

void Game::ChangeLanguage(const kiv::Locale& locale) {
  kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
  if (!texts) {
    KIV_LOG(kiv::kLogError, "[Game] no localization manager: the language stays");
    return;
  }
  // Both sides are compared in normalized form, so two forms of one locale that normalize alike do
  // not set off a switch.
  const kiv::Locale wanted = locale.Normalized();
  if (wanted == texts->CurrentLocale().Normalized()) return;
  // The locale is set before anything below is told, so the level and the buddies refresh their
  // texts after the switch.
  texts->SetLocale(wanted, true, false);
  KIV_LOG(kiv::kLogInfo, "[Game] the language is now '%s'", wanted.ShortCode().CStr());
  // The CRM configuration gets the new language before the device info is sent. Each receiver is
  // optional, so a switch before the managers exist still changes the texts.
  if (CrmConfigMgr* crmConfig = CrmConfigMgr::Instance())
    crmConfig->SetLanguage(std::string(wanted.ShortCode().View()));
  if (LanguageUpdater* updater = LanguageUpdater::Instance()) updater->SendDeviceInfo();
  if (buddies_) buddies_->RefreshTexts();
  if (GameLevel* level = GameLevel::Current()) level->RefreshTexts();
  UpdateBrowserLanguage();
}

// InitManagers passes this to the online manager as its onlineReady callback. It can run while the
// cloud save or the pop-up library is absent, hence the separate tests.
void Game::OnInitializeNyraSuccess() {
  KIV_LOG(kiv::kLogInfo, "[Game] Game::OnInitializeNyraSuccess");
  if (CloudAutoSave* cloud = CloudAutoSave::Instance()) {
    cloud->OnOnlineReady();
    // The cloud saves are listed on the next frame with internet.
    cloud->refreshWhenOnline = true;
  }
  if (const std::shared_ptr<PopUpsLib> popUps = PopUpsLib::GetInstance()) {
    popUps->RegisterAsInstalled();
    popUps->ReportInstalls();
  }
}

// Runs from the online manager's crmReady callback, before the store catalogue is refreshed there.
// The configuration manager is started even if there is no job manager to take the task.
void Game::QueueDeviceInfoUpdate() {
  if (CrmConfigMgr* crmConfig = CrmConfigMgr::Instance()) crmConfig->Start();
  if (OnlineJobMgr* jobs = OnlineJobMgr::Instance()) {
    auto queue = std::make_shared<OnlineTaskQueue>();
    queue->Enqueue(std::make_shared<TaskUpdateDeviceInfo>());
    jobs->AddTask(queue);
  }
}

// Uses the same SaveProgress arguments as Shutdown. The debug settings are saved separately, and
// each step is skipped if its owner is missing.
void Game::PrepareForExit() {
  if (const std::shared_ptr<CrmManager> crm = CrmManager::GetInstance()) crm->Pause();
  if (ProfileManager* profiles = ProfileManager::Instance()) profiles->SaveProgress(false, kiv::String());
  if (settings_) settings_->SaveDebugSettings();
}

void Game::RequestTrackingAuthorization() {
  const ConsentManager* consent = ConsentManager::Instance();
  // Without a consent manager the request depends on ConsentForbidden alone. An agreed consent
  // short-circuits the test, so ConsentForbidden is then not called.
  if ((consent && consent->userAgreed) || LegalManager::ConsentForbidden()) GameBridge::RequestTrackingAuthorization();
}

void Game::UpdateBrowserLanguage() {
  // The browser can exist yet stay uninitialised, for example without a root view, so its
  // existence alone is not enough to call it.
  if (InGameBrowser* browser = InGameBrowser::Instance(); browser && browser->IsInitialized())
    browser->SetGameLanguage(std::string(XplBridge::GetLanguageCode().View()));
}

void Game::SendGameInfoReport(MarketingLinks* links, bool becameActive) {
  XplBridge::SetLanguage();
  if (links) links->FetchMarketingSite();
  // The links object may be null; the portal address then comes from the platform configuration,
  // and no marketing site is fetched.
  const std::string portal = links ? links->GetPortalUrl() : kiv::PlatformConfig::Instance().promotionBaseUrl;
  // Both choices are named constants of one type, so the reference binds to the chosen one without
  // a copy.
  const std::string& gameCode = GameBridge::IsTablet() ? kTabletGameCode : kPhoneGameCode;
  const auto gameNumber = static_cast<std::int32_t>(std::strtol(kNumericGameCode.c_str(), nullptr, 10));
  GameBridge::SendGameInfo(std::string(XplBridge::GetLanguageCode().View()), GetGameVersion(), gameCode, becameActive,
                           gameNumber, portal);
}
