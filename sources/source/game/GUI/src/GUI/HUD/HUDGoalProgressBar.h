#pragma once
// The star goals of a run as the HUD shows them: a HUDGoalProgressBar tracks one or more goals of
// one kind with an icon of the kind, one star (MissionHudItem) per goal with its target number,
// and a progress bar cut into one segment (TimedProgressBar) per goal. Every frame it reads the
// run's progress for its kind, fills its segments and completes the stars whose target is
// reached; a broken perfect-run condition or goal time fails it, a goal asking for another runner
// disables it.
#include <cstdint>
#include <memory>
#include <vector>

#include "GameLevel/LevelDefinition.h"

class GameTime;
class LabelWidget;
class MovieWidget;
class WidgetEventBase;
class SequenceContainer;
class Widget;
class WidgetContainer;

// A progress panel driven by two counts: "g_current" takes the share elapsed / total and
// "hs_spring" the rest, through their stretch factors. The first update that finds the panel full
// plays the completion movie "m1" (inside the hide sequence "sc_hide") with the background movie
// "m_bg"; when the movie ends the hide sequence runs. Binding again re-arms the effect.
//
// The bar listens to its movie's end, so a copy (or a move) binds the panel anew through Refresh
// and the listener is disconnected when the bar goes.
class TimedProgressBar {
 public:
  TimedProgressBar() = default;
  TimedProgressBar(const TimedProgressBar& other);
  TimedProgressBar(TimedProgressBar&& other) noexcept;
  TimedProgressBar& operator=(const TimedProgressBar& other);
  TimedProgressBar& operator=(TimedProgressBar&& other) noexcept;
  // Disconnects the bar from its movie's end.
  ~TimedProgressBar();

  // Binds to a panel (null unbinds), arms the completion effect and updates.
  void Bind(const std::shared_ptr<WidgetContainer>& panel);
  // Fills the panel from elapsed and total; the first full update fires the completion effect.
  void Update();
  // Becomes a copy of other: binds other's panel, takes its counts, updates.
  void Refresh(const TimedProgressBar& other);
  void OnCompletionMovieEnded();

  std::shared_ptr<WidgetContainer> root;
  std::shared_ptr<Widget> current, spring;
  std::shared_ptr<SequenceContainer> hideSequence;
  std::shared_ptr<MovieWidget> completionMovie;
  std::shared_ptr<MovieWidget> backgroundMovie;
  std::uint32_t elapsed = 0;
  std::uint32_t total = 0;

 private:
  void DisconnectMovie();

  // The bar's one connection to its movie's end: it goes with the bar.
  std::weak_ptr<WidgetEventBase> movieEnd_;
  std::uint32_t movieEndHandle_ = 0;
};

class MissionHudItem {
 public:
  enum State : std::int32_t { kBlank = 0, kPending = 1, kCompleted = 2, kFailed = 3 };

  explicit MissionHudItem(const std::shared_ptr<WidgetContainer>& star);
  void SetTarget(std::int32_t value);
  void SetState(std::int32_t value);
  void SetShowText(bool show);

  std::shared_ptr<WidgetContainer> root;
  std::shared_ptr<SequenceContainer> completed;
  std::shared_ptr<WidgetContainer> pending;
  std::shared_ptr<SequenceContainer> failed, glow;
  std::shared_ptr<LabelWidget> labelActive, labelDone;
  std::int32_t state = kBlank;
  bool showText = true;
  std::int32_t target = 0;
};

class HUDGoalProgressBar {
 public:
  enum State : std::int32_t { kActive = 1, kDisabled = 2, kFailed = 3 };
  // Goal kinds.
  enum Kind : std::int32_t {
    kCollect = 0,
    kPerfectRun = 1,
    kPerfectBoss = 2,
    kDistance = 3,
    kFinishLine = 4,
    kDefeat = 5,
    kBonusLevelTriggered = 6,
    kCollectAll = 7,
    kBossDefeated = 8,
    kNoKind = 10
  };

  // The game plays the star sounds.
  HUDGoalProgressBar(const std::shared_ptr<WidgetContainer>& root, GameTime& time);
  // The copy binds the same root and takes the source's state, stars, progress and goals.
  HUDGoalProgressBar(const HUDGoalProgressBar& other);
  HUDGoalProgressBar& operator=(const HUDGoalProgressBar&) = delete;

  void Bind(const std::shared_ptr<WidgetContainer>& root);
  void SetGoals(const std::vector<StarGoal>& goals);
  void SetGoalType(std::int32_t type);
  void SetState(std::int32_t state);
  void SetProgress(std::uint32_t value);
  void UpdateSegments();
  bool CheckConditions();
  // The per-frame step.
  void Update();
  void RefreshTargets();
  void CompleteStar(std::size_t index);

  std::shared_ptr<WidgetContainer> root;
  std::shared_ptr<WidgetContainer> icons, iconsDisabled, iconBackground;
  std::int32_t goalType = kNoKind;
  std::int32_t state = kActive;
  std::vector<MissionHudItem> stars;
  std::vector<StarGoal> goals;
  std::vector<TimedProgressBar> segments;
  std::uint32_t progress = 0;

 private:
  GameTime& time_;
};
