#pragma once
// RunScreensService: the game states' side of RunScreens. It makes the game's screens the libraries
// under it open: the revive pop-up (through the pop-up gate), the result screen, the tutorial's
// closing pop-up, the pause menu, the reward notices and the gift pop-up, and tells whether the
// pop-up screen group lists a pop-up of a kind. The game makes one and hands it to its composition; the
// tutorial's pop-ups, hints and chapters have no screens yet and do nothing.
#include "GameLevel/RunScreens.h"

class RunScreensService : public RunScreens {
 public:
  void OpenRevivePopUp(const ReviveOffer& offer) override;
  std::shared_ptr<ScreenBase> MakeResultScreen(bool tapped) override;
  std::shared_ptr<ScreenBase> MakeTutorialBasicFlowPopUp() override;
  std::shared_ptr<ScreenBase> MakePauseMenu(std::shared_ptr<std::int32_t> result) override;
  std::shared_ptr<ScreenBase> MakeCharacterReveal(std::int32_t characterId) override;
  std::shared_ptr<ScreenBase> MakeRewardList(const std::vector<RewardData>& rewards) override;
  void ShowTutorialPopUp(const kiv::String& id) override;
  void ShowBoosterTutorialPopUp(const kiv::String& id, std::uint32_t count, float value) override;
  void HideTutorialPopUp() override;
  void ShowTapHint() override;
  void StartGimmickChapter(const kiv::String& name) override;
  bool IsPopUpOpen(std::int32_t kind, std::int32_t layer) const override;
  std::shared_ptr<ScreenBase> MakeGiftPopUp(const std::shared_ptr<CCGift>& gift, bool isProgressReset) override;
  kiv::ScopedConnection ConnectPopUpClosed(const std::shared_ptr<ScreenBase>& popUp,
                                           std::function<void()> handler) override;
};
