#include "GameStates/PopUps/GS_PopUpRevive.h"

#include <utility>

#include "Characters/AbilitiesMgr.h"
#include "Characters/Character.h"
#include "Characters/MgrCharacterMain.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/RunMode.h"
#include "GameModes/GameModeNormalSP.h"
#include "Profile/CurrencyManager.h"
#include "Profile/MgrStatistics.h"

namespace {
constexpr std::int32_t kStatTime = 13;
}  // namespace

// Until the revive pop-up is built on the confirmation, it keeps holding the run's state below it
// (updates, drawing and events) as it always has.
GS_PopUpRevive::GS_PopUpRevive(ReviveOffer offer)
    : GS_PopUp(kPopUpKind, kBarrierUpdate | kBarrierRender | kBarrierEvents), offer_(std::move(offer)) {
  sceneName = "popups/generic_revive";
}

bool GS_PopUpRevive::OnAccept() {
  const std::int32_t kind = offer_.kind;
  if (kind != MgrCharacterMain::kReviveDied && kind != MgrCharacterMain::kReviveNoTime &&
      kind != MgrCharacterMain::kReviveNoTimeDying)
    return false;
  CurrencyManager* currencies = CurrencyManager::Instance();
  if (!currencies || currencies->Spend(CurrencyManager::kSoftCurrency, offer_.price, kSpendReason, false) != 0)
    return false;
  Close();
  GameModeNormalSP* mode = GameModeNormalSP::Instance();
  if (mode) mode->ResumeAfterRevive();
  if (kind == MgrCharacterMain::kReviveNoTime || kind == MgrCharacterMain::kReviveNoTimeDying) {
    if (MgrStatistics* stats = MgrStatistics::Instance()) {
      stats->ResetStat(kStatTime);
      stats->AddStat(kStatTime, 0.0f);
    }
    if (mode) {
      mode->RestoreTimeAfterRevive();
      mode->state = GameModeNormalSP::kRunning;
    }
  }
  if (kind == MgrCharacterMain::kReviveDied || kind == MgrCharacterMain::kReviveNoTimeDying) {
    MgrCharacterMain* characters = MgrCharacterMain::Instance();
    if (characters && characters->character && characters->character->abilities)
      characters->character->abilities->RequestAbility(AbilityEvent::ReviveFlight);
  }
  return true;
}

void GS_PopUpRevive::OnDecline() {
  Close();
  if (GameLevel* level = GameLevel::Current()) level->Mode().DeclineRevive(offer_.kind);
}
