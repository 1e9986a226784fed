// Inbox messages in their stored JSON form: every kind written and read back, the reader's
// leniency with member types, and the 17-language texts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Inbox/GameMessage.h"
#include "Inbox/GameMessageKinds.h"
#include "Inbox/Gifts/CCGift.h"
#include "Inbox/Gifts/TournamentAwardMessage.h"
#include "Inbox/LocalizedText.h"
#include "text/Locale.h"

namespace {

// Makes a locale from a tag. Lookups such as "zh_Hant" succeed only if Parse packs the script into
// the same word as the table's "hant".
kiv::Locale L(const char* tag) { return kiv::Locale::Parse(tag); }

// Goes through Parse, not Set, so the 15 languages not given here hold empty entries and do not
// fall back to English.
LocalizedText Titles(const char* en, const char* fr) {
  LocalizedText text;
  Json::Value object(Json::objectValue);
  object["en"] = en;
  object["fr"] = fr;
  text.Parse(object);
  return text;
}

// One kind of message: how to build it and what must survive the trip. The name is both the trace
// label and the type name expected of the message read back.
struct RoundTrip {
  const char* name;
  std::function<GameMessagePtr()> make;
  // Checks the fields of the message read back.
  std::function<void(const GameMessage&)> check;
};

// Each case is built, written, read and written again. The shared loop compares the common
// members, and each case's check casts to its own type and compares the rest. An ASSERT inside a
// check leaves only that check, so the loop goes on to the second writing.
TEST(GameMessageJsonTest, EveryKindReadsBackAsWritten) {
  const std::vector<RoundTrip> cases = {
      {"SaveRestore",
       [] {
         auto m = std::make_shared<SaveRestore>();
         m->id = "restore-1";
         m->date = 1'700'000'000;
         // The restore has no text of its own: GetBody takes this member of the save body.
         m->saveBody["body"] = "Your progress is back";
         m->saveBody["token"] = "t";
         m->optional = true;
         return m;
       },
       [](const GameMessage& read) {
         const auto* m = kiv::Cast<SaveRestore>(&read);
         ASSERT_NE(m, nullptr);
         EXPECT_TRUE(m->optional);
         EXPECT_EQ(m->saveBody["token"].asString(), "t");
         EXPECT_EQ(m->GetBody(), "Your progress is back");
       }},
      {"CCGift",
       [] {
         auto m = std::make_shared<CCGift>();
         m->id = "gift-1";
         m->date = 99;
         m->source = CCGift::kRedeem;
         m->message = "A present";
         // Each entry is a kind, a quantity and a name. The negative quantity shows that the sign
         // survives the trip.
         m->entries = {{1, -50, "soft"}, {2, 3, "Magnet"}, {3, 1, "brusk"}};
         return m;
       },
       [](const GameMessage& read) {
         const auto* m = kiv::Cast<CCGift>(&read);
         ASSERT_NE(m, nullptr);
         EXPECT_EQ(m->source, CCGift::kRedeem);
         EXPECT_EQ(m->GetBody(), "A present");
         ASSERT_EQ(m->entries.size(), 3u);
         EXPECT_EQ(m->entries[0].quantity, -50);
         EXPECT_EQ(m->entries[1].kind, 2);
         EXPECT_EQ(m->entries[1].name, "Magnet");
         EXPECT_EQ(m->entries[2].quantity, 1);
       }},
      {"TournamentAwardMessage",
       [] {
         // The constructor takes the event's identifier and the message derives its own from it:
         // "ev-3" becomes "message_ev-3".
         auto m = std::make_shared<TournamentAwardMessage>(kiv::String("ev-3"));
         m->date = 1000;
         m->version = "v2";
         m->time = 3600;
         m->title = Titles("Cup", "Coupe");
         m->award.score = 512;
         m->award.rank = 4;
         TournamentGift credits;
         credits.type = TournamentGift::kCredits;
         credits.value = 300;
         TournamentGift other;
         // A gift of type none is kept in the list too, so reading must neither drop nor reorder
         // gifts.
         other.type = kTleAwardNone;
         other.value = 9;
         m->award.gifts = {credits, other};
         return m;
       },
       [](const GameMessage& read) {
         const auto* m = kiv::Cast<TournamentAwardMessage>(&read);
         ASSERT_NE(m, nullptr);
         EXPECT_EQ(m->id, "message_ev-3");
         EXPECT_EQ(m->version, "v2");
         EXPECT_EQ(m->time, 3600u);
         EXPECT_EQ(m->title.Get(L("fr")), "Coupe");
         EXPECT_EQ(m->award.score, 512u);
         EXPECT_EQ(m->award.rank, 4u);
         ASSERT_EQ(m->award.gifts.size(), 2u);
         EXPECT_EQ(m->award.gifts[0].type, TournamentGift::kCredits);
         EXPECT_EQ(m->award.gifts[0].value, 300);
         EXPECT_EQ(m->award.gifts[1].type, kTleAwardNone);
       }},
      {"VantorelReward",
       [] {
         auto m = std::make_shared<VantorelReward>();
         m->id = "reward-1";
         m->date = 5;
         m->credits = 250;
         m->title = "Well played";
         m->body = "250 credits";
         return m;
       },
       [](const GameMessage& read) {
         const auto* m = kiv::Cast<VantorelReward>(&read);
         ASSERT_NE(m, nullptr);
         EXPECT_EQ(m->credits, 250);
         EXPECT_EQ(m->GetTitle(), "Well played");
         EXPECT_EQ(m->GetBody(), "250 credits");
       }},
      {"GameInboxMessage",
       [] {
         auto m = std::make_shared<GameInboxMessage>();
         m->id = "notice-1";
         // The date is stored unsigned, so -1 goes out as 4294967295 and has to come back as -1.
         m->date = -1;
         // A quote, a line break and a two-byte UTF-8 letter. The line break must be escaped in
         // the JSON, or the one-line check below fails.
         m->body = "Hello \"runner\"\n\xC3\xA9";
         m->from = "anonymous:system";
         return m;
       },
       [](const GameMessage& read) {
         const auto* m = kiv::Cast<GameInboxMessage>(&read);
         ASSERT_NE(m, nullptr);
         EXPECT_EQ(m->GetBody(), "Hello \"runner\"\n\xC3\xA9");
         // A notice shows its sender as its title.
         EXPECT_EQ(m->GetTitle(), "anonymous:system");
       }},
      {"ActiveTLEMessage",
       [] {
         auto m = std::make_shared<ActiveTLEMessage>();
         m->id = "tle-1";
         m->date = 77;
         m->title = Titles("Speed week", "Semaine de vitesse");
         m->body = "STR_TLE_ACTIVE";
         m->tournamentId = "t-9";
         return m;
       },
       [](const GameMessage& read) {
         const auto* m = kiv::Cast<ActiveTLEMessage>(&read);
         ASSERT_NE(m, nullptr);
         EXPECT_EQ(m->title.Get(L("fr")), "Semaine de vitesse");
         // Empty, not "Speed week": Parse made a German entry, and an existing entry wins over the
         // English fallback even when it is empty.
         EXPECT_EQ(m->title.Get(L("de")), "");
         EXPECT_EQ(m->body, "STR_TLE_ACTIVE");
         EXPECT_EQ(m->tournamentId, "t-9");
       }},
      {"TLEFinishedMessage",
       [] {
         auto m = std::make_shared<TLEFinishedMessage>();
         m->id = "tle-2";
         m->date = 78;
         m->title = Titles("Over", "Fini");
         m->body = "STR_TLE_DONE";
         return m;
       },
       [](const GameMessage& read) {
         const auto* m = kiv::Cast<TLEFinishedMessage>(&read);
         ASSERT_NE(m, nullptr);
         EXPECT_EQ(m->title.Get(L("en")), "Over");
         EXPECT_EQ(m->body, "STR_TLE_DONE");
       }},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.name);
    const GameMessagePtr original = c.make();
    const kiv::String text = GameMessage::ToJson(*original);
    ASSERT_FALSE(text.IsEmpty());
    EXPECT_EQ(text.View().back(), '\n');
    // The first line break found must be the last character, so the text holds exactly one.
    EXPECT_EQ(text.View().find('\n'), text.Length() - 1) << "one line";
    const GameMessagePtr read = GameMessage::FromJson(text.View());
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->GetTypeName(), c.name);
    EXPECT_TRUE(read->IsKindOf(GameMessage::StaticTypeId()));
    EXPECT_EQ(read->type, original->type);
    EXPECT_EQ(read->id, original->id);
    EXPECT_EQ(read->date, original->date);
    c.check(*read);
    // Writing the read message again gives the same text.
    EXPECT_EQ(GameMessage::ToJson(*read), text);
  }
}

// Compares the exact text, so a change in member names, member order, spacing or number form shows
// up here. The date -1 is written as 2^32 - 1 = 4294967295.
TEST(GameMessageJsonTest, CommonMembersAreWrittenInNameOrderWithAnUnsignedDate) {
  GameInboxMessage message;
  message.id = "n";
  message.date = -1;
  message.body = "b";
  message.from = "f";
  EXPECT_EQ(GameMessage::ToJson(message),
            "{\"body\":\"b\",\"date\":4294967295,\"from\":\"f\",\"id\":\"n\",\"message_type\":4}\n");
}

// The kind is converted to an integer first and then has to name a known message. 7.9 is cut to 7,
// -0.5 to 0, which is no kind, and true counts as 1. 4294967300 is 2^32 + 4, so its low 32 bits
// give 4. A kind written as text is refused, while a missing identifier is not. The last case
// shows that comments in the JSON are accepted.
TEST(GameMessageJsonTest, TheKindDecidesWhetherAndWhatIsRead) {
  struct Case {
    const char* text;
    std::int32_t kind;  // 0: no message
  };
  const std::vector<Case> cases = {
      {R"({"message_type":7.9,"id":"a"})", 7},
      {R"({"message_type":-0.5,"id":"a"})", 0},
      {R"({"message_type":true,"id":"a"})", 1},
      {R"({"message_type":4})", 4},
      {R"({"message_type":"4","id":"a"})", 0},
      {R"({"message_type":null})", 0},
      {R"({"id":"a"})", 0},
      {R"({"message_type":6})", 0},
      {R"({"message_type":9})", 0},
      // Integers count by their low 32 bits.
      {R"({"message_type":4294967300})", 4},
      {R"([4])", 0},
      {"not json", 0},
      {"", 0},
      {"// stored by hand\n{\"message_type\":8 /* finished */}", 8},
  };
  for (const Case& c : cases) {
    const GameMessagePtr read = GameMessage::FromJson(c.text);
    if (c.kind == 0) {
      EXPECT_EQ(read, nullptr) << c.text;
    } else {
      ASSERT_NE(read, nullptr) << c.text;
      EXPECT_EQ(read->type, c.kind) << c.text;
    }
  }
}

// Only the kind can make reading fail; a member of the wrong type falls back to zero or the empty
// text and the rest of the message is kept.
TEST(GameMessageJsonTest, MembersOfUnexpectedTypesReadLeniently) {
  // Numbers: integers their low 32 bits, reals truncated, booleans 1/0, anything else 0. Texts:
  // only a text gives its text. Truth: non-zero, non-empty or true.
  const GameMessagePtr reward =
      GameMessage::FromJson(R"({"message_type":3,"credits":12.9,"date":"12","id":17,"title":["x"],"body":"b"})");
  ASSERT_NE(reward, nullptr);
  const auto* r = kiv::Cast<VantorelReward>(reward.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->credits, 12);
  // The text "12" is not parsed as a number.
  EXPECT_EQ(r->date, 0);
  EXPECT_EQ(r->id, "");
  EXPECT_EQ(r->title, "");
  EXPECT_EQ(r->body, "b");

  // The JSON value of "optional", pasted as it stands into the message, and the truth it must read
  // as.
  struct Truth {
    const char* optional;
    bool expected;
  };
  // 0.25 is true although it would be cut to 0 as an integer, so truth is taken from the real
  // value. The text "no" is true because it is not empty, and [0] because it has an element.
  for (const Truth& t : std::vector<Truth>{{"0", false},
                                           {"0.25", true},
                                           {"\"\"", false},
                                           {"\"no\"", true},
                                           {"[]", false},
                                           {"[0]", true},
                                           {"{}", false},
                                           {"null", false},
                                           {"true", true}}) {
    const std::string text = std::string(R"({"message_type":1,"date":4294967295,"optional":)") + t.optional + "}";
    const GameMessagePtr read = GameMessage::FromJson(text);
    ASSERT_NE(read, nullptr) << text;
    EXPECT_EQ(kiv::Cast<SaveRestore>(read.get())->optional, t.expected) << t.optional;
    // 4294967295 has all low 32 bits set, which is -1 as a signed date.
    EXPECT_EQ(read->date, -1);
  }
}

// Covers the two kinds whose stored form differs most from their fields: an award names its event
// instead of itself, and a gift's entries are counted by a member of their own.
TEST(GameMessageJsonTest, StoredGiftsAndAwardsReadAsTheirKindsSay) {
  // The award's identifier comes from "event_id", whatever "id" says; no gifts: "award" is null.
  const GameMessagePtr award = GameMessage::FromJson(R"({"message_type":5,"id":"other","event_id":"e1","award":null})");
  ASSERT_NE(award, nullptr);
  EXPECT_EQ(award->id, "message_e1");
  EXPECT_TRUE(kiv::Cast<TournamentAwardMessage>(award.get())->award.gifts.empty());
  // An award without gifts is written as null again, so reading and writing agree on that form.
  EXPECT_NE(GameMessage::ToJson(*award).View().find("\"award\":null"), std::string_view::npos);

  // A count given as text gives no entries; a count of 2 with one entry gives {0, 0, empty} second.
  const GameMessagePtr textCount = GameMessage::FromJson(R"({"message_type":2,"gifts_count":"2"})");
  ASSERT_NE(textCount, nullptr);
  EXPECT_TRUE(kiv::Cast<CCGift>(textCount.get())->entries.empty());
  // The count alone sets the length of the list, so the entry without a "gift_1" member is still
  // made, with default values.
  const GameMessagePtr short2 = GameMessage::FromJson(
      R"({"message_type":2,"gifts_count":2,"gift_0":{"gift_name":"Magnet","qtty":3,"currency":2}})");
  ASSERT_NE(short2, nullptr);
  const auto& entries = kiv::Cast<CCGift>(short2.get())->entries;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "Magnet");
  EXPECT_EQ(entries[1].kind, 0);
  EXPECT_EQ(entries[1].quantity, 0);
  EXPECT_EQ(entries[1].name, "");
}

// A restore's text comes from its save body alone, so a "body" at the top level must not show
// through GetBody.
TEST(GameMessageJsonTest, SaveRestoreIgnoresTheStoredBodyAndKeepsANullSaveBodyNull) {
  const GameMessagePtr read = GameMessage::FromJson(R"({"message_type":1,"id":"r","body":"stale","from":"x"})");
  ASSERT_NE(read, nullptr);
  const auto* restore = kiv::Cast<SaveRestore>(read.get());
  ASSERT_NE(restore, nullptr);
  // Null and not an empty object, so a restore that came without a save body can still be told
  // apart.
  EXPECT_TRUE(restore->saveBody.isNull());
  EXPECT_EQ(restore->GetBody(), "");
  EXPECT_FALSE(restore->optional);
}

// Separates the two reasons for a missing translation: a parsed language without text stays empty,
// while a locale with no entry at all gets English.
TEST(LocalizedTextTest, OnlyEnglishGivesEmptyKnownLanguagesAndEnglishForOthers) {
  const LocalizedText text = Titles("Hello", "");
  LocalizedText onlyEnglish;
  Json::Value object(Json::objectValue);
  object["en"] = "Hello";
  onlyEnglish.Parse(object);
  // Parse makes an entry for every language of the table, given or not.
  EXPECT_EQ(onlyEnglish.Texts().size(), 17u);
  EXPECT_EQ(onlyEnglish.Get(L("fr")), "");
  EXPECT_EQ(onlyEnglish.Get(L("id")), "");
  EXPECT_EQ(onlyEnglish.Get(L("zh_Hant")), "");
  EXPECT_EQ(onlyEnglish.Get(L("en")), "Hello");
  // Outside the 17 (Japanese, or French of France with its region): the English text.
  EXPECT_EQ(onlyEnglish.Get(L("ja")), "Hello");
  // The region makes this a different key from "fr", and there is no step from the region back to
  // the plain language.
  EXPECT_EQ(onlyEnglish.Get(L("fr_FR")), "Hello");
  // With no entries there is not even an English one to fall back on.
  EXPECT_EQ(LocalizedText().Get(L("en")), "");

  // The JSON names "in" and "zh_hant" stand for Indonesian and traditional Chinese.
  Json::Value named(Json::objectValue);
  named["in"] = "Halo";
  named["zh_hant"] = "trad";
  // The simplified text has its own entry, so the two Chinese locales must not overwrite each
  // other.
  named["zh"] = "simp";
  LocalizedText asian;
  asian.Parse(named);
  EXPECT_EQ(asian.Get(L("id")), "Halo");
  EXPECT_EQ(asian.Get(L("zh_Hant")), "trad");
  EXPECT_EQ(asian.Get(L("zh")), "simp");
}

// What is written for a missing language depends on how the text was filled: after Set alone it is
// the English text, after Parse the empty one.
TEST(LocalizedTextTest, AllLanguagesAreWrittenWithEnglishStandingInForMissingEntries) {
  // Spelled out here instead of taken from Languages(), so a renamed or dropped member in the
  // table makes the test fail.
  const char* const names[] = {"en", "fr", "de", "it", "es", "pt", "th", "vi",     "pl",
                               "ru", "tr", "ar", "la", "in", "ko", "zh", "zh_hant"};
  Json::Value empty(Json::objectValue);
  BuildAllLanguagesJson(LocalizedText(), empty);
  // All members are written even for a text without entries, each as the empty text and none left
  // out.
  EXPECT_EQ(empty.size(), 17u);
  for (const char* name : names) EXPECT_EQ(empty[name].asString(), "") << name;

  // A text that never went through Parse has only its own entries: the others are English.
  LocalizedText partial;
  partial.Set(L("en"), "Hi");
  partial.Set(L("de"), "Hallo");
  Json::Value written(Json::objectValue);
  BuildAllLanguagesJson(partial, written);
  for (const char* name : names) {
    // Only German has its own entry; the other 16 members, English included, read "Hi".
    EXPECT_EQ(written[name].asString(), std::string(name) == "de" ? "Hallo" : "Hi") << name;
  }
  // After Parse, a missing member is written back empty.
  LocalizedText parsed;
  // The first Parse fills all 17 entries, German with "Hallo". The second must replace them, so
  // "Hallo" may not survive it, and the empty entry it leaves is written as empty, not as "Hi".
  parsed.Parse(written);
  Json::Value only(Json::objectValue);
  only["en"] = "Hi";
  parsed.Parse(only);
  Json::Value again(Json::objectValue);
  BuildAllLanguagesJson(parsed, again);
  EXPECT_EQ(again["en"].asString(), "Hi");
  EXPECT_EQ(again["de"].asString(), "");
}

}  // namespace
