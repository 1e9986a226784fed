/*
 * Keeps one text per locale and picks the one to show. Parse fills the map from the table in
 * Languages(), Get looks a locale up with English as the fallback, and BuildAllLanguagesJson
 * writes the same table back through Get.
 */
#include "Inbox/LocalizedText.h"

#include <string>

#include "Inbox/GameMessage.h"
#include "text/LocalizationManager.h"

namespace {
// The array of three characters takes exactly two letters and the terminator; a longer code does
// not compile.
constexpr kiv::Locale Plain(const char (&language)[3]) {
  return kiv::Locale(kiv::Locale::Pack2(language), kiv::Locale::kUnsetScript, kiv::Locale::kUnsetRegion);
}
}  // namespace

// English must stay first: Get and GetCurrent take entry 0 as the fallback.
const std::array<LocalizedText::Language, LocalizedText::kLanguageCount>& LocalizedText::Languages() {
  static const std::array<Language, kLanguageCount> languages = {{
      {"en", Plain("en")},
      {"fr", Plain("fr")},
      {"de", Plain("de")},
      {"it", Plain("it")},
      {"es", Plain("es")},
      {"pt", Plain("pt")},
      {"th", Plain("th")},
      {"vi", Plain("vi")},
      {"pl", Plain("pl")},
      {"ru", Plain("ru")},
      {"tr", Plain("tr")},
      {"ar", Plain("ar")},
      {"la", Plain("la")},
      {"in", Plain("id")},
      {"ko", Plain("ko")},
      {"zh", Plain("zh")},
      {"zh_hant", kiv::Locale(kiv::Locale::Pack2("zh"), kiv::Locale::Pack4("hant"), kiv::Locale::kUnsetRegion)},
  }};
  return languages;
}

bool LocalizedText::LocaleLess::operator()(const kiv::Locale& a, const kiv::Locale& b) const {
  if (a.language != b.language) return a.language < b.language;
  if (a.script != b.script) return a.script < b.script;
  return a.region < b.region;
}

// Entries made by Set for locales outside the table survive a Parse.
void LocalizedText::Parse(const Json::Value& object) {
  for (const Language& language : Languages()) texts_[language.locale] = message_json::Text(object, language.member);
}

// The match is on the whole locale: "fr" with a region misses the "fr" entry and gets English.
kiv::String LocalizedText::Get(const kiv::Locale& locale) const {
  if (const auto found = texts_.find(locale); found != texts_.end()) return found->second;
  if (const auto english = texts_.find(Languages()[0].locale); english != texts_.end()) return english->second;
  return kiv::String();
}

kiv::String LocalizedText::GetCurrent() const {
  const kiv::LocalizationManager* manager = kiv::LocalizationManager::Instance();
  return Get(manager ? manager->CurrentLocale() : Languages()[0].locale);
}

void BuildAllLanguagesJson(const LocalizedText& text, Json::Value& object) {
  for (const LocalizedText::Language& language : LocalizedText::Languages()) {
    object[language.member] = std::string(text.Get(language.locale).View());
  }
}
