#pragma once
// GS_PauseMenu: the in-level pause (state id 6) that the HUD's pause request queues over the
// gameplay screen. The gameplay screen below is still drawn but neither updated nor given events,
// and the game's in-level pause holds the run. The scene "ingame/pause" shows the current mission's
// number, name, level kind and star goals (the stars of the running level included), or the
// tutorial panel during the basic-controls chapter, with four buttons: resume (through the resume
// countdown), options, restart and quit. Restart and quit ask first (yes/no pop-ups on layer 2,
// priority 27); the answer is acted on by the next update, which also rebinds the buttons. Quit
// commits the run's stars and loads the menu; restart commits them and has the game reload the
// level on its next frame. The pause music plays while it is up and the sound effects are paused.
//
// The result holder (the HUD's) is written 0 when it opens and 1 when the player resumes.
#include <cstdint>
#include <memory>
#include <vector>

#include "GUI/Missions/MissionGoalRow.h"
#include "GUI/Missions/MissionInfoPanel.h"
#include "GameStates/GS_Menu.h"

class ButtonContainer;
class LabelWidget;
class WidgetContainer;

class GS_PauseMenu : public GS_Menu {
 public:
  static constexpr std::int32_t kStateId = 6;
  static constexpr const char* kScene = "ingame/pause";
  // The events that resume: the back key and the pause key.
  static constexpr std::int32_t kBackEvent = 11, kPauseEvent = 12;
  static constexpr std::int32_t kRestartPopUpKind = 28, kQuitPopUpKind = 30;
  static constexpr std::int32_t kConfirmationPriority = 27;
  static constexpr std::int32_t kOptionsStateId = 13;
  static constexpr float kFadeS = 0.5f;
  static constexpr const char* kBasicControlsChapter = "Basic_Controls_Save";

  explicit GS_PauseMenu(std::shared_ptr<std::int32_t> result);

  // Not handled while a pop-up is queued or shown on layer 2; back and pause resume.
  bool HandleEvent(EventRecord& event) override;
  // The in-level pause, the scene, the buttons, the mission or tutorial panel, the pause music.
  void OnEnter(std::int32_t previous) override;
  // The in-level pause ends unless a tutorial pop-up is up; the pause music fades out.
  void OnExit() override;
  // The answers of the confirmations; the sound effects paused once.
  void Update(std::uint32_t ms) override;
  // The HUD's layer hidden, the scene on layer 7, the "pause_menu" section entered.
  void Show() override;
  void BindButtons() override;

  void Resume();
  void ConfirmRestart();
  void OpenOptions();
  void ConfirmQuit();

  const std::shared_ptr<std::int32_t>& GetResult() const { return result_; }

  std::shared_ptr<WidgetContainer> content;
  std::shared_ptr<ButtonContainer> resumeButton, retryButton, optionsButton, quitButton;
  std::shared_ptr<LabelWidget> levelIndexLabel;
  // The confirmations' answers: -1 at first, 1 yes, 2 no, 0 handled.
  std::shared_ptr<std::int32_t> quitAnswer = std::make_shared<std::int32_t>(-1);
  std::shared_ptr<std::int32_t> restartAnswer = std::make_shared<std::int32_t>(-1);
  MissionInfoPanel missionPanel;
  std::vector<MissionGoalRow> goalRows;
  bool soundsPaused = false;

 private:
  void FillMissionPanel(const std::shared_ptr<WidgetContainer>& levelInfo);
  void Confirm(const char* title, const char* body, const std::shared_ptr<std::int32_t>& answer, std::int32_t kind);
  // Commits the run's stars and drops a playing mini-game (one in state 0, 1 or 4 stays).
  static void EndRunForLeaving();

  std::shared_ptr<std::int32_t> result_;
};
