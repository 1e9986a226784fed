#pragma once
// GS_Countdown: "3", "2", "1" over the level before play starts or resumes (state id 37, no
// barriers: the gameplay state below goes on being updated, drawn and offered events). The start
// countdown, queued by the gameplay state's entry, puts the cinematic bars above itself and, when it
// ends, tells them to close; the gameplay state listens to its finished signal and starts the run's
// boosters. The resume countdown, queued by the pause menu's resume, keeps the in-level pause for
// the whole count and ends it when it leaves. Its scene "popups/countdown" shows on GUI layer 2.
//
// The count stands still while the level's game-mode slot is off or a tutorial chapter other than
// "Basic_Controls_Save" runs. It ticks "ui_countdown" each time the shown second changes (3, 2, 1,
// and once more with the empty label when exactly 3000 ms are counted) and asks for its pop on the
// first frame past 3000 ms. While it exists the game runs at normal speed; it puts the speed back
// when it leaves.
#include <cstdint>
#include <memory>

#include "GameStates/GS_Menu.h"
#include "GameStates/InLevelHooks.h"
#include "core/Signal.h"

class LabelWidget;

class GS_Countdown : public GS_Menu {
 public:
  static constexpr std::int32_t kStateId = 37;
  // The count's length, also read by the revive flow.
  static constexpr std::uint32_t kDurationMs = 3000;
  static constexpr std::uint32_t kLayer = 2;
  static constexpr const char* kScene = "popups/countdown";
  static constexpr const char* kTickSound = "ui_countdown";
  // The chapter under which the count still runs.
  static constexpr const char* kBasicControlsChapter = "Basic_Controls_Save";
  // The sound effects come back over this many seconds when it leaves.
  static constexpr float kResumeFadeS = 0.5f;

  explicit GS_Countdown(bool resume);
  ~GS_Countdown() override;

  void OnEnter(std::int32_t previous) override;
  void OnExit() override;
  void Update(std::uint32_t ms) override;
  // Start variant: queues the cinematic bars; resume variant: the in-level pause. Reports the
  // countdown and puts the scene on layer 2, modal.
  void Show() override;
  // Stops reporting; layer 2 keeps the scene but lets touches through.
  void Hide() override;
  // The countdown is not left by the back key.
  void OnBack() override;

  // The label's text for the time still to count: whole seconds rounded up, empty at 0.
  static kiv::String CountText(std::uint32_t remainingMs);

  // Fired by OnExit, however the countdown ended.
  std::shared_ptr<kiv::Signal<>> finishedSignal = std::make_shared<kiv::Signal<>>();
  const bool resume;
  std::shared_ptr<LabelWidget> label;
  std::uint32_t elapsed = 0;
  std::uint32_t shownSeconds = 0;
  bool finished = false;
  TimeScaleState savedTimeScale;
};

// Whether the tutorial holds the in-run screens' clocks: a chapter runs and it is not the
// basic-controls chapter.
bool TutorialHoldsRunScreens();
