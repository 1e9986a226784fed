#pragma once
// CCGiftSave: the lobby's gift processing, run once per frame while the lobby shows. After a profile
// reset that a gift asked for it shows the gift pop-up of the reset. Otherwise, once the player has
// completed the tutorial chapter "SaveTeamProfileBuddyUse" and neither the screen 2 nor the screen
// 23 is open on the pop-up layer, it applies the first pending gift (CCGift::ApplyAll, else
// CCGift::Apply) and shows the gift pop-up; when the last pending gift is applied, the progress is
// saved with the cloud. A gift without entries just leaves the queue and the inbox. Gifts wait for
// the online game configuration to be applied, except a gift that is one profile reset. The game's
// screens tell which screens are open and show the pop-up; the game itself does the save reset.
#include <cstdint>

class GameTime;
class RunScreens;

class CCGiftSave {
 public:
  // The screens that hold the gifts back while open, and their layer.
  static constexpr std::int32_t kBlockingScreenA = 2;
  static constexpr std::int32_t kBlockingScreenB = 23;
  static constexpr std::int32_t kPopUpLayer = 2;
  static constexpr const char* kTutorialChapter = "SaveTeamProfileBuddyUse";
  static constexpr const char* kSaveReason = "CCGiftSave";

  static void Process(RunScreens& screens, GameTime& game);
};
