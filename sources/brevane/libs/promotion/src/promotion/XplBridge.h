#pragma once
// XplBridge: the game's side of the promotion portal. At start the game stores its window
// (SetParentView) and its language; from a menu it shows the portal (Show). The portal opens only
// where web views exist and a window was stored.
#include <string>

#include "core/KivString.h"

class XplBridge {
 public:
  // The bridge object (made on first use; it holds nothing).
  static XplBridge& GetInstance();
  // The game's current language code, upper-cased ("EN", "FR", "ZT" ...); Latin-American Spanish
  // is "SP" for the portal. Empty without a localization manager.
  static kiv::String GetLanguageCode();
  // Tells the portal the game's language.
  static void SetLanguage();
  // What the portal was told last (empty before the first call).
  static const kiv::String& PortalLanguage();
  // Shows the portal in the game's language with the game's version (the version the game gave its
  // pages, see InGameBrowser).
  static void Show();

  // The view the portal opens over (null where the platform has none: headless).
  void SetParentView(void* view);
  // Shows the portal over the stored view (language index -1 keeps the portal's).
  void ShowOnView(int languageIndex, const char* version);
  // Sets the portal's language by code.
  void SetLanguageNative(const char* code);
};
