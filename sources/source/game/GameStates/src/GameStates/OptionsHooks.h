#pragma once
// OptionsHooks: what the options screen asks of the Game above it: switch the whole game to a
// language, request the save reset that erasing the save ends in, and name the game's version.
// The Game installs its hooks at start; without them the absent hooks log once, switch only the
// text table's language, request no reset and name no version.
#include <string>

#include "text/Locale.h"

class OptionsHooks {
 public:
  virtual ~OptionsHooks() = default;
  // The text table, the online configuration's language, the live widget texts and the in-game
  // browser's language follow the locale.
  virtual void ChangeLanguage(const kiv::Locale& locale);
  // The Game resets the settings and the profile on its next frame and starts over (the customer
  // care's gift restore is dropped).
  virtual void RequestSaveReset();
  virtual std::string GameVersion() const;

  // The Game's hooks (null: the absent ones).
  static void Install(OptionsHooks* hooks);
  static OptionsHooks& Get();
};
