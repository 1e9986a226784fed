#pragma once
// GS_PopUpGift: shows what a customer-care or CRM gift granted, and announces a progress reset
// (kind 2, scene "popups/gift"); it grants nothing itself. The gift processing opens it with
// priority 5 on the pop-up layer: with the gift once it is granted, or with no gift and the
// progress-reset mark after the game reset the save.
//
// Pages: the reset page ("reset_title", "mc_reset" with "gift_body_reset") comes first when the
// pop-up announces a reset or the gift sets the ring balance (kind 5); the gift page ("gift_title",
// "mc_all" with "gift_body" and the entries in "ItemContainer") follows after one press when the
// gift holds entries to show. Each shown entry is a label "gift_<i>" with its amount ("%d") and
// icon, in a cell "container_<i>" (a buddy: its pre-rendered icon "gift_icon_<i>" and the label in
// "marginContainer_<i>"); i counts every entry of the gift, shown or not. The button, the back key
// and a tap beside the pop-up turn the page or close it; closing a reset's pop-up asks for the
// privacy notice.
#include <cstdint>
#include <memory>

#include "GameStates/PopUps/GS_PopUp.h"

class CCGift;

class GS_PopUpGift : public GS_PopUp {
 public:
  static constexpr std::int32_t kPopUpKind = 2;
  static constexpr const char* kScene = "popups/gift";
  static constexpr const char* kResetProgressBody = "$STR_GIFT_POP_UP_RESET_PROGRESS_BODY";
  static constexpr const char* kResetBody = "$STR_GIFT_POP_UP_RESET_BODY";
  static constexpr float kItemSpacing = 5.0f;
  static constexpr float kIconGap = 3.0f;
  static constexpr std::uint32_t kItemAlignment = 24;

  GS_PopUpGift(std::shared_ptr<CCGift> gift, bool isProgressReset);

  // Loads the scene, binds the background blocker and builds the first page.
  void OnEnter(std::int32_t covered) override;
  // Connects "btn_accept" to OnAccept.
  void OnActivate(std::int32_t uncovered) override;
  void OnBack() override { OnAccept(); }
  // The next page when one is pending; otherwise the closed signal and the close, then the privacy
  // notice after a reset.
  virtual void OnAccept();
  bool PressMainButton() override;
  // Fills the page that is due.
  void BuildContent();
  // Whether the reset page is the one showing.
  bool ShowsResetPage() const { return resetPage_; }

  std::shared_ptr<CCGift> gift;
  bool isProgressReset = false;
  bool giftPagePending = false;

 private:
  std::shared_ptr<ButtonContainer> acceptButton_;
  bool resetPage_ = false;
};
