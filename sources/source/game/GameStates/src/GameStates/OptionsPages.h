#pragma once
// The pages of the options screen:
// - SoundTab: the sound-effect and music sliders. A move sets the group's volume at once and the
//   settings records "SoundVolume" and "MusicVolume" (created as 1.0 when missing); closing the
//   page saves the settings. Holding the effects slider loops a test sound at the chosen volume;
//   holding the music slider during a run plays "m_mossvale" (at least 0.1), and letting go pauses
//   it.
// - LanguageTab: one button per language; a choice switches the game to it, stores it in
//   "Localization", saves, and disables that language's button. Closing the page after a change
//   marks the online profile's refresh.
// - HelpTab: the help sections of the design database, one at a time, their hint widgets in a
//   grid (most in a titled frame), with buttons to the previous and next section and (in the
//   menu) a replay of the basic-controls tutorial after a confirmation.
// - AboutTab: the start text, the version line and the numbered about lines, cut into text blocks
//   of 20 lines, rebuilt only when the language changed; a button resets the consent choices
//   unless the player's legislation forbids the consent service.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GameStates/TabHandler.h"
#include "core/KivString.h"
#include "core/Signal.h"
#include "mirel/RecordDB.h"
#include "pell.h"
#include "text/Locale.h"

namespace pugi {
class xml_document;
}

class ButtonContainer;
class GridContainer;
class LabelWidget;
class ScrollContainer;
class SliderWidget;
class TextAreaWidget;
class Widget;

class SoundTab : public TabHandler {
 public:
  static constexpr const char* kSoundKey = "SoundVolume";
  static constexpr const char* kMusicKey = "MusicVolume";
  static constexpr const char* kTestSound = "sfx_item_collect_ring";
  static constexpr const char* kRunTrack = "m_mossvale";
  static constexpr float kMinRunMusic = 0.1f;
  static constexpr float kMusicFade = 0.5f;
  static constexpr std::int32_t kMusicVolumeMs = 100;

  explicit SoundTab(std::shared_ptr<WidgetContainer> page);
  ~SoundTab() override;
  void OnDeactivate() override;

  void OnSfxPressed();
  void OnSfxReleased();
  void OnSfxChanged();
  void OnMusicChanged();
  void OnMusicPressed();
  void OnMusicReleased();

  std::shared_ptr<WidgetContainer> sfxGroup, musicGroup;
  std::shared_ptr<SliderWidget> sfxSlider, musicSlider;
  pell::EmitterHandle testEmitter;
};

class LanguageTab : public TabHandler {
 public:
  static constexpr const char* kKey = "Localization";
  static const std::vector<const char*>& Codes();

  explicit LanguageTab(std::shared_ptr<WidgetContainer> page);
  void OnActivate() override;
  void OnDeactivate() override;
  void SelectLanguage(const kiv::String& code);
  // A language's button was clicked.
  void OnLanguageButton(const std::shared_ptr<Widget>& clicked);

  kiv::Locale rememberedLocale;
  std::vector<std::shared_ptr<ButtonContainer>> buttons;

 private:
  // The text of the settings' "Localization" record (empty when it is not a text); false when the
  // page has no record.
  bool StoredText(kiv::String& text) const;
  bool hasRecord_ = false;
};

struct HelpSection {
  kiv::String title;
  std::vector<kiv::String> hints;
};

class HelpTab : public TabHandler {
 public:
  static constexpr const char* kDatabase = "vexildb";
  static constexpr const char* kFallbackTitle = "$STR_MENU_OPTIONS_HELP";
  static constexpr const char* kReplayChapter = "Basic_Controls_Save";
  static constexpr std::int32_t kReplayPriority = 3;
  static constexpr std::int32_t kPopUpLayer = 2;
  // Hint widgets shown inside a titled frame, and their titles.
  struct HintTitle {
    const char* hint;
    const char* title;
  };
  static const std::vector<HintTitle>& HintTitles();

  HelpTab(std::shared_ptr<WidgetContainer> page, bool inGame);
  // The sections of a design document: each "section" of its "help" table (top-level or under the
  // root element) in order, titled "$"
  // and its "title", with the "ref" of each "hint" of its "hints" (a missing attribute reads as
  // empty). No "help": no sections.
  static std::vector<HelpSection> ReadSections(const pugi::xml_document& document);
  void OnActivate() override;
  void OnPrevSection();
  void OnNextSection();
  void Refresh();
  void OnReplayTutorial();
  void OnReplayAnswer();

  std::shared_ptr<ScrollContainer> scroll;
  std::shared_ptr<GridContainer> grid;
  std::shared_ptr<WidgetContainer> itemTemplate;
  std::shared_ptr<LabelWidget> sectionTitle;
  std::shared_ptr<ButtonContainer> previous, next, tutorialButton;
  kiv::Locale rememberedLocale;
  std::vector<HelpSection> sections;
  std::int32_t currentSection = 0;
  std::shared_ptr<std::int32_t> replayAnswer = std::make_shared<std::int32_t>(-1);
  kiv::ScopedConnectionList replayConnection;
  bool inGame = false;
};

class AboutTab : public TabHandler {
 public:
  static constexpr std::int32_t kLinesPerBlock = 20;
  static constexpr std::int32_t kMaxLines = 5000;
  static constexpr std::int32_t kForbidConsent = 70;

  explicit AboutTab(std::shared_ptr<WidgetContainer> page);
  void OnActivate() override;
  void OnMyChoice();

  std::shared_ptr<ScrollContainer> scroll;
  std::shared_ptr<TextAreaWidget> textTemplate;
  std::shared_ptr<ButtonContainer> myChoice;
  kiv::Locale rememberedLocale;

 private:
  void Rebuild();
  void Flush(std::string& text, std::int32_t& block);
};
