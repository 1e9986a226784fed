#pragma once
// The consent service's screens as the game's own pop-ups, and the hook that opens them.
//
// GS_PopUpConsentNotice (scene "popups/consent_notice"): the service's notice title and text in its
// selected language, "btn_accept" agrees to all, "btn_close" refuses all, "btn_more" opens the
// preferences to choose. Enter (and the keys that stand for it) agrees; the back key refuses, so
// leaving the notice never counts as consent.
//
// GS_PopUpConsentPreferences (scene "popups/consent_preferences"): one toggle button per purpose
// and vendor of the service's catalogue ("btn_choice_0" and on, purposes first, each labelled with
// its id and "on" or "off", starting from the stored choice; buttons beyond the catalogue are
// hidden), "btn_accept" saves the choices, "btn_agree_all" and "btn_disagree_all" answer for all.
// Enter saves; the back key closes without changing anything.
//
// Every answer goes to the consent service as the player's click (ConsentService::Click...), which
// stores the choice, reports it to its listeners (the consent manager, and through it the tracking
// events) and hides the screen. Headless runs answer these pop-ups through the events file like
// any other: taps at the buttons' places and keys.
//
// ConsentPopUps is the service's hook (ConsentService::SetUi), installed where the game starts: it
// opens the pop-ups through the pop-up gate and closes the one the service hides.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GameStates/PopUps/GS_PopUp.h"
#include "consentwrapper/ConsentService.h"

class ButtonContainer;

class GS_PopUpConsentNotice : public GS_PopUp {
 public:
  static constexpr std::int32_t kPopUpKind = 44;
  static constexpr const char* kScene = "popups/consent_notice";

  GS_PopUpConsentNotice() : GS_PopUp(kPopUpKind) { sceneName = kScene; }

  void OnEnter(std::int32_t covered) override;
  void BuildUi() override;
  void OnActivate(std::int32_t uncovered) override;
  bool PressMainButton() override;
  // Refuses.
  void OnBack() override;
  // A tap beside the notice answers nothing.
  void OnBackgroundTap() override {}

  void OnAgree();
  void OnDisagree();
  void OnMoreInfo();

  // accept, disagree, more info.
  std::shared_ptr<ButtonContainer> buttons[3];
};

class GS_PopUpConsentPreferences : public GS_PopUp {
 public:
  static constexpr std::int32_t kPopUpKind = 45;
  static constexpr const char* kScene = "popups/consent_preferences";
  static constexpr const char* kChoicePrefix = "btn_choice_";

  struct Choice {
    std::string id;
    bool vendor = false;
    bool enabled = false;
    std::shared_ptr<ButtonContainer> button;
  };

  GS_PopUpConsentPreferences() : GS_PopUp(kPopUpKind) { sceneName = kScene; }

  void OnEnter(std::int32_t covered) override;
  void BuildUi() override;
  void OnActivate(std::int32_t uncovered) override;
  bool PressMainButton() override;
  // Closes without a change.
  void OnBack() override;
  void OnBackgroundTap() override {}

  void Toggle(std::size_t index);
  void OnSave();
  void OnAgreeToAll();
  void OnDisagreeToAll();

  // The catalogue's purposes then vendors, as the player has set them on this page.
  std::vector<Choice> choices;
  // save, agree to all, disagree to all.
  std::shared_ptr<ButtonContainer> buttons[3];

 private:
  void Label(const Choice& choice);
};

class ConsentPopUps : public consentwrapper::ConsentUi {
 public:
  static constexpr std::int32_t kPriority = 5;

  void ShowNotice(consentwrapper::NativeUIHandle container) override;
  void HideNotice() override;
  void ShowPreferences(consentwrapper::NativeUIHandle container, std::int32_t view) override;
  void HidePreferences() override;

  const std::shared_ptr<GS_PopUpConsentNotice>& Notice() const { return notice_; }
  const std::shared_ptr<GS_PopUpConsentPreferences>& Preferences() const { return preferences_; }

 private:
  std::shared_ptr<GS_PopUpConsentNotice> notice_;
  std::shared_ptr<GS_PopUpConsentPreferences> preferences_;
};
