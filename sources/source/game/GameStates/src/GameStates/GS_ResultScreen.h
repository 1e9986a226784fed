#pragma once
// GS_ResultScreen: the screen over a level whose mission run ended (state id 7, no barriers: the
// gameplay state below goes on being updated, drawn and offered events). Its entry judges the run
// once: the mission manager stores a finished level's stars, the run succeeded when the level
// result is 2 and the mission holds a star; the mission's reward pack is rolled and granted, the
// run statistics are folded into the totals and the achievements checked. The scene
// "result_screen/default" shows, on GUI layer 9 only, the title, three counted rows (rings,
// enemies, distance; the rows of the mission's star goals highlighted), the rings earned and the
// ring bonus (counted with the count sound), and the three star rows. The first touch moves the
// entry animations to their end. While a row counts, retry and next do nothing; next (and the back
// key, which the screen always takes) resets the run, saves and loads the menu for the level
// select, handed the soft currency earned; retry asks first and has the Game reload the level.
// The sound effects are paused while it is up.
#include <cstdint>
#include <memory>
#include <vector>

#include "GUI/Missions/MissionGoalRow.h"
#include "GameStates/GS_Menu.h"
#include "GameStates/ResultScreenItems.h"
#include "Profile/LevelRunInfo.h"
#include "core/KivString.h"
#include "pell.h"

class ButtonContainer;
class LabelWidget;
class SequenceContainer;

class GS_ResultScreen : public GS_Menu {
 public:
  static constexpr std::int32_t kStateId = 7;
  static constexpr const char* kScene = "result_screen/default";
  static constexpr std::uint32_t kLayer = 9;
  static constexpr std::int32_t kTrackingScreen = 10;
  static constexpr std::int32_t kTouchEvent = 2;
  // The restart question: its pop-up kind and priority on the pop-up layer.
  static constexpr std::int32_t kRestartPopUpKind = 28, kConfirmationPriority = 27;
  // The loading screen's value for a load that leaves a result screen.
  static constexpr std::int32_t kLoadingReserved = 34;
  // The sound effects pause and resume over this many seconds.
  static constexpr float kSoundFadeS = 0.5f;
  static constexpr float kMusicFadeS = 0.5f;
  static constexpr std::int32_t kPreloadPriority = 3;
  static constexpr std::size_t kSequenceCount = 11;
  static const char* const kSequenceNames[kSequenceCount];

  explicit GS_ResultScreen(bool introSkippedFlag);
  ~GS_ResultScreen() override;

  // The first touch skips the intro (the event goes on below); the back key runs StartLoading and
  // is always taken.
  bool HandleEvent(EventRecord& event) override;
  // Judges, grants and shows the run (once).
  void OnEnter(std::int32_t previous) override;
  // The in-level pause ends, the sound effects resume, the music stops, layer 9 is emptied.
  void OnExit() override;
  // The rows, the count sound, the restart answer. The menu base's update does not run.
  void Update(std::uint32_t ms) override;
  void BindButtons() override;
  // The scene on layer 9 (not on the menus' layer 7): the screen is drawn once over the level.
  void Show() override;
  void Hide() override;
  // Next: nothing while a row enters or counts; otherwise resets the run, saves the progress and
  // loads the menu for the level select with the soft currency earned.
  void StartLoading();
  // Retry: nothing while a row enters or counts; otherwise the restart question.
  void OnRetry();
  // Every entry animation (the screen's and the rows') moves to its end; counting is not shortened.
  void SkipIntro();
  void StopCountSound();
  // The buttons press next: Enter, the space bar and the up arrow.
  bool PressMainButton() override;

  // Whether the run succeeded (set by OnEnter), and the stars the screen counted.
  bool success = false;
  std::int32_t starsCount = 0;
  // The story dialog of the outcome ("mission_success_%d" or "mission_fail_%d" with the mission).
  kiv::String dialogKey;

  std::shared_ptr<LabelWidget> titleLabel;
  std::vector<std::unique_ptr<UResultScreenGrindItem>> grindItems;
  std::vector<std::unique_ptr<UResultScreenRewardItem>> rewardItems;
  pell::EmitterHandle countSound;
  bool countSoundPlaying = false;
  std::vector<MissionGoalRow> goalRows;
  std::vector<RewardData> rewards;
  std::shared_ptr<ButtonContainer> retryButton;
  std::shared_ptr<ButtonContainer> nextButton;
  // The restart question's answer: -1 at first, 1 yes, 2 no, 0 handled.
  std::shared_ptr<std::int32_t> restartAnswer = std::make_shared<std::int32_t>(-1);
  bool introSkipped;
  std::shared_ptr<SequenceContainer> sequences[kSequenceCount];

 private:
  // A row of a panel is counting or entering.
  bool RowsBusy() const;
  void FillStarRows(const WidgetContainer* goals, std::uint64_t stars, bool (&highlighted)[3]);
  void FillRingRows(const WidgetContainer* rewardsPanel, std::uint32_t bonus);
};
