#pragma once
// GS_PopUpConfirmation: a yes/no question (scene "popups/generic_confirmation" unless the descriptor
// names another). "btn_accept" says "$STR_UI_YES" and answers 1; "btn_close" says "$STR_UI_NO" and
// answers 2, as does the back key. Without its no button (has no button false) "btn_close" is left
// as the template has it and is not connected.
//
// It tells the tracking hub of its screen (kTrackingScreen) when it is entered, activated and left;
// a question that is a screen of its own (the revive offer) reports its own id in its place.
//
// GS_PopUpKeepLocalConfirmation: the cloud-save conflict's question whether to keep the local save;
// its back key accepts.
#include <cstdint>
#include <memory>

#include "GameStates/PopUps/GS_PopUpMessage.h"

struct PopUpConfirmationDesc {
  static constexpr const char* kScene = "popups/generic_confirmation";
  static constexpr const char* kYesLabel = "$STR_UI_YES";
  static constexpr const char* kNoLabel = "$STR_UI_NO";
  static constexpr const char* kSound = "ui_select";

  PopUpConfirmationDesc(kiv::String caption, kiv::String message, bool animated = true);
  static PopUpConfirmationDesc InitDefault(bool animated);
  static PopUpConfirmationDesc InitUpdate(kiv::String scene, bool animated);
  static PopUpConfirmationDesc InitTitled(kiv::String scene, kiv::String caption, kiv::String message, bool animated);
  static PopUpConfirmationDesc InitExtended(kiv::String scene, kiv::String caption, kiv::String message,
                                            kiv::String secondLabel, kiv::String extraText, bool animated);

  kiv::String noLabel = kiv::String(kNoLabel);
  kiv::String noSound = kiv::String(kSound);
  bool hasNoButton = true;
  PopUpMessageDesc message;

 private:
  // The yes button's label and both sounds over a message part.
  explicit PopUpConfirmationDesc(PopUpMessageDesc part);
};

class GS_PopUpConfirmation : public GS_PopUpMessage {
 public:
  // The tracking hub's screen id of the confirmations.
  static constexpr std::int32_t kTrackingScreen = 5;

  GS_PopUpConfirmation(const PopUpConfirmationDesc& desc, std::shared_ptr<std::int32_t> answer, std::int32_t kind);

  // The message's widgets, then the labelled no button.
  void BuildUi() override;
  void OnEnter(std::int32_t covered) override;
  void OnExit() override;
  void OnActivate(std::int32_t uncovered) override;
  // Declines.
  void OnBack() override;
  // The no sound, answer 2, the closed signal, the close.
  virtual void OnDecline();

  const kiv::String& NoLabel() const { return noLabel_; }
  const std::shared_ptr<ButtonContainer>& NoButton() const { return noButton_; }

 protected:
  // The screen id told to the tracking hub.
  virtual std::int32_t TrackingScreen() const { return kTrackingScreen; }

  std::shared_ptr<ButtonContainer> noButton_;
  kiv::String noLabel_;
  kiv::String noSound_;
  bool hasNoButton_ = true;
};

class GS_PopUpKeepLocalConfirmation : public GS_PopUpConfirmation {
 public:
  using GS_PopUpConfirmation::GS_PopUpConfirmation;
  void OnBack() override { OnAccept(); }
};
