#pragma once
// GS_PopUpGachaReward: the pop-up that lists rewards the player has just obtained, character cards
// aside (kind 24, scene "gacha/reward", barrier flags 0, animated). One reward shows in
// "mc_items_1", two in "mc_items_2", more in the grid "gc_items", whose "item_0" is the template of
// items "item_0" to "item_<n-1>"; each item is a RewardItemView. The result screen's music plays
// over the current track while it is up and comes off when it leaves, unless another track
// replaced it meanwhile. OK and the back key alike empty the pending reward list, save and close.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "GameStates/PopUps/GS_PopUp.h"
#include "GameStates/PopUps/RewardItemView.h"
#include "Profile/LevelRunInfo.h"
#include "core/KivString.h"

class ButtonContainer;

class GS_PopUpGachaReward : public GS_PopUp {
 public:
  static constexpr std::int32_t kPopUpKind = 24;
  static constexpr const char* kScene = "gacha/reward";

  explicit GS_PopUpGachaReward(std::vector<RewardData> rewards)
      : GS_PopUp(kPopUpKind, 0, true), rewards(std::move(rewards)) {
    sceneName = kScene;
  }

  // The open sound, the result music pushed, the list built on the first enter.
  void OnEnter(std::int32_t covered) override;
  // The base's exit, then the result music popped while it is still the current track.
  void OnExit() override;
  // Connects OK.
  void OnActivate(std::int32_t uncovered) override;
  // As OK.
  void OnBack() override;
  // The pending list emptied, the profile saved, the closed signal, the close; no sound.
  void OnOk();
  // Enter, space and up: OK.
  bool PressMainButton() override;

  std::vector<RewardData> rewards;
  std::shared_ptr<ButtonContainer> okButton;
  std::vector<RewardItemView> views;

 private:
  void Build();
  kiv::String track_;
};
