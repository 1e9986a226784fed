#pragma once
// The HUD's texts: localized formats looked up in the current text table and filled by the checked
// formatter (a format from the text files never reaches printf), and numbers written with the
// current locale's number format.
#include <cstdint>

#include "core/KivString.h"
#include "text/SafeFormat.h"

namespace hud_text {

// The localized text of the key; the key itself while no localization exists.
kiv::String Lookup(const char* key);
// n written by the locale's quantity format (plain digits while no localization exists).
kiv::String Number(std::int64_t n);
// Whether the current language is Arabic.
bool IsArabic();

// The localized format of key filled with the values.
template <typename... Args>
kiv::String Format(const char* key, const Args&... args) {
  return kiv::SafeFormat(Lookup(key), args...);
}

}  // namespace hud_text
