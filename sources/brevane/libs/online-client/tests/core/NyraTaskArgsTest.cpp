// An operation's typed queued arguments: written into the task under their names in their own
// kinds, and read back with the dispatcher's conversions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>

#include "online-client/core/NyraTask.h"
#include "online-client/core/NyraTaskArgs.h"
#include "online-client/services/Nyra_Movran.h"
#include "online-client/services/Nyra_Sorvel.h"
#include "vtwebtools/Json.h"

namespace {

struct Sample {
  std::int32_t count = 0;
  bool flag = false;
  std::string text;
  static constexpr auto Members() {
    using NyraTaskArgs::Field;
    return std::make_tuple(Field("count", &Sample::count), Field("flag", &Sample::flag), Field("text", &Sample::text));
  }
};

NyraTask TaskOf(const char* params) {
  NyraTask task;
  EXPECT_EQ(vtwebtools::JsonReader::Parse(task.params, params), 0);
  return task;
}

TEST(NyraTaskArgsTest, WritesEveryMemberUnderItsNameInItsKind) {
  const Json::Value params = NyraTaskArgs::ToTask(Sample{-7, true, "T"});
  EXPECT_EQ(params.size(), 3u);
  EXPECT_EQ(params["count"].type(), Json::intValue);
  EXPECT_EQ(params["count"].asInt(), -7);
  EXPECT_EQ(params["flag"].type(), Json::booleanValue);
  EXPECT_TRUE(params["flag"].asBool());
  EXPECT_EQ(params["text"].asString(), "T");
}

TEST(NyraTaskArgsTest, ReadsBackWithTheDispatchersConversions) {
  struct Case {
    const char* params;
    std::int32_t count;
    bool flag;
    const char* text;
  };
  const Case cases[] = {
      {R"({"count": 5, "flag": true, "text": "T"})", 5, true, "T"},
      // A real is truncated, a text is a true flag when not empty, an integer becomes its text.
      {R"({"count": 9.9, "flag": "x", "text": 12})", 9, true, "12"},
      {R"({"count": true, "flag": 0, "text": false})", 1, false, "false"},
      // Missing or of no usable kind: the defaults.
      {R"({"flag": null, "text": [1]})", 0, false, ""},
  };
  for (const Case& c : cases) {
    NyraTask task = TaskOf(c.params);
    const Sample read = NyraTaskArgs::FromTask<Sample>(task);
    EXPECT_EQ(read.count, c.count) << c.params;
    EXPECT_EQ(read.flag, c.flag) << c.params;
    EXPECT_EQ(read.text, c.text) << c.params;
  }
}

// A leaderboard post queued by the public call reads back whole in the operation table's row.
TEST(NyraTaskArgsTest, LeaderboardPostRoundTrips) {
  const Nyra_Sorvel::PostForCredentialArgs sent{14, "LB", "FCR", "EN", "DN", 12, true, "R", "ED", "EDU"};
  NyraTask task;
  task.params = NyraTaskArgs::ToTask(sent);
  EXPECT_EQ(task.params["leaderboard_name"].asString(), "LB");
  EXPECT_EQ(task.params["isAscendent"].asBool(), true);
  const auto read = NyraTaskArgs::FromTask<Nyra_Sorvel::PostForCredentialArgs>(task);
  EXPECT_EQ(std::tie(read.accountType, read.leaderboardName, read.forCredential, read.entryName, read.displayName,
                     read.score, read.isAscendent, read.replaceScoreIf, read.expirationDate, read.expirationDuration),
            std::tie(sent.accountType, sent.leaderboardName, sent.forCredential, sent.entryName, sent.displayName,
                     sent.score, sent.isAscendent, sent.replaceScoreIf, sent.expirationDate, sent.expirationDuration));
}

// The wire forms other than a member's own kind, and a struct that extends another's arguments:
// an unsigned count, a flag sent as "True" only when set, a JSON document as it stands.
struct Extended : Sample {
  std::int32_t limit = 0;
  bool alert = false;
  Json::Value owners;
  static constexpr auto Members() {
    return std::tuple_cat(Sample::Members(), std::make_tuple(NyraTaskArgs::UnsignedField("limit", &Extended::limit),
                                                             NyraTaskArgs::TrueTextField("alert", &Extended::alert),
                                                             NyraTaskArgs::Field("owners", &Extended::owners)));
  }
};

TEST(NyraTaskArgsTest, WritesTheOtherWireFormsAndTheBasesMembers) {
  Json::Value owners(Json::arrayValue);
  owners.append("a");
  Extended set;
  set.count = 2;
  set.text = "T";
  set.limit = 5;
  set.alert = true;
  set.owners = owners;
  const Json::Value params = NyraTaskArgs::ToTask(set);
  EXPECT_EQ(params["count"].asInt(), 2);
  EXPECT_EQ(params["text"].asString(), "T");
  EXPECT_EQ(params["limit"].type(), Json::uintValue);
  EXPECT_EQ(params["limit"].asUInt(), 5u);
  EXPECT_EQ(params["alert"].type(), Json::stringValue);
  EXPECT_EQ(params["alert"].asString(), "True");
  EXPECT_EQ(params["owners"], owners);
  // A negative count keeps its bits; an unset flag is left out.
  Extended unset;
  unset.limit = -1;
  const Json::Value other = NyraTaskArgs::ToTask(unset);
  EXPECT_EQ(other["limit"].asUInt(), 0xFFFFFFFFu);
  EXPECT_FALSE(other.isMember("alert"));
  EXPECT_TRUE(other["owners"].isNull());

  NyraTask task;
  task.params = params;
  const Extended read = NyraTaskArgs::FromTask<Extended>(task);
  EXPECT_EQ(std::tie(read.count, read.text, read.limit, read.alert),
            std::tie(set.count, set.text, set.limit, set.alert));
  EXPECT_EQ(read.owners, owners);
  task.params = other;
  EXPECT_EQ(NyraTaskArgs::FromTask<Extended>(task).limit, -1);
  EXPECT_FALSE(NyraTaskArgs::FromTask<Extended>(task).alert);
}

// A social connection queued by the public call reads back whole in the operation table's row,
// under the names the task has always carried.
TEST(NyraTaskArgsTest, SocialConnectionRoundTrips) {
  const Nyra_Movran::AddConnectionArgs sent{{{20, 14, "TU"}, 2}, "RC", "RA", true};
  NyraTask task;
  task.params = NyraTaskArgs::ToTask(sent);
  Json::Value expected;
  expected["accountType"] = 20;
  expected["targetAccountType"] = 14;
  expected["targetUsername"] = "TU";
  expected["connection_type"] = 2;
  expected["requester_credential"] = "RC";
  expected["required_approval"] = "RA";
  expected["alert_lumet"] = "True";
  EXPECT_EQ(task.params, expected);
  const auto read = NyraTaskArgs::FromTask<Nyra_Movran::AddConnectionArgs>(task);
  EXPECT_EQ(std::tie(read.accountType, read.targetAccountType, read.targetUsername, read.connectionType,
                     read.requesterCredential, read.requiredApproval, read.alert),
            std::tie(sent.accountType, sent.targetAccountType, sent.targetUsername, sent.connectionType,
                     sent.requesterCredential, sent.requiredApproval, sent.alert));
}

}  // namespace
