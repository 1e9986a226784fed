#include "Game/GameMenuServices.h"

#include "Game/Game.h"
#include "GameModes/PopUpGate.h"
#include "Profile/CurrencyManager.h"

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
