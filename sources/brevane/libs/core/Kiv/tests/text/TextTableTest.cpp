/*
 * Builds small text files in memory or in temporary folders, loads them into a TextTable and
 * compares the looked-up texts. File-based tests go through a manager that mounts folders and
 * picks a locale; tests of broken data hand raw bytes straight to the table. They cover key
 * lookup, expansion of {{KEY}} references, precedence between files and overrides, character
 * replacement for French, and limits on damaged or explosive input. Files have to be put in place
 * before the load, and overrides have to be read again after each locale switch.
 */
#include "text/TextTable.h"

#include <gtest/gtest.h>

#include "LocalizationFixture.h"
#include "stream/MemoryStream.h"
#include "testkit/LittleEndian.h"
#include "testkit/LogCapture.h"

namespace kiv::testing_text {
namespace {

using testkit::TextsWriter;

// The loaders return a reference to the table inside the manager, so a test can switch the locale
// through manager_ and go on using the same reference.
class TextTableTest : public LocalizationTest {
 protected:
  // A manager over the mounted data folder, with the texts of `locale` loaded.
  TextTable& Load(const Locale& locale = locales::kEnglish) {
    Mount();
    auto& m = Make();
    m.SetLocale(locale, true, false);
    return m.Table();
  }
  // Loads one in-memory file into a fresh table.
  TextTable& LoadBytes(const std::string& bytes) {
    auto& table = Make().Table();
    auto stream = std::make_shared<MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // The stream is open only around LoadFile. The tests look up their keys after Close.
    stream->Open();
    table.LoadFile(stream);
    stream->Close();
    return table;
  }
};

TEST_F(TextTableTest, LooksUpKeysIgnoringCase) {
  Put("en.texts", TextsWriter()
                      .Add("STR_MENU_LOCAL_SAVE", "Save")
                      .Add("STR_EMPTY", "")
                      .Add("STR_MARKER", "???")
                      .AddSharing("STR_ALIAS", 0)
                      .Add("STR_MENU_LOCAL_SAVE", "second entry loses")
                      .Gap(13)
                      .Bytes());
  Put("langs.json", R"([{"code":"en"}])");
  // The five added entries include one repeated key. The alias shares the record of entry 0, so it
  // reads the same text as the first key.
  auto& table = Load();
  EXPECT_EQ(Text(table.Lookup(String("STR_MENU_LOCAL_SAVE"))), "Save");
  EXPECT_EQ(Text(table.Lookup("str_menu_local_save")), "Save");
  EXPECT_EQ(Text(table.Lookup("STR_ALIAS")), "Save");
  EXPECT_EQ(Text(table.Lookup("STR_NOPE")), "???");
  EXPECT_EQ(Text(table.Lookup("")), "???");
  EXPECT_EQ(Text(table.Lookup(String())), "???");
  EXPECT_TRUE(table.HasText(String("STR_MENU_LOCAL_SAVE")));
  EXPECT_FALSE(table.HasText(String("STR_EMPTY")));
  EXPECT_FALSE(table.HasText(String("STR_MARKER")));
  EXPECT_FALSE(table.HasText(String("STR_NOPE")));
  // Five entries minus the duplicate make 4. The empty and the marker text still count.
  EXPECT_EQ(table.Size(), 4u);
}

TEST_F(TextTableTest, ExpandsReferences) {
  Put("en.texts", TextsWriter()
                      .Add("HELLO", "Hello {{NAME}}!")
                      .Add("NAME", "World")
                      .Add("AB", "{{A}}{{B}}")
                      .Add("A", "a")
                      .Add("B", "b{{NAME}}")
                      .Add("TRAILING", "end{{")
                      .Add("SELF", "x{{SELF}}y")
                      .Add("PING", "ping {{PONG}}")
                      .Add("PONG", "pong {{PING}}")
                      .Add("MISSING", "[{{NO_SUCH_KEY}}]")
                      .Add("OPEN", "a{{NAME")
                      .Add("NESTED", "{{{NAME}}}")
                      .Add("EMPTY_KEY", "<{{}}>")
                      .Add("CASE", "{{name}}")
                      .Bytes());
  Put("langs.json", R"([{"code":"en"}])");
  auto& table = Load();
  struct {
    const char* key;
    const char* text;
  } cases[] = {
      {"HELLO", "Hello World!"},
      {"AB", "abWorld"},
      {"TRAILING", "end"},
      {"SELF", "xy"},
      {"MISSING", "[???]"},
      {"OPEN", "a{{NAME"},
      {"NESTED", "???}"},
      {"EMPTY_KEY",
       "<???"
       ">"},
      {"CASE", "World"},
  };
  for (auto& c : cases) EXPECT_EQ(Text(table.Lookup(c.key)), c.text) << c.key;
  // Mutual references always finish; the inner one is cut where the cycle closes.
  const std::string ping = Text(table.Lookup("PING"));
  // Only the start and the size are checked, because the exact place of the cut is left open. One
  // full turn, "ping pong ", is 10 characters, so 20 leaves room for a second.
  const std::string pong = Text(table.Lookup("PONG"));
  EXPECT_EQ(ping.rfind("ping ", 0), 0u) << ping;
  EXPECT_EQ(pong.rfind("pong ", 0), 0u) << pong;
  EXPECT_LE(ping.size(), 20u);
}

TEST_F(TextTableTest, FirstMountedFileAndFirstEntryWin) {
  // REF sits in the first file but names a key that only the second one holds, so it cannot be
  // resolved when the first file is read on its own.
  Put("en.texts", TextsWriter().Add("K", "first").Add("ONLY_FIRST", "1").Add("REF", "{{ONLY_SECOND}}").Bytes(), "one");
  Put("en.texts", TextsWriter().Add("K", "second").Add("ONLY_SECOND", "2").Bytes(), "two");
  Put("langs.json", R"([{"code":"en"}])", "one");
  Mount("one");
  Mount("two");
  auto& m = Make();
  ASSERT_TRUE(m.SetLocale(locales::kEnglish, true, false));
  EXPECT_EQ(m.Table().StreamCount(), 2u);
  EXPECT_EQ(Text(m.Table().Lookup("K")), "first");
  EXPECT_EQ(Text(m.Table().Lookup("ONLY_FIRST")), "1");
  EXPECT_EQ(Text(m.Table().Lookup("ONLY_SECOND")), "2");
  // Texts of the first file are read again after the second: references into it resolve.
  EXPECT_EQ(Text(m.Table().Lookup("REF")), "2");
}

TEST_F(TextTableTest, OverridesOfTheCurrentLocaleOnly) {
  Put("en.texts", TextsWriter().Add("TITLE", "Title").Add("NAME", "Vexil").Bytes());
  Put("fr.texts", TextsWriter().Add("TITLE", "Titre").Bytes());
  Put("langs.json", R"([{"code":"en"},{"code":"fr"}])");
  // The override key is in lower case and still replaces TITLE, and its reference reaches NAME,
  // which exists only in the main texts.
  Put("strings_update_en.texts", TextsWriter().Add("title", "New {{NAME}}").Add("EXTRA", "x").Bytes(), "caches");
  Put("strings_update_fr.texts", TextsWriter().Add("TITLE", "Nouveau").Bytes(), "caches");
  auto& table = Load();
  const String prefix(std::string_view(Folder("caches") + "strings_update_"));
  // German is not the current locale, so its overrides are refused.
  EXPECT_FALSE(table.LoadOverrides(locales::kGerman, prefix));
  EXPECT_TRUE(table.LoadAllLocales(prefix));
  EXPECT_EQ(Text(table.Lookup("TITLE")), "New Vexil");
  EXPECT_EQ(Text(table.Lookup(String("Title"))), "New Vexil");
  EXPECT_EQ(Text(table.Lookup("EXTRA")), "x");

  // A switch drops every override until they are read again.
  ASSERT_TRUE(manager_->SetLocale(locales::kFrench, true, false));
  EXPECT_EQ(Text(table.Lookup("TITLE")), "Titre");
  EXPECT_EQ(Text(table.Lookup("EXTRA")), "???");
  table.LoadAllLocales(prefix);
  EXPECT_EQ(Text(table.Lookup("TITLE")), "Nouveau");
  EXPECT_EQ(Text(table.Lookup("EXTRA")), "???");  // English overrides are never returned
}

TEST_F(TextTableTest, DamagedOverrideFilesKeepWhatFits) {
  Put("en.texts", TextsWriter().Add("A", "main a").Add("B", "main b").Bytes());
  Put("langs.json", R"([{"code":"en"}])");
  // C points at offset 2^30, far outside the file, so it fails even without the cut.
  const std::string update = TextsWriter().Add("A", "new a").Add("B", "new b").AddRawOffset("C", 1u << 30).Bytes();
  // Cut inside the second text record: A's record is whole, B's is not.
  Put("strings_update_en.texts", update.substr(0, update.size() - 2), "caches");
  auto& table = Load();
  testkit::LogCapture log;
  // Damage is logged but the call still returns true, since A could be used.
  EXPECT_TRUE(table.LoadOverrides(locales::kEnglish, String(std::string_view(Folder("caches") + "strings_update_"))));
  EXPECT_TRUE(log.Contains("damaged override file"));
  EXPECT_EQ(Text(table.Lookup("A")), "new a");
  // Overrides whose text did not fit are dropped: the main texts stay.
  EXPECT_EQ(Text(table.Lookup("B")), "main b");
  // C has no main text to fall back on, so the lookup ends at the missing marker.
  EXPECT_EQ(Text(table.Lookup("C")), "???");
}

TEST_F(TextTableTest, FrenchFixFollowsTheCurrentLocale) {
  // The output for '?' has two characters, but the expected text holds only the first, the
  // no-break space (C2 A0 in UTF-8). "Allo ?" therefore becomes "All0 " plus that space, with no
  // question mark.
  Put("frenchfix.json", R"([{"in":"!","out":"X"},{"in":"?","out":"\u00a0?"},{"in":"o","out":"0"}])");
  Put("en.texts", TextsWriter().Add("Q", "Allo ?").Bytes());
  Put("fr.texts", TextsWriter().Add("Q", "Allo ?").Add("R", "{{Q}}!").Bytes());
  Put("langs.json", R"([{"code":"en"},{"code":"fr"}])");
  auto& table = Load(locales::kFrench);
  // ' ' and '!' are below '0' and stay even though '!' is mapped; '?' and 'o' are replaced.
  EXPECT_EQ(Text(table.Lookup("Q")), "All0 \xC2\xA0");
  EXPECT_EQ(Text(table.Lookup("R")), "All0 \xC2\xA0!");
  ASSERT_TRUE(manager_->SetLocale(locales::kEnglish, true, false));
  EXPECT_EQ(Text(table.Lookup("Q")), "Allo ?");
}

TEST_F(TextTableTest, DamagedFilesNeverReadPastTheEnd) {
  // TWO refers to ONE, so a cut can show in a text other than the one it damages.
  const std::string good =
      TextsWriter().Add("ONE", "first text").Add("TWO", "second {{ONE}}").Add("THREE", "third").Bytes();
  // Every truncation of a good file: what is wholly there is read, the rest is logged.
  for (std::size_t n = 0; n < good.size(); ++n) {
    SCOPED_TRACE(n);
    testkit::LogCapture log;
    auto& table = LoadBytes(good.substr(0, n));
    EXPECT_TRUE(log.Contains("damaged text file")) << n;
    for (const char* key : {"ONE", "TWO", "THREE"}) {
      const std::string text = Text(table.Lookup(key));
      EXPECT_TRUE(text == "???" || text.empty() || text == "first text" || text == "second first text" ||
                  text == "second ???" || text == "second " || text == "third")
          << key << " -> " << text;
    }
  }
  auto& whole = LoadBytes(good);
  EXPECT_EQ(Text(whole.Lookup("TWO")), "second first text");
}

TEST_F(TextTableTest, HostileIndexValuesAreRefused) {
  // The last field is the expected table size. An entry whose key can be read counts even when its
  // text offset is bad, while a count larger than the file adds nothing. For the wrapping case,
  // 0xFFFFFFFF + 4 is 3 in 32 bits, so a bounds check done in that width would pass.
  struct {
    const char* name;
    std::string bytes;
    std::size_t entries;
  } cases[] = {
      {"huge count", TextsWriter().Add("A", "a").Count(0xFFFFFFFFu).Bytes(), 1},
      {"offset past the end", TextsWriter().Add("A", "a").AddRawOffset("B", 0x7FFFFFF0u).Bytes(), 2},
      {"offset wraps", TextsWriter().Add("A", "a").AddRawOffset("B", 0xFFFFFFFFu).Bytes(), 2},
      {"empty file", std::string(), 0},
      {"header only", std::string("\x01\0\0\0\0\0\0\0", 8), 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::LogCapture log;
    auto& table = LoadBytes(c.bytes);
    EXPECT_EQ(table.Size(), c.entries);
    EXPECT_TRUE(log.Contains("damaged text file"));
    if (c.entries) {
      EXPECT_EQ(Text(table.Lookup("A")), "a");
    }
    if (c.entries > 1) {
      EXPECT_TRUE(table.Lookup("B").IsEmpty());
    }
  }
  // A key length or text length larger than the file.
  std::string bytes;
  testkit::Put32(bytes, 1);
  testkit::Put32(bytes, 0);
  testkit::Put32(bytes, 0xFFFFFFF0u);
  bytes += "KEY";
  auto& t1 = LoadBytes(bytes);
  EXPECT_EQ(t1.Size(), 0u);
  std::string textLen;
  testkit::Put32(textLen, 1);
  testkit::Put32(textLen, 0);
  testkit::Put32(textLen, 1);
  textLen += "K";
  // Two header words (8 bytes), the key length (4), "K" (1) and this offset (4) make 17.
  testkit::Put32(textLen, 17);           // offset of the record, just after the index
  testkit::Put32(textLen, 0xFFFFFFFFu);  // text length
  textLen += "abc";
  auto& t2 = LoadBytes(textLen);
  EXPECT_EQ(t2.Size(), 1u);
  EXPECT_TRUE(t2.Lookup("K").IsEmpty());
}

TEST_F(TextTableTest, DeepAndExplodingReferencesStayBounded) {
  TextsWriter chain;
  // K0 starts a chain of 200 nested references. Its test asks only for a bracket, so expansion may
  // stop at some depth, while K199 is one step from the end and must be complete.
  for (int i = 0; i < 200; ++i) chain.Add("K" + std::to_string(i), "<{{K" + std::to_string(i + 1) + "}}>");
  chain.Add("K200", "end");
  auto& table = LoadBytes(chain.Bytes());
  EXPECT_NE(Text(table.Lookup("K0")).find('<'), std::string::npos);
  EXPECT_EQ(Text(table.Lookup("K199")), "<end>");

  // Nested references to empty texts: each text is read once per load, not once per reference
  // (which would take 2^40 reads here).
  TextsWriter empties;
  // A limit on the length of the result cannot stop this case, because every text stays empty
  // however many references are followed.
  empties.Add("E0", "");
  for (int i = 1; i < 40; ++i)
    empties.Add("E" + std::to_string(i), "{{E" + std::to_string(i - 1) + "}}{{E" + std::to_string(i - 1) + "}}");
  auto& emptyTable = LoadBytes(empties.Bytes());
  EXPECT_TRUE(emptyTable.Lookup("E39").IsEmpty());
  EXPECT_EQ(emptyTable.Size(), 40u);

  // Each level doubles the text: without a bound this would need terabytes.
  TextsWriter bomb;
  // L39 would hold 1024 * 2^39 = 2^49 characters. The load has to log the cut and keep the result
  // within the budget.
  bomb.Add("L0", std::string(1024, 'x'));
  for (int i = 1; i < 40; ++i)
    bomb.Add("L" + std::to_string(i), "{{L" + std::to_string(i - 1) + "}}{{L" + std::to_string(i - 1) + "}}");
  testkit::LogCapture log;
  auto& exploded = LoadBytes(bomb.Bytes());
  EXPECT_TRUE(log.Contains("expand beyond"));
  EXPECT_LE(exploded.Lookup("L39").Length(), TextTable::kExpansionBudget);
}

}  // namespace
}  // namespace kiv::testing_text
