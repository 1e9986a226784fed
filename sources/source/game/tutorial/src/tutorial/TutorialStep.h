#pragma once
// TutorialStep: one action of a tutorial chapter, with a small state machine: 0 waiting to begin, 1
// running, 2 done, 3 failed, 4 finished (the chapter moves on), 5 abort the chapter. The chapter
// starts the step when it becomes current, updates it every frame and exits it when it leaves it.
//
// The step kinds: StepPopup (an explanation pop-up with an OK button), StepWinPopup (the win-game
// pop-up), StepTapTeamProfileButton (points at a team-profile button and forwards the tap to it)
// and StepBasicControls (plays the basic-controls level). Pop-up steps put their widgets on the
// tutorial manager's root container (GUI layer 12), each sized to the whole display.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "GameStates/GS_Menu.h"
#include "core/KivString.h"
#include "core/TypeIdentity.h"

class ButtonContainer;
class Widget;
class WidgetContainer;

class TutorialStep : public std::enable_shared_from_this<TutorialStep> {
  DECLARE_ROOT_TYPE_IDENTITY(TutorialStep, "TutorialStep")
 public:
  enum State : std::uint8_t { kWaiting = 0, kRunning = 1, kDone = 2, kFailed = 3, kFinished = 4, kAbort = 5 };

  explicit TutorialStep(kiv::String stepName) : name(std::move(stepName)) {}
  virtual ~TutorialStep() = default;
  TutorialStep(const TutorialStep&) = delete;
  TutorialStep& operator=(const TutorialStep&) = delete;

  virtual void Start() {}
  virtual void Exit() {}
  virtual void OnBegin() {}
  virtual void OnEnd() {}
  // 0 → 1 once it can begin; 1 → 2 when done, else 3 when failed (then OnEnd).
  virtual void Update(std::uint32_t ms);
  virtual void OnConfigUpdated() {}
  virtual void Reset() { state = kWaiting; }
  virtual bool CanBegin() = 0;
  virtual bool IsDone() = 0;
  virtual bool IsFailed() = 0;
  // The window's main-button key while the step is current: the button the step shows (its OK,
  // or a hint's tap) is pressed as a tap would press it. False when the step shows none.
  bool PressMainButton();

  kiv::String name;
  std::uint8_t state = kWaiting;
  // The back key finishes the step (the pop-up steps).
  std::uint8_t backCloses = 0;
  WidgetConnections connections;

 protected:
  // Sizes the widget to the display (in GUI units) and lays it out once before it is first drawn.
  static void FitToDisplay(Widget& widget);
  // The widget the GUI files hold at the path; null when there is none.
  static std::shared_ptr<Widget> FindGuiWidget(const kiv::String& path);
  // Connects a button's click into the step's connections; the button becomes the step's main one.
  void ConnectClick(const std::shared_ptr<ButtonContainer>& button, std::function<void()> onClick);

  std::shared_ptr<ButtonContainer> mainButton_;
};

// Shared by the three pop-up step kinds: the delay counted before the one build, and its flags.
// It answers as TutorialStep.
class TutorialPopUpStep : public TutorialStep {
 public:
  using TutorialStep::TutorialStep;
  // The state machine, then, until shown: the delay is counted; once it is reached, one build.
  void Update(std::uint32_t ms) override;
  void OnEnd() override { connections.DisconnectAll(); }
  void Reset() override;
  bool CanBegin() override { return true; }
  bool IsDone() override { return dismissed != 0; }
  bool IsFailed() override { return false; }

  std::uint8_t dismissed = 0;
  std::uint8_t shown = 0;
  std::uint32_t showDelay = 0;
  std::uint32_t elapsed = 0;

 protected:
  virtual void Build() = 0;
  // The OK button: finished at once, whatever the state.
  void Dismiss();
};

class StepPopup : public TutorialPopUpStep {
  DECLARE_TYPE_IDENTITY(StepPopup, "StepPopup", TutorialStep)
 public:
  static constexpr const char* kTemplate = "tutorial_popup/tutorial_popup";
  static constexpr const char* kBigTemplate = "tutorial_popup/tutorial_popup_big";

  StepPopup(kiv::String name, kiv::String bodyPath, kiv::String titleKey, bool isBig);
  void Start() override;
  void Exit() override;

  std::uint8_t big = 0;
  kiv::String body;
  kiv::String title;
  std::shared_ptr<Widget> popUp;

 protected:
  void Build() override;
};

class StepWinPopup : public TutorialPopUpStep {
  DECLARE_TYPE_IDENTITY(StepWinPopup, "StepWinPopup", TutorialStep)
 public:
  StepWinPopup(kiv::String name, kiv::String scenePath);
  void Start() override;
  void Exit() override;

  kiv::String scene;
  std::shared_ptr<Widget> popUp;

 protected:
  void Build() override;
};

class StepTapTeamProfileButton : public TutorialPopUpStep {
  DECLARE_TYPE_IDENTITY(StepTapTeamProfileButton, "StepTapTeamProfileButton", TutorialStep)
 public:
  StepTapTeamProfileButton(kiv::String name, kiv::String hintPath, kiv::String targetPath, std::uint32_t delay);
  StepTapTeamProfileButton(kiv::String name, kiv::String hintPath, kiv::String parentPath, kiv::String targetPath,
                           std::uint32_t delay);
  void Start() override;
  void Exit() override;
  void Reset() override;
  // The team-profile screen is on top of layer 0 and its entry transition has ended.
  bool CanBegin() override;

  kiv::String hint;
  kiv::String target;
  std::uint8_t hasParent = 0;
  kiv::String parent;
  std::shared_ptr<Widget> hintWidget;
  std::shared_ptr<ButtonContainer> targetButton;

 protected:
  void Build() override;

 private:
  // The hint's OK: the step finishes and the pointed button is pressed once.
  void OnTap();
};

class StepBasicControls : public TutorialStep {
 public:
  static constexpr std::int32_t kCompletionKind = 19;

  explicit StepBasicControls(kiv::String name) : TutorialStep(std::move(name)) {}
  // Admits the pop-ups the tutorial level needs (5, 13, 19, 28, 29, 30).
  void Start() override;
  // Revokes the connectivity message (5).
  void Exit() override;
  // Loads the level of the step's mission.
  void OnBegin() override;
  void OnEnd() override { state = kFinished; }
  // No pop-up on layer 2, and the level select (or the options screen) on top and idle.
  bool CanBegin() override;
  // The end-of-basic-flow message is shown.
  bool IsDone() override;
  bool IsFailed() override { return false; }

  std::uint8_t mission = 0;
};

// The path "a/b/c" in its components.
std::vector<kiv::String> SplitWidgetPath(const kiv::String& path);
