#pragma once
// GS_PopUpCustomerCareRestore: the save customer care restored or offers (kind 0, priority 38,
// scene "cloud_save/cc_popup"): where it comes from, play time, stars, rings, team and buddies in
// the scene's "body". An optional restore shows "btn_optional" with accept (answer 1) and cancel
// (answer 2), and the back key cancels; a mandatory one shows "btn_mandatory" with accept alone and
// refuses the back key. An optional restore shows the offered save's summary, a mandatory one the
// running profile's. A tap beside it does nothing.
#include <cstdint>
#include <memory>

#include "GameStates/PopUps/GS_PopUp.h"
#include "Profile/SaveSummary.h"

class LabelWidget;

class GS_PopUpCustomerCareRestore : public GS_PopUp {
 public:
  static constexpr std::int32_t kKind = 0;
  static constexpr std::int32_t kPriority = 38;
  static constexpr const char* kScene = "cloud_save/cc_popup";
  static constexpr const char* kSound = "ui_select";

  // offered: the summary of the save on offer (shown when optional).
  GS_PopUpCustomerCareRestore(std::shared_ptr<std::int32_t> answer, bool optional, const SaveSummary& offered);

  void OnEnter(std::int32_t covered) override;
  // Fills the labels from the summary and connects the buttons.
  void OnActivate(std::int32_t uncovered) override;
  // Cancels an optional restore; a mandatory one refuses.
  void OnBack() override;
  void OnAccept();
  void OnCancel();

  bool Optional() const { return optional_; }
  // The summary the labels show now.
  SaveSummary Summary() const;

 private:
  std::shared_ptr<LabelWidget> from_, playTime_, stars_, rings_, team_, buddies_;
  std::shared_ptr<ButtonContainer> accept_, cancel_;
  bool optional_ = true;
  SaveSummary offered_;
};
