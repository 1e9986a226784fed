#pragma once
// GS_PopUpLanguage: the player picks the game language among 16 (kind 27, caption
// "$STR_SELECT_LANGUAGE_POP_UP_TITLE", button "$STR_CAPITAL_OK"). It opens on English; every tap
// makes the tapped language current at once, so the texts preview it, and marks it as the choice
// (its item disabled, the others enabled). Only the accept button keeps the choice: it is saved as
// "Localization" in the settings and languageChosen fires. The back key cannot dismiss it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "GameStates/PopUps/GS_PopUpMessage.h"
#include "core/KivString.h"
#include "core/Signal.h"

class Widget;
class WidgetContainer;

class GS_PopUpLanguage : public GS_PopUpMessage {
 public:
  static constexpr std::int32_t kPopUpKind = 27;
  // The language items, in their order; each names its item in the template "options/language".
  static constexpr std::array<const char*, 16> kLanguages = {"en", "es", "fr", "de", "pt", "it", "ru", "vi",
                                                             "ar", "th", "pl", "tr", "la", "ko", "zh", "zh_hant"};

  GS_PopUpLanguage();

  // Enters as a message; the language items are bound once even when the message's scene is
  // missing.
  void OnEnter(std::int32_t previous) override;
  // The message's widgets, then the language items.
  void BuildUi() override;
  // The back key: refused (it is consumed with a log line).
  void OnBack() override;
  // Saves the choice, answers as the message does and fires languageChosen.
  void OnAccept() override;
  // The tapped widget's parent names the language.
  void OnLanguageTapped(const std::shared_ptr<Widget>& tapped);
  // Makes the code's locale current and marks its item.
  void SelectLanguage(const kiv::String& code);

  kiv::Signal<> languageChosen;
  kiv::String selected;
  // The items found in the template, in the order of kLanguages (null when missing).
  std::array<std::shared_ptr<Widget>, kLanguages.size()> items;
  // The template shown in the message (null until BuildUi finds it).
  std::shared_ptr<WidgetContainer> content;

 private:
  // The template "options/language" found and its items bound; then English selected.
  void BindLanguages();
  // The template put into the message's scene, where the player sees and taps it.
  void ShowLanguages();
  bool built_ = false;
};
