/*
 * Serves the run's screen requests through the RunScreens interface. The Make methods return a
 * screen to the caller, OpenRevivePopUp puts its pop-up into the gate itself, and
 * ConnectPopUpClosed lets a caller that knows only ScreenBase hear when a pop-up closes. The class
 * keeps no state of its own; the gate and the screen group are looked up at each call.
 */
#include "GameStates/RunScreensService.h"

#include <memory>
#include <utility>

#include "GameModes/PopUpGate.h"
#include "GameStates/GS_PauseMenu.h"
#include "GameStates/GS_ResultScreen.h"
#include "GameStates/PopUps/GS_PopUpCharacterReveal.h"
#include "GameStates/PopUps/GS_PopUpGachaReward.h"
#include "GameStates/PopUps/GS_PopUpGift.h"
#include "GameStates/PopUps/GS_PopUpRevive.h"
#include "GameStates/PopUps/GS_PopUpTutorialBasicFlow.h"
#include "Screens/ScreenManager.h"

void RunScreensService::OpenRevivePopUp(const ReviveOffer& offer) {
  // Nothing happens without a gate; the offer itself carries the priority and layer for the
  // pop-up.
  if (PopUpGate* gate = PopUpGate::Instance())
    gate->AddPopUp(std::make_shared<GS_PopUpRevive>(offer), offer.priority, offer.layer);
}

std::shared_ptr<ScreenBase> RunScreensService::MakeResultScreen(bool tapped) {
  auto screen = std::make_shared<GS_ResultScreen>(tapped);
  // The screen plays its opening transition.
  screen->lifeFlags |= ScreenBase::kQueued;
  return screen;
}

std::shared_ptr<ScreenBase> RunScreensService::MakeTutorialBasicFlowPopUp() {
  return GS_PopUpTutorialBasicFlow::Open();
}

// The pointer is taken by value and moved on, so the menu shares the integer with whoever else
// holds it.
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

bool RunScreensService::IsPopUpOpen(std::int32_t kind, std::int32_t layer) const {
  // No screen group means no open pop-up: the answer is false, not an error.
  const ScreenGroup* group = ScreenGroup::Instance();
  return group && group->FindScreen(kind, layer) != nullptr;
}

std::shared_ptr<ScreenBase> RunScreensService::MakeGiftPopUp(const std::shared_ptr<CCGift>& gift,
                                                             bool isProgressReset) {
  return std::make_shared<GS_PopUpGift>(gift, isProgressReset);
}

kiv::ScopedConnection RunScreensService::ConnectPopUpClosed(const std::shared_ptr<ScreenBase>& popUp,
                                                            std::function<void()> handler) {
  // Every pop-up is a screen of the pop-up state id.
  if (!popUp || popUp->id != GS_PopUp::kStateId || !handler) return {};
  // The state id check above is what makes this cast valid. The handler takes no arguments, so the
  // lambda drops the pop-up the signal passes.
  return static_cast<GS_PopUp&>(*popUp).closedSignal.Connect(
      [call = std::move(handler)](const std::shared_ptr<GS_PopUp>&) { call(); });
}
