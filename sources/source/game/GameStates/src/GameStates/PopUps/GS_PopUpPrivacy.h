#pragma once
// GS_PopUpPrivacy: the privacy notice. Accepting it records the acceptance in the player's profile
// and starts the consent check, unless the compliance restrictions forbid the consent flow. Its four
// links (privacy policy, terms of use, licence, cookie policy) open their pages in the in-game
// browser's window (without a browser each says so in the log); the notice stays open beneath.
#include <cstdint>
#include <memory>

#include "GameStates/PopUps/GS_PopUp.h"

class ButtonContainer;

class GS_PopUpPrivacy : public GS_PopUp {
 public:
  static constexpr std::int32_t kPopUpKind = 9;
  static constexpr std::int32_t kTrackingScreen = 12;  // the tracking hub's screen id
  static constexpr const char* kScene = "popups/coppa";

  GS_PopUpPrivacy() : GS_PopUp(kPopUpKind) { sceneName = kScene; }

  // Loads its scene the first time it shows (without it the notice still answers).
  void OnEnter(std::int32_t covered) override;
  void OnExit() override;
  // The blocker, then the accept button ("btn_accept") and the four link buttons.
  void BuildUi() override;
  // Connects the five buttons.
  void OnActivate(std::int32_t uncovered) override;
  // The accept button.
  void OnAccept();
  // Enter and the keys that stand for it accept.
  bool PressMainButton() override;
  // The link buttons.
  void OnPrivacyPolicy();
  void OnTermsOfUse();
  void OnLicense();
  void OnCookies();

 private:
  // The five buttons, in the order accept, privacy policy, terms of use, licence, cookies.
  std::shared_ptr<ButtonContainer> buttons_[5];
};
