#pragma once
// GS_PopUpCustomerCareSave: the save customer care sent (from, play time, stars, rings, team,
// buddies) with accept (answer 1) and cancel (answer 2), or a single button for a mandatory save.
#include <cstdint>
#include <memory>

#include "GameStates/PopUps/GS_PopUp.h"
#include "Profile/SaveSummary.h"

class GS_PopUpCustomerCareSave : public GS_PopUp {
 public:
  static constexpr std::int32_t kPopUpKind = 41;
  static constexpr const char* kScene = "cloud_save/cc_popup";

  GS_PopUpCustomerCareSave(std::shared_ptr<std::int32_t> answer, bool optional, const SaveSummary& summary)
      : GS_PopUp(kPopUpKind, kScene), optional(optional), summary(summary) {
    answerSlot = std::move(answer);
  }
  void OnAccept() { Answer(1); }
  // A mandatory save has no cancel button.
  void OnCancel() {
    if (optional) Answer(2);
  }

  bool optional = true;
  SaveSummary summary;
};
