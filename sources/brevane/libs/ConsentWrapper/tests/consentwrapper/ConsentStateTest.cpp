/*
 * Checks that consent choices survive being written as JSON text and read back, and that malformed
 * text gives no choices at all instead of a partial set. Expected values start from
 * ConsentChoices::All, because reading fills in every id the text leaves out. The last test pins
 * the catalogue of purposes and texts.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "consentwrapper/ConsentState.h"

namespace {

using consentwrapper::ConsentChoices;
using consentwrapper::ReadConsentState;
using consentwrapper::WriteConsentState;

TEST(ConsentStateFile, WrittenChoicesReadBackTheSame) {
  ConsentChoices choices = ConsentChoices::All(false);
  // One purpose and one vendor switched on among disabled ones make the choices partial; all on or
  // all off is not partial.
  choices.purposes["cookies"] = true;
  choices.vendors["brevane-tracking"] = true;
  const std::optional<ConsentChoices> read = ReadConsentState(WriteConsentState(choices));
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, choices);
  EXPECT_TRUE(read->IsPartial());
  EXPECT_FALSE(ConsentChoices::All(true).IsPartial());
  EXPECT_FALSE(ConsentChoices::All(false).IsPartial());
}

TEST(ConsentStateFile, UnknownIdsAreSkippedAndMissingOnesDisabled) {
  std::size_t skipped = 0;
  const std::optional<ConsentChoices> read = ReadConsentState(
      R"({"version":1,"purposes":{"cookies":true,"telepathy":true},"vendors":{"101":true,"x":false}})", &skipped);
  ASSERT_TRUE(read);
  // One counter covers both groups: "telepathy" among the purposes and "x" among the vendors, the
  // latter although its value is false.
  EXPECT_EQ(skipped, 2u);
  ConsentChoices expected = ConsentChoices::All(false);
  expected.purposes["cookies"] = true;
  expected.vendors["101"] = true;
  EXPECT_EQ(*read, expected);
}

TEST(ConsentStateFile, BytesThatAreNoStateFileGiveNoChoice) {
  const char* cases[] = {
      "",
      "not json",
      "[]",
      "true",
      R"({"purposes":{},"vendors":{}})",                         // no version
      R"({"version":2,"purposes":{},"vendors":{}})",             // another version
      R"({"version":"1","purposes":{},"vendors":{}})",           // version as text
      R"({"version":1,"vendors":{}})",                           // no purposes
      R"({"version":1,"purposes":[],"vendors":{}})",             // purposes not an object
      R"({"version":1,"purposes":{"cookies":1},"vendors":{}})",  // not a boolean
      R"({"version":1,"purposes":{},"vendors":{"101":"yes"}})",  // not a boolean
      R"({"version":1,"purposes":{"x":null},"vendors":{}})",     // even for an unknown id
      R"({"version":1,"purposes":{},"vendors":{}} trailing)",    // bytes after the object
      R"({"version":1,"purposes":{},"vendors":{})",              // cut short
  };
  // A refused text must give an empty optional; the text is printed on failure to identify the
  // row.
  for (const char* text : cases) EXPECT_FALSE(ReadConsentState(text)) << text;
  // Deep nesting is read without recursion and refused.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_FALSE(ReadConsentState(deep));
}

TEST(ConsentStateFile, TheCatalogueHasThePurposesTheGameChecks) {
  // Vector equality fixes the order of the purposes as well as their names.
  EXPECT_EQ(consentwrapper::ConsentPurposes(),
            (std::vector<std::string>{"cookies", "create_ads_profile", "select_personalized_ads",
                                      "measure_ad_performance", "market_research"}));
  for (const std::string& language : consentwrapper::ConsentLanguages()) {
    for (const char* key : {"notice.title", "notice.agree", "preferences.save"}) {
      const auto* texts = consentwrapper::ConsentTexts(key);
      // The lookup gives a null pointer for an unknown key, so this must stop the test before the
      // pointer is used.
      ASSERT_TRUE(texts);
      EXPECT_TRUE(texts->contains(language)) << key << " " << language;
    }
  }
  EXPECT_EQ(consentwrapper::ConsentTexts("no.such.key"), nullptr);
}

}  // namespace
