#pragma once
// GS_LanguageSelectionScreen: the first start-up screen. It settles the game's language before
// anything else shows: the language saved in the settings ("Localization"), else the device's
// preferred language mapped onto the supported ones. The result is made current with its texts,
// the texts of every locale are loaded (with the downloaded updates), the language is handed to the
// browser and the online configuration, and it is saved. Only when the result is not supported does
// the player choose in the language pop-up (priority 48); the screen closes when that pop-up does.
// Closing fires the closed signal.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "GameStates/GameState.h"
#include "GameStates/StartupScreens.h"
#include "core/Signal.h"
#include "text/Locale.h"

class GS_PopUpLanguage;

class GS_LanguageSelectionScreen : public GameState {
 public:
  static constexpr std::int32_t kStateId = 19;
  static constexpr std::int32_t kPopUpPriority = 48;
  static constexpr std::int32_t kPopUpLayer = 2;
  // The screen number the tracking reports.
  static constexpr std::int32_t kTrackingScreen = 13;

  GS_LanguageSelectionScreen();
  ~GS_LanguageSelectionScreen() override;
  void OnEnter(std::int32_t previous) override;
  void OnExit() override;
  void OnActivate(std::int32_t uncovered) override;
  void OnDeactivate() override;
  // Fires the closed signal (the game hands the language to its browser and reports itself) and
  // asks to close; once.
  void Close();

  // Whether a locale is one of the supported languages (script and region do not matter).
  static bool IsSupported(const kiv::Locale& locale);
  // The device's preferred language code mapped onto a locale; the unset locale when none fits.
  static kiv::Locale MapDeviceLanguage(std::string_view code);

  kiv::Signal<> closedSignal;
  // The chosen locale (after OnEnter).
  kiv::Locale chosen;
  const std::shared_ptr<GS_PopUpLanguage>& PopUp() const { return popUp_; }

 private:
  ScreenRoot root_;
  std::shared_ptr<GS_PopUpLanguage> popUp_;
  kiv::ScopedConnectionList connections_;
  bool entered_ = false;
  bool closed_ = false;
};
