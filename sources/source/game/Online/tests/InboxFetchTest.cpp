// The inbox fetch's reading of the messaging service's records into server messages, the task's
// hand-over of what it read, and the retrieval state's record of known messages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Online/InboxMgrBase.h"
#include "Online/InboxServerMessages.h"
#include "Online/Tasks/Impl/TaskGetMessages.h"
#include "online-client/core/NyraRequest.h"
#include "vtwebtools/Json.h"

namespace {

// A failed parse is reported with its text but does not stop the test, because EXPECT_EQ carries
// on; the caller then gets whatever the value holds.
Json::Value Parse(const std::string& text) {
  Json::Value value;
  EXPECT_EQ(vtwebtools::JsonReader::Parse(value, text), 0) << text;
  return value;
}

TEST(InboxServerMessageTest, MultiplayerRewardCreditsReadFromEachJsonType) {
  struct Case {
    // Raw JSON spliced into the record, so 250 is a number while the same digits inside escaped
    // quotes are a string.
    const char* credits;  // the member's JSON, or null for none
    std::int32_t expected;
  };
  // Text gives its leading integer: " 42abc" skips the space, stops at the a and yields 42, while
  // "x" has no digits and yields 0. Reals lose their fraction toward zero, so -3.9 becomes -3, and
  // 1e300, far outside 32 bits, yields 0 instead of a clamped maximum.
  const std::vector<Case> cases = {
      {nullptr, 0},
      {"250", 250},
      {"-7", -7},
      {"\"250\"", 250},
      {"\" 42abc\"", 42},
      {"\"x\"", 0},
      {"3.9", 3},
      {"-3.9", -3},
      {"true", 0},
      {"null", 0},
      {"[5]", 0},
      {"{}", 0},
      {"1e300", 0},
      {"2147483647", 2147483647},
      // Numbers above the signed 32-bit range read as unsigned integers, which give no credits.
      {"2147483648", 0},
      {"18446744073709551615", 0},
  };
  for (const Case& c : cases) {
    std::string text = R"({"id":"r","type":"MultiplayerReward","title":12,"from":"ldap:sys")";
    // A null pointer leaves the member out altogether, whereas the "null" row writes a JSON null;
    // both must read as 0.
    if (c.credits) text += std::string(R"(,"credits":)") + c.credits;
    text += "}";
    const std::shared_ptr<MessageBase> read = ReadServerMessage(2, Parse(text));
    ASSERT_NE(read, nullptr) << text;
    // The cast pointer borrows from the shared pointer, which has to stay in scope while the
    // fields are checked.
    const auto* reward = kiv::Cast<InboxMessageReward>(read.get());
    ASSERT_NE(reward, nullptr) << text;
    EXPECT_EQ(reward->credits, c.expected) << text;
    // The title arrives as the number 12 and is kept as text.
    EXPECT_EQ(reward->title, "12");
    EXPECT_EQ(reward->subKind, 1);
    EXPECT_EQ(reward->transport, 2);
  }
}

// Transport 2 falls back to a plain InboxMessage for a type it does not know or that is absent, so
// a wrongly cased reward still arrives, but without credits. Transport 3 drops such records, and
// transport 4 gives nothing even for "gift", which 3 accepts.
TEST(InboxServerMessageTest, TypesAreComparedExactlyPerTransport) {
  struct Case {
    std::int32_t transport;
    const char* type;
    const char* expectedClass;  // null: no record
  };
  const std::vector<Case> cases = {
      {2, "MultiplayerReward", "InboxMessageReward"},
      {2, "multiplayerreward", "InboxMessage"},
      {2, "gift", "InboxMessage"},
      {2, nullptr, "InboxMessage"},
      {3, "MandatoryRestoreSave", "SaveRestoreMessage"},
      {3, "OptionalRestoreSave", "SaveRestoreMessage"},
      {3, "optionalRestoreSave", nullptr},
      {3, "gift", "GiftMessage"},
      {3, "Gift", nullptr},
      {3, "MultiplayerReward", nullptr},
      {3, nullptr, nullptr},
      {4, "gift", nullptr},
  };
  for (const Case& c : cases) {
    Json::Value record(Json::objectValue);
    record["id"] = "m1";
    if (c.type) record["type"] = c.type;
    const std::shared_ptr<MessageBase> read = ReadServerMessage(c.transport, record);
    const std::string label = std::to_string(c.transport) + " " + (c.type ? c.type : "(none)");
    if (!c.expectedClass) {
      EXPECT_EQ(read, nullptr) << label;
      // The checks below dereference the message, so rows that expect none must leave here.
      continue;
    }
    ASSERT_NE(read, nullptr) << label;
    EXPECT_STREQ(read->GetTypeName(), c.expectedClass) << label;
    EXPECT_EQ(read->transport, c.transport) << label;
    EXPECT_EQ(read->IsKindOf(SecuredMessage::StaticTypeId()), c.transport == 3) << label;
  }
}

TEST(InboxServerMessageTest, TheRecordsMembersReachTheirFields) {
  const Json::Value notice = Parse(
      R"({"id":"n1","from":"ldap:friend","body":"hi","reply_to":"r","attachment":"a","created":"Tue, 15 Dec 2026 10:00:00 GMT","to":"me","type":"chat","extra":1})");
  const std::shared_ptr<MessageBase> plain = ReadServerMessage(2, notice);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->id, "n1");
  EXPECT_EQ(plain->from, "ldap:friend");
  EXPECT_EQ(plain->body, "hi");
  EXPECT_EQ(plain->replyTo, "r");
  EXPECT_EQ(plain->attachment, "a");
  EXPECT_EQ(plain->created, "Tue, 15 Dec 2026 10:00:00 GMT");
  EXPECT_EQ(plain->to, "me");
  EXPECT_EQ(plain->subKind, 0);

  // On "secured", reply and attachment are not kept; a restore keeps the whole record.
  Json::Value order = notice;
  // The record is a copy of the notice and still carries reply_to and attachment, so the empty
  // fields checked below come from the reader and not from missing input.
  order["type"] = "OptionalRestoreSave";
  order["token"] = "tok";
  order["tavikKey"] = "tk";
  order["key"] = "k";
  order["version"] = 3;  // not a text: empty
  const std::shared_ptr<MessageBase> read = ReadServerMessage(3, order);
  const auto* restore = kiv::Cast<SaveRestoreMessage>(read.get());
  ASSERT_NE(restore, nullptr);
  EXPECT_EQ(restore->replyTo, "");
  EXPECT_EQ(restore->attachment, "");
  EXPECT_EQ(restore->restoreType, "OptionalRestoreSave");
  EXPECT_EQ(restore->token, "tok");
  EXPECT_EQ(restore->tavikKey, "tk");
  EXPECT_EQ(restore->key, "k");
  EXPECT_EQ(restore->version, "");
  // The kept record still holds the number 3 under "version", although the field of that name
  // reads as empty.
  EXPECT_EQ(restore->record, order);
  EXPECT_EQ(restore->securedKind, 1);

  // A tournament gift's information is JSON text of its own; text that does not parse gives none.
  Json::Value gift = Parse(R"({"id":"g","type":"gift","gift_type":"customer_care","body":"{}"})");
  // Assigned as a string, not as a nested object, so the reader has to parse it a second time. Its
  // "id" goes to tournamentId and leaves the message's own id at "g"; the numeric owner reads as
  // empty.
  gift["tournament"] = R"({"id":"t7","name":"Cup","status":"over","start_date":"s","end_date":"e","owner":5})";
  const auto withInfo = ReadServerMessage(3, gift);
  const auto* g = kiv::Cast<GiftMessage>(withInfo.get());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->giftType, "customer_care");
  EXPECT_EQ(g->tournamentId, "t7");
  EXPECT_EQ(g->id, "g");
  EXPECT_EQ(g->name, "Cup");
  EXPECT_EQ(g->status, "over");
  EXPECT_EQ(g->startDate, "s");
  EXPECT_EQ(g->endDate, "e");
  EXPECT_EQ(g->owner, "");
  EXPECT_EQ(g->securedKind, 0);
  // Broken tournament text must not cost the player the gift: the cast below is dereferenced
  // unchecked and relies on a GiftMessage still being returned.
  gift["tournament"] = "{not json";
  const auto broken = ReadServerMessage(3, gift);
  EXPECT_EQ(kiv::Cast<GiftMessage>(broken.get())->tournamentId, "");
}

TEST(InboxFetchTaskTest, ASucceededFetchHandsEachRecordOnAndAFailedOneNothing) {
  std::vector<std::shared_ptr<MessageBase>> sunk;
  // The sink holds the vector by reference, so the vector is declared before the tasks that use
  // it.
  auto sink = [&sunk](std::shared_ptr<MessageBase> message) { sunk.push_back(std::move(message)); };
  std::vector<NyraResponse> records(3);
  records[0].value = Parse(R"({"id":"a","type":"gift","gift_type":"customer_care"})");
  // Transport 3 has no class for "spam", so three records lead to two messages, with the order of
  // the others kept.
  records[1].value = Parse(R"({"id":"b","type":"spam"})");
  records[2].value = Parse(R"({"id":"c","type":"MandatoryRestoreSave"})");

  TaskGetMessages secured(3, sink);
  EXPECT_EQ(secured.Name(), "hbr:GetMessagesFromPilvo");
  EXPECT_EQ(secured.AccountType(), 20);
  NyraRequest answer;
  answer.SetResponses(records);
  answer.State().error = 0;
  secured.OnResponse(answer);
  ASSERT_EQ(sunk.size(), 2u);
  EXPECT_EQ(sunk[0]->id, "a");
  EXPECT_EQ(sunk[1]->id, "c");

  sunk.clear();
  TaskGetMessages failed(2, sink);
  NyraRequest refused;
  // The refused answer carries the same records, all of which transport 2 would turn into
  // messages. An empty sink therefore shows that the error alone holds them back.
  refused.SetResponses(records);
  refused.State().error = 403;  // never retried: the task ends failed at once
  failed.OnResponse(refused);
  EXPECT_EQ(failed.GetState(), OnlineTask::kFailed);
  EXPECT_TRUE(sunk.empty());
}

// Known messages are grouped by transport and keyed by the lower-cased id. "Same" on 2 and "same"
// on 3 are thus separate entries, giving two on transport 2 and one on 3.
TEST(InboxRetrievalTest, EndedFetchesRecordWhatArrivedAndForgettingCoversBothTransports) {
  messaging::Inbox inbox;
  auto notice = std::make_shared<InboxMessage>();
  notice->id = "Same";
  notice->transport = 2;
  auto gift = std::make_shared<GiftMessage>();
  gift->id = "same";
  gift->transport = 3;
  auto other = std::make_shared<InboxMessage>();
  other->id = "other";
  other->transport = 2;
  inbox.received = {notice, gift, other};
  inbox.OnRetrieved(true, 0);
  EXPECT_TRUE(inbox.hasReceived);
  EXPECT_EQ(inbox.known[2].size(), 2u);
  EXPECT_EQ(inbox.known[3].size(), 1u);

  // A message recorded before stays recorded as it was.
  auto again = std::make_shared<InboxMessage>();
  // Folds to the key "same", already taken by the notice. The later check compares pointers, so it
  // fails if the newer message replaces the first.
  again->id = "SAME";
  again->transport = 2;
  inbox.received = {again};
  inbox.OnRetrieved(true, 0);
  EXPECT_EQ(inbox.known[2].at("same"), notice);

  // The id is matched without regard to case and removed from both transports in one call. The
  // second call finds nothing and returns false, and "other" is the one entry left on transport 2.
  EXPECT_TRUE(inbox.Forget("sAmE"));
  EXPECT_EQ(inbox.known[2].count("same"), 0u);
  EXPECT_EQ(inbox.known[3].count("same"), 0u);
  EXPECT_FALSE(inbox.Forget("same"));
  EXPECT_EQ(inbox.known[2].size(), 1u);
}

}  // namespace
