#include "text/TextFormats.h"

#include <gtest/gtest.h>

#include <ctime>

#include "LocalizationFixture.h"
#include "testkit/LogCapture.h"

namespace kiv::testing_text {
namespace {

rapidjson::Document Parse(const std::string& json) {
  rapidjson::Document d;
  EXPECT_TRUE(ParseJsonBytes(json.data(), json.size(), d)) << json;
  return d;
}

TEST(CharMap, BuildsFromTheFirstCharactersBothWays) {
  const auto doc = Parse(R"([{"in":"a","out":"A"},{"in":"é","out":"É"},{"in":"a","out":"X"},
                             {"in":"bee","out":"Bee"},{"in":1,"out":"Z"},{"out":"Q"},{"in":"","out":"E"},
                             {"in":" ","out":"_"},"junk"])");
  CharMap forward, reverse;
  forward.Build(doc, CharMap::kInToOut);
  reverse.Build(doc, CharMap::kOutToIn);
  EXPECT_EQ(forward.Size(), 4u);  // a, é, b, space; the second "a" loses
  EXPECT_EQ(forward.Map('a'), static_cast<std::uint32_t>('A'));
  EXPECT_EQ(forward.Map(0xE9), 0xC9u);
  EXPECT_EQ(forward.Map('b'), static_cast<std::uint32_t>('B'));
  EXPECT_EQ(reverse.Map('A'), static_cast<std::uint32_t>('a'));
  EXPECT_EQ(reverse.Map('X'), static_cast<std::uint32_t>('a'));
  EXPECT_EQ(reverse.Map(0xC9), 0xE9u);

  // Characters below '0' stay, even when mapped; multi-byte characters are re-encoded.
  EXPECT_EQ(forward.Apply(std::string_view("a bé!")), "A BÉ!");
  EXPECT_EQ(Text(forward.Apply(String("abba"))), "ABBA");
  // Damaged UTF-8 still finishes and never reads past the end.
  const std::string damaged("a\xE2\x82", 3);
  EXPECT_FALSE(forward.Apply(std::string_view(damaged)).empty());
  EXPECT_FALSE(forward.Apply(std::string_view("\xF8\x80\xBF", 3)).empty());
}

TEST(CharMap, NonArrayDocumentsGiveAnEmptyMap) {
  CharMap m;
  m.Build(Parse(R"({"in":"a","out":"b"})"), CharMap::kInToOut);
  EXPECT_TRUE(m.Empty());
  EXPECT_EQ(Text(m.Apply(String("abc"))), "abc");
}

TEST(LocaleFormats, CapitalModeAndElementDefaults) {
  struct {
    const char* text;
    std::int32_t mode;
  } modes[] = {{"DEFAULT", 0}, {"default", 0}, {"NoAccents", 1}, {"NOACCENTS", 1}, {"NOACCENT", 2}, {"", 2}, {"X", 2}};
  for (auto& m : modes) EXPECT_EQ(ParseCapitalMode(m.text), m.mode) << m.text;

  const LocaleFormat d = LocaleFormat::ElementDefaults();
  EXPECT_EQ(d.currencyStyle, 1);
  EXPECT_EQ(d.quantityStyle, 1);
  EXPECT_EQ(d.capitalMode, 2);
  EXPECT_EQ(Text(d.date), "D/M/Y");
  EXPECT_EQ(Text(d.intervalDay), "%%d %H:%M:%S");
  EXPECT_EQ(Text(d.periodDays), "%%dd");
  EXPECT_EQ(Text(d.plainAtoms[kPlainDaySeparator]), " ");
  EXPECT_EQ(Text(d.completeAtoms[kAtomMinutes]), "%d");
  EXPECT_TRUE(d.clippedAtoms[kAtomDay].IsEmpty());
  EXPECT_EQ(d.abbreviation, std::vector<std::uint32_t>{'.'});

  const LocaleFormat u = LocaleFormat::UnsetLocaleRecord();
  EXPECT_EQ(Text(u.interval), "%j %H:%M:%S");
  EXPECT_TRUE(u.intervalDay.IsEmpty());
  EXPECT_TRUE(u.periodSeconds.IsEmpty());
  EXPECT_TRUE(u.plainAtoms[kPlainDay].IsEmpty());
}

class TextFormatsTest : public LocalizationTest {};

constexpr const char* kLangs = R"([
  {"code":"en","currency":"COMMA","quantity":"comma","capital":"DEFAULT","date":"%m/%d/%Y",
   "abbreviation":"k€","atoms":{"plain":{"day":"%dd","hour_separator":"h"},
                                 "complete":{"days":"%d days"},"clipped":{"second":"%ds"}}},
  {"code":"fr","currency":"SPACE","quantity":"SPACE5","capital":"noaccents",
   "interval_day":"%%d jour %H:%M:%S","interval_days":"%%d jours %H:%M:%S"},
  {"code":"pt","currency":"DOT5","atoms":{"complete":{"days":"ignored"},"clipped":"not an object"}},
  {"code":"en","currency":"SPACE"},
  {"code":null,"currency":"SPACE"},
  {"currency":"SPACE"},
  {"code":7},
  {"code":"de","interval_days":"%%s %%n %H"},
  42
])";

TEST_F(TextFormatsTest, ReadsRecordsWithDefaultsAndFirstWins) {
  Put("langs.json", kLangs);
  Mount();
  auto& formats = Make().Formats();
  const auto& table = formats.Table();
  EXPECT_EQ(table.size(), 5u);  // unset, en, fr, pt, de

  const LocaleFormat& en = table.at(locales::kEnglish);
  EXPECT_EQ(en.currencyStyle, kNumberStyleComma);  // the second "en" element loses
  EXPECT_EQ(en.quantityStyle, kNumberStyleComma);
  EXPECT_EQ(en.capitalMode, kCapitalDefault);
  EXPECT_EQ(Text(en.date), "%m/%d/%Y");
  EXPECT_EQ(Text(en.time), "%H:%M");
  EXPECT_EQ(en.abbreviation, (std::vector<std::uint32_t>{'k', 0x20AC}));
  EXPECT_EQ(Text(en.plainAtoms[kPlainDay]), "%dd");
  EXPECT_EQ(Text(en.plainAtoms[kPlainHourSeparator]), "h");
  EXPECT_EQ(Text(en.plainAtoms[kPlainMinuteSeparator]), ":");
  EXPECT_EQ(Text(en.completeAtoms[kAtomDays]), "%d days");
  EXPECT_EQ(Text(en.clippedAtoms[kAtomSecond]), "%ds");
  EXPECT_TRUE(en.clippedAtoms[kAtomMinute].IsEmpty());

  const LocaleFormat& fr = table.at(locales::kFrench);
  EXPECT_EQ(fr.currencyStyle, kNumberStyleSpace);
  EXPECT_EQ(fr.quantityStyle, kNumberStyleSpace5);
  EXPECT_EQ(fr.capitalMode, kCapitalNoAccents);

  // "complete" without "plain" keeps its defaults; a non-object "clipped" is ignored.
  const LocaleFormat& pt = table.at(locales::kPortuguese);
  EXPECT_EQ(pt.currencyStyle, kNumberStyleDot5);
  EXPECT_EQ(Text(pt.completeAtoms[kAtomDays]), "%d");
  EXPECT_TRUE(pt.clippedAtoms[kAtomDays].IsEmpty());
}

TEST_F(TextFormatsTest, SelectLocaleFallsBackToTheLanguage) {
  Put("langs.json", kLangs);
  Mount();
  auto& formats = Make().Formats();
  EXPECT_EQ(formats.Current().currencyStyle, 0);  // all zero before the first selection
  EXPECT_TRUE(formats.Current().date.IsEmpty());

  EXPECT_TRUE(formats.SelectLocale(locales::kBrazilianPortuguese));
  EXPECT_EQ(formats.Current().currencyStyle, kNumberStyleDot5);
  EXPECT_TRUE(formats.SelectLocale(Locale::Parse("en-Latn-US")));
  EXPECT_EQ(Text(formats.Current().date), "%m/%d/%Y");
  EXPECT_FALSE(formats.SelectLocale(locales::kJapanese));
  EXPECT_EQ(Text(formats.Current().date), "%m/%d/%Y");  // kept
  EXPECT_TRUE(formats.SelectLocale(kUnsetLocale));
  EXPECT_EQ(Text(formats.Current().interval), "%j %H:%M:%S");
  // The manager's current locale (unset after construction) is the default argument.
  EXPECT_TRUE(formats.SelectLocale());
}

TEST_F(TextFormatsTest, DurationsAndDates) {
  Put("langs.json", kLangs);
  Mount();
  auto& formats = Make().Formats();
  ASSERT_TRUE(formats.SelectLocale(locales::kEnglish));
  struct {
    std::uint32_t seconds;
    const char* out;
  } enCases[] = {
      {0, "00:00:00"},
      {59, "00:00:59"},
      {86400 + 3600 + 61, "1 01:01:01"},
      {2 * 86400 + 3, "2 00:00:03"},
      {364 * 86400, "364 00:00:00"},
      {365 * 86400 + 5, "00:00:05"},  // a year or more wraps around
  };
  for (auto& c : enCases) EXPECT_EQ(Text(formats.FormatDuration(c.seconds)), c.out) << c.seconds;

  ASSERT_TRUE(formats.SelectLocale(locales::kFrench));
  EXPECT_EQ(Text(formats.FormatDuration(86400)), "1 jour 00:00:00");
  EXPECT_EQ(Text(formats.FormatDuration(3 * 86400 + 7200)), "3 jours 02:00:00");
  // The default date holds no conversion.
  EXPECT_EQ(Text(formats.FormatDate(1700000000)), "D/M/Y");

  // A format from the file that asks for a text or %n is refused, never handed to printf.
  ASSERT_TRUE(formats.SelectLocale(locales::kGerman));
  testkit::LogCapture log;
  EXPECT_EQ(Text(formats.FormatDuration(2 * 86400 + 3600)), "%s %n 01");
  EXPECT_TRUE(log.Contains("refused format"));

  ASSERT_TRUE(formats.SelectLocale(locales::kEnglish));
  const std::time_t t = 1700000000;
  std::tm tm{};
  localtime_r(&t, &tm);
  char expected[32];
  std::strftime(expected, sizeof expected, "%m/%d/%Y", &tm);
  EXPECT_EQ(Text(formats.FormatDate(1700000000)), expected);
}

TEST_F(TextFormatsTest, NumberFormattersByStyle) {
  Put("langs.json", kLangs);
  Mount();
  auto& formats = Make().Formats();
  ASSERT_TRUE(formats.SelectLocale(locales::kFrench));
  String s;
  formats.CurrencyFormat().FormatInt(s, 1234567);
  EXPECT_EQ(Text(s), "1 234 567");
  formats.QuantityFormat().FormatInt(s, 1234);
  EXPECT_EQ(Text(s), "1234");
  formats.Formatter(99).FormatInt(s, 1234);
  EXPECT_EQ(Text(s), "1.234");
}

TEST_F(TextFormatsTest, MissingOrHostileJsonLeavesTablesEmpty) {
  struct {
    const char* name;
    std::string langs;
  } cases[] = {
      {"missing", ""},
      {"not json", "[{\"code\":\"en\""},
      {"not an array", R"({"code":"en"})"},
      {"deep nesting", std::string(200000, '[') + std::string(200000, ']')},
      {"binary", std::string("\0\xff\xfe[", 4)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    StreamManager::Destroy();
    dir_.Write(std::string("case_") + c.name + "/capitalization.json", c.langs.empty() ? "[" : c.langs);
    if (!c.langs.empty()) dir_.Write(std::string("case_") + c.name + "/langs.json", c.langs);
    Mount(std::string("case_") + c.name);
    auto& manager = Make();
    EXPECT_EQ(manager.Formats().Table().size(), 1u);
    EXPECT_TRUE(manager.Formats().Capitalization().Empty());
    EXPECT_FALSE(manager.Formats().SelectLocale(locales::kEnglish));
  }
}

}  // namespace
}  // namespace kiv::testing_text
