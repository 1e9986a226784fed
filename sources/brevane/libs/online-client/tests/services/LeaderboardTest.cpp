// The leaderboard front-end and its client against the loopback back end's leaderboard service:
// the request each operation sends, the parameter tests, the scopes, posts and reads of boards,
// and each fault of the back end, all under the secrets check.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "AuthFixture.h"
#include "testkit/LeaderboardBackEnd.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraResult.h"
#include "online-client/services/Nyra_Sorvel.h"
#include "online-client/services/Sorvel.h"
#include "testkit/OnlineBackEnd.h"
#include "vtwebtools/Codec.h"
#include "vtwebtools/Json.h"

namespace {

using online_test::AuthTest;
using online_test::LeaderboardBackEnd;
using testkit::HttpRecord;
using testkit::OnlineBackEnd;

class LeaderboardTest : public AuthTest {
 protected:
  void BeforeStart() override {
    backend_.SetAddress("leaderboard", "127.0.0.1:" + std::to_string(backend_.server.Port()));
    boards_ = nyra_->GetServices().Get<Nyra_Sorvel>();
  }

  std::string Me() { return "anonymous:" + AnonymousName(); }
  std::vector<HttpRecord> BoardRequests() {
    std::vector<HttpRecord> found;
    for (const HttpRecord& record : backend_.server.Requests())
      if (record.path.rfind("/leaderboards/", 0) == 0) found.push_back(record);
    return found;
  }
  // A handler request of account type 20 with the parameters of the JSON text.
  static NyraRequest Request(const char* json) {
    NyraRequest request;
    Json::Value params;
    EXPECT_EQ(vtwebtools::JsonReader::Parse(params, json), 0) << json;
    params["accountType"] = 20;
    request.State().params = params;
    return request;
  }
  // The parameter text after the access token.
  std::string AfterToken(const HttpRecord& record) {
    const std::string text = record.method == "POST" ? record.body : record.query;
    std::string prefix = "access_token=";
    vtwebtools::Codec::EncodeUrlRFC3986(Token(20), prefix);
    EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
    return text.substr(std::min(prefix.size(), text.size()));
  }

  LeaderboardBackEnd service_{backend_};
  Nyra_Sorvel* boards_ = nullptr;
};

TEST_F(LeaderboardTest, EachOperationSendsItsMethodPathAndParameters) {
  using Handler = std::function<std::int32_t(NyraRequest&)>;
  std::vector<NyraResponse> list;
  std::map<std::string, std::string> extras = {{"b", "2"}, {"a", "x y"}, {"c", ""}};
  const auto handle = [](const Handler& handler, const char* json, const std::map<std::string, std::string>& extra) {
    NyraRequest request = Request(json);
    request.State().extraFields = extra;
    return handler(request);
  };
  const struct {
    const char* name;
    std::function<std::int32_t()> call;
    const char* method;
    const char* path;
    const char* params;  // after the access token
    std::int32_t result;
  } cases[] = {
      {"2001 ascending, offset and limit 0 not sent",
       [&] {
         return handle([&](NyraRequest& r) { return boards_->HandleGetLeaderboardPage(r); },
                       R"({"sort": true, "name": "top runs", "limit": 0, "offset": 0})", {});
       },
       "GET", "/leaderboards/asc/top%20runs", "", 0},
      {"2001 descending with everything",
       [&] {
         return handle([&](NyraRequest& r) { return boards_->HandleGetLeaderboardPage(r); },
                       R"({"sort": false, "name": "a/b", "limit": 5, "offset": 3, "for_entry_id": "e 1"})", {});
       },
       "GET", "/leaderboards/desc/a%2Fb", "&offset=3&limit=5&for_entry_id=e%201", 0},
      {"2002",
       [&] {
         return handle([&](NyraRequest& r) { return boards_->HandleGetLeaderboardAroundEntry(r); },
                       R"({"sort": false, "name": "b", "entry_name": "x y", "limit": 3})", {});
       },
       "GET", "/leaderboards/desc/b/x%20y", "&limit=3", 404},
      {"2003",
       [&] {
         return handle([&](NyraRequest& r) { return boards_->HandleGetLeaderboardAroundMe(r); },
                       R"({"sort": true, "name": "b", "limit": 2})", {});
       },
       "GET", "/leaderboards/asc/b/me", "&limit=2", 0},
      {"2004 always descending",
       [&] {
         return handle([&](NyraRequest& r) { return boards_->HandleClearLeaderboard(r); }, R"({"name": "b"})", {});
       },
       "POST", "/leaderboards/desc/b/clear", "", 0},
      {"2004 public", [&] { return boards_->ClearLeaderboard(20, "b", false, {}, nullptr); }, "POST",
       "/leaderboards/desc/b/clear", "", 0},
      {"2005 offset 0 sent",
       [&] {
         return handle([&](NyraRequest& r) { return boards_->HandleGetLeaderboardFriends(r); },
                       R"({"sort": true, "name": "b", "limit": 0, "offset": 0, "around_me": true})", {});
       },
       "GET", "/leaderboards/asc/b/me/friends", "&offset=0&around_me=1", 0},
      {"2006 score 0 sent",
       [&] {
         return handle([&](NyraRequest& r) { return boards_->HandlePostScoreForCredential(r); },
                       R"({"sort": false, "name": "b", "score": 0, "display_name": "D", "entry_name": "e",
                           "credential": "facebook:1"})",
                       {});
       },
       "POST", "/leaderboards/desc/b/e", "&credential=facebook%3A1&score=0&display_name=D", 0},
      {"2007 negative score not sent, the date over the duration, extras last",
       [&] {
         return handle([&](NyraRequest& r) { return boards_->HandlePostScore(r); },
                       R"({"sort": true, "name": "b", "score": -5, "display_name": "D", "replace_score_if": "higher",
                           "expiration_date": "2026-12-31", "expiration_duration": "3600"})",
                       extras);
       },
       "POST", "/leaderboards/asc/b/me",
       "&display_name=D&replace_score_if=higher&expiration_date=2026-12-31&a=x%20y&b=2", 400},
      {"2007 public with the duration alone",
       [&] { return boards_->PostScore(20, "b", "D", 1, true, "", "", "3600", &extras, false, {}, nullptr); }, "POST",
       "/leaderboards/asc/b/me", "&score=1&display_name=D&expiration_duration=3600&a=x%20y&b=2", 0},
      {"2008",
       [&] {
         return handle([&](NyraRequest& r) { return boards_->HandleDeleteMyScore(r); },
                       R"({"sort": false, "name": "b"})", {});
       },
       "POST", "/leaderboards/desc/b/me/delete", "", 404},
      {"2009 the default profile name",
       [&] {
         return handle([&](NyraRequest& r) { return boards_->HandleGetLeaderboardByLocation(r); },
                       R"({"sort": false, "name": "b", "limit": 4, "distance": 10})", {});
       },
       "GET", "/leaderboards/desc/b/me/location", "&offset=0&limit=4&distance=10&profile_name=myprofile", 0},
      {"2010 defaults",
       [&] {
         return handle([&](NyraRequest& r) { return boards_->HandleGetLeaderboardBuckets(r); },
                       R"({"sort": true, "name": "b", "limit": 5})", {});
       },
       "GET", "/leaderboards/asc/b/buckets", "&offset=0&limit=5&tiebreak=true", 0},
      {"2010 given",
       [&] {
         return handle([&](NyraRequest& r) { return boards_->HandleGetLeaderboardBuckets(r); },
                       R"({"sort": true, "name": "b", "limit": 0, "offset": 2, "tiebreak": false, "tier": "gold"})",
                       {});
       },
       "GET", "/leaderboards/asc/b/buckets", "&offset=2&tiebreak=false&tier=gold", 0},
      {"2011",
       [&] {
         return handle([&](NyraRequest& r) { return boards_->HandleDeleteEntry(r); },
                       R"({"sort": false, "name": "b", "entry_name": "e"})", {});
       },
       "POST", "/leaderboards/desc/b/e/delete", "", 0},
      {"2001 public, offset 0 not sent",
       [&] { return boards_->GetLeaderboardPage(20, "b", &list, true, 0, 3, "", false, {}, nullptr); }, "GET",
       "/leaderboards/asc/b", "&limit=3", 0},
      {"2003 public", [&] { return boards_->GetLeaderboardAroundMe(20, "b", &list, false, 1, false, {}, nullptr); },
       "GET", "/leaderboards/desc/b/me", "&limit=1", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = BoardRequests().size();
    EXPECT_EQ(c.call(), c.result);
    const std::vector<HttpRecord> sent = BoardRequests();
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back().method, c.method);
    EXPECT_EQ(sent.back().path, c.path);
    EXPECT_EQ(AfterToken(sent.back()), c.params);
  }
}

TEST_F(LeaderboardTest, BadParametersFailWithMinus22AndSendNothing) {
  using Handler = std::function<std::int32_t(NyraRequest&)>;
  const struct {
    const char* name;
    Handler handler;
    const char* json;
  } cases[] = {
      {"bucket limit 6", [&](NyraRequest& r) { return boards_->HandleGetLeaderboardBuckets(r); },
       R"({"sort": true, "name": "b", "limit": 6})"},
      {"bucket limit -1", [&](NyraRequest& r) { return boards_->HandleGetLeaderboardBuckets(r); },
       R"({"sort": true, "name": "b", "limit": -1})"},
      {"2011 empty entry name", [&](NyraRequest& r) { return boards_->HandleDeleteEntry(r); },
       R"({"sort": true, "name": "b", "entry_name": ""})"},
      {"2005 without offset", [&](NyraRequest& r) { return boards_->HandleGetLeaderboardFriends(r); },
       R"({"sort": true, "name": "b", "limit": 1})"},
      {"sort as an integer", [&](NyraRequest& r) { return boards_->HandleGetLeaderboardAroundMe(r); },
       R"({"sort": 1, "name": "b", "limit": 1})"},
      {"score as a real", [&](NyraRequest& r) { return boards_->HandlePostScore(r); },
       R"({"sort": true, "name": "b", "score": 1.5, "display_name": "D"})"},
      {"limit past 32 bits", [&](NyraRequest& r) { return boards_->HandleGetLeaderboardPage(r); },
       R"({"sort": true, "name": "b", "limit": 4294967296})"},
      {"2006 without credential", [&](NyraRequest& r) { return boards_->HandlePostScoreForCredential(r); },
       R"({"sort": true, "name": "b", "score": 1, "display_name": "D", "entry_name": "e"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NyraRequest request = Request(c.json);
    EXPECT_EQ(c.handler(request), NyraResult::kBadParameter);
    EXPECT_EQ(request.State().error, NyraResult::kBadParameter);
    EXPECT_FALSE(request.IsParamsValid());
  }
  EXPECT_TRUE(BoardRequests().empty());
  EXPECT_EQ(backend_.Hits("/authorize"), 0u);

  // 2001 without an offset is sent without one.
  NyraRequest page = Request(R"({"sort": true, "name": "b", "limit": 1})");
  EXPECT_EQ(boards_->HandleGetLeaderboardPage(page), 0);
  ASSERT_EQ(BoardRequests().size(), 1u);
  EXPECT_EQ(AfterToken(BoardRequests()[0]), "&limit=1");
}

TEST_F(LeaderboardTest, FriendsGiveTheSocialRefusalAfterTheReadScopeWasGranted) {
  backend_.AddAccount(Me(), AnonymousPassword(), {"leaderboard_ro", "leaderboard"});
  NyraRequest page = Request(R"({"sort": false, "name": "b", "limit": 5})");
  ASSERT_EQ(boards_->HandleGetLeaderboardPage(page), 0);
  ASSERT_EQ(BoardRequests().size(), 1u);

  // "leaderboard_ro" answers from the store; the "social" authorisation's failure is the result.
  backend_.FailUnder("/authorize", 503);
  NyraRequest friends = Request(R"({"sort": false, "name": "b", "limit": 5, "offset": 0})");
  EXPECT_EQ(boards_->HandleGetLeaderboardFriends(friends), 503);
  EXPECT_EQ(friends.State().error, 503);
  std::vector<NyraResponse> list;
  EXPECT_EQ(boards_->GetLeaderboardFriends(20, "b", &list, false, 5, 0, false, false, {}, nullptr), 503);
  backend_.ClearFault("/authorize");
  EXPECT_EQ(BoardRequests().size(), 1u);

  // The server grants the read scope and refuses "social"; asked for again, "social" alone is 403.
  NyraRequest partly = Request(R"({"sort": false, "name": "b", "limit": 5, "offset": 0})");
  boards_->HandleGetLeaderboardFriends(partly);
  const std::size_t sent = BoardRequests().size();
  NyraRequest refused = Request(R"({"sort": false, "name": "b", "limit": 5, "offset": 0})");
  EXPECT_EQ(boards_->HandleGetLeaderboardFriends(refused), 403);
  EXPECT_EQ(boards_->GetLeaderboardFriends(20, "b", &list, false, 5, 0, false, false, {}, nullptr), 403);
  EXPECT_EQ(BoardRequests().size(), sent);
  EXPECT_TRUE(list.empty());
}

TEST_F(LeaderboardTest, APostedScoreComesBackWithItsFieldsInAPageRead) {
  NyraRequest mine = Request(R"({"sort": false, "name": "weekly", "score": 120, "display_name": "Runner",
                                 "replace_score_if": "higher"})");
  mine.State().extraFields = {{"character", "vexil"}, {"level", "3"}};
  ASSERT_EQ(boards_->HandlePostScore(mine), 0);
  ASSERT_EQ(boards_->PostScoreForCredential(20, "weekly", "facebook:9", "other", "Other", 200, false, "", "", "",
                                            nullptr, false, {}, nullptr),
            0);

  NyraRequest page = Request(R"({"sort": false, "name": "weekly", "limit": 10})");
  ASSERT_EQ(boards_->HandleGetLeaderboardPage(page), 0);
  ASSERT_EQ(page.State().responses.size(), 1u);
  EXPECT_EQ(page.State().responses[0].tag, Sorvel::kEntryRecord);
  const Json::Value& data = page.State().responses[0].value["data"];
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(data[0]["credential"].asString(), "facebook:9");
  const Json::Value& entry = data[1];
  EXPECT_EQ(entry["credential"].asString(), Me());
  EXPECT_EQ(entry["display_name"].asString(), "Runner");
  EXPECT_EQ(entry["score"].asInt(), 120);
  EXPECT_EQ(entry["index"].asInt(), 1);
  EXPECT_EQ(entry["rank"].asInt(), 2);
  EXPECT_EQ(entry["character"].asString(), "vexil");
  EXPECT_EQ(entry["level"].asString(), "3");

  // The public read appends to what the list holds.
  std::vector<NyraResponse> list = {NyraResponse{Json::Value("earlier"), 9}};
  ASSERT_EQ(boards_->GetLeaderboardAroundMe(20, "weekly", &list, false, 1, false, {}, nullptr), 0);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].tag, Sorvel::kEntryRecord);
  EXPECT_EQ(list[1].value["data"][0]["credential"].asString(), Me());
}

TEST_F(LeaderboardTest, AConditionalPostKeepsTheBetterScoreWith409) {
  const struct {
    bool ascending;
    const char* rule;
    int first, worse, better;
  } cases[] = {{false, "higher", 100, 90, 150}, {true, "lower", 50, 60, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    const auto post = [&](int score) {
      return boards_->PostScore(20, "race", "R", score, c.ascending, c.rule, "", "", nullptr, false, {}, nullptr);
    };
    const char* direction = c.ascending ? "asc" : "desc";
    EXPECT_EQ(post(c.first), 0);
    EXPECT_EQ(post(c.worse), 409);
    EXPECT_EQ(service_.Board(direction, "race").at(0).score, c.first);
    EXPECT_EQ(post(c.better), 0);
    EXPECT_EQ(service_.Board(direction, "race").at(0).score, c.better);
  }
  // Without a rule the post replaces.
  EXPECT_EQ(boards_->PostScore(20, "race", "R", 1, false, "", "", "", nullptr, false, {}, nullptr), 0);
  EXPECT_EQ(service_.Board("desc", "race").at(0).score, 1);
}

TEST_F(LeaderboardTest, EachFaultOfTheBackEndGivesItsCodeAndAReadKeepsAnEmptyList) {
  ASSERT_EQ(boards_->PostScore(20, "b", "R", 5, false, "", "", "", nullptr, false, {}, nullptr), 0);
  const struct {
    const char* name;
    OnlineBackEnd::Fault fault;
    std::int32_t result;
  } cases[] = {
      {"500", 500, 500},
      {"503", 503, 503},
      {"malformed JSON", OnlineBackEnd::Fault::MalformedJson(), -12},
      {"expired token", OnlineBackEnd::Fault::ExpiredToken(), 401},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    backend_.FailUnder("/leaderboards/desc/b", c.fault);
    NyraRequest page = Request(R"({"sort": false, "name": "b", "limit": 5})");
    page.State().responses = {NyraResponse{Json::Value("stale"), 4}};
    EXPECT_EQ(boards_->HandleGetLeaderboardPage(page), c.result);
    EXPECT_EQ(page.State().error, c.result);
    EXPECT_EQ(page.GetResultKind(), NyraRequest::kResultResponses);
    EXPECT_TRUE(page.State().responses.empty());
    NyraRequest post = Request(R"({"sort": false, "name": "b", "score": 7, "display_name": "R"})");
    const std::int32_t posted = boards_->HandlePostScore(post);
    EXPECT_EQ(posted, c.fault.kind == OnlineBackEnd::Fault::Kind::kMalformedJson ? 0 : c.result)
        << "a post reads no answer";
    backend_.ClearFault("/leaderboards/desc/b");
  }
  // An empty answer to a read has no body to parse.
  backend_.OnService("/leaderboards/desc/empty", "",
                     [](const HttpRecord&, const OnlineBackEnd::Grant&) { return testkit::HttpReply::Text(200, ""); });
  NyraRequest empty = Request(R"({"sort": false, "name": "empty", "limit": 5})");
  EXPECT_EQ(boards_->HandleGetLeaderboardPage(empty), NyraResult::kBadParameter);
  EXPECT_EQ(empty.GetResultKind(), NyraRequest::kResultResponses);
}

TEST_F(LeaderboardTest, AQueuedPostRunsOnTheWorkerAndAPublicCallWithoutLoginQueuesNothing) {
  std::vector<std::int32_t> delivered;
  NyraRequest post = Request(R"({"sort": false, "name": "q", "score": 3, "display_name": "Q"})");
  post.SetCallback([&](NyraRequest& done) { delivered.push_back(done.State().error); }, nullptr, false);
  ASSERT_EQ(boards_->HandlePostScore(post), 0);
  const auto record = [&](std::int32_t op, const std::string&, std::int32_t, void*) { delivered.push_back(op); };
  EXPECT_EQ(boards_->PostScore(kAccountFacebook, "q", "F", 1, false, "", "", "", nullptr, true, record, nullptr),
            NyraResult::kNotLoggedIn);
  ASSERT_EQ(boards_->ClearLeaderboard(20, "other", true, record, nullptr), 0);
  // A later call of the same worker starts after anything queued before it and goes to the server:
  // a queued post (refused at once, without a request) would be delivered first.
  while (std::count(delivered.begin(), delivered.end(), NyraOpCodes::kClearLeaderboard) == 0 ||
         std::count(delivered.begin(), delivered.end(), 0) == 0) {
    Nyra::DispatchPendingCallbacks();
    std::this_thread::yield();
  }
  EXPECT_EQ(delivered.size(), 2u);
  EXPECT_EQ(std::count(delivered.begin(), delivered.end(), NyraOpCodes::kPostScore), 0);
  ASSERT_EQ(service_.Board("desc", "q").size(), 1u);
  EXPECT_EQ(service_.Board("desc", "q")[0].credential, Me());
}

}  // namespace
