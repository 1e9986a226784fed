// An operation's typed queued arguments: written into the task under their names in their own
// kinds, and read back with the dispatcher's conversions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "online-client/core/NyraTask.h"
#include "online-client/core/NyraTaskArgs.h"
#include "online-client/services/Nyra_Domra.h"
#include "online-client/services/Nyra_Keld.h"
#include "online-client/services/Nyra_Movran.h"
#include "online-client/services/Nyra_Pilvo.h"
#include "online-client/services/Nyra_Quen.h"
#include "online-client/services/Nyra_Sorvel.h"
#include "online-client/services/Nyra_Tavik.h"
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

// Each member of the queued parameters as "name:kind=value" (kind: i signed, u unsigned, s text,
// b flag, j anything else), in the parameters' order.
std::string Describe(const Json::Value& params) {
  std::string all;
  for (const std::string& name : params.getMemberNames()) {
    const Json::Value& value = params[name];
    const char* kind = value.type() == Json::intValue       ? "i"
                       : value.type() == Json::uintValue    ? "u"
                       : value.type() == Json::stringValue  ? "s"
                       : value.type() == Json::booleanValue ? "b"
                                                            : "j";
    all += name + ":" + kind + "=" + (value.isArray() || value.isNull() ? std::string("-") : value.asString()) + " ";
  }
  return all;
}

// The parameters the services' public calls queue, with the names and kinds their tasks have
// always carried (the operation table and other code that queues tasks read them so).
TEST(NyraTaskArgsTest, EachServicesQueuedParametersKeepTheirNamesAndKinds) {
  Json::Value owners(Json::arrayValue);
  owners.append("o");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {Describe(NyraTaskArgs::ToTask(Nyra_Movran::FeedArgs{{{20, 14, "TU"}, 1}, "fr", "new"})),
       "accountType:i=20 connection_type:i=1 language:s=fr sort_type:s=new targetAccountType:i=14 "
       "targetUsername:s=TU "},
      {Describe(NyraTaskArgs::ToTask(Nyra_Movran::UpdateGroupArgs{{{20, "G"}, "N", "C", "D", 5, 4}, owners, {}})),
       "accountType:i=20 demote_owners:j=- group_category:s=C group_description:s=D group_id:s=G group_name:s=N "
       "member_limit:u=5 membership:i=4 promote_owners:j=- "},
      {Describe(NyraTaskArgs::ToTask(Nyra_Movran::AwardsArgs{{{20, "E"}, 1}, 10, "G", "P"})),
       "accountType:i=20 end_rank:u=10 eventId:s=E gift:s=G percentile:s=P start_rank:u=1 "},
      {Describe(NyraTaskArgs::ToTask(Nyra_Keld::RegisterDeviceArgs{14, "M", "C", "CO", "LA", "FW", 640, 480})),
       "accountType:i=14 carrier:s=C country:s=CO firmware:s=FW height:u=480 language:s=LA model:s=M width:u=640 "},
      {Describe(NyraTaskArgs::ToTask(Nyra_Keld::ScopedLoginArgs{{14, "U", "P"}, ""})),
       "accountType:i=14 password:s=P scope:s= username:s=U "},
      {Describe(NyraTaskArgs::ToTask(Nyra_Tavik::SetEtagDataArgs{{{{{14}, "K"}, 3, "FU"}, "D", 2}, "E"})),
       "Etag:s=E accountType:i=14 data:s=D forCredentials:i=3 forUsername:s=FU key:s=K visibility:i=2 "},
      {Describe(NyraTaskArgs::ToTask(Nyra_Tavik::MatchesArgs{{{14}, "M"}, "IF", -1})),
       "accountType:i=14 include_fields:s=IF limit:u=4294967295 matcherName:s=M "},
      {Describe(NyraTaskArgs::ToTask(Nyra_Pilvo::SendMessageArgs{{{14}, 2}, 6, "RU", "RL", 9, "PAY", false})),
       "accountType:i=14 delay:i=9 payload:s=PAY receiver_credential_type:i=6 receiver_username:s=RU "
       "replace_label:s=RL transport:i=2 "},
      {Describe(NyraTaskArgs::ToTask(Nyra_Quen::UploadArgs{{"AN"}, 14, 30, true, false})),
       "_override:b=true accountType:i=14 asset_name:s=AN dataSize:u=30 only_this_client:b=false "},
      {Describe(NyraTaskArgs::ToTask(Nyra_Domra::ConfigArgs{14, "PN", "CS", "SEL", "NOW", "E"})),
       "Etag:s=E accountType:i=14 clusters_space:s=CS now:s=NOW profile_name:s=PN selector:s=SEL "},
  };
  for (const auto& [written, expected] : cases) EXPECT_EQ(written, expected);
}

}  // namespace
