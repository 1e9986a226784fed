/*
 * Checks how language tags become packed locale words, and how those words become file names, game
 * codes and short codes. Many tests start from Parse; others build the words by hand to reach
 * numeric regions, default scripts and malformed letters. Together they fix the spelling that
 * selects a locale's files, so a changed expectation here means different files or codes.
 */
#include "text/Locale.h"

#include <gtest/gtest.h>

#include <unordered_map>

namespace kiv {
namespace {

// A tag and the three names expected from it. An empty gameCode means that the language has none,
// and "--" stands for an unset language.
struct ParseCase {
  const char* tag;
  const char* fileName;
  const char* gameCode;
  const char* shortCode;
};

TEST(Locale, ParseNamesAndCodesTable) {
  // A script that is the default for its language is dropped and the region kept, so "zh-Hans-CN"
  // gives "zh_cn", while "zh_Hant" keeps its script. Parts that do not fit are skipped without
  // failing the tag.
  const ParseCase cases[] = {
      {"zh_HK", "zh_hant", "ZT", "zt"},  // the one special tag
      {"ZH_hk", "zh_hant", "ZT", "zt"},
      {"zh-HK", "zh_hk", "CN", "zh"},  // with a hyphen it is an ordinary region
      {"pt-BR", "pt_br", "BR", "pt"},
      {"es-419", "es", "SP", "es"},  // three digits are not a region
      {"zh-Hans-CN", "zh_cn", "CN", "zh"},
      {"zh_Hant", "zh_hant", "ZT", "zt"},
      {"en_US", "en_us", "EN", "en"},
      {"EN", "en", "EN", "en"},
      {"sr-Latn", "sr_latn", "", "sr"},  // latn is the default only for the listed languages
      {"en-Latn", "en", "EN", "en"},
      {"ru-Cyrl-RU", "ru_ru", "RU", "ru"},
      {"de-AUT", "de", "DE", "de"},   // three letters: neither script nor region
      {"english", "en", "EN", "en"},  // bytes after the first two are ignored
      {"fr__ca", "fr", "FR", "fr"},   // an empty part is not a region
      {"pl", "pl", "PL", "pl"},
      {"la", "la", "LA", "la"},
      {"xx", "xx", "", "xx"},
      {"", "--", "", "--"},
      {"-pt", "--_pt", "", "--"},     // empty language, region pt
      {"../../etc", "--", "", "--"},  // never a path: only letters are taken
      {"p/", "--", "", "--"},
      {"en-../", "en", "EN", "en"},
      {"en-\xC3\xA9t\xC3\xA9", "en", "EN", "en"},
      {"\xC3\xA9n", "--", "", "--"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    const Locale l = Locale::Parse(c.tag);
    EXPECT_EQ(l.FileName().View(), c.fileName);
    EXPECT_EQ(l.GameLanguageCode().View(), c.gameCode);
    EXPECT_EQ(l.ShortCode().View(), c.shortCode);
  }
}

TEST(Locale, ParsedWordsAreLowerCaseAndPacked) {
  const Locale l = Locale::Parse("ZH-HANT-TW");
  // The first letter takes the highest byte: 'z' is 0x7A and 'h' is 0x68. Scripts pack four
  // letters the same way, and upper-case input gives the same words.
  EXPECT_EQ(l.language, 0x7A68);
  EXPECT_EQ(l.script, 0x68616E74);
  EXPECT_EQ(l.region, 0x7477);
  EXPECT_EQ(Locale::Parse("pt-BR"), locales::kBrazilianPortuguese);
  EXPECT_EQ(Locale::Parse("zh_hk"), locales::kTraditionalChinese);
  EXPECT_EQ(Locale::Parse("en"), locales::kEnglish);
  EXPECT_EQ(Locale::Parse(""), kUnsetLocale);
  EXPECT_FALSE(Locale::Parse("").IsSet());
  EXPECT_TRUE(Locale::Parse("en").IsSet());
}

// What counts as default depends on the language: latn is cleared for en but kept for ru and sr,
// and hans is cleared for zh but hant is kept.
TEST(Locale, NormalizeClearsOnlyTheDefaultScript) {
  struct Case {
    Locale in;
    std::int32_t scriptAfter;
  } cases[] = {
      {{Locale::Pack2("en"), Locale::Pack4("latn"), Locale::kUnsetRegion}, Locale::kUnsetScript},
      {{Locale::Pack2("zh"), Locale::Pack4("hans"), Locale::kUnsetRegion}, Locale::kUnsetScript},
      {{Locale::Pack2("zh"), Locale::Pack4("hant"), Locale::kUnsetRegion}, Locale::Pack4("hant")},
      {{Locale::Pack2("ru"), Locale::Pack4("latn"), Locale::kUnsetRegion}, Locale::Pack4("latn")},
      {{Locale::Pack2("sr"), Locale::Pack4("latn"), Locale::kUnsetRegion}, Locale::Pack4("latn")},
  };
  for (auto& c : cases) {
    Locale l = c.in;
    // Normalize changes its argument in place, so it works on a copy and the original stays for
    // comparison.
    Locale::Normalize(l);
    EXPECT_EQ(l.script, c.scriptAfter);
    EXPECT_EQ(l.language, c.in.language);
    EXPECT_EQ(l.region, c.in.region);
  }
}

TEST(Locale, NumericRegionsWriteThreeDigits) {
  // A negative region is a number, here 419, while two packed letters are positive. Region 419
  // also turns Spanish from "SP" into "LA" for the game.
  const Locale es419{Locale::Pack2("es"), Locale::kUnsetScript, -419};
  EXPECT_EQ(es419.FileName().View(), "es_419");
  EXPECT_EQ(es419.GameLanguageCode().View(), "LA");
  EXPECT_EQ(es419.ShortCode().View(), "la");
  String code;
  // Short numbers are padded to three digits, so -5 gives "005". The same string is reused below,
  // so each call must replace its contents and not append.
  Locale{Locale::Pack2("es"), Locale::kUnsetScript, -5}.RegionCode(code);
  EXPECT_EQ(code.View(), "005");
  // Zero counts as a numeric region too, not as two letters.
  Locale{Locale::Pack2("es"), Locale::kUnsetScript, 0}.RegionCode(code);
  EXPECT_EQ(code.View(), "000");
  // The magnitude of INT32_MIN does not fit a signed 32-bit integer, so a plain negation would
  // overflow. Three digits are a minimum width, not a limit.
  Locale{Locale::Pack2("es"), Locale::kUnsetScript, INT32_MIN}.RegionCode(code);
  EXPECT_EQ(code.View(), "2147483648");
  // Latin-American Spanish with a script is not the "la" short code.
  EXPECT_EQ((Locale{Locale::Pack2("es"), Locale::Pack4("latn"), -419}.ShortCode().View()), "es");
  // Traditional Chinese with a region is not the "zt" short code, but is still "ZT" for the game.
  const Locale zhHantTw{Locale::Pack2("zh"), Locale::Pack4("hant"), Locale::Pack2("tw")};
  EXPECT_EQ(zhHantTw.ShortCode().View(), "zh");
  EXPECT_EQ(zhHantTw.GameLanguageCode().View(), "ZT");
}

TEST(Locale, MalformedWordsNeverReachTheFileName) {
  // Words built by hand (not by Parse) with a '/' or '.' in them.
  const Locale bad{('.' << 8) | '.', ('/' << 24) | ('x' << 16) | ('y' << 8) | 'z', ('/' << 8) | 'a'};
  // Each word is checked by itself: the bad language becomes "--", and the bad script and region
  // are left out.
  EXPECT_EQ(bad.FileName().View(), "--");
  const Locale badRegion{Locale::Pack2("en"), Locale::kUnsetScript, ('.' << 8) | '.'};
  // A bad region costs only the region; the valid language is still written.
  EXPECT_EQ(badRegion.FileName().View(), "en");
}

TEST(Locale, SupportedTableOrderAndCodes) {
  const char* files[] = {"en", "fr", "it", "es", "de", "ja", "pt",    "ko",     "zh",
                         "ru", "tr", "ar", "id", "vi", "th", "pt_br", "zh_hant"};
  // Game codes are not unique: "pt" and "pt_br" both give "BR", so a code cannot be turned back
  // into one locale.
  const char* games[] = {"EN", "FR", "IT", "SP", "DE", "JP", "BR", "KR", "CN",
                         "RU", "TR", "AR", "ID", "VI", "TH", "BR", "ZT"};
  // The arrays above are indexed up to this count, so the test stops here if the table has grown
  // past them.
  ASSERT_EQ(locales::kSupportedCount, 17u);
  for (std::size_t i = 0; i < locales::kSupportedCount; ++i) {
    EXPECT_EQ(locales::kSupported[i].FileName().View(), files[i]);
    EXPECT_EQ(locales::kSupported[i].GameLanguageCode().View(), games[i]);
    // File names must parse back to the same table entry, including "zh_hant" with its script.
    EXPECT_EQ(Locale::Parse(files[i]), locales::kSupported[i]) << files[i];
  }
  EXPECT_EQ(locales::kTraditionalChinese.ShortCode().View(), "zt");
}

TEST(Locale, HashIgnoresRegionButEqualityDoesNot) {
  std::unordered_map<Locale, int> m;
  m[locales::kPortuguese] = 1;
  m[locales::kBrazilianPortuguese] = 2;
  // Equal hashes for unequal locales are allowed: both Portuguese keys share a bucket, and
  // equality keeps them apart. Equality ignoring something the hash uses would break the map.
  EXPECT_EQ(std::hash<Locale>()(locales::kPortuguese), std::hash<Locale>()(locales::kBrazilianPortuguese));
  EXPECT_EQ(m.size(), 2u);
  EXPECT_EQ(m[locales::kPortuguese], 1);
  EXPECT_EQ(m[locales::kBrazilianPortuguese], 2);
}

}  // namespace
}  // namespace kiv
