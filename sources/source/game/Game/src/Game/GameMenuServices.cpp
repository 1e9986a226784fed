#include "Game/GameMenuServices.h"

#include "Game/Game.h"
#include "GameModes/PopUpGate.h"
#include "Profile/CurrencyManager.h"
#include "Profile/LocalSettings.h"
#include "Profile/ProfileManager.h"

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

void GameMenuServices::ShowPrivacyNoticeIfNeeded() const { game_.ShowPrivacyNoticeIfNeeded(); }

bool GameMenuServices::IsProcessingGifts() const {
  ProfileManager* profiles = ProfileManager::Instance();
  const LocalSettings* local = profiles ? profiles->GetLocalSettings() : nullptr;
  return local && local->PendingGiftCount() > 0;
}

void GameMenuServices::StartLoad(const kiv::String& scene, std::int32_t nextScreen) const {
  game_.StartLoad(scene, nextScreen);
}
