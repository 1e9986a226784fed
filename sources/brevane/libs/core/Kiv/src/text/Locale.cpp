/*
 * Converts between language tags, the three packed words of a locale and the names derived from
 * them. Parse lower-cases and splits a tag, packs the well-formed parts and normalises the result,
 * so a default script compares equal to an unset one. The naming methods unpack the words through
 * WordLetters, which rejects non-letters, while the game and short codes compare packed words
 * directly and so rely on lower-case words.
 */
#include "text/Locale.h"

#include <cstdio>
#include <string>

namespace kiv {
namespace {

bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The letter bytes of a word, top byte first.
bool WordLetters(std::int32_t word, int count, char* out) {
  // Unsigned, so the shifts below bring in no sign bits; with count 2 the upper two bytes are
  // ignored.
  const auto w = static_cast<std::uint32_t>(word);
  for (int i = 0; i < count; ++i) {
    const auto c = static_cast<unsigned char>(w >> (8 * (count - 1 - i)));
    // Unset words consist of '-' bytes and fail here. out may then be partly written, so callers
    // use it only on true.
    if (!IsAsciiLetter(c)) return false;
    out[i] = static_cast<char>(c);
  }
  return true;
}

// Holds at most four letters; a fifth would push the first out of the word.
std::int32_t PackLetters(std::string_view part) {
  std::uint32_t word = 0;
  for (char c : part) word = word << 8 | static_cast<unsigned char>(c);
  return static_cast<std::int32_t>(word);
}

// True for an empty part, so callers check the length as well.
bool AllLetters(std::string_view part) {
  for (char c : part)
    if (!IsAsciiLetter(static_cast<unsigned char>(c))) return false;
  return true;
}

struct DefaultScript {
  std::int32_t language;
  std::int32_t script;
};
constexpr DefaultScript kDefaultScripts[] = {
    {Locale::Pack2("en"), Locale::Pack4("latn")}, {Locale::Pack2("es"), Locale::Pack4("latn")},
    {Locale::Pack2("fr"), Locale::Pack4("latn")}, {Locale::Pack2("it"), Locale::Pack4("latn")},
    {Locale::Pack2("pt"), Locale::Pack4("latn")}, {Locale::Pack2("ru"), Locale::Pack4("cyrl")},
    {Locale::Pack2("zh"), Locale::Pack4("hans")},
};

constexpr std::int32_t kLatinAmerica = -419;

}  // namespace

// One set word is enough: a locale with only a region counts as set.
bool Locale::IsSet() const { return *this != kUnsetLocale; }

// Turns zh with hans into plain zh but leaves zh with hant alone; a language without a table entry
// keeps its script.
void Locale::Normalize(Locale& locale) {
  for (const auto& d : kDefaultScripts) {
    if (d.language == locale.language) {
      if (locale.script == d.script) locale.script = kUnsetScript;
      return;
    }
  }
}

Locale Locale::Parse(std::string_view tag) {
  Locale result;
  if (tag.size() == 5) {
    // "zh_hk" (any case) stands for traditional Chinese; "zh-hk" is an ordinary tag.
    char lowered[5];
    for (int i = 0; i < 5; ++i) lowered[i] = LowerAscii(tag[i]);
    if (std::string_view(lowered, 5) == "zh_hk") return locales::kTraditionalChinese;
  }

  std::string text(tag);
  for (char& c : text) c = LowerAscii(c);

  // Split at every '_' and '-'; adjacent separators give empty parts.
  std::string_view parts[3];
  // Stops after three parts and drops the rest: "zh-hant-hk-x" gives zh, hant and hk. The parts
  // are views into text, which must stay unchanged while they are used.
  std::size_t partCount = 0;
  std::size_t start = 0;
  const std::string_view all(text);
  while (partCount < 3) {
    const std::size_t sep = all.find_first_of("_-", start);
    parts[partCount++] = all.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start);
    if (sep == std::string_view::npos) break;
    start = sep + 1;
  }

  // Only the first two characters count, so "eng" reads as en.
  const std::string_view language = parts[0].substr(0, 2);
  if (language.size() == 2 && AllLetters(language)) result.language = PackLetters(language);

  std::size_t next = 1;
  // A four-character second part takes the script's place even when it is not all letters, moving
  // the region to the third part. In "pt-br" the second part has two characters, so next stays 1
  // and br is the region.
  if (partCount > 1 && parts[1].size() == 4) {
    if (AllLetters(parts[1])) result.script = PackLetters(parts[1]);
    next = 2;
  }
  if (next < partCount && parts[next].size() == 2 && AllLetters(parts[next])) result.region = PackLetters(parts[next]);

  Normalize(result);
  return result;
}

void Locale::LanguageCode(String& out) const {
  char letters[2];
  out = WordLetters(language, 2, letters) ? String(std::string_view(letters, 2)) : String("--");
}

void Locale::RegionCode(String& out) const {
  if (region <= 0) {
    char digits[16];
    // Widened before negating, so the lowest 32-bit value does not overflow; -5 writes "005".
    std::snprintf(digits, sizeof digits, "%03lld", -static_cast<long long>(region));
    out = String(digits);
    return;
  }
  char letters[2];
  // The unset region is positive but not letters, so it gives an empty string.
  out = WordLetters(region, 2, letters) ? String(std::string_view(letters, 2)) : String();
}

void Locale::ToFileName(String& out) const {
  // Only letters and digits reach the name: a word that is not well-formed adds nothing (or "--"
  // for the language), so the name is always one harmless path component.
  std::string name;
  char letters[4];
  name.append(WordLetters(language, 2, letters) ? std::string_view(letters, 2) : std::string_view("--"));
  if (script != kUnsetScript && WordLetters(script, 4, letters)) {
    name += '_';
    name.append(letters, 4);
  }
  if (region != kUnsetRegion) {
    String code;
    RegionCode(code);
    // A malformed region yields no code, and skipping it avoids a trailing '_'.
    if (!code.IsEmpty()) {
      name += '_';
      name.append(code.View());
    }
  }
  out = String(std::string_view(name));
}

String Locale::GameLanguageCode() const {
  switch (language) {
    case Pack2("ar"):
      return "AR";
    case Pack2("de"):
      return "DE";
    case Pack2("en"):
      return "EN";
    case Pack2("es"):
      return region == kLatinAmerica ? "LA" : "SP";
    case Pack2("fr"):
      return "FR";
    case Pack2("id"):
      return "ID";
    case Pack2("it"):
      return "IT";
    case Pack2("ja"):
      return "JP";
    case Pack2("ko"):
      return "KR";
    case Pack2("la"):
      return "LA";
    case Pack2("pl"):
      return "PL";
    case Pack2("pt"):
      return "BR";
    case Pack2("ru"):
      return "RU";
    case Pack2("th"):
      return "TH";
    case Pack2("tr"):
      return "TR";
    case Pack2("vi"):
      return "VI";
    case Pack2("zh"):
      // Simplified and unset scripts both give CN; the region plays no part.
      return script == Pack4("hant") ? "ZT" : "CN";
    default:
      return String();
  }
}

String Locale::ShortCode() const {
  // Compares all three words, so zh with hant and a region falls through to "zh".
  if (*this == locales::kTraditionalChinese) return "zt";
  if (language == Pack2("es") && script == kUnsetScript && region == kLatinAmerica) return "la";
  String code;
  LanguageCode(code);
  return code;
}

}  // namespace kiv
