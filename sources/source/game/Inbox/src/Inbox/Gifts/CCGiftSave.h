#pragma once
// CCGiftSave: the gifts of customer care and of CRM campaigns, applied and shown while the lobby or
// the level select is up (Process, once per frame). One object exists, made by the game's start
// after the profile is loaded.
//
// After a profile reset that a gift asked for, it opens the gift pop-up of the reset. Otherwise,
// once the player has completed the tutorial chapter "SaveTeamProfileBuddyUse", while no gift pop-up
// of its own is up and neither a gift pop-up (kind 2) nor a mission information pop-up (kind 23) is
// listed on the pop-up layer, it takes the first pending gift: a gift without entries just leaves
// the queue and the inbox; a gift with a profile reset asks the game for the reset (the rest of the
// gift comes after it); any other gift is granted once (CCGift::Apply) and shown in a gift pop-up,
// and when it was the last pending gift the progress is saved with the cloud. Gifts wait for the
// online game configuration to be applied, except a gift that is one profile reset. The game's
// screens make the pop-up and tell which pop-ups are listed; the game itself does the save reset.
#include <cstdint>
#include <memory>

#include <json/value.h>

#include "core/Signal.h"

class CCGift;
class GameTime;
class RunScreens;
class ScreenBase;

class CCGiftSave {
 public:
  // The pop-ups that hold the gifts back while listed, and their layer.
  static constexpr std::int32_t kGiftPopUpKind = 2;
  static constexpr std::int32_t kMissionInfoPopUpKind = 23;
  static constexpr std::int32_t kPopUpLayer = 2;
  static constexpr std::int32_t kPopUpPriority = 5;
  static constexpr const char* kTutorialChapter = "SaveTeamProfileBuddyUse";
  static constexpr const char* kSaveReason = "CCGiftSave";

  CCGiftSave(RunScreens& screens, GameTime& game);
  ~CCGiftSave();
  CCGiftSave(const CCGiftSave&) = delete;
  CCGiftSave& operator=(const CCGiftSave&) = delete;

  // Installs OnCrmGift as the gift handler of the CRM pointcut manager when that manager exists.
  void Init();
  // A CRM gift action: the gift it describes goes to the inbox, which stores it and queues it as
  // pending. An action that builds no gift is ignored.
  static void OnCrmGift(const Json::Value& action);

  void Process();
  // Takes the front of the pending queue (null, logged, when the queue is empty or there are no
  // local settings).
  static std::shared_ptr<CCGift> TakePendingGift();
  // Opens a gift pop-up of this object and remembers it until it closes.
  void ShowGiftPopUp(std::shared_ptr<ScreenBase> popUp);

  // The gift pop-up shown by this object; null when none is up.
  std::shared_ptr<ScreenBase> shownPopUp;

 private:
  RunScreens& screens_;
  GameTime& game_;
  kiv::ScopedConnection closedConnection_;
};
