/*
 * Looks up localized text and writes numbers through the one LocalizationManager, fetched anew on
 * each call, so the three functions still give an answer while it does not exist.
 */
#include "GUI/HUD/HudText.h"

#include <string>

#include "core/Saturate.h"
#include "text/LocalizationManager.h"
#include "text/TextFormats.h"

namespace hud_text {

kiv::String Lookup(const char* key) {
  if (const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance()) return texts->Table().Lookup(key);
  return kiv::String(key);
}

kiv::String Number(std::int64_t n) {
  // Values outside the 32-bit range stop at its ends: 3000000000 is written as 2147483647.
  const std::int32_t clamped = kiv::SaturateInt32(n);
  kiv::String out;
  if (const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance()) {
    texts->Formats().QuantityFormat().FormatInt(out, clamped);
    return out;
  }
  return kiv::String(std::to_string(clamped));
}

bool IsArabic() {
  const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
  if (!texts) return false;
  const kiv::Locale locale = texts->CurrentLocale().Normalized();
  return locale.language == kiv::Locale::Parse("ar").language;
}

}  // namespace hud_text
