// Tournament award messages: their stored form and their texts, which take formats from the text
// table and fill them with the checked formatter only.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Inbox/GameMessage.h"
#include "Inbox/Gifts/CCGift.h"
#include "Inbox/Gifts/TournamentAwardMessage.h"
#include "stream/MemoryStream.h"
#include "testkit/LogCapture.h"
#include "testkit/TextsWriter.h"
#include "text/LocalizationManager.h"
#include "vtwebtools/Json.h"

namespace {

// The parse is checked with EXPECT, so a malformed text is printed and the test runs on with
// whatever value was read. Helpers that return a value cannot use ASSERT.
Json::Value Parse(const std::string& text) {
  Json::Value value;
  EXPECT_EQ(vtwebtools::JsonReader::Parse(value, text), 0) << text;
  return value;
}

// Replaces the table of the given manager with an in-memory one. The bytes are held in a named
// local because the stream is given a bare pointer and a size, which must stay valid while
// LoadFile reads.
void LoadTexts(kiv::LocalizationManager& texts, const testkit::TextsWriter& writer) {
  const std::string table = writer.Bytes();
  texts.Table().LoadFile(std::make_shared<kiv::MemoryStream>(table.data(), static_cast<std::uint32_t>(table.size())));
}

// Builds an award message with only its gifts filled in. Score, rank, date and title keep their
// defaults, so tests that use it must not depend on them.
std::shared_ptr<TournamentAwardMessage> Award(std::initializer_list<TournamentGift> gifts) {
  auto message = std::make_shared<TournamentAwardMessage>(kiv::String("ev42"));
  message->award.gifts = gifts;
  return message;
}

TEST(TournamentAwardMessage, StoredFormReadsBack) {
  TournamentAwardMessage message(kiv::String("ev42"));
  EXPECT_EQ(message.id, kiv::String("message_ev42"));
  EXPECT_EQ(message.type, GameMessage::kTournamentAward);
  message.version = kiv::String("3");
  message.date = 1700000000;
  message.time = 3600;
  message.title.Set(kiv::Locale::Parse("en"), kiv::String("Spring Cup"));
  message.title.Set(kiv::Locale::Parse("fr"), kiv::String("Coupe"));
  message.award.score = 1234;
  message.award.rank = 7;
  // The third gift has a kind without a stored name. It is there to show that such a gift still
  // takes its place in the list and is not skipped when written or read.
  message.award.gifts = {{TournamentGift::kCredits, 500}, {TournamentGift::kHardCurrency, 5}, {kTleAwardNone, 9}};

  const Json::Value stored = Parse(std::string(GameMessage::ToJson(message).View()));
  EXPECT_EQ(stored["event_id"].asString(), "ev42");
  EXPECT_EQ(stored["_version"].asString(), "3");
  EXPECT_EQ(stored["event_title"]["de"].asString(), "Spring Cup");  // no German: the English text
  EXPECT_EQ(stored["award"]["gifts"][0]["name"].asString(), "credits");
  EXPECT_EQ(stored["award"]["gifts"][1]["name"].asString(), "hardcurrency");
  EXPECT_EQ(stored["award"]["gifts"][2]["name"].asString(), "");  // kind 18 has no name

  // The identifier always comes from the event id, whatever "id" says.
  Json::Value renamed = stored;
  renamed["id"] = "something_else";
  // Reading takes the whole stored record, so this goes through the same keys that ToJson wrote:
  // "event_id" gives back "message_ev42", and the gifts keep their order.
  const std::shared_ptr<TournamentAwardMessage> back = TournamentAwardMessage::ReadJson(renamed);
  EXPECT_EQ(back->id, kiv::String("message_ev42"));
  EXPECT_EQ(back->version, kiv::String("3"));
  EXPECT_EQ(back->date, 1700000000);
  EXPECT_EQ(back->time, 3600u);
  EXPECT_EQ(back->award.score, 1234u);
  EXPECT_EQ(back->award.rank, 7u);
  ASSERT_EQ(back->award.gifts.size(), 3u);
  EXPECT_EQ(back->award.gifts[0].type, TournamentGift::kCredits);
  EXPECT_EQ(back->award.gifts[0].value, 500);
  EXPECT_EQ(back->award.gifts[1].type, TournamentGift::kHardCurrency);
  // The empty name written for this gift matches no known name, and reading turns that into
  // kTleAwardNone.
  EXPECT_EQ(back->award.gifts[2].type, kTleAwardNone);
  EXPECT_EQ(back->title.Get(kiv::Locale::Parse("fr")), kiv::String("Coupe"));
}

TEST(TournamentAwardMessage, AwardsWithoutGiftsAndOddGiftLists) {
  const Json::Value none = Parse(std::string(GameMessage::ToJson(*Award({})).View()));
  // With no gifts the award is stored as null, not as an object with an empty list. The reader has
  // to accept that null and give an empty gift list, as the next check shows.
  EXPECT_TRUE(none["award"].isNull());
  EXPECT_TRUE(TournamentAwardMessage::ReadJson(none)->award.gifts.empty());

  struct Case {
    const char* text;
    std::vector<std::int32_t> kinds;
  };
  // Gift names match in any letter case: "CREDITS" gives 0 and "HardCurrency" gives 1. An unknown
  // name such as "gems" gives 18 and does not drop the entry, even when its value is absent. Gifts
  // given as an object are read in the order of the member names, so "a" comes before "b". Other
  // shapes give no gifts.
  const Case cases[] = {
      {R"({"award":{"gifts":[{"name":"CREDITS","value":1},{"name":"HardCurrency","value":2},{"name":"gems"}]}})",
       {0, 1, 18}},
      {R"({"award":{"gifts":{"b":{"name":"credits"},"a":{"name":"hardcurrency"}}}})", {1, 0}},  // members by name
      {R"({"award":{"gifts":"credits"}})", {}},
      {R"({"award":{}})", {}},
      {R"({"award":[1,2]})", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TournamentAward award;
    // FromJson takes the object that holds "award", not the award itself, which is why each case
    // text has that outer level.
    award.FromJson(Parse(c.text));
    std::vector<std::int32_t> kinds;
    for (const TournamentGift& gift : award.gifts) kinds.push_back(gift.type);
    EXPECT_EQ(kinds, c.kinds);
  }
}

TEST(TournamentAwardMessage, BodyUsesTheFirstGiftOnly) {
  kiv::LocalizationManager texts;
  LoadTexts(texts, testkit::TextsWriter()
                       .Add("STR_TLE_REWARD_MESSAGE", "You won %s!")
                       .Add("STR_TLE_AWARD_CREDITS", "%s credits")
                       .Add("STR_TLE_AWARD_TOKENS", "%s tokens"));
  EXPECT_TRUE(Award({})->GetBody().IsEmpty());
  // The text is filled in two steps. The award format "%s credits" takes 250 and gives "250
  // credits", then the reward format "You won %s!" takes that result. The second gift adds
  // nothing.
  EXPECT_EQ(Award({{TournamentGift::kCredits, 250}, {TournamentGift::kHardCurrency, 5}})->GetBody(),
            kiv::String("You won 250 credits!"));
  EXPECT_EQ(Award({{TournamentGift::kHardCurrency, 5}, {TournamentGift::kCredits, 250}})->GetBody(),
            kiv::String("You won 5 tokens!"));
  // A kind without a text key gives an empty award text, and the reward format is still filled
  // with it. That leaves "You won !", whereas a message with no gift at all has an empty body.
  EXPECT_EQ(Award({{kTleAwardNone, 5}})->GetBody(), kiv::String("You won !"));
  EXPECT_TRUE(TournamentAward::FormatText({kTleAwardNone, 5}).IsEmpty());
}

TEST(TournamentAwardMessage, EveryAwardTypeHasItsTextKey) {
  kiv::LocalizationManager texts;
  LoadTexts(texts, testkit::TextsWriter()
                       .Add("STR_TLE_AWARD_DOUBLE_NITRO", "%s double nitro")
                       .Add("STR_TLE_AWARD_GOLD_NITRO_BOX", "%s gold boxes")
                       .Add("STR_TLE_AWARD_CAR", "car %s"));
  const struct {
    // Kinds on both sides of the valid range are included: 18, 19 and -1 must give an empty text
    // and not index outside the names. The placeholder may stand anywhere in the format, as "car
    // %s" shows.
    std::int32_t type;
    const char* text;
  } cases[] = {{5, "7 double nitro"}, {17, "7 gold boxes"}, {6, "car 7"}, {18, ""}, {19, ""}, {-1, ""}};
  for (const auto& c : cases) EXPECT_EQ(TournamentAward::FormatText({c.type, 7}), kiv::String(c.text)) << c.type;
  EXPECT_STREQ(TournamentGift::TypeName(9), "SPECIALIST_KIT_BOX");
  EXPECT_STREQ(TournamentGift::TypeName(18), "");
}

TEST(TournamentAwardMessage, NumbersReadLeniently) {
  TournamentAward award;
  // Score and rank are read from the outer object, and the gifts from "award" inside it.
  award.FromJson(Parse(R"({"score": 12.9, "rank": true, "award": {"gifts": [{"name": "credits", "value": 12.9},
      {"name": "credits", "value": true}, {"name": "credits", "value": "5"}, {"name": "credits", "value": -3.7}]}})"));
  EXPECT_EQ(award.score, 12u);
  EXPECT_EQ(award.rank, 1u);
  ASSERT_EQ(award.gifts.size(), 4u);
  // Fractions are cut towards zero, so 12.9 gives 12 and -3.7 gives -3. A boolean true counts as
  // 1.
  EXPECT_EQ(award.gifts[0].value, 12);
  EXPECT_EQ(award.gifts[1].value, 1);
  EXPECT_EQ(award.gifts[2].value, 0);  // a text is no number
  EXPECT_EQ(award.gifts[3].value, -3);
  // A gift of type 5 is written with the empty name.
  award.gifts = {{5, 2}};
  Json::Value written;
  award.ToJson(written);
  EXPECT_EQ(written["award"]["gifts"][0]["name"].asString(), "");
  EXPECT_EQ(written["award"]["gifts"][0]["value"].asUInt(), 2u);
}

TEST(TournamentAwardMessage, TableTextsNeverBecomePrintfFormats) {
  struct Case {
    const char* reward;
    const char* credits;
    const char* body;
  };
  const Case cases[] = {
      // A format that would write through a pointer is refused and shown as it stands.
      {"%n%s", "%s credits", "%n%s"},
      // More placeholders than arguments: refused, never read past the arguments.
      {"%s and %s", "%s credits", "%s and %s"},
      {"You won %s!", "%s %s %s", "You won %s %s %s!"},
      // A number placeholder for the award text is the wrong kind: refused.
      {"%d", "%s credits", "%d"},
      // Plain texts without placeholders stay plain.
      {"Well done", "%s credits", "Well done"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reward);
    // Each case gets its own manager and table, so no text from the case before can be found by
    // mistake.
    kiv::LocalizationManager texts;
    LoadTexts(texts,
              testkit::TextsWriter().Add("STR_TLE_REWARD_MESSAGE", c.reward).Add("STR_TLE_AWARD_CREDITS", c.credits));
    testkit::LogCapture log;
    // In the third case the award format "%s %s %s" is refused and kept as it stands, then goes
    // into "You won %s!" as an argument. The inserted placeholders are not expanded again, which
    // gives "You won %s %s %s!".
    EXPECT_EQ(Award({{TournamentGift::kCredits, 3}})->GetBody(), kiv::String(c.body));
  }
}

TEST(TournamentAwardMessage, TitlesFollowTheCurrentLanguage) {
  TournamentAwardMessage message(kiv::String("t"));
  message.title.Parse(Parse(R"({"en":"Cup","fr":"Coupe"})"));
  kiv::LocalizationManager texts;
  // GetTitle takes no language argument. It follows the locale set here, so the same message gives
  // another title once the locale changes.
  texts.SetLocale(kiv::Locale::Parse("fr"), true, false);
  EXPECT_EQ(message.GetTitle(), kiv::String("Coupe"));
  texts.SetLocale(kiv::Locale::Parse("de"), true, false);
  // There is no fall back to English when a title is asked for: the parsed record has no "de", and
  // the answer is an empty text and not "Cup".
  EXPECT_EQ(message.GetTitle(), kiv::String(""));  // German exists, empty
}

TEST(CCGiftTexts, TitleFromTheTable) {
  kiv::LocalizationManager texts;
  LoadTexts(texts, testkit::TextsWriter().Add("STR_STANDARD_GIFT_TITLE", "%n A present"));
  CCGift gift;
  // The placeholders are put in on purpose: if either text went through a formatter, the results
  // below would differ from the input.
  gift.message = kiv::String("%s%s%n");
  // Texts are returned as they stand: nothing formats them.
  EXPECT_EQ(gift.GetTitle(), kiv::String("%n A present"));
  EXPECT_EQ(gift.GetBody(), kiv::String("%s%s%n"));
}

}  // namespace
