// An operation's typed queued arguments: written into the task under their names in their own
// kinds, and read back with the dispatcher's conversions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>

#include "online-client/core/NyraTask.h"
#include "online-client/core/NyraTaskArgs.h"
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

}  // namespace
