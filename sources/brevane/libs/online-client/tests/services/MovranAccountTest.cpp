// Accounts, status lines, walls with votes, feeds and trophies of the social front-end against the
// loopback back end: both entry points of each operation, what goes on the wire, and what comes
// back.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "SocialFixture.h"
#include "online-client/core/NyraResult.h"
#include "vtwebtools/Codec.h"

namespace {

using online_test::SocialTest;
using testkit::HttpRecord;
using testkit::HttpReply;
using testkit::OnlineBackEnd;

std::string Encoded(const std::string& text) {
  std::string out;
  vtwebtools::Codec::EncodeUrlRFC3986(text, out);
  return out;
}

class MovranAccountTest : public SocialTest {
 protected:
  Json::Value WallParams(Json::Value objectType, const std::string& objectId) {
    Json::Value params;
    params["object_type"] = objectType;
    params["object_id"] = objectId;
    return params;
  }
};

TEST_F(MovranAccountTest, TheAccountIsChangedAndReadBackThroughBothForms) {
  NyraRequest nothing = Request(Json::Value(Json::objectValue));
  EXPECT_EQ(Social().HandleUpdateAccount(nothing), 0);
  EXPECT_EQ(Last().method, "POST");
  EXPECT_EQ(Last().path, "/accounts/me");
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…") << "only the token";

  Json::Value params;
  params["username"] = "Runner One";
  params["language"] = "fr";
  params["country"] = "CA";
  NyraRequest update = Request(params);
  EXPECT_EQ(Social().HandleUpdateAccount(update), 0);
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&name=Runner%20One&language=fr&country=CA");
  EXPECT_EQ(Social().SetStatusLine(20, "on a run", false, {}, nullptr), 0);
  EXPECT_EQ(Social().UpdateAccount(20, "", "", "FR", false, {}, nullptr), 0);

  const Json::Value stored = social_->Account(Me());
  EXPECT_EQ(stored["name"].asString(), "Runner One");
  EXPECT_EQ(stored["country"].asString(), "FR");
  EXPECT_EQ(stored["status_line"].asString(), "on a run");

  // The handler reads the account by its credential into records of kind 27.
  Json::Value readParams;
  readParams["credential"] = Me();
  NyraRequest read = Request(readParams);
  EXPECT_EQ(Social().HandleGetAccount(read), 0);
  EXPECT_EQ(Last().method, "GET");
  ASSERT_EQ(read.State().responses.size(), 1u);
  EXPECT_EQ(read.State().responses[0].tag, Nyra_Movran::kAccount);
  EXPECT_EQ(read.State().responses[0].value["language"].asString(), "fr");

  // The public call builds the credential from the type's name, the colon encoded, and keeps the
  // whole answer as one record of kind 6.
  const std::string name = AnonymousName();
  std::vector<NyraResponse> list;
  EXPECT_EQ(Social().GetAccount(20, &list, 20, name, false, {}, nullptr), 0);
  EXPECT_EQ(Last().path, "/accounts/anonymous%3A" + Encoded(name));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].tag, Nyra_Movran::kAccounts);
  EXPECT_EQ(list[0].value["status_line"].asString(), "on a run");
}

TEST_F(MovranAccountTest, ThePublicAccountReadKeepsTheWholeAnswerOrNothing) {
  struct Case {
    const char* body;
    std::int32_t result;
    Json::Value kept;  // the one record's value; null with result -12 means no record
  };
  Json::Value array(Json::arrayValue);
  array.append(1);
  array.append(2);
  const Case cases[] = {
      {"[1,2]", 0, array},
      {"null", 0, Json::Value()},
      {"", -12, Json::Value()},
      {"{\"a\":", -12, Json::Value()},
  };
  for (const Case& c : cases) {
    social_->Answer("/accounts/anonymous%3Ax", HttpReply::Text(200, c.body, "application/json"));
    std::vector<NyraResponse> list{NyraResponse{Json::Value("before"), 0}};
    EXPECT_EQ(Social().GetAccount(20, &list, 20, "x", false, {}, nullptr), c.result) << c.body;
    ASSERT_EQ(list.size(), c.result == 0 ? 2u : 1u) << c.body;
    EXPECT_EQ(list[0].value.asString(), "before");
    if (c.result == 0) {
      EXPECT_EQ(list[1].value, c.kept) << c.body;
    }
  }
  // A target type outside the account types names no credential.
  std::vector<NyraResponse> list;
  EXPECT_EQ(Social().GetAccount(20, &list, 23, "x", false, {}, nullptr), NyraResult::kBadParameter);
  EXPECT_EQ(Social().GetAccount(20, &list, -1, "x", true, {}, nullptr), NyraResult::kBadParameter);
}

TEST_F(MovranAccountTest, WallsTakePostsAndVotesByObjectType) {
  Json::Value post = WallParams(2, "e 1");
  post["text"] = "see you there";
  post["language"] = "en";
  NyraRequest handled = Request(post);
  EXPECT_EQ(Social().HandlePostToWall(handled), 0);
  EXPECT_EQ(Last().path, "/events/e%201/wall");
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&text=see%20you%20there&language=en");
  EXPECT_EQ(Social().PostToWall(20, 2, "e 1", "bonjour", "fr", false, {}, nullptr), 0);

  // Without sort type and language only the token goes.
  NyraRequest read = Request(WallParams(2, "e 1"));
  EXPECT_EQ(Social().HandleGetWall(read), 0);
  EXPECT_EQ(Last().method, "GET");
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…");
  ASSERT_EQ(read.State().responses.size(), 2u);
  const std::string firstId = read.State().responses[0].value["id"].asString();

  std::vector<NyraResponse> french;
  EXPECT_EQ(Social().GetWall(20, &french, 2, "e 1", "", "fr", false, {}, nullptr), 0);
  ASSERT_EQ(french.size(), 1u);
  EXPECT_EQ(french[0].value["text"].asString(), "bonjour");
  EXPECT_EQ(french[0].tag, Nyra_Movran::kActivities);

  Json::Value vote = WallParams(2, "e 1");
  vote["activity_id"] = firstId;
  vote["activity_type"] = "like";
  NyraRequest voted = Request(vote);
  EXPECT_EQ(Social().HandleVoteWallActivity(voted), 0);
  EXPECT_EQ(Last().path, "/events/e%201/wall/" + firstId + "/vote");
  EXPECT_EQ(Social().VoteWallActivity(20, 2, "e 1", firstId, "", false, {}, nullptr), 0);
  EXPECT_EQ(social_->Wall("events/e 1")[0]["votes"].asInt(), 2);
  EXPECT_EQ(Social().VoteWallActivity(20, 2, "e 1", "missing", "", false, {}, nullptr), 404);

  // Each object type has its own walls.
  EXPECT_EQ(Social().PostToWall(20, 0, "me", "mine", "en", false, {}, nullptr), 0);
  EXPECT_EQ(Last().path, "/accounts/me/wall");
  EXPECT_EQ(Social().PostToWall(20, 1, "g", "ours", "en", false, {}, nullptr), 0);
  EXPECT_EQ(Last().path, "/groups/g/wall");
  EXPECT_EQ(Social().PostToWall(20, 3, "o", "its", "en", false, {}, nullptr), 0);
  EXPECT_EQ(Last().path, "/game_objects/o/wall");
}

TEST_F(MovranAccountTest, ObjectTypesOutsideTheTableAndOfOtherJsonTypesAreRefused) {
  const std::size_t sent = SocialRequests().size();
  for (const Json::Value& type :
       {Json::Value(4), Json::Value(-1), Json::Value(1.0), Json::Value("1"), Json::Value(1u)}) {
    Json::Value post = WallParams(type, "o");
    post["text"] = "t";
    post["language"] = "en";
    NyraRequest request = Request(post);
    EXPECT_EQ(Social().HandlePostToWall(request), NyraResult::kBadParameter) << type.toStyledString();
    Json::Value read = WallParams(type, "o");
    NyraRequest readRequest = Request(read);
    EXPECT_EQ(Social().HandleGetWall(readRequest), NyraResult::kBadParameter) << type.toStyledString();
  }
  std::vector<NyraResponse> list;
  EXPECT_EQ(Social().PostToWall(20, 4, "o", "t", "en", false, {}, nullptr), NyraResult::kBadParameter);
  EXPECT_EQ(Social().GetWall(20, &list, -1, "o", "", "", true, {}, nullptr), NyraResult::kBadParameter);
  EXPECT_EQ(Social().VoteWallActivity(20, 9, "o", "a", "", false, {}, nullptr), NyraResult::kBadParameter);
  EXPECT_EQ(SocialRequests().size(), sent);
}

TEST_F(MovranAccountTest, FeedsAddressTheirAccount) {
  ASSERT_EQ(Social().PostToWall(20, 1, "g", "one", "en", false, {}, nullptr), 0);
  ASSERT_EQ(Social().PostToWall(20, 1, "g", "two", "en", false, {}, nullptr), 0);

  struct Case {
    const char* user;
    std::int32_t connectionType;
    const char* path;
    const char* params;
  };
  const std::string me = AnonymousName();
  const Case cases[] = {
      {"", 0, "/accounts/me/feed", "access_token=…&sort_type=newest"},
      {"me", 2, "/accounts/me/feed", "access_token=…&sort_type=newest&connection_type=2"},
      {"x", -4, "/accounts/anonymous%3Ax/feed", "access_token=…&sort_type=newest"},
  };
  for (const Case& c : cases) {
    std::vector<NyraResponse> list;
    EXPECT_EQ(Social().GetFeed(20, &list, c.connectionType, 20, c.user, "", "newest", false, {}, nullptr), 0) << c.user;
    EXPECT_EQ(Last().path, c.path) << c.user;
    EXPECT_EQ(ParamsWithoutToken(Last()), c.params) << c.user;
    if (std::string(c.user) != "x") {
      ASSERT_EQ(list.size(), 2u);
      EXPECT_EQ(list[0].value["text"].asString(), "two");
    }
  }

  // The handler puts its credential into the path as it is; an empty one leaves "/accounts/" out.
  Json::Value params;
  params["credential"] = "";
  params["connection_type"] = 1;
  NyraRequest empty = Request(params);
  EXPECT_EQ(Social().HandleGetFeed(empty), 404);
  EXPECT_EQ(Last().path, "/feed");
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&connection_type=1");
  params["credential"] = Me();
  params.removeMember("connection_type");
  params["language"] = "en";
  NyraRequest mine = Request(params);
  EXPECT_EQ(Social().HandleGetFeed(mine), 0);
  EXPECT_EQ(mine.State().responses.size(), 2u);
  params["connection_type"] = 1u;
  NyraRequest unsignedType = Request(params);
  EXPECT_EQ(Social().HandleGetFeed(unsignedType), NyraResult::kBadParameter);
}

TEST_F(MovranAccountTest, TrophiesAreAddedWithTheirOwnScopeAndListedByGame) {
  Json::Value params;
  params["trophy_id"] = "first run";
  NyraRequest add = Request(params);
  EXPECT_EQ(Social().HandleAddTrophy(add), 201);
  EXPECT_EQ(Last().path, "/accounts/me/trophies");
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&trophy_id=first%20run");
  EXPECT_EQ(add.State().params["scope"].asString(), "social_trophies");
  EXPECT_EQ(LastGrantScope(), "social_trophies");
  EXPECT_EQ(Social().AddTrophy(20, "ten rings", false, {}, nullptr), 201);

  Json::Value missingGame;
  missingGame["credential"] = Me();
  NyraRequest refused = Request(missingGame);
  EXPECT_EQ(Social().HandleGetTrophies(refused), NyraResult::kBadParameter);

  missingGame["game"] = "runner";
  NyraRequest listed = Request(missingGame);
  EXPECT_EQ(Social().HandleGetTrophies(listed), 0);
  ASSERT_EQ(listed.State().responses.size(), 2u);
  EXPECT_EQ(listed.State().responses[1].value["trophy_id"].asString(), "ten rings");
  EXPECT_EQ(listed.State().responses[1].tag, Nyra_Movran::kTrophies);

  std::vector<NyraResponse> list;
  EXPECT_EQ(Social().GetTrophies(20, &list, 20, AnonymousName(), "runner", false, {}, nullptr), 0);
  EXPECT_EQ(OnlineBackEnd::FormValue(Last().query, "game"), "runner");
  EXPECT_EQ(list.size(), 2u);
}

TEST_F(MovranAccountTest, AQueuedPublicCallFillsTheCallersListBeforeItsCallback) {
  ASSERT_EQ(Social().PostToWall(20, 3, "o", "queued", "en", false, {}, nullptr), 0);
  std::vector<NyraResponse> list;
  std::vector<std::int32_t> delivered;
  const NyraCallback callback = [&](std::int32_t opCode, const std::string&, std::int32_t error, void*) {
    delivered.push_back(opCode);
    delivered.push_back(error);
  };
  EXPECT_EQ(Social().GetWall(20, &list, 3, "o", "", "", true, callback, nullptr), 0);
  while (delivered.empty()) {
    Nyra::DispatchPendingCallbacks();
    std::this_thread::yield();
  }
  EXPECT_EQ(delivered, (std::vector<std::int32_t>{NyraOpCodes::kGetWall, 0}));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].value["text"].asString(), "queued");
}

}  // namespace
