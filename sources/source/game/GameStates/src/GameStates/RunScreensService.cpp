#include "GameStates/RunScreensService.h"

#include <memory>
#include <utility>

#include "GameModes/PopUpGate.h"
#include "GameStates/GS_PauseMenu.h"
#include "GameStates/GS_ResultScreen.h"
#include "GameStates/PopUps/GS_PopUpCharacterReveal.h"
#include "GameStates/PopUps/GS_PopUpGachaReward.h"
#include "GameStates/PopUps/GS_PopUpMessage.h"
#include "GameStates/PopUps/GS_PopUpRevive.h"
#include "GameStates/PopUps/GS_PopUpTutorialBasicFlow.h"
#include "Screens/ScreenManager.h"

void RunScreensService::OpenRevivePopUp(const ReviveOffer& offer) {
  if (PopUpGate* gate = PopUpGate::Instance())
    gate->AddPopUp(std::make_shared<GS_PopUpRevive>(offer), offer.priority, offer.layer);
}

std::shared_ptr<ScreenBase> RunScreensService::MakeResultScreen(bool tapped) {
  return std::make_shared<GS_ResultScreen>(tapped);
}

std::shared_ptr<ScreenBase> RunScreensService::MakeTutorialBasicFlowPopUp() {
  return GS_PopUpTutorialBasicFlow::Open();
}

std::shared_ptr<ScreenBase> RunScreensService::MakePauseMenu(std::shared_ptr<std::int32_t> result) {
  return std::make_shared<GS_PauseMenu>(std::move(result));
}

std::shared_ptr<ScreenBase> RunScreensService::MakeCharacterReveal(std::int32_t characterId) {
  return std::make_shared<GS_PopUpCharacterReveal>(characterId);
}

std::shared_ptr<ScreenBase> RunScreensService::MakeRewardList(const std::vector<RewardData>& rewards) {
  return std::make_shared<GS_PopUpGachaReward>(rewards);
}

// The tutorial manager and its screens do not exist yet: its calls change nothing.
void RunScreensService::ShowTutorialPopUp(const kiv::String&) {}
void RunScreensService::ShowBoosterTutorialPopUp(const kiv::String&, std::uint32_t, float) {}
void RunScreensService::HideTutorialPopUp() {}
void RunScreensService::ShowTapHint() {}
void RunScreensService::StartGimmickChapter(const kiv::String&) {}

bool RunScreensService::IsScreenOpen(std::int32_t id, std::int32_t layer) const {
  const ScreenManager* screens = ScreenManager::Instance();
  return screens && screens->FindScreen(id, layer) != nullptr;
}

// Every gift shows the same message; a profile reset's (no gift) too.
void RunScreensService::ShowGiftPopup(const std::shared_ptr<CCGift>&) {
  PopUpGate* gate = PopUpGate::Instance();
  if (!gate) return;
  gate->AddPopUp(std::make_shared<GS_PopUpMessage>(
                     PopUpMessageDesc(kiv::String(kGiftTitleKey), kiv::String(kGiftTextKey)), nullptr, kGiftPopUpKind),
                 kGiftPopUpPriority, GS_PopUp::kPopUpLayer);
}
