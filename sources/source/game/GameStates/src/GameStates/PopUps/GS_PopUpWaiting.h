#pragma once
// GS_PopUpWaiting: a waiting box (scene "popups/generic_waiting_dismiss") with a caption and a
// dismiss button "btn_dismiss"; the time synchronisation opens it with kind 22. The button and the
// back key dismiss it: the closed signal, the close, then the dismissed signal, each with the
// pop-up. A tap beside it does nothing.
#include <cstdint>
#include <memory>

#include "GameStates/PopUps/GS_PopUp.h"
#include "core/KivString.h"

class ButtonWidget;
class LabelWidget;

struct PopUpWaitingDesc {
  // An empty button text takes the localized "STR_UI_CANCEL" at once.
  PopUpWaitingDesc(kiv::String caption, kiv::String buttonText);
  kiv::String caption;
  kiv::String buttonText;
};

class GS_PopUpWaiting : public GS_PopUp {
 public:
  static constexpr const char* kScene = "popups/generic_waiting_dismiss";
  // The time synchronisation's kind and priority.
  static constexpr std::int32_t kTimeSyncKind = 22;
  static constexpr std::int32_t kTimeSyncPriority = 50;

  GS_PopUpWaiting(const PopUpWaitingDesc& desc, std::int32_t kind);

  void OnEnter(std::int32_t covered) override;
  void OnActivate(std::int32_t uncovered) override;
  void OnBack() override { Dismiss(); }
  void Dismiss();

  const kiv::String& Caption() const { return caption_; }
  const kiv::String& ButtonText() const { return buttonText_; }

  kiv::Signal<std::shared_ptr<GS_PopUp>> dismissedSignal;

 private:
  std::shared_ptr<LabelWidget> captionLabel_;
  std::shared_ptr<ButtonWidget> dismissButton_;
  kiv::String caption_;
  kiv::String buttonText_;
};
