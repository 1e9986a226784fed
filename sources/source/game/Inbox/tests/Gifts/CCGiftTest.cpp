// Building gifts: customer-care bodies, CRM actions, the stored JSON form and the queries the gift
// pop-up asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Inbox/GameMessage.h"
#include "Inbox/Gifts/CCGift.h"
#include "core/GameRandom.h"
#include "stream/MemoryStream.h"
#include "testkit/LogCapture.h"
#include "testkit/TextsWriter.h"
#include "text/LocalizationManager.h"
#include "vtwebtools/Json.h"

namespace {

struct Entry {
  std::int32_t kind;
  std::int32_t quantity;
  std::string name;
  bool operator==(const Entry&) const = default;
};

std::vector<Entry> Entries(const CCGift& gift) {
  std::vector<Entry> out;
  for (const GiftEntry& entry : gift.entries)
    out.push_back({entry.kind, entry.quantity, std::string(entry.name.View())});
  return out;
}

void PrintTo(const Entry& e, std::ostream* os) {
  *os << "{" << e.kind << ", " << e.quantity << ", \"" << e.name << "\"}";
}

Json::Value Parse(const std::string& text) {
  Json::Value value;
  EXPECT_EQ(vtwebtools::JsonReader::Parse(value, text), 0) << text;
  return value;
}

void LoadTexts(kiv::LocalizationManager& texts, const testkit::TextsWriter& writer) {
  const std::string table = writer.Bytes();
  texts.Table().LoadFile(std::make_shared<kiv::MemoryStream>(table.data(), static_cast<std::uint32_t>(table.size())));
}

TEST(CCGiftBody, CustomerCareBodies) {
  struct Case {
    const char* body;
    std::vector<Entry> entries;
    const char* message;
  };
  const Case cases[] = {
      // The value is a text holding the quantity, read as atoi reads it.
      {R"({"gifts":[{"name":"soft","value":"-50"}],"message":"Sorry!"})", {{1, -50, "soft"}}, "Sorry!"},
      // Names are found ignoring case; "Unlock_" goes, in the letters of the body.
      {R"({"gifts":[{"name":"unlock_brusk","value":"1"}]})", {{3, 1, "brusk"}}, ""},
      {R"({"gifts":[{"name":"UNLOCK_Kib_rc_ufo","value":"2"}]})", {{4, 2, "Kib_rc_ufo"}}, ""},
      // No other prefix is removed from a customer-care body.
      {R"({"gifts":[{"name":"Booster_Magnet","value":"3"},{"name":"Character_Lissik","value":"1"},)"
       R"({"name":"Buddy_Kib_pim","value":"1"}]})",
       {{2, 3, "Booster_Magnet"}, {3, 1, "Character_Lissik"}, {4, 1, "Buddy_Kib_pim"}},
       ""},
      // Unknown names give kind 0; the leading number of the text counts; no number gives 0, a
      // number past the 32-bit range stops at its bound.
      {R"({"gifts":[{"name":"Sword","value":" 12abc"},{"name":"soft","value":"abc"},)"
       R"({"name":"soft","value":"99999999999"},{"name":"soft","value":"-99999999999"}]})",
       {{0, 12, "Sword"}, {1, 0, "soft"}, {1, INT32_MAX, "soft"}, {1, INT32_MIN, "soft"}},
       ""},
      // Elements without a name, or that are not objects at all, still give an entry.
      {R"({"gifts":[{"value":"4"},7,{"name":"Gift_Reset_Profile"}]})",
       {{0, 4, ""}, {0, 0, ""}, {6, 0, "Gift_Reset_Profile"}},
       ""},
      // A numeric value means what it says.
      {R"({"gifts":[{"name":"Gift_Reset_Rings","value":250}]})", {{5, 250, "Gift_Reset_Rings"}}, ""},
      // "gifts" as an object: its members in order.
      {R"({"gifts":{"a":{"name":"soft","value":"1"},"b":{"name":"magnet","value":"2"}}})",
       {{1, 1, "soft"}, {2, 2, "magnet"}},
       ""},
      // Comments are allowed; a body without "gifts" has no entries.
      {"{/* note */ \"message\":\"only words\"}", {}, "only words"},
      // Not JSON, or not an object: nothing.
      {"{\"gifts\":[", {}, ""},
      {"[1,2]", {}, ""},
      {"", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const std::shared_ptr<CCGift> gift =
        CCGift::CreateFromCustomerCare(kiv::String("g1"), 77, CCGift::kCustomerCare, c.body);
    EXPECT_EQ(gift->id, kiv::String("g1"));
    EXPECT_EQ(gift->type, GameMessage::kCCGift);
    EXPECT_EQ(gift->date, 77);
    EXPECT_EQ(gift->source, CCGift::kCustomerCare);
    EXPECT_EQ(Entries(*gift), c.entries);
    EXPECT_EQ(std::string(gift->message.View()), c.message);
    EXPECT_EQ(gift->GetBody(), gift->message);
  }
}

TEST(CCGiftCrm, ActionsGiveOneEntry) {
  struct Case {
    const char* action;
    Entry entry;
  };
  const Case cases[] = {
      {R"({"item":"Booster_Magnet","quantity":3})", {2, 3, "Magnet"}},
      {R"({"item":"booster_timefreeze","quantity":1})", {2, 1, "timefreeze"}},
      {R"({"item":"Character_Lissik","quantity":1})", {3, 1, "Lissik"}},
      {R"({"item":"Unlock_Torvek","quantity":0})", {3, 0, "Torvek"}},
      {R"({"item":"Unlock_Kib_rc_ufo","quantity":2.7})", {4, 2, "Kib_rc_ufo"}},
      {R"({"item":"Buddy_Kib_pim","quantity":true})", {4, 1, "Kib_pim"}},
      {R"({"item":"soft","quantity":-20})", {1, -20, "soft"}},
      // A quantity given as a text counts nothing.
      {R"({"item":"soft","quantity":"5"})", {1, 0, "soft"}},
      {R"({"item":"Gift_Reset_Profile"})", {6, 0, "Gift_Reset_Profile"}},
      {R"({"item":"Mystery","quantity":4})", {0, 4, "Mystery"}},
      // Without "item" the entry is still there, empty.
      {R"({"quantity":9})", {0, 9, ""}},
      {"{}", {0, 0, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    const std::shared_ptr<CCGift> gift = CCGift::CreateFromCrm(Parse(c.action));
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(gift->source, CCGift::kCrm);
    EXPECT_EQ(Entries(*gift), std::vector<Entry>{c.entry});
  }
  // Not even an object: one empty entry.
  EXPECT_EQ(Entries(*CCGift::CreateFromCrm(Json::Value(5))), (std::vector<Entry>{{0, 0, ""}}));
}

TEST(CCGiftCrm, IdentifierFromTheTimeAndTheSeededGeneratorAndTheMessageText) {
  kiv::LocalizationManager texts;
  LoadTexts(
      texts,
      testkit::TextsWriter().Add("STR_GIFT_POP_UP_BODY", "A gift for you").Add("STR_STANDARD_GIFT_TITLE", "Gift"));

  kiv::GameRandom::SeedInstance(424242);
  kiv::GameRandom expected = kiv::GameRandom::Instance();
  const auto first = static_cast<unsigned>(expected.Next() & 0x7FFFFFFF);
  const auto second = static_cast<unsigned>(expected.Next() & 0x7FFFFFFF);

  const std::shared_ptr<CCGift> a = CCGift::CreateFromCrm(Parse(R"({"item":"soft","quantity":1})"));
  const std::shared_ptr<CCGift> b = CCGift::CreateFromCrm(Parse(R"({"item":"soft","description":"Enjoy"})"));
  EXPECT_EQ(a->id, kiv::String::Format("crm_gift_%u_%u", static_cast<unsigned>(a->date), first));
  EXPECT_EQ(b->id, kiv::String::Format("crm_gift_%u_%u", static_cast<unsigned>(b->date), second));
  EXPECT_NE(a->id, b->id);
  EXPECT_NEAR(static_cast<double>(a->date), static_cast<double>(std::time(nullptr)), 5.0);

  EXPECT_EQ(a->message, kiv::String("A gift for you"));
  EXPECT_EQ(b->message, kiv::String("Enjoy"));
  // An empty or non-text description keeps the table's text.
  EXPECT_EQ(CCGift::CreateFromCrm(Parse(R"({"description":""})"))->message, kiv::String("A gift for you"));
  EXPECT_EQ(CCGift::CreateFromCrm(Parse(R"({"description":12})"))->message, kiv::String("A gift for you"));
  EXPECT_EQ(a->GetTitle(), kiv::String("Gift"));
}

TEST(CCGiftJson, StoredFormReadsBack) {
  auto gift = std::make_shared<CCGift>();
  gift->id = kiv::String("cc_1");
  gift->date = -1;  // all bits set: written unsigned, read back the same
  gift->source = CCGift::kRedeem;
  gift->message = kiv::String("Thanks \"for\" waiting");
  gift->entries = {{1, -50, kiv::String("soft")}, {2, 3, kiv::String("Magnet")}, {0, 0, kiv::String()}};

  const Json::Value stored = Parse(std::string(GameMessage::ToJson(*gift).View()));
  EXPECT_EQ(stored["message_type"].asInt(), 2);
  EXPECT_EQ(stored["gift_type"].asInt(), 2);
  EXPECT_EQ(stored["gifts_count"].asInt(), 3);
  EXPECT_EQ(stored["gift_0"]["currency"].asInt(), 1);
  EXPECT_EQ(stored["gift_0"]["qtty"].asInt(), -50);
  EXPECT_EQ(stored["gift_1"]["gift_name"].asString(), "Magnet");
  EXPECT_EQ(stored["date"].asUInt(), 0xFFFFFFFFu);

  const std::shared_ptr<CCGift> back = CCGift::ReadJson(stored);
  EXPECT_EQ(back->id, gift->id);
  EXPECT_EQ(back->date, -1);
  EXPECT_EQ(back->source, gift->source);
  EXPECT_EQ(back->message, gift->message);
  EXPECT_EQ(Entries(*back), Entries(*gift));
}

TEST(CCGiftJson, CountsThatDoNotMatchTheMembers) {
  struct Case {
    const char* text;
    std::vector<Entry> entries;
  };
  const Case cases[] = {
      // A count given as a text: no entries at all.
      {R"({"message_type":2,"gifts_count":"1","gift_0":{"gift_name":"soft","qtty":5,"currency":1}})", {}},
      // Two counted, one present: the missing one is {0, 0, empty}.
      {R"({"message_type":2,"gifts_count":2,"gift_0":{"gift_name":"soft","qtty":5,"currency":1}})",
       {{1, 5, "soft"}, {0, 0, ""}}},
      // A real count is truncated; a negative one reads none.
      {R"({"message_type":2,"gifts_count":1.8,"gift_0":{"gift_name":"x","qtty":1,"currency":2}})", {{2, 1, "x"}}},
      {R"({"message_type":2,"gifts_count":-3})", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Entries(*CCGift::ReadJson(Parse(c.text))), c.entries);
  }

  // A stored text cannot make the reader allocate what it claims: the count is cut, with a line.
  testkit::LogCapture log;
  const std::shared_ptr<CCGift> huge = CCGift::ReadJson(Parse(R"({"message_type":2,"gifts_count":2000000000})"));
  EXPECT_EQ(huge->entries.size(), static_cast<std::size_t>(CCGift::kMaxStoredEntries));
  EXPECT_TRUE(log.Contains("claims 2000000000 entries"));
}

TEST(CCGiftJson, GiftsOfMoreThan255EntriesAreWrittenWhole) {
  CCGift gift;
  for (int i = 0; i < 300; ++i) gift.entries.push_back({1, i, kiv::String("soft")});
  const std::shared_ptr<CCGift> back = CCGift::ReadJson(Parse(std::string(GameMessage::ToJson(gift).View())));
  ASSERT_EQ(back->entries.size(), 300u);
  EXPECT_EQ(back->entries[299].quantity, 299);
}

TEST(CCGiftQueries, OnlyResetsAndContainsKind) {
  struct Case {
    std::vector<std::int32_t> kinds;
    bool onlyResets;
  };
  const Case cases[] = {
      {{}, true}, {{5}, true}, {{6}, true}, {{5, 6, 5}, true}, {{5, 1}, false}, {{0}, false}, {{2, 6}, false},
  };
  for (const Case& c : cases) {
    CCGift gift;
    for (std::int32_t kind : c.kinds) gift.entries.push_back({kind, 1, kiv::String()});
    EXPECT_EQ(gift.HasOnlyResets(), c.onlyResets) << ::testing::PrintToString(c.kinds);
    for (std::int32_t kind = 0; kind <= 7; ++kind) {
      const bool present = std::find(c.kinds.begin(), c.kinds.end(), kind) != c.kinds.end();
      EXPECT_EQ(gift.ContainsKind(kind), present) << kind;
    }
  }
  // A gift of many resets is still only resets (no narrow counter).
  CCGift many;
  many.entries.assign(300, GiftEntry{5, 0, kiv::String()});
  EXPECT_TRUE(many.HasOnlyResets());
}

TEST(GiftNameTable, NamesAndKinds) {
  EXPECT_EQ(GiftNameTable::Names().size(), 44u);
  EXPECT_EQ(GiftNameTable::KindOf(kiv::String("SOFT")), 1);
  EXPECT_EQ(GiftNameTable::KindOf(kiv::String("booster_timefreeze")), 2);
  EXPECT_EQ(GiftNameTable::KindOf(kiv::String("Character_Torvek")), 3);
  EXPECT_EQ(GiftNameTable::KindOf(kiv::String("Unlock_Kib_flitbotbrusk")), 4);
  EXPECT_EQ(GiftNameTable::KindOf(kiv::String("Gift_Reset_Credits")), 5);
  EXPECT_EQ(GiftNameTable::KindOf(kiv::String("gift_reset_profile")), 6);
  EXPECT_EQ(GiftNameTable::KindOf(kiv::String("Unlock_Vexil")), 0);
  EXPECT_EQ(GiftNameTable::KindOf(kiv::String()), 0);
  EXPECT_EQ(CCGift::SourceName(1), kiv::String("customer_care"));
  EXPECT_EQ(CCGift::SourceName(2), kiv::String("hacker_redeem"));
  EXPECT_EQ(CCGift::SourceName(3), kiv::String("crm"));
  EXPECT_TRUE(CCGift::SourceName(4).IsEmpty());
  EXPECT_TRUE(CCGift::SourceName(0).IsEmpty());
}

}  // namespace
