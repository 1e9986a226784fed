#pragma once
// RunScreens: the game's screens and pop-ups that the libraries under the game states open: the
// revive offer, the result screen and the tutorial's closing pop-up of a run, the HUD's pause menu,
// the reward notices, the tutorial's pop-ups and hints, and the gift pop-up with the pop-ups that
// hold gifts back. The game states serve it; the level holds it from its construction
// (GameLevel::Screens), and the rewards manager and the gift processing are handed it. A game
// composed without the screens hands out a NullRunScreens, which says so once in the log, makes no
// screen and opens nothing.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/KivString.h"
#include "core/Signal.h"

class CCGift;
class ScreenBase;
struct RewardData;

// A revive offer as the main-character manager builds it for the revive pop-up.
struct ReviveOffer {
  // 0 died, 1 time ran out, 2 time ran out with a death pending; 3 and 4 the not-enough forms of a
  // death and of a time-out.
  std::int32_t kind = 0;
  std::int32_t price = 0;
  std::string title;  // a text key ("$STR_…")
  std::string body;   // the text shown
  std::int32_t priority = 0;
  std::int32_t layer = 2;
};

class RunScreens {
 public:
  virtual ~RunScreens() = default;

  // The revive pop-up of an offer, opened through the pop-up gate with the offer's priority and layer.
  virtual void OpenRevivePopUp(const ReviveOffer& offer) = 0;
  // A new result screen of a finished run (tapped: the win's tap flag; clear for a run that ended
  // otherwise), for the caller to queue.
  virtual std::shared_ptr<ScreenBase> MakeResultScreen(bool tapped) = 0;
  // A new end-of-basic-flow tutorial pop-up, for the caller to open through the pop-up gate.
  virtual std::shared_ptr<ScreenBase> MakeTutorialBasicFlowPopUp() = 0;
  // A new pause menu that writes its result into the holder.
  virtual std::shared_ptr<ScreenBase> MakePauseMenu(std::shared_ptr<std::int32_t> result) = 0;
  // The reward notices: the character reveal pop-up of one character id; the reward list pop-up.
  virtual std::shared_ptr<ScreenBase> MakeCharacterReveal(std::int32_t characterId) = 0;
  virtual std::shared_ptr<ScreenBase> MakeRewardList(const std::vector<RewardData>& rewards) = 0;
  // The tutorial the scripts drive: a pop-up by id, a booster's pop-up with its count and value,
  // the pop-up hidden, the tap hint, a gimmick's chapter started by name.
  virtual void ShowTutorialPopUp(const kiv::String& id) = 0;
  virtual void ShowBoosterTutorialPopUp(const kiv::String& id, std::uint32_t count, float value) = 0;
  virtual void HideTutorialPopUp() = 0;
  virtual void ShowTapHint() = 0;
  virtual void StartGimmickChapter(const kiv::String& name) = 0;
  // Whether the pop-up screen group lists a pop-up of the kind on the layer, shown or waiting (the
  // gifts wait while a gift or mission pop-up is there).
  virtual bool IsPopUpOpen(std::int32_t kind, std::int32_t layer) const = 0;
  // A new gift pop-up, for the caller to open through the pop-up gate: the gift granted (may be
  // null) and whether it announces a progress reset.
  virtual std::shared_ptr<ScreenBase> MakeGiftPopUp(const std::shared_ptr<CCGift>& gift, bool isProgressReset) = 0;
  // Connects a handler to a pop-up's closed signal; an empty connection for a screen that is no
  // pop-up.
  virtual kiv::ScopedConnection ConnectPopUpClosed(const std::shared_ptr<ScreenBase>& popUp,
                                                   std::function<void()> handler) = 0;
};

// The screens left out: no screen is made or opened, none is ever open. The first call says so in
// the log ("no screen service: run screens off"), once per object.
class NullRunScreens : public RunScreens {
 public:
  void OpenRevivePopUp(const ReviveOffer&) override { Absent(); }
  std::shared_ptr<ScreenBase> MakeResultScreen(bool) override { return Absent(); }
  std::shared_ptr<ScreenBase> MakeTutorialBasicFlowPopUp() override { return Absent(); }
  std::shared_ptr<ScreenBase> MakePauseMenu(std::shared_ptr<std::int32_t>) override { return Absent(); }
  std::shared_ptr<ScreenBase> MakeCharacterReveal(std::int32_t) override { return Absent(); }
  std::shared_ptr<ScreenBase> MakeRewardList(const std::vector<RewardData>&) override { return Absent(); }
  void ShowTutorialPopUp(const kiv::String&) override { Absent(); }
  void ShowBoosterTutorialPopUp(const kiv::String&, std::uint32_t, float) override { Absent(); }
  void HideTutorialPopUp() override { Absent(); }
  void ShowTapHint() override { Absent(); }
  void StartGimmickChapter(const kiv::String&) override { Absent(); }
  bool IsPopUpOpen(std::int32_t, std::int32_t) const override {
    Absent();
    return false;
  }
  std::shared_ptr<ScreenBase> MakeGiftPopUp(const std::shared_ptr<CCGift>&, bool) override { return Absent(); }
  kiv::ScopedConnection ConnectPopUpClosed(const std::shared_ptr<ScreenBase>&, std::function<void()>) override {
    Absent();
    return {};
  }

 private:
  // Logs the absence the first time; always no screen.
  std::shared_ptr<ScreenBase> Absent() const;
  mutable std::atomic<bool> logged_ = false;
};
