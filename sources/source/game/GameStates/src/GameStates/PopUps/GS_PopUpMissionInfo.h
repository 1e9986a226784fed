#pragma once
// GS_PopUpMissionInfo: the current mission's information (pop-up kind 23, opened with priority 1 by
// the level select), in its least form: the mission's title and its level, a play button and a close
// button. Play loads the mission's level ("<level name>.bmirel" of the template library) and closes;
// close and the back key only close.
#include <cstdint>

#include "GameStates/PopUps/GS_PopUpConfirmation.h"

class GS_PopUpMissionInfo : public GS_PopUpConfirmation {
 public:
  static constexpr std::int32_t kKind = 23;
  static constexpr std::int32_t kPriority = 1;
  static constexpr const char* kScene = "popups/mission_info";
  static constexpr const char* kPlayLabel = "$STR_PLAY";
  static constexpr const char* kCloseLabel = "$STR_MENU_CLOSE";

  // variant: the layout variant ("default" from the level select); mission: its index.
  GS_PopUpMissionInfo(const kiv::String& variant, std::int32_t mission);

  void OnAccept() override;
  // The scene of the mission's level; empty when the mission is unknown.
  static kiv::String LevelScene(std::int32_t mission);

  const kiv::String variant;
  const std::int32_t mission;
};
