/*
 * Recognises "$" texts and fetches their entry from the current text table; the output string is
 * written only on success, so after false the caller still has its old value.
 */
#include "WickLoader/GuiText.h"

#include <string_view>

#include "text/LocalizationManager.h"

bool IsGuiTextKey(const kiv::String& text) { return text.Length() > 0 && text.CStr()[0] == '$'; }

bool LookUpGuiTextKey(const kiv::String& text, kiv::String& localized) {
  if (!IsGuiTextKey(text)) return false;
  const kiv::LocalizationManager* localization = kiv::LocalizationManager::Instance();
  if (!localization) return false;
  const kiv::String key(std::string_view(text.CStr() + 1, text.Length() - 1));
  if (!localization->Table().HasText(key)) return false;
  localized = localization->Table().Lookup(key);
  return true;
}
