#pragma once
// Locale: a language, an optional writing script and an optional region packed in three 32-bit
// words. It names the text files of a language, keys the per-locale format records and override
// texts, and is the argument of a language switch.
//
// Packing (big-endian letters, so the words read like the text in a hex dump):
//   language  two lower-case letters, en = 0x656E; unset = "--" (0x2D2D)
//   script    four lower-case letters, hant = 0x68616E74; unset = "----" (0x2D2D2D2D)
//   region    > 0: two letters like the language (br = 0x6272);
//             <= 0: the negated numeric area code (-419 = Latin America); unset = "--" (0x2D2D)
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/KivString.h"

namespace kiv {

struct Locale {
  static constexpr std::int32_t kUnsetLanguage = 0x2D2D;
  static constexpr std::int32_t kUnsetScript = 0x2D2D2D2D;
  static constexpr std::int32_t kUnsetRegion = 0x2D2D;

  std::int32_t language = kUnsetLanguage;
  std::int32_t script = kUnsetScript;
  std::int32_t region = kUnsetRegion;

  constexpr Locale() = default;
  constexpr Locale(std::int32_t languageWord, std::int32_t scriptWord, std::int32_t regionWord)
      : language(languageWord), script(scriptWord), region(regionWord) {}

  // Packs letters the way the words store them: Pack2("pt") == 0x7074, Pack4("hant") == 0x68616E74.
  static constexpr std::int32_t Pack2(const char (&s)[3]) {
    return static_cast<std::int32_t>(static_cast<unsigned char>(s[0]) << 8 | static_cast<unsigned char>(s[1]));
  }
  static constexpr std::int32_t Pack4(const char (&s)[5]) {
    return static_cast<std::int32_t>(
        std::uint32_t(static_cast<unsigned char>(s[0])) << 24 | std::uint32_t(static_cast<unsigned char>(s[1])) << 16 |
        std::uint32_t(static_cast<unsigned char>(s[2])) << 8 | std::uint32_t(static_cast<unsigned char>(s[3])));
  }

  constexpr bool operator==(const Locale& o) const {
    return language == o.language && script == o.script && region == o.region;
  }
  constexpr bool operator!=(const Locale& o) const { return !(*this == o); }

  bool IsSet() const;

  // Clears a script that is the default script of the language (latn for en/es/fr/it/pt, cyrl for
  // ru, hans for zh).
  static void Normalize(Locale& locale);
  Locale Normalized() const {
    Locale l = *this;
    Normalize(l);
    return l;
  }

  // Reads a language tag such as "pt-BR", "zh_Hant", "es-419" or "zh_HK". The result is normalised.
  // Only ASCII letters become language, script or region letters: a part that holds anything
  // else is left unset, so a tag from outside data can never put a path separator or a dot
  // into a file name.
  static Locale Parse(std::string_view tag);
  static Locale Parse(const String& tag) { return Parse(tag.View()); }
  static Locale Parse(const char* tag) { return Parse(std::string_view(tag ? tag : "")); }

  // Base name of the locale's text files without extension: "en", "pt_br", "zh_hant", "es_419".
  void ToFileName(String& out) const;
  String FileName() const {
    String s;
    ToFileName(s);
    return s;
  }
  // The two language letters ("--" for the unset language).
  void LanguageCode(String& out) const;
  // Letters for a positive region, three zero-padded digits for a numeric one ("419", "005").
  void RegionCode(String& out) const;
  // The game's two-letter language code ("EN", "SP", "LA", "ZT", ...); empty for other languages.
  String GameLanguageCode() const;
  // The language code, except "zt" for traditional Chinese and "la" for Latin-American Spanish.
  String ShortCode() const;
};

// The unset locale: no language chosen yet.
inline constexpr Locale kUnsetLocale{};

namespace locales {
inline constexpr Locale kEnglish{Locale::Pack2("en"), Locale::kUnsetScript, Locale::kUnsetRegion};
inline constexpr Locale kFrench{Locale::Pack2("fr"), Locale::kUnsetScript, Locale::kUnsetRegion};
inline constexpr Locale kItalian{Locale::Pack2("it"), Locale::kUnsetScript, Locale::kUnsetRegion};
inline constexpr Locale kSpanish{Locale::Pack2("es"), Locale::kUnsetScript, Locale::kUnsetRegion};
inline constexpr Locale kGerman{Locale::Pack2("de"), Locale::kUnsetScript, Locale::kUnsetRegion};
inline constexpr Locale kJapanese{Locale::Pack2("ja"), Locale::kUnsetScript, Locale::kUnsetRegion};
inline constexpr Locale kPortuguese{Locale::Pack2("pt"), Locale::kUnsetScript, Locale::kUnsetRegion};
inline constexpr Locale kKorean{Locale::Pack2("ko"), Locale::kUnsetScript, Locale::kUnsetRegion};
inline constexpr Locale kChinese{Locale::Pack2("zh"), Locale::kUnsetScript, Locale::kUnsetRegion};
inline constexpr Locale kRussian{Locale::Pack2("ru"), Locale::kUnsetScript, Locale::kUnsetRegion};
inline constexpr Locale kTurkish{Locale::Pack2("tr"), Locale::kUnsetScript, Locale::kUnsetRegion};
inline constexpr Locale kArabic{Locale::Pack2("ar"), Locale::kUnsetScript, Locale::kUnsetRegion};
inline constexpr Locale kIndonesian{Locale::Pack2("id"), Locale::kUnsetScript, Locale::kUnsetRegion};
inline constexpr Locale kVietnamese{Locale::Pack2("vi"), Locale::kUnsetScript, Locale::kUnsetRegion};
inline constexpr Locale kThai{Locale::Pack2("th"), Locale::kUnsetScript, Locale::kUnsetRegion};
inline constexpr Locale kBrazilianPortuguese{Locale::Pack2("pt"), Locale::kUnsetScript, Locale::Pack2("br")};
inline constexpr Locale kTraditionalChinese{Locale::Pack2("zh"), Locale::Pack4("hant"), Locale::kUnsetRegion};

// Every supported locale, in the order in which per-locale override files are read.
inline constexpr Locale kSupported[] = {
    kEnglish,
    kFrench,
    kItalian,
    kSpanish,
    kGerman,
    kJapanese,
    kPortuguese,
    kKorean,
    kChinese,
    kRussian,
    kTurkish,
    kArabic,
    kIndonesian,
    kVietnamese,
    kThai,
    kBrazilianPortuguese,
    kTraditionalChinese,
};
inline constexpr std::size_t kSupportedCount = sizeof(kSupported) / sizeof(kSupported[0]);
}  // namespace locales

}  // namespace kiv

// Hash maps keyed by a locale hash the language and script words; the region only takes part in
// equality.
template <>
struct std::hash<kiv::Locale> {
  std::size_t operator()(const kiv::Locale& l) const noexcept {
    return static_cast<std::size_t>(static_cast<std::int64_t>(l.language) + static_cast<std::int64_t>(l.script));
  }
};
