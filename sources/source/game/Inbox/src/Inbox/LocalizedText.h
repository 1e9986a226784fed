#pragma once
// LocalizedText: a text in each of the 17 languages of the server's messages, keyed by locale. In
// JSON the languages are the members "en", "fr", "de", "it", "es", "pt", "th", "vi", "pl", "ru",
// "tr", "ar", "la", "in", "ko", "zh" and "zh_hant"; each stands for the locale of that language
// with no script and no region, except "in" (the language "id") and "zh_hant" ("zh" with the
// script "hant").
#include <array>
#include <map>

#include <json/value.h>

#include "core/KivString.h"
#include "text/Locale.h"

class LocalizedText {
 public:
  static constexpr std::size_t kLanguageCount = 17;
  struct Language {
    const char* member;
    kiv::Locale locale;
  };
  // The 17 languages in their JSON order.
  static const std::array<Language, kLanguageCount>& Languages();

  // Locales ordered word by word, each word compared as a signed 32-bit number.
  struct LocaleLess {
    bool operator()(const kiv::Locale& a, const kiv::Locale& b) const;
  };

  // Stores the text of each of the 17 members (the empty text for a missing one) under its locale,
  // replacing what was there.
  void Parse(const Json::Value& object);
  // The entry of the locale when there is one (even an empty one); else the English entry; else
  // the empty text.
  kiv::String Get(const kiv::Locale& locale) const;
  // Get for the current locale of the localization manager (English when there is no manager).
  kiv::String GetCurrent() const;
  void Set(const kiv::Locale& locale, const kiv::String& text) { texts_[locale] = text; }
  bool Empty() const { return texts_.empty(); }

  const std::map<kiv::Locale, kiv::String, LocaleLess>& Texts() const { return texts_; }

 private:
  std::map<kiv::Locale, kiv::String, LocaleLess> texts_;
};

// Writes the 17 members into the object, each with LocalizedText::Get of its locale: a language
// without its own text gets the English text, or the empty text when there is none either.
void BuildAllLanguagesJson(const LocalizedText& text, Json::Value& object);
