#pragma once
// GS_PopUpText: a pop-up that loads its GUI scene by name on its first entry and fills the scene's
// "caption" label and "message" text area. Texts are localisation keys ("$...") or texts shown as
// they are. A pop-up shown a second time keeps the widgets it built.
#include <cstdint>

#include "GameStates/PopUps/GS_PopUp.h"
#include "core/KivString.h"

// The text part of every generic pop-up's descriptor.
struct PopUpTextDesc {
  kiv::String scene;
  kiv::String caption;
  kiv::String message;
  bool animated = true;
};

class GS_PopUpText : public GS_PopUp {
 public:
  GS_PopUpText(const PopUpTextDesc& desc, std::int32_t kind);

  // The base entry; on the first one the scene is loaded and built.
  void OnEnter(std::int32_t covered) override;
  // The blocker, then "caption" and "message".
  void BuildUi() override;

  const kiv::String& Caption() const { return caption_; }
  const kiv::String& Message() const { return message_; }

 protected:
  kiv::String caption_;
  kiv::String message_;
};
