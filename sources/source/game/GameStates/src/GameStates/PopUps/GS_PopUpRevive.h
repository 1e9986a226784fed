#pragma once
// GS_PopUpRevive: the revive offer after a death or when the run's time ran out (pop-up kind 29,
// scene "popups/generic_revive", a yes/no question showing the price with the ring image). Its mode
// is the offer's kind: 0 death, 1 time out, 2 both (rings enough: accept and close buttons); 3 and 4
// the not-enough forms of a death and of a time-out (an OK button only, the balance shown in red).
//
// While it is up the run is held (the in-level pause), the sound effects are paused, the revive
// music plays and the level's camera holds still. Accepting spends the price in rings (nothing
// happens when the balance is short), shows the character again and lets the camera go; modes 1
// and 2 restore the time (run statistic 13 back to 0), modes 0 and 2 request the revive flight.
// Declining (close, OK, the back key or the main-button key) hands the end of the run to the game mode: modes 1, 2 and
// 4 as a declined revive, 0 and 3 as a death. A tap beside it does nothing. Leaving it puts the run's music back and
// brings the sound effects back over half a second.
//
// When a star is still within reach it borrows the HUD's objectives panel and shows a hint under
// it: the finish-the-level text in a finite or looped level where this run already earned a new
// star, otherwise the open star goal nearest to completion (the first of equals). Accepting gives
// the panel back to the HUD; declining leaves it with the pop-up.
//
// To the tracking hub it is a screen of its own: 8 when the rings are short (modes 3 and 4), 7
// otherwise, on enter, activation and exit (never the confirmations' screen).
#include <cstdint>
#include <memory>

#include "GameLevel/RunScreens.h"
#include "GameStates/PopUps/GS_PopUpConfirmation.h"

class Widget;
class WidgetContainer;

class GS_PopUpRevive : public GS_PopUpConfirmation {
 public:
  static constexpr std::int32_t kPopUpKind = 29;
  static constexpr std::int32_t kSpendReason = 6;
  static constexpr const char* kScene = "popups/generic_revive";
  static constexpr const char* kRingImage = "Sprites/ui_main_color_02/mov_img_ring";
  // The sound groups fade out and back over this many seconds.
  static constexpr float kFadeS = 0.5f;
  // The tracking hub's screen ids of the offer and of its rings-short form.
  static constexpr std::int32_t kTrackingScreenOffer = 7, kTrackingScreenRingsShort = 8;

  explicit GS_PopUpRevive(ReviveOffer offer);

  void OnEnter(std::int32_t covered) override;
  void OnExit() override;
  // The confirmation's buttons, and the OK button of the not-enough modes, which declines.
  void OnActivate(std::int32_t uncovered) override;
  // Spends the price, then the confirmation's accept and the revive by mode; nothing at all when
  // nothing could be spent (or for a not-enough mode).
  void OnAccept() override;
  // The confirmation's decline, then the end of the run by mode.
  void OnDecline() override;
  // A desktop key stands for the main button: here it declines, like the back key, so that a key
  // pressed in the run's rhythm never spends rings.
  bool PressMainButton() override;
  void OnBackgroundTap() override {}

  const ReviveOffer& Offer() const { return offer_; }
  // The hint's text (empty when none shows).
  const kiv::String& HintText() const { return hintText_; }

  bool ringsMissing = false;
  std::shared_ptr<ButtonContainer> okButton;
  // The HUD's objectives panel is inside the pop-up, and where it came from.
  bool objectivesMoved = false;
  std::shared_ptr<WidgetContainer> objectivesParent;

 protected:
  std::int32_t TrackingScreen() const override;

 private:
  void BuildRevivePanel();
  void ShowObjectiveHint(WidgetContainer& sc, const std::shared_ptr<Widget>& textArea);
  bool MoveObjectivesInto(WidgetContainer& sc);

  ReviveOffer offer_;
  std::shared_ptr<Widget> objectives_;
  kiv::String hintText_;
};
