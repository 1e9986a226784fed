#pragma once
// GS_PopUpCloudSaveConflict: the running profile's save beside the cloud's (kind 0, scene
// "cloud_save/conflict_popup_big"): date, play time, stars, rings, team and buddies of each, read
// afresh on every activation (the local one from the profile manager, the cloud one from the
// record the cloud auto-save downloaded). The player keeps the local save (answer 1) or takes the
// cloud one (answer 2); the back key and a tap beside it never answer (the base refuses them).
#include <cstdint>
#include <memory>

#include "GameStates/PopUps/GS_PopUp.h"
#include "Profile/SaveSummary.h"

class LabelWidget;

class GS_PopUpCloudSaveConflict : public GS_PopUp {
 public:
  static constexpr std::int32_t kPopUpKind = 0;
  static constexpr const char* kScene = "cloud_save/conflict_popup_big";
  static constexpr const char* kSound = "ui_select";
  static constexpr const char* kCloudCaption = "STR_CUSTOMER_CARE_REMOTE_SAVE";
  static constexpr const char* kLocalCaption = "STR_MENU_LOCAL_SAVE";

  // One side's widgets, found in its body.
  struct ConflictSide {
    std::weak_ptr<LabelWidget> from, playTime, stars, rings, team, buddies;
    std::weak_ptr<ButtonContainer> button;
  };

  // answer: the opener's slot, which must outlive the pop-up.
  explicit GS_PopUpCloudSaveConflict(std::shared_ptr<std::int32_t> answer);

  // Loads the scene once and binds both sides ("main_body": "body_remote", "body_local").
  void OnEnter(std::int32_t covered) override;
  // Fills the cloud side, then the local side, and connects both buttons.
  void OnActivate(std::int32_t uncovered) override;
  void OnKeepLocal();
  void OnTakeCloud();

  static void BindSummaryLabels(ConflictSide& side, const WidgetContainer* body);
  static void FillSummary(const ConflictSide& side, bool cloud);
  // The summary a side shows now.
  static SaveSummary Summary(bool cloud);

  const ConflictSide& LocalSide() const { return local_; }
  const ConflictSide& CloudSide() const { return cloud_; }

 private:
  void Choose(std::int32_t answer);

  ConflictSide local_;
  ConflictSide cloud_;
};
