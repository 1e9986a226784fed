#pragma once
// XplBridge: the game's side of the promotion portal. The portal is told the game's language; the
// desktop has no native portal, so the bridge keeps what the portal was told.
#include "core/KivString.h"

class XplBridge {
 public:
  // The game's current language code, upper-cased ("EN", "FR", "ZT" ...); Latin-American Spanish
  // is "SP" for the portal. Empty without a localization manager.
  static kiv::String GetLanguageCode();
  // Tells the portal the game's language.
  static void SetLanguage();
  // What the portal was told last (empty before the first call).
  static const kiv::String& PortalLanguage();
  // The view the portal opens over (null where the platform has none, as on the desktop).
  static void SetParentView(void* view);
};
