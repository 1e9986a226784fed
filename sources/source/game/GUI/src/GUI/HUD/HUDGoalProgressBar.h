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
class SequenceContainer;
class Widget;
class WidgetContainer;

// A progress panel with a value and a total: "g_current" takes the share and "hs_spring" the rest;
// a full panel plays its completion sequence "m1" once.
class TimedProgressBar {
 public:
  void Bind(const std::shared_ptr<WidgetContainer>& panel);
  void Update();

  std::shared_ptr<WidgetContainer> root;
  std::shared_ptr<Widget> current, spring;
  std::shared_ptr<SequenceContainer> hide, completion;
  std::uint32_t value = 0;
  std::uint32_t total = 0;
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
