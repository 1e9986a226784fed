#pragma once
// TutorialHooks: what the screens ask of the tutorial manager above them: start a chapter, or skip
// it (the skip records the chapter as completed); which chapter runs, and its completion. The tutorial installs its
// manager at the game's start; without one the absent hooks log once and do nothing.
#include <cstdint>

#include "core/KivString.h"

class TutorialHooks {
 public:
  virtual ~TutorialHooks() = default;
  virtual void StartChapter(const kiv::String& chapter) = 0;
  // saveProgress: 1 records the chapter as completed in the profile.
  virtual void SkipChapter(const kiv::String& chapter, std::int32_t saveProgress) = 0;
  // Starts the chapter of a character (1 to 8) unless it is completed; nothing for the hero (0).
  virtual void StartCharacterChapter(std::int32_t character) = 0;
  // The chapter "Booster_Type_Save_" and the kind's name (Magnet, Spring, Invincible, TimeFreeze),
  // unless a chapter runs or the kind is above 3.
  virtual void StartBoosterChapter(std::int32_t kind);
  // The chapter "Character_Type_Save_" and the character's name (0 to 8), shown again even when
  // completed, unless a chapter runs.
  virtual void ShowCharacterInfoChapter(std::int32_t character);
  // Offers the basic-controls chapter through the tutorial-start pop-up (the level select asks).
  virtual void OfferBasicControls();
  // The running chapter's name; empty while none runs.
  virtual kiv::String CurrentChapter() const = 0;
  // Records the chapter as completed in the profile; the running chapter of that name ends (shown:
  // its tutorial widget stays shown).
  virtual void CompleteChapter(const kiv::String& chapter, bool shown) = 0;
  // The window's main-button key, asked before any screen: true when the running chapter's step
  // took it (it presses what the step shows, as a tap would) or stands in its way.
  virtual bool PressMainButton() { return false; }

  // The tutorial's hooks (null: the absent ones).
  static void Install(TutorialHooks* hooks);
  static TutorialHooks& Get();
};
