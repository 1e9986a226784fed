/*
 * Answers the menus by asking the one Game it holds a reference to, or by reading process-wide
 * managers at the moment of the call, so no answer is cached here. The yes/no queries that read a
 * single manager answer false while it does not exist. Loads and language changes go straight to
 * the Game, while a save reset only leaves flags on it.
 */
#include "Game/GameMenuServices.h"

#include <algorithm>
#include <vector>

#include "Game/Game.h"
#include "Game/GameIdentity.h"
#include "GameStates/GS_Loading.h"
#include "GameStates/GS_MainMenu.h"
#include "GameStates/PopUps/GS_PopUp.h"
#include "GameStates/PopUps/GS_PopUpTutorialStart.h"
#include "Screens/ScreenManager.h"
#include "GameModes/PopUpGate.h"
#include "Profile/CurrencyManager.h"
#include "Profile/LocalSettings.h"
#include "Profile/ProfileManager.h"
#include "crm/CrmManager.h"

bool GameMenuServices::IsOnlineFeatureReady() const { return game_.IsOnlineFeatureReady(); }

bool GameMenuServices::IsCurrencyReady() const {
  const CurrencyManager* currencies = CurrencyManager::Instance();
  return currencies && currencies->IsSettled();
}

bool GameMenuServices::IsTutorialChapterRunning() const {
  const PopUpGate* gate = PopUpGate::Instance();
  return gate && gate->holding;
}

bool GameMenuServices::CheckConnectionOrShowError(std::int32_t kind) const {
  return game_.CheckConnectionOrShowError(kind, false);
}

bool GameMenuServices::IsConnectionAvailable(std::int32_t kind) const {
  return game_.IsConnectionAvailable(kind, true);
}

void GameMenuServices::ShowPrivacyNoticeIfNeeded() const { game_.ShowPrivacyNoticeIfNeeded(); }

bool GameMenuServices::IsProcessingGifts() const {
  ProfileManager* profiles = ProfileManager::Instance();
  const LocalSettings* local = profiles ? profiles->GetLocalSettings() : nullptr;
  return local && local->PendingGiftCount() > 0;
}

bool GameMenuServices::HasInternet() const { return game_.IsConnectionAvailable(Game::kConnectionInternet, false); }

bool GameMenuServices::IsTrackingPopUpCampaignEnabled() const {
  // The local shared pointer keeps the manager alive while its flag is read.
  const std::shared_ptr<CrmManager> crm = CrmManager::GetInstance();
  return crm && crm->consentPopup.load();
}

void GameMenuServices::RequestTrackingAuthorization() const { game_.RequestTrackingAuthorization(); }

void GameMenuServices::StartLoad(const kiv::String& scene, std::int32_t nextScreen,
                                 std::int32_t levelSelectArgument) const {
  game_.StartLoad(scene, nextScreen, levelSelectArgument);
}

bool GameMenuServices::IsMenuIdle() {
  ScreenManager* screens = ScreenManager::Instance();
  if (!screens) return false;
  const std::vector<ScreenPtr>& stack = screens->Layer(0).Stack();
  // The top must be checked apart from the search below: with a loading screen over the lobby,
  // that search would still find the lobby.
  if (stack.empty() || !stack.back() || stack.back()->id == GS_Loading::kStateId) return false;
  // The lobby lives on layer 0 exactly while the menu scene is the current one.
  if (std::none_of(stack.begin(), stack.end(),
                   [](const ScreenPtr& screen) { return screen && screen->id == GS_MainMenu::kStateId; }))
    return false;
  // Without a screen group this test is skipped, not failed, and the tutorial check decides alone.
  if (const ScreenGroup* group = ScreenGroup::Instance())
    if (group->FindScreen(GS_PopUpTutorialStart::kKind, GS_PopUp::kPopUpLayer)) return false;
  return !IsTutorialChapterRunning();
}

void GameMenuServices::ChangeLanguage(const kiv::Locale& locale) { game_.ChangeLanguage(locale); }

void GameMenuServices::RequestSaveReset() {
  // Nothing is reset during this call; the flags stay on the Game. Clearing the last one also
  // withdraws a gift restore that was already pending.
  game_.saveResetPending = true;
  game_.settingsResetPending = true;
  game_.giftRestorePending = false;
}

std::string GameMenuServices::GameVersion() const { return GetGameVersion(); }
