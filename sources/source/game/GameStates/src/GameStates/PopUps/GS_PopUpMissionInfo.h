#pragma once
// GS_PopUpMissionInfo: the current story mission before it is played (pop-up kind 23, opened with
// priority 1 on layer 2; barrier flags 0, animated). Its scene "mission_info/<variant>" shows the
// mission's number, name, description, location and level kind (a MissionInfoPanel on
// "mc_content"), one goal row per objective container ("objective_0", "objective_1" ... in
// "mc_objectives") with the earned stars marked, and the character type the mission favours.
//
// Play queues the team screen in mission-play mode on layer 0 and closes; close and the back key
// close, but only once the buddy-use tutorial chapter is completed (or the opener allows closing).
// A scene without a play button (the team screen's "info" variant) is always closable. A language
// change rebuilds the texts in place.
#include <cstdint>
#include <memory>
#include <vector>

#include "GUI/Missions/MissionGoalRow.h"
#include "GUI/Missions/MissionInfoPanel.h"
#include "GameStates/PopUps/GS_PopUp.h"
#include "core/Signal.h"

class LabelWidget;
class MovieWidget;

class GS_PopUpMissionInfo : public GS_PopUp {
 public:
  static constexpr std::int32_t kKind = 23;
  static constexpr std::int32_t kPriority = 1;
  static constexpr const char* kScenePrefix = "mission_info/";
  static constexpr const char* kPlaySound = "ui_playMission";
  static constexpr const char* kCloseSound = "ui_back";
  // The mission hint's "no type".
  static constexpr std::int32_t kNoHint = 3;

  // sceneVariant: "default" (level select, story dialogs) or "info" (team screen); closeAllowed: the
  // opener lets the player close before the buddy-use chapter. The mission is the current one.
  GS_PopUpMissionInfo(const kiv::String& sceneVariant, bool closeAllowed);

  // The open sound, the scene (once), the language subscription and the build.
  void OnEnter(std::int32_t covered) override;
  // Drops the language subscription.
  void OnExit() override;
  // Connects the play and close buttons.
  void OnActivate(std::int32_t uncovered) override;
  // As the close button.
  void OnBack() override;
  // Answers and closes, and queues the team screen in mission-play mode.
  void OnPlay();
  // Refused with the log line while neither the tutorial nor the opener allows closing.
  void OnClose();
  // Enter, space and up: play, when the scene has the play button.
  bool PressMainButton() override;
  // Fills the panel, the goal rows and the hint from the current mission; decides whether closing
  // is allowed.
  void BuildUi() override;

  std::shared_ptr<ButtonContainer> playButton;
  std::shared_ptr<ButtonContainer> closeButton;
  const kiv::String sceneVariant;
  std::int32_t missionNumber = 0;
  MissionInfoPanel panel;
  // Bound on the first build, one per objective container; later builds keep them.
  std::vector<MissionGoalRow> goalRows;
  bool tutorialAllowsClose = true;
  const bool closeAllowed;
  // The locale-changed subscription, from enter to exit (and destruction).
  kiv::ScopedConnectionList languageConnection;

 private:
  void FillHint(std::int32_t hint);

  bool rowsBound_ = false;
};
