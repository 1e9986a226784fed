#pragma once
// GS_Options: the options screen (state id 13), a top-bar screen with a row of tab buttons, one
// page per tab (TabHandler) and a row of link buttons (customer care, privacy policy, terms of use,
// cookie policy). The menu variant has the tabs sound, language, help and about and the actions
// account deletion and erase save; the in-game variant (opened from the pause menu) has sound and
// help. The selected tab's button is disabled while its page is open. Erasing the save asks three
// times and then has the Game reset the save. Leaving closes the open page, which saves what it
// changed.
#include <cstdint>
#include <memory>
#include <vector>

#include "GameStates/GS_TopBar.h"
#include "GameStates/TabHandler.h"
#include "core/KivString.h"
#include "core/Signal.h"

class ButtonContainer;

class GS_Options : public GS_TopBar {
 public:
  static constexpr std::int32_t kStateId = 13;
  static constexpr std::int32_t kTrackingScreen = 9;  // the tracking hub's screen id
  static constexpr std::int32_t kErasePriority = 36;
  static constexpr std::int32_t kYes = 1;
  static const char* const kScene;        // "options/main"
  static const char* const kInGameScene;  // "options/ingame"
  static const char* const kCaption;      // "$STR_TOP_BAR_OPTIONS"
  // The names the tab buttons are given, by position.
  static const char* const kTabNames[6];

  explicit GS_Options(bool inGame = false);
  ~GS_Options() override;

  bool HandleEvent(EventRecord& event) override;
  void OnEnter(std::int32_t covered) override;
  void OnExit() override;
  void OnActivate(std::int32_t uncovered) override;
  void Update(std::uint32_t ms) override;
  void BindButtons() override;
  void OnLocaleChanged() override;
  void Show() override;

  // Closes every page and enables its button; then, for n from 1, opens page n and disables its
  // button.
  void SelectTab(std::int32_t n);
  void OnTabButton(const kiv::String& name);
  void OnCustomerCare();
  void OnPrivacyPolicy();
  void OnTermsOfUse();
  void OnCookiePolicy();
  void ShowEraseConfirmation();
  void OnEraseAnswer();

  std::vector<std::shared_ptr<ButtonContainer>> tabButtons;
  std::vector<std::shared_ptr<TabHandler>> pages;
  std::int32_t currentTab = 0;
  std::shared_ptr<ButtonContainer> customerCareButton, privacyButton, termsButton, cookiesButton;
  std::uint8_t eraseStep = 0;
  std::shared_ptr<std::int32_t> eraseAnswer = std::make_shared<std::int32_t>(-1);
  bool inGame = false;

 private:
  kiv::ScopedConnectionList eraseConnection_;
};
