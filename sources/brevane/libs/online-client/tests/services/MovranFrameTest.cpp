// The social front-end's call frame against the loopback back end: parameter checks (exact JSON
// types, all run, a request once invalid stays invalid), the asynchronous road, carried tokens,
// requests without a stored token, statuses that pass through, the lazy start through the
// locator, the reading of answers, the fault plan, the caller-given address (op 4041) and the
// parameter builder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SocialFixture.h"
#include "online-client/core/NyraResult.h"
#include "online-client/services/Movran.h"
#include "online-client/services/Nyra_Keld.h"

namespace {

using online_test::SocialTest;
using testkit::HttpRecord;
using testkit::HttpReply;
using testkit::OnlineBackEnd;

class MovranFrameTest : public SocialTest {};

TEST_F(MovranFrameTest, MissingAndMistypedParametersFailOnceAfterEveryCheckAndSendNothing) {
  // Two required parameters missing: -22 once, nothing queued or sent, the request marked invalid.
  NyraRequest missing = Request(Json::Value(Json::objectValue));
  EXPECT_EQ(Social().HandleGetTrophies(missing), NyraResult::kBadParameter);
  EXPECT_FALSE(missing.IsParamsValid());
  EXPECT_EQ(missing.State().error, NyraResult::kBadParameter);

  // Exact JSON types: a signed integer for an unsigned parameter, an unsigned or a real for an
  // integer one, a number for a text.
  struct Case {
    const char* what;
    std::int32_t (Nyra_Movran::*handler)(NyraRequest&);
    Json::Value params;
  };
  Json::Value search;
  search["category"] = "race";
  search["limit"] = 10u;
  Json::Value signedLimit = search;
  signedLimit["limit"] = 10;
  Json::Value signedOffset = search;
  signedOffset["offset"] = 2;
  Json::Value awards;
  awards["event_id"] = "e1";
  awards["gifts"] = "g";
  awards["start_rank"] = 1u;
  awards["end_rank"] = 3u;
  Json::Value signedRank = awards;
  signedRank["end_rank"] = 3;
  Json::Value tournament;
  tournament["eventId"] = "e1";
  tournament["event_type"] = "t";
  tournament["leaderboard"] = "lb";
  Json::Value unsignedDelivery = tournament;
  unsignedDelivery["delivery"] = 1u;
  Json::Value wall;
  wall["object_id"] = "o";
  wall["text"] = "hi";
  wall["language"] = "en";
  Json::Value realType = wall;
  realType["object_type"] = 1.0;
  Json::Value textType = wall;
  textType["object_type"] = "1";
  Json::Value numericCredential;
  numericCredential["credential"] = 7;
  const Case cases[] = {
      {"signed limit", &Nyra_Movran::HandleSearchEvents, signedLimit},
      {"signed offset", &Nyra_Movran::HandleSearchEvents, signedOffset},
      {"signed end rank", &Nyra_Movran::HandleSetEventAwards, signedRank},
      {"unsigned delivery", &Nyra_Movran::HandleSetEventTournament, unsignedDelivery},
      {"object type 1.0", &Nyra_Movran::HandlePostToWall, realType},
      {"object type as text", &Nyra_Movran::HandlePostToWall, textType},
      {"credential as a number", &Nyra_Movran::HandleGetAccount, numericCredential},
  };
  for (const Case& c : cases) {
    NyraRequest request = Request(c.params);
    EXPECT_EQ((Social().*c.handler)(request), NyraResult::kBadParameter) << c.what;
    EXPECT_FALSE(request.IsParamsValid()) << c.what;
  }
  EXPECT_TRUE(SocialRequests().empty());
  EXPECT_EQ(backend_.Hits("/authorize"), 0u);

  // The well-typed forms go through.
  NyraRequest good = Request(search);
  EXPECT_EQ(Social().HandleSearchEvents(good), 0);
  EXPECT_EQ(SocialRequests().size(), 1u);
}

TEST_F(MovranFrameTest, ARequestOnceInvalidKeepsItsCodeWhenItsParametersAreMended) {
  NyraRequest request = Request(Json::Value(Json::objectValue));
  request.State().params["status_line"] = 5;
  ASSERT_EQ(Social().HandleSetStatusLine(request), NyraResult::kBadParameter);
  request.State().params["status_line"] = "racing";
  EXPECT_EQ(Social().HandleSetStatusLine(request), NyraResult::kBadParameter);
  // Also through the asynchronous road: refused at once, nothing queued.
  request.SetCallback([](NyraRequest&) {}, nullptr, false);
  EXPECT_EQ(Social().HandleSetStatusLine(request), NyraResult::kBadParameter);
  EXPECT_TRUE(SocialRequests().empty());
  EXPECT_TRUE(social_->Account(Me())["status_line"].isNull());
}

TEST_F(MovranFrameTest, AnAsynchronousRequestAnswersAtOnceAndCompletesOnDeliveryWithItsRecords) {
  Json::Value params;
  params["object_type"] = 0;
  params["object_id"] = "x";
  params["text"] = "first";
  params["language"] = "en";
  NyraRequest post = Request(params);
  ASSERT_EQ(Social().HandlePostToWall(post), 0);

  std::vector<std::int32_t> delivered;
  NyraRequest read = Request(params);
  read.SetCallback([&](NyraRequest& done) { delivered.push_back(done.State().error); }, nullptr, false);
  EXPECT_EQ(Social().HandleGetWall(read), 0);
  while (delivered.empty()) {
    Nyra::DispatchPendingCallbacks();
    std::this_thread::yield();
  }
  EXPECT_EQ(delivered, std::vector<std::int32_t>{0});
  ASSERT_EQ(read.State().responses.size(), 1u);
  EXPECT_EQ(read.State().responses[0].value["text"].asString(), "first");
  EXPECT_EQ(read.State().responses[0].tag, Nyra_Movran::kActivities);
  EXPECT_EQ(read.State().opCode, NyraOpCodes::kGetWall);
}

TEST_F(MovranFrameTest, ACarriedTokenIsSentWithoutAuthorisationAndWithoutAnAccountType) {
  ASSERT_EQ(Social().SetStatusLine(20, "ready", false, {}, nullptr), 0);
  const std::size_t grants = backend_.Hits("/authorize");
  std::string token;
  ASSERT_EQ(nyra_->GetServices().Get<Nyra_Keld>()->GetAccessToken(20, token), 0);

  // The community events' road: the account and the events read on requests that carry a token.
  social_->AddEvent("e1", [] {
    Json::Value e;
    e["name"] = "one";
    return e;
  }());
  social_->AddEvent("e2", [] {
    Json::Value e;
    e["name"] = "two";
    return e;
  }());
  NyraRequest events;
  events.State().accessToken = token;
  events.State().params["event_ids"] = "e1,e2";
  EXPECT_EQ(Social().HandleGetEvents(events), 0);
  ASSERT_EQ(events.State().responses.size(), 2u);
  EXPECT_EQ(events.State().responses[1].value["name"].asString(), "two");
  EXPECT_EQ(events.State().responses[0].tag, Nyra_Movran::kEvents);

  NyraRequest account;
  account.State().accessToken = token;
  account.State().params["credential"] = Me();
  EXPECT_EQ(Social().HandleGetAccount(account), 0);
  ASSERT_EQ(account.State().responses.size(), 1u);
  EXPECT_EQ(account.State().responses[0].value["status_line"].asString(), "ready");
  EXPECT_EQ(account.State().responses[0].tag, Nyra_Movran::kAccount);

  EXPECT_EQ(backend_.Hits("/authorize"), grants);
  EXPECT_FALSE(account.State().params.isMember("scope")) << "nothing was authorised";
  EXPECT_EQ(OnlineBackEnd::FormValue(Last().query, "access_token"), token);
}

TEST_F(MovranFrameTest, StatusesOtherThan200PassThroughAndAReadKeepsAnEmptyList) {
  backend_.FailUnder("/accounts/me/status_line", 201);
  EXPECT_EQ(Social().SetStatusLine(20, "s", false, {}, nullptr), 201);
  Json::Value params;
  params["status_line"] = "s";
  NyraRequest handled = Request(params);
  EXPECT_EQ(Social().HandleSetStatusLine(handled), 201);
  EXPECT_EQ(handled.State().error, 201);

  backend_.FailUnder("/accounts/me/trophies", 204);
  Json::Value trophies;
  trophies["credential"] = "me";
  trophies["game"] = "runner";
  NyraRequest read = Request(trophies);
  read.State().responses.push_back(NyraResponse{Json::Value("stale"), 1});
  EXPECT_EQ(Social().HandleGetTrophies(read), 204);
  EXPECT_TRUE(read.State().responses.empty());
  EXPECT_EQ(read.GetResultKind(), NyraRequest::kResultResponses);
}

TEST_F(MovranFrameTest, AnswersBecomeRecordsAndAnEmptyBodyIsNoAnswer) {
  struct Case {
    const char* body;
    std::int32_t result;
    std::size_t records;
  };
  const Case cases[] = {
      {"", NyraResult::kBadParameter, 0},
      {"null", 0, 0},
      {R"([{"id":"a"},{"id":"b"},{"id":"c"}])", 0, 3},
      {R"({"id":"a"})", 0, 1},
      {R"([{"id":"a"},)", -12, 0},
  };
  Json::Value params;
  params["object_type"] = 3;
  params["object_id"] = "g1";
  for (const Case& c : cases) {
    social_->Answer("/game_objects/g1/wall", HttpReply::Text(200, c.body, "application/json"));
    NyraRequest request = Request(params);
    EXPECT_EQ(Social().HandleGetWall(request), c.result) << c.body;
    EXPECT_EQ(request.State().responses.size(), c.records) << c.body;
    if (c.records == 3) {
      EXPECT_EQ(request.State().responses[2].value["id"].asString(), "c");
    }
    // The public call adds the same records but returns the service's result: a list read.
    std::vector<NyraResponse> list;
    EXPECT_EQ(Social().GetWall(20, &list, 3, "g1", "", "", false, {}, nullptr), 0) << c.body;
    EXPECT_EQ(list.size(), c.records) << c.body;
  }
}

// An authorisation that grants without a token: the social requests then go without one.
class TokenlessAuth final : public Nyra_Keld {
 public:
  using Nyra_Keld::Nyra_Keld;
  std::int32_t Authorize(const std::string&, std::int32_t, bool, const NyraCallback&, void*) override { return 0; }
  std::int32_t HandleAuthorize(NyraRequest&) override { return 0; }
};

class MovranTokenlessTest : public SocialTest {
 protected:
  void BeforeSocialStart() override { nyra_->GetServices().Set<Nyra_Keld>(std::make_unique<TokenlessAuth>(nyra_)); }
};

TEST_F(MovranTokenlessTest, WithoutAStoredTokenTheParametersStartWithTheirFirstAmpersand) {
  Json::Value params;
  params["status_line"] = "s";
  NyraRequest handled = Request(params);
  EXPECT_EQ(Social().HandleSetStatusLine(handled), 401) << "the back end wants a token";
  EXPECT_EQ(Last().body, "&status_line=s");
  EXPECT_EQ(Social().UpdateAccount(20, "", "fr", "", false, {}, nullptr), 401);
  EXPECT_EQ(Last().body, "&language=fr");
}

TEST_F(MovranFrameTest, APublicCallForAnAccountWithoutLoginQueuesNothing) {
  std::vector<NyraResponse> list;
  EXPECT_EQ(Social().GetWall(kAccountFacebook, &list, 0, "x", "", "", true, {}, nullptr), NyraResult::kNotLoggedIn);
  EXPECT_EQ(Social().SetStatusLine(kAccountFacebook, "s", false, {}, nullptr), NyraResult::kNotLoggedIn);
  EXPECT_TRUE(SocialRequests().empty());
}

class MovranStartTest : public SocialTest {
 protected:
  // The locator does not know "social" until the test says so.
  void BeforeSocialStart() override { backend_.SetAddress("social", ""); }
  std::size_t SocialLocates() {
    std::size_t count = 0;
    for (const HttpRecord& record : backend_.RequestsTo("/locate"))
      count += OnlineBackEnd::FormValue(record.query, "service") == "social" ? 1 : 0;
    return count;
  }
};

TEST_F(MovranStartTest, ALocatorWithoutTheServiceGivesMinusOneAndTheNextCallAsksAgain) {
  Json::Value params;
  params["status_line"] = "s";
  NyraRequest first = Request(params);
  EXPECT_EQ(Social().HandleSetStatusLine(first), -1);
  EXPECT_EQ(first.State().error, -1);
  EXPECT_FALSE(Social().MovranClient());
  const std::size_t asked = SocialLocates();
  EXPECT_GE(asked, 1u);

  backend_.SetAddress("social", "127.0.0.1:" + std::to_string(backend_.server.Port()));
  EXPECT_EQ(Social().SetStatusLine(20, "s", false, {}, nullptr), 0);
  EXPECT_GT(SocialLocates(), asked);
  EXPECT_TRUE(Social().MovranClient());
  const std::size_t after = SocialLocates();
  EXPECT_EQ(Social().SetStatusLine(20, "t", false, {}, nullptr), 0);
  EXPECT_EQ(SocialLocates(), after) << "a made client is kept";
}

TEST_F(MovranStartTest, FirstUsesOnTwoThreadsMakeOneClient) {
  backend_.SetAddress("social", "127.0.0.1:" + std::to_string(backend_.server.Port()));
  backend_.FailUnder("/locate", OnlineBackEnd::Fault::Hold());
  std::int32_t first = 1, second = 1;
  // The first asks the locator and is held there; the second comes while it waits.
  const std::size_t before = backend_.server.Requests().size();
  std::thread a([&] { first = Social().SetStatusLine(20, "a", false, {}, nullptr); });
  ASSERT_TRUE(backend_.server.WaitForRequests(before + 1, std::chrono::seconds(30)));
  std::thread b([&] { second = Social().SetStatusLine(20, "b", false, {}, nullptr); });
  backend_.ClearFault("/locate");
  backend_.ReleaseHeld();
  a.join();
  b.join();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(SocialLocates(), 1u);
  EXPECT_EQ(backend_.Hits("/accounts/me/status_line"), 2u);
}

TEST_F(MovranFrameTest, TheFaultPlanGivesItsCodes) {
  struct Case {
    const char* what;
    OnlineBackEnd::Fault fault;
    std::int32_t handler;
    std::int32_t publicCall;
  };
  const Case cases[] = {
      {"server error", OnlineBackEnd::Fault(500), 500, 500},
      {"not found", OnlineBackEnd::Fault(404), 404, 404},
      {"malformed JSON", OnlineBackEnd::Fault::MalformedJson(), -12, -12},
      {"an array", OnlineBackEnd::Fault::NotObject(), 0, 0},
      {"expired token", OnlineBackEnd::Fault::ExpiredToken(), 401, 401},
  };
  social_->AddEvent("e1", Json::Value(Json::objectValue));
  for (const Case& c : cases) {
    backend_.FailUnder("/events/e1", c.fault.Times(2));
    Json::Value params;
    params["eventId"] = "e1";
    NyraRequest request = Request(params);
    EXPECT_EQ(Social().HandleGetEvent(request), c.handler) << c.what;
    std::vector<NyraResponse> list;
    EXPECT_EQ(Social().GetEvent(20, &list, "e1", false, {}, nullptr), c.publicCall) << c.what;
    EXPECT_EQ(list.size(), c.publicCall == 0 ? 1u : 0u) << c.what;
    backend_.ClearFault("/events/e1");
  }
  // A refused token was dropped: the next read authorises anew and succeeds.
  Json::Value params;
  params["eventId"] = "e1";
  NyraRequest again = Request(params);
  EXPECT_EQ(Social().HandleGetEvent(again), 0);
}

// ---- Op 4041 ----

TEST_F(MovranFrameTest, AnHttpsAddressIsFetchedUnchangedWithGetAndNoToken) {
  backend_.server.On("/outside/news", HttpReply::Text(200, std::string("news\0bytes", 10)));
  const std::string url = backend_.server.BaseUrl() + "/outside/news?a=1&b=%20x";

  NyraRequest request;
  request.State().params["URL"] = url;
  EXPECT_EQ(Social().HandleSendUrlRequest(request), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(request.State().rawBytes.get()), request.State().rawLength),
            std::string("news\0bytes", 10));
  EXPECT_EQ(request.GetResultKind(), NyraRequest::kResultBytes);

  std::uint8_t* data = nullptr;
  std::int32_t size = -1;
  EXPECT_EQ(Social().SendUrlRequest(url, &data, &size, false, {}, nullptr), 0);
  const std::unique_ptr<std::uint8_t[]> owned(data);
  ASSERT_EQ(size, 10);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 4), "news");

  const std::vector<HttpRecord> sent = backend_.RequestsTo("/outside/news");
  ASSERT_EQ(sent.size(), 2u);
  for (const HttpRecord& record : sent) {
    EXPECT_EQ(record.method, "GET");
    EXPECT_EQ(record.target, "/outside/news?a=1&b=%20x");
    EXPECT_EQ(record.target.find("access_token"), std::string::npos);
  }
  EXPECT_EQ(backend_.Hits("/authorize"), 0u);
}

TEST_F(MovranFrameTest, AddressesOfOtherSchemesAreRefusedAndNothingIsRead) {
  const std::filesystem::path file = backend_.dir.Path() / "local-secret.txt";
  std::ofstream(file) << "local file contents";
  const std::string urls[] = {"file://" + file.string(),
                              "ftp://127.0.0.1:" + std::to_string(backend_.server.Port()) + "/x", "ldap://127.0.0.1/x",
                              "no scheme at all"};
  // Start-up traffic (locator, authorisation, configuration) may still arrive: only the social
  // routes count.
  const std::size_t before = SocialRequests().size();
  for (const std::string& url : urls) {
    NyraRequest request;
    request.State().params["URL"] = url;
    EXPECT_EQ(Social().HandleSendUrlRequest(request), NyraResult::kBadParameter) << url;
    EXPECT_FALSE(request.State().rawBytes) << url;
    std::uint8_t* data = nullptr;
    std::int32_t size = 0;
    EXPECT_EQ(Social().SendUrlRequest(url, &data, &size, false, {}, nullptr), NyraResult::kBadParameter) << url;
    EXPECT_EQ(data, nullptr) << url;
    EXPECT_EQ(Social().SendUrlRequest(url, &data, &size, true, {}, nullptr), NyraResult::kBadParameter) << url;
  }
  EXPECT_EQ(SocialRequests().size(), before);
}

// ---- The builder ----

TEST(MovranBuilder, TheParameterTextFollowsItsRules) {
  std::string text;
  std::map<std::string, std::string> extra{{"b", "2 2"}, {"a", ""}, {"ab", "x"}, {"k&v=1", "y"}};
  Movran::Query(text, "t/k")
      .Text("&t=", "")
      .Text("&s=", "a b")
      .Unsigned("&u=", 0)
      .Unsigned("&u=", 7)
      .Signed("&i=", 0)
      .Signed("&i=", -3)
      .Signed("&i=", 2)
      .Boolean("&b=", false)
      .Flag("&f=", false)
      .Flag("&f=", true)
      .Text("&r=", Movran::RequestTypeNames[3])
      .Extra(&extra);
  EXPECT_EQ(text, "access_token=t%2Fk&s=a%20b&u=7&i=2&b=False&f=True&&ab=x&b=2%202&k%26v%3D1=y");

  std::string tokenless;
  Movran::Query(tokenless, "").Text("&n=", "v");
  EXPECT_EQ(tokenless, "&n=v");

  // A segment with an empty value goes with its "/"; request type 3 adds no segment either.
  std::string path = "/accounts/me/requests";
  Movran::AppendSegment(path, Movran::RequestTypeNames[3]);
  Movran::AppendSegment(path, "");
  EXPECT_EQ(path, "/accounts/me/requests");
  Movran::AppendSegment(path, "a:b");
  EXPECT_EQ(path, "/accounts/me/requests/a%3Ab");

  EXPECT_TRUE(Movran::InTable(Movran::DeliveryTypeNames, 1));
  EXPECT_FALSE(Movran::InTable(Movran::DeliveryTypeNames, 2));
  EXPECT_FALSE(Movran::InTable(Movran::SocialObjectTypeNames, -1));
}

}  // namespace
