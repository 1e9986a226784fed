#pragma once
// GS_PopUp: the base of the pop-up screens. A pop-up is a screen (state id 1) on layer 2 of the
// screen stack, opened through the pop-up gate (PopUpGate::AddPopUp) with a priority; the screen
// group shows the highest one and brings a hidden one back once everything above it has gone. Its
// GUI scene sits in a transition root that becomes the content of GUI layer 11, the modal layer
// whose veil dims what lies below; animated pop-ups slide in from the left and out to the right.
//
// Presence (the screen group's state of the pop-up, groupState): 1 not on screen (the start), 0 on
// screen, 2 closing. Entering shows it (1 -> 0) and plays "ui_menuSlideIn"; leaving hides it
// (0 -> 1); closing marks it 2 and asks the stack to pop it, and the group drops it at its next
// refresh (a pop-up closed while hidden is pushed once more when it is the highest again, then
// dropped).
//
// Answers: the answer handlers of the derived pop-ups write the shared answer slot, raise the
// closed signal with the pop-up and close it. A pop-up answers once: a second answer in its life (a
// button and the back key in one frame) changes neither the slot nor the signal.
//
// The kind names the type of pop-up for the tutorial's gate and the screen-group searches.
#include <cstdint>
#include <memory>
#include <string>

#include "GameStates/GS_Menu.h"
#include "GameStates/GameState.h"
#include "GameStates/StartupScreens.h"
#include "core/KivString.h"
#include "core/Signal.h"

class ButtonContainer;
class SensorWidget;

class GS_PopUp : public GameState, public ScreenRoot {
 public:
  static constexpr std::int32_t kStateId = 1;
  static constexpr std::int32_t kPopUpLayer = 2;
  // The GUI layer of the pop-ups, modal and dimming.
  static constexpr std::uint32_t kGuiLayer = 11;
  static constexpr std::int32_t kBackEvent = 11;
  // The slide: 150 ms in from the left (quadratic out), held, 150 ms out to the right (quadratic in).
  static constexpr std::int32_t kSlideMs = 150;
  static constexpr std::int32_t kSlideInDirection = 1, kSlideOutDirection = 2;
  static constexpr std::uint32_t kSlideInEasing = 5, kSlideOutEasing = 4;
  static constexpr const char* kOpenSound = "ui_menuSlideIn";
  static constexpr const char* kBlockerName = "bg_blocker";
  // Presence values (groupState).
  static constexpr std::int32_t kOnScreen = ScreenBase::kGroupNone;
  static constexpr std::int32_t kNotOnScreen = ScreenBase::kGroupDisplaced;
  static constexpr std::int32_t kClosing = ScreenBase::kGroupFinished;

  using ClosedSignal = kiv::Signal<std::shared_ptr<GS_PopUp>>;

  // barriers: every opener passes 0, so the screens below keep updating, drawing and getting events.
  explicit GS_PopUp(std::int32_t popUpKind, std::uint16_t barriers = 0, bool animated = true);
  ~GS_PopUp() override;

  // The back key (event type 11) becomes OnBack and is handled; nothing else is.
  bool HandleEvent(EventRecord& event) override;
  // Presence 1 becomes 0; the open sound plays.
  void OnEnter(std::int32_t covered) override;
  // Presence 0 becomes 1 (a closing pop-up stays closing).
  void OnExit() override;
  // Connects the background blocker, shows GUI layer 11 modal with the root as its content, cancels
  // the touches in progress and raises the pop-up mode.
  void OnActivate(std::int32_t uncovered) override;
  // Clears layer 11's content, disconnects, lowers the pop-up mode and cancels the touches.
  void OnDeactivate() override;
  // Puts the scene into the root: through a slide sequence when animated.
  void AttachScene(const std::shared_ptr<TransitionContainer>& root,
                   const std::shared_ptr<WidgetContainer>& scene) override;
  // Builds the widgets once the scene is loaded; the base binds the background blocker, and every
  // derived build calls it first.
  virtual void BuildUi() { BindBackgroundBlocker(); }
  // The back action: refused by the base ("You cannot go back at this stage.").
  virtual void OnBack();
  // A tap on the background blocker: OnBack while closeOnBackgroundTap.
  virtual void OnBackgroundTap();

  // Presence 2 and a pop request, once.
  void RequestClose();
  // The opener takes the pop-up away: closes it and raises the closed signal unless it answered.
  virtual void Close();
  // Answers: writes the slot, raises the closed signal and closes; nothing after the first answer.
  void Answer(std::int32_t answer);
  bool Closed() const { return answered_; }
  std::int32_t Kind() const { return groupKind; }
  std::int32_t Presence() const { return groupState; }
  bool Animated() const { return animated_; }

  // The scene's "bg_blocker" when it is a sensor; otherwise none.
  void BindBackgroundBlocker();
  const std::shared_ptr<SensorWidget>& BackgroundBlocker() const { return blocker_; }
  // Sets "txt_label" of each state visual of the button that is a container.
  static void SetButtonLabel(const std::shared_ptr<ButtonContainer>& button, const kiv::String& text);
  // Connects a button's click (its sensor released over it) for as long as the pop-up is active.
  void ConnectClick(const std::shared_ptr<ButtonContainer>& button, std::function<void()> onClick);
  // The pop-up as a shared pointer (null when it is not held by one).
  std::shared_ptr<GS_PopUp> Self();
  // Plays a sound of the game's sound layer by name (nothing for an empty name).
  static void PlaySound(const kiv::String& name);

  // The answer slot a pop-up with buttons writes (1 accepted, 2 declined); none when the opener does
  // not ask.
  std::shared_ptr<std::int32_t> answerSlot;
  // Raised once, with the pop-up, when it is answered or closed.
  ClosedSignal closedSignal;
  bool closeOnBackgroundTap = true;

 protected:
  // Made on activation, undone on deactivation and at destruction.
  WidgetConnections connections_;

 private:
  std::shared_ptr<SensorWidget> blocker_;
  bool animated_ = true;
  bool answered_ = false;
};

// Whether the screen group holds a pop-up of the kind on layer 2 (shown or waiting).
bool IsPopUpScreenShown(std::int32_t kind);
