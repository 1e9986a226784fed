/*
 * Runs the localization manager over small files in a temporary folder and checks what a locale
 * switch changes. SetLocale loads the text table and chooses a format record, then calls the
 * connected slots if the switch succeeded. Its second argument asks for texts and its third forces
 * a reload of the current locale. The tests write their files and mount the folder before
 * switching, then read the outcome from the table, the formats, the current locale and the
 * recorded signals.
 */
#include "text/LocalizationManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "LocalizationFixture.h"
#include "testkit/LogCapture.h"

namespace kiv::testing_text {
namespace {

using testkit::TextsWriter;

// The default files are uneven on purpose for the checks: texts exist for en and pt, but format
// records also for pt-BR and de, so fallbacks and half-complete switches can be provoked.
class LocalizationManagerTest : public LocalizationTest {
 protected:
  void SetUp() override {
    Put("en.texts", TextsWriter().Add("LANG", "English").Add("ONLY_EN", "en").Bytes());
    Put("pt.texts", TextsWriter().Add("LANG", "Portuguese").Bytes());
    // The record for "de" names no currency, and a later test expects the dot style for it.
    Put("langs.json", R"([{"code":"en","currency":"COMMA"},{"code":"pt","currency":"DOT5"},
                          {"code":"pt-BR","currency":"SPACE"},{"code":"de"}])");
    // Replaces e with E, which makes it easy to see whether the French fix was applied to a text.
    Put("frenchfix.json", R"([{"in":"e","out":"E"}])");
  }
  // Records every emission.
  void Listen(LocalizationManager& m) {
    // Assigning here replaces the connection to an earlier manager, so a test can call Listen
    // again after each Make.
    connection_ = m.Connect([this](const Locale& l) { emitted_.push_back(l); });
  }
  std::vector<Locale> emitted_;
  // Declared after emitted_ and in the derived class, so it is destroyed before both the vector
  // its slot writes to and the manager held by the base.
  ScopedConnection connection_;
};

TEST_F(LocalizationManagerTest, RegistersOneInstance) {
  Mount();
  EXPECT_EQ(LocalizationManager::Instance(), nullptr);
  {
    // Construction registers the manager and the end of this block unregisters it, which the
    // checks on both sides of the block show.
    LocalizationManager m;
    EXPECT_EQ(LocalizationManager::Instance(), &m);
    EXPECT_EQ(m.CurrentLocale(), kUnsetLocale);
    EXPECT_FALSE(m.SetLocale(kUnsetLocale, true, false));  // the unset locale is not a choice
  }
  EXPECT_EQ(LocalizationManager::Instance(), nullptr);
}

TEST_F(LocalizationManagerTest, SwitchTakesFileAndFormatFallbacks) {
  // Texts and format record fall back separately: "pt-BR" without its own texts reads pt.texts but
  // still uses its own SPACE record, while "en-US" falls back to en for both.
  struct Case {
    const char* tag;
    bool withPtBrFile;
    const char* langText;
    std::int32_t currencyStyle;
  } cases[] = {
      {"pt-BR", false, "Portuguese", kNumberStyleSpace},  // pt.texts, record of pt_br
      {"pt-BR", true, "Brasileiro", kNumberStyleSpace},   // pt_br.texts
      {"pt", true, "Portuguese", kNumberStyleDot5},
      {"en-US", false, "English", kNumberStyleComma},    // en.texts, record of en
      {"pt-PT", false, "Portuguese", kNumberStyleDot5},  // record of pt
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.withPtBrFile ? " with pt_br.texts" : ""));
    // A new registry for each case keeps the "extra" folder of an earlier case from staying
    // mounted.
    StreamManager::Destroy();
    // Kept outside "data" because the file stays on disk for the following cases, which must be
    // able to run without it.
    if (c.withPtBrFile) Put("pt_br.texts", TextsWriter().Add("LANG", "Brasileiro").Bytes(), "extra");
    Mount();
    if (c.withPtBrFile) Mount("extra");
    auto& m = Make();
    Listen(m);
    const Locale locale = Locale::Parse(c.tag);
    EXPECT_TRUE(m.SetLocale(locale, true, false));
    // The locale stays as requested even when its texts or formats came from a fallback.
    EXPECT_EQ(m.CurrentLocale(), locale);
    EXPECT_EQ(Text(m.Table().Lookup("LANG")), c.langText);
    EXPECT_EQ(m.Formats().Current().currencyStyle, c.currencyStyle);
    ASSERT_EQ(emitted_.size(), 1u);
    EXPECT_EQ(emitted_[0], locale);
    emitted_.clear();
  }
}

TEST_F(LocalizationManagerTest, SameLocaleTwiceReadsOnceAndSignalsOnce) {
  Mount();
  auto& m = Make();
  Listen(m);
  ASSERT_TRUE(m.SetLocale(locales::kEnglish, true, false));
  EXPECT_EQ(Text(m.Table().Lookup("LANG")), "English");
  // Taking the stream out from under the table proves the second call reads nothing.
  StreamManager::Destroy();
  EXPECT_TRUE(m.SetLocale(locales::kEnglish, true, false));
  EXPECT_EQ(Text(m.Table().Lookup("LANG")), "English");
  EXPECT_EQ(emitted_.size(), 1u);
  // Forced, it reloads: with nothing mounted the switch now fails and does not signal.
  EXPECT_FALSE(m.SetLocale(locales::kEnglish, true, true));
  // The failed reload has already dropped the old texts, so the lookup returns its placeholder and
  // not "English".
  EXPECT_EQ(Text(m.Table().Lookup("LANG")), "???");
  EXPECT_EQ(emitted_.size(), 1u);
}

TEST_F(LocalizationManagerTest, FailedSwitchesKeepTheLocaleButDoNotSignal) {
  Mount();
  auto& m = Make();
  Listen(m);
  ASSERT_TRUE(m.SetLocale(locales::kEnglish, true, false));
  testkit::LogCapture log;
  // German has a format record but no texts.
  EXPECT_FALSE(m.SetLocale(locales::kGerman, true, false));
  EXPECT_EQ(m.CurrentLocale(), locales::kGerman);
  EXPECT_EQ(m.Table().Size(), 0u);
  // Japanese has neither: the previous format record stays in use.
  EXPECT_FALSE(m.SetLocale(locales::kJapanese, true, false));
  EXPECT_EQ(m.Formats().Current().currencyStyle, kNumberStyleDot);  // German's record
  // The one signal is from the English switch; neither failure added another.
  EXPECT_EQ(emitted_.size(), 1u);
  EXPECT_TRUE(log.Contains("incomplete"));
  // Without texts, a locale with a format record switches and signals.
  EXPECT_TRUE(m.SetLocale(locales::kGerman, false, true));
  EXPECT_EQ(emitted_.size(), 2u);
  EXPECT_EQ(Text(m.Table().Lookup("LANG")), "???");
}

TEST_F(LocalizationManagerTest, SignalGetsTheNormalisedLocaleInOrder) {
  Mount();
  auto& m = Make();
  std::vector<std::string> order;
  ScopedConnectionList listeners;
  listeners += m.Connect([&](const Locale&) { order.push_back("back1"); });
  listeners += m.Connect([&](const Locale&) { order.push_back("back2"); });
  // Each slot added at the front goes before those already there, so front2 runs ahead of front1,
  // while slots at the back keep the order they were added in.
  listeners += m.Connect([&](const Locale&) { order.push_back("front1"); }, LocalizationManager::Position::kAtFront);
  listeners += m.Connect([&](const Locale&) { order.push_back("front2"); }, LocalizationManager::Position::kAtFront);
  Locale seen;
  // Declared before the slot is connected, because the slot holds a reference to it and
  // disconnects through it.
  ScopedConnection once;
  once = m.Connect([&](const Locale& l) {
    seen = l;
    once.Disconnect();  // a slot may disconnect itself while the signal runs
  });
  // en with its default script: stored as given, announced normalised.
  const Locale enLatn{Locale::Pack2("en"), Locale::Pack4("latn"), Locale::kUnsetRegion};
  ASSERT_TRUE(m.SetLocale(enLatn, true, false));
  EXPECT_EQ(m.CurrentLocale(), enLatn);
  EXPECT_EQ(seen, locales::kEnglish);
  EXPECT_EQ(order, (std::vector<std::string>{"front2", "front1", "back1", "back2"}));
  order.clear();
  // Cleared so that the next switch shows whether the disconnected slot still runs; it must stay
  // unset while the other four are called.
  seen = kUnsetLocale;
  ASSERT_TRUE(m.SetLocale(locales::kPortuguese, true, false));
  EXPECT_EQ(seen, kUnsetLocale);
  EXPECT_EQ(order.size(), 4u);
  listeners.DisconnectAll();
  ASSERT_TRUE(m.SetLocale(locales::kEnglish, true, false));
  EXPECT_EQ(order.size(), 4u);
}

TEST_F(LocalizationManagerTest, SwitchDropsOverridesAndFrenchFixIsPerLocale) {
  Put("fr.texts", TextsWriter().Add("LANG", "Francais").Add("SHE", "elle").Bytes());
  // The English file holds "elle" as well, so a French fix left active after the switch would show
  // up as "EllE".
  Put("en.texts", TextsWriter().Add("LANG", "French").Add("SHE", "elle").Bytes());
  Put("langs.json", R"([{"code":"en"},{"code":"fr"}])");
  // This folder is never mounted; the overrides are reached only through the full path prefix
  // given to LoadAllLocales.
  Put("strings_update_fr.texts", TextsWriter().Add("LANG", "le Francais").Bytes(), "caches");
  Mount();
  auto& m = Make();
  ASSERT_TRUE(m.SetLocale(locales::kFrench, true, false));
  EXPECT_EQ(Text(m.Table().Lookup("LANG")), "Francais");
  EXPECT_EQ(Text(m.Table().Lookup("SHE")), "EllE");
  const String prefix(std::string_view(Folder("caches") + "strings_update_"));
  m.Table().LoadAllLocales(prefix);
  // Overrides pass through the French fix too: "le" becomes "lE", and "Francais" has no e to
  // change.
  EXPECT_EQ(Text(m.Table().Lookup("LANG")), "lE Francais");
  // Forced because French is already current, and an unforced call would return without reloading
  // and keep the override.
  ASSERT_TRUE(m.SetLocale(locales::kFrench, true, true));
  EXPECT_EQ(Text(m.Table().Lookup("LANG")), "Francais");
  ASSERT_TRUE(m.SetLocale(locales::kEnglish, true, false));
  EXPECT_EQ(Text(m.Table().Lookup("SHE")), "elle");
}

}  // namespace
}  // namespace kiv::testing_text
