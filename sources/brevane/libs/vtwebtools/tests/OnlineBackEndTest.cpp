// The online services' back end of the tests (testkit::OnlineBackEnd), reached through the HTTP
// layer over TLS as the online client reaches it: the auth grants over its account table, the
// password check, the token check of service routes and each fault of the plan. The layer's ticks
// and its stall limit run on the test's clock.
#include <gtest/gtest.h>
#include <json/value.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testkit/ManualClock.h"
#include "testkit/OnlineBackEnd.h"
#include "vtwebtools/Json.h"
#include "vtwebtools/Result.h"
#include "vtwebtools/UrlConnection.h"
#include "vtwebtools/UrlRequest.h"
#include "vtwebtools/UrlResponse.h"
#include "vtwebtools/VtWebTools.h"

namespace {

using namespace std::chrono_literals;
using testkit::HttpRecord;
using testkit::HttpReply;
using testkit::OnlineBackEnd;
using vtwebtools::UrlConnection;
using vtwebtools::UrlRequest;

struct Answer {
  std::int32_t error = 0;  // the layer's code of the transfer
  std::int64_t status = 0;
  std::string body;
  Json::Value json;  // the body, when it parses
};

class OnlineBackEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(backend_.Ok());
    vtwebtools::VtWebToolsSettings settings;
    settings.useUpdateThread = false;
    settings.clock = &clock_;
    settings.caCertificatePath = backend_.certificates.CaFile();
    ASSERT_EQ(layer_.Initialize(settings), vtwebtools::kSuccess);
    backend_.SetTimeSource([this] { return now_.load(); });
  }

  // Starts one exchange; Finish ticks the layer until it has ended.
  UrlConnection Start(std::int32_t method, const std::string& target, const std::string& data = {}) {
    UrlConnection connection = layer_.CreateUrlConnection();
    UrlRequest request = layer_.CreateUrlRequest();
    EXPECT_EQ(request.SetUrl((backend_.server.BaseUrl() + target).c_str(), 0), vtwebtools::kSuccess);
    EXPECT_EQ(request.SetMethod(method), vtwebtools::kSuccess);
    EXPECT_EQ(request.SetData(data), vtwebtools::kSuccess);
    EXPECT_EQ(connection.StartRequest(request), vtwebtools::kSuccess);
    return connection;
  }
  Answer Finish(UrlConnection& connection) {
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (connection.IsRunning() && std::chrono::steady_clock::now() < limit) {
      layer_.Update();
      std::this_thread::yield();
    }
    EXPECT_FALSE(connection.IsRunning()) << "the exchange ended in time";
    Answer answer;
    answer.error = connection.GetLastError();
    if (answer.error == vtwebtools::kSuccess) {
      answer.status = connection.GetUrlResponse().GetResponseCode();
      connection.GetUrlResponse().GetData(answer.body);
      vtwebtools::JsonReader::Parse(answer.json, answer.body);
    }
    return answer;
  }
  // Ticks the layer until the server has received that many requests in all.
  bool TickUntilArrived(std::size_t count) {
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (backend_.server.Requests().size() < count) {
      if (std::chrono::steady_clock::now() > limit) return false;
      layer_.Update();
      std::this_thread::yield();
    }
    return true;
  }
  Answer Send(std::int32_t method, const std::string& target, const std::string& data = {}) {
    UrlConnection connection = Start(method, target, data);
    return Finish(connection);
  }
  Answer Grant(const std::string& credential, const std::string& password, const std::string& scope) {
    std::string body = "client_id=game&username=" + credential + "&password=" + password + "&grant_type=password";
    if (!scope.empty()) body += "&scope=" + scope;
    return Send(UrlRequest::kMethodPost, "/authorize", body);
  }
  Answer Storage(const std::string& token) {
    return Send(UrlRequest::kMethodGet, "/data/me/k", "access_token=" + token);
  }

  std::atomic<std::int64_t> now_{1'700'000'000};
  testkit::ManualClock clock_;
  OnlineBackEnd backend_;
  vtwebtools::VtWebTools layer_;
};

TEST_F(OnlineBackEndTest, PasswordGrantsOverTheAccountTable) {
  backend_.AddAccount("facebook:ann", "pw-ann", {}, "hbr-ann");
  backend_.AddAccount("facebook:bob", "pw-bob", {"storage", "auth"});
  const struct {
    const char* credential;
    const char* password;
    const char* scope;  // as sent, percent-encoded
    std::int64_t status;
    const char* granted;  // the answer's "scope"; null: no member
  } cases[] = {
      {"facebook:ann", "pw-ann", "social%20storage", 200, "social storage"},
      {"facebook:ann", "pw-ann", "storage%20storage", 200, "storage"},
      {"facebook:ann", "pw-ann", "", 200, nullptr},
      {"facebook:bob", "pw-bob", "social%20storage%20auth", 200, "auth storage"},  // a part
      {"facebook:bob", "pw-bob", "social", 403, nullptr},                          // no part at all
      {"facebook:ann", "pw-bob", "storage", 401, nullptr},
      {"facebook:ann", "", "storage", 401, nullptr},
      {"facebook:cid", "pw", "storage", 404, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.credential) + " " + c.password + " " + c.scope);
    const Answer answer = Grant(c.credential, c.password, c.scope);
    ASSERT_EQ(answer.error, vtwebtools::kSuccess);
    EXPECT_EQ(answer.status, c.status);
    if (c.status != 200) {
      EXPECT_FALSE(answer.json.isMember("access_token"));
      continue;
    }
    EXPECT_TRUE(answer.json["access_token"].isString());
    EXPECT_EQ(answer.json["token_type"].asString(), "bearer");
    EXPECT_TRUE(answer.json["refresh_token"].isString());
    EXPECT_EQ(answer.json["expires_in"].asInt64(), 7200);
    EXPECT_EQ(answer.json.isMember("scope"), c.granted != nullptr);
    if (c.granted) {
      EXPECT_EQ(answer.json["scope"].asString(), c.granted);
    }
  }
  EXPECT_EQ(Grant("facebook:ann", "pw-ann", "storage").json["hbr_id"].asString(), "hbr-ann");

  // Each grant is a new token; the grants list them in order.
  const std::vector<OnlineBackEnd::Grant> grants = backend_.Grants();
  ASSERT_EQ(grants.size(), 5u);
  std::set<std::string> tokens;
  for (const auto& grant : grants) tokens.insert(grant.accessToken);
  EXPECT_EQ(tokens.size(), grants.size());
  EXPECT_EQ(grants[3].credential, "facebook:bob");
  EXPECT_EQ(grants[3].scopes, (std::set<std::string>{"auth", "storage"}));
  EXPECT_EQ(grants[3].expiresAt, now_.load() + 7200);

  EXPECT_EQ(Send(UrlRequest::kMethodGet, "/authorize", "grant_type=password").status, 405);
  EXPECT_EQ(Send(UrlRequest::kMethodPost, "/authorize", "grant_type=magic").status, 400);
}

TEST_F(OnlineBackEndTest, AnAnonymousAccountSignsUpAtItsFirstGrantUnlessTurnedOff) {
  EXPECT_EQ(Grant("anonymous:dev1", "first", "storage").status, 200);
  EXPECT_EQ(Grant("anonymous:dev1", "other", "storage").status, 401) << "held to the password it came with";
  EXPECT_EQ(Grant("anonymous:", "x", "storage").status, 404) << "no account without a name";
  backend_.SetAnonymousSignUp(false);
  EXPECT_EQ(Grant("anonymous:dev2", "first", "storage").status, 404);
  EXPECT_EQ(Grant("anonymous:dev1", "first", "storage").status, 200);
}

TEST_F(OnlineBackEndTest, RefreshTokenAndTransferCodeGrants) {
  backend_.AddAccount("google:cy", "pw-cy", {}, "hbr-cy");
  const Answer first = Grant("google:cy", "pw-cy", "storage%20social");
  ASSERT_EQ(first.status, 200);
  const std::string refresh = first.json["refresh_token"].asString();

  const Answer same = Send(UrlRequest::kMethodPost, "/authorize", "grant_type=refresh_token&refresh_token=" + refresh);
  EXPECT_EQ(same.status, 200);
  EXPECT_EQ(same.json["scope"].asString(), "social storage") << "the scopes of the earlier grant";
  EXPECT_NE(same.json["access_token"].asString(), first.json["access_token"].asString());
  const Answer narrower = Send(UrlRequest::kMethodPost, "/authorize",
                               "grant_type=refresh_token&refresh_token=" + refresh + "&scope=storage");
  EXPECT_EQ(narrower.json["scope"].asString(), "storage");
  EXPECT_EQ(Send(UrlRequest::kMethodPost, "/authorize", "grant_type=refresh_token&refresh_token=rt.unknown").status,
            401);

  backend_.AddTransferCode("code-1", "google:cy");
  const std::string transfer = "grant_type=transfer_code&scope=auth&client_id=game&transfer_code=code-1";
  const Answer moved = Send(UrlRequest::kMethodPost, "/authorize", transfer);
  EXPECT_EQ(moved.status, 200);
  EXPECT_EQ(moved.json["scope"].asString(), "auth");
  EXPECT_EQ(moved.json["hbr_id"].asString(), "hbr-cy");
  EXPECT_EQ(backend_.Grants().back().credential, "google:cy");
  EXPECT_EQ(Send(UrlRequest::kMethodPost, "/authorize", transfer).status, 401) << "a code works once";
}

TEST_F(OnlineBackEndTest, PasswordCheckByCredentialPath) {
  backend_.AddAccount("anonymous:ab", "p@ss word");
  backend_.AddAccount("game center:a b", "pw");
  backend_.AddAccount("facebook:", "empty-name");
  const struct {
    const char* target;
    std::int64_t status;
  } cases[] = {
      {"/anonymous:ab/authenticate?password=p%40ss%20word&client_id=game", 200},
      {"/anonymous:ab/authenticate?password=p%40ss&client_id=game", 401},
      {"/anonymous:ab/authenticate", 401},
      {"/anonymous:zz/authenticate?password=p%40ss%20word", 404},
      {"/game%20center:a%20b/authenticate?password=pw", 200},
      {"/facebook/authenticate?password=empty-name", 200},
      {"/x/anonymous:ab/authenticate?password=p%40ss%20word", 404},  // not a route
  };
  for (const auto& c : cases) EXPECT_EQ(Send(UrlRequest::kMethodGet, c.target).status, c.status) << c.target;
}

TEST_F(OnlineBackEndTest, ServiceRoutesRunBehindTheTokenCheck) {
  backend_.AddAccount("facebook:ann", "pw-ann", {"storage", "social"});
  std::vector<std::string> served;
  backend_.OnServiceUnder("/data/", "storage", [&](const HttpRecord& record, const OnlineBackEnd::Grant& grant) {
    served.push_back(record.path + " for " + grant.credential);
    return HttpReply::Text(200, "{\"v\":1}", "application/json");
  });
  backend_.OnServiceUnder("/data/open/", "",
                          [](const HttpRecord&, const OnlineBackEnd::Grant&) { return HttpReply::Text(200, "open"); });
  backend_.OnService("/profiles/me", "message", [](const HttpRecord&, const OnlineBackEnd::Grant&) {
    return HttpReply::Text(200, "{}", "application/json");
  });
  const std::string storage = Grant("facebook:ann", "pw-ann", "storage").json["access_token"].asString();
  const std::string social = Grant("facebook:ann", "pw-ann", "social").json["access_token"].asString();

  EXPECT_EQ(Storage(storage).status, 200);
  EXPECT_EQ(Send(UrlRequest::kMethodPost, "/data/me/k", "v=1&access_token=" + storage).status, 200) << "form body";
  EXPECT_EQ(served, (std::vector<std::string>{"/data/me/k for facebook:ann", "/data/me/k for facebook:ann"}));
  EXPECT_EQ(Storage("").status, 401);
  EXPECT_EQ(Storage("at.unknown").status, 401);
  EXPECT_EQ(Storage(social).status, 403) << "a token without the route's scope";
  EXPECT_EQ(Send(UrlRequest::kMethodGet, "/data/open/x", "access_token=" + social).body, "open") << "longest prefix";
  EXPECT_EQ(Send(UrlRequest::kMethodGet, "/profiles/me", "access_token=" + storage).status, 403);
  EXPECT_EQ(Send(UrlRequest::kMethodGet, "/profiles/other", "access_token=" + storage).status, 404);

  // The server lifetime on the test's time source, and tokens expired early.
  now_ += 7199;
  EXPECT_EQ(Storage(storage).status, 200);
  now_ += 1;
  EXPECT_EQ(Storage(storage).status, 401);
  backend_.SetTokenLifetime(60);
  const Answer shortLived = Grant("facebook:ann", "pw-ann", "storage");
  EXPECT_EQ(shortLived.json["expires_in"].asInt64(), 60);
  const std::string fresh = shortLived.json["access_token"].asString();
  EXPECT_EQ(Storage(fresh).status, 200);
  backend_.ExpireToken(fresh);
  EXPECT_EQ(Storage(fresh).status, 401);
  const std::string again = Grant("facebook:ann", "pw-ann", "storage").json["access_token"].asString();
  backend_.ExpireTokens("facebook:ann");
  EXPECT_EQ(Storage(again).status, 401);
  EXPECT_EQ(Storage(Grant("facebook:ann", "pw-ann", "storage").json["access_token"].asString()).status, 200)
      << "a grant after the expiry is good";
}

// Each fault of the plan on "/authorize": what the caller sees, and that the plan lets go again.
TEST_F(OnlineBackEndTest, EachFaultOfThePlanAnswersInPlaceOfTheRoute) {
  backend_.AddAccount("facebook:ann", "pw-ann");
  const std::string token = Grant("facebook:ann", "pw-ann", "storage").json["access_token"].asString();
  backend_.OnServiceUnder(
      "/data/", "", [](const HttpRecord&, const OnlineBackEnd::Grant&) { return HttpReply::Text(200, "served"); });
  const struct {
    const char* name;
    OnlineBackEnd::Fault fault;
    std::int32_t error;
    std::int64_t status;
    bool parses;
    bool object;
  } cases[] = {
      {"500", 500, vtwebtools::kSuccess, 500, false, false},
      {"503", 503, vtwebtools::kSuccess, 503, false, false},
      {"malformed", OnlineBackEnd::Fault::MalformedJson(), vtwebtools::kSuccess, 200, false, false},
      {"not an object", OnlineBackEnd::Fault::NotObject(), vtwebtools::kSuccess, 200, true, false},
      {"expired token", OnlineBackEnd::Fault::ExpiredToken(), vtwebtools::kSuccess, 401, true, true},
      {"wrong name", OnlineBackEnd::Fault::WrongName(), vtwebtools::kErrorTlsConnect, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t grants = backend_.Grants().size();
    backend_.FailUnder("/authorize", c.fault);
    const Answer answer = Grant("facebook:ann", "pw-ann", "storage");
    EXPECT_EQ(answer.error, c.error);
    EXPECT_EQ(answer.status, c.status);
    Json::Value parsed;
    EXPECT_EQ(vtwebtools::JsonReader::Parse(parsed, answer.body) == vtwebtools::kSuccess && !answer.body.empty(),
              c.parses);
    EXPECT_EQ(parsed.isObject(), c.object);
    EXPECT_FALSE(parsed.isObject() && parsed.isMember("access_token"));
    EXPECT_EQ(backend_.Grants().size(), grants) << "no token handed out";
    EXPECT_EQ(Storage(token).status, 200) << "other routes keep working";
    backend_.ClearFault("/authorize");
    EXPECT_EQ(Grant("facebook:ann", "pw-ann", "storage").status, 200) << "healthy again";
  }

  // The expired-token fault on a service route expires the token it was sent.
  backend_.FailUnder("/data/", OnlineBackEnd::Fault::ExpiredToken().Times(1));
  EXPECT_EQ(Storage(token).status, 401);
  EXPECT_EQ(Storage(token).status, 401) << "the token stays expired after the fault";
  EXPECT_TRUE(backend_.Grants().front().expired);

  // A counted fault, and the longest prefix winning.
  backend_.FailUnder("/auth", 500);
  backend_.FailUnder("/authorize", OnlineBackEnd::Fault(503).Times(2));
  EXPECT_EQ(Grant("facebook:ann", "pw-ann", "storage").status, 503);
  EXPECT_EQ(Grant("facebook:ann", "pw-ann", "storage").status, 503);
  EXPECT_EQ(Grant("facebook:ann", "pw-ann", "storage").status, 500);
  backend_.ClearFault("/auth");
  EXPECT_EQ(Grant("facebook:ann", "pw-ann", "storage").status, 200);
}

// A held answer outlasts the layer's stall limit on the driven clock; a later one is released.
TEST_F(OnlineBackEndTest, AHeldAnswerStallsTheTransferUntilReleased) {
  backend_.AddAccount("facebook:ann", "pw-ann");
  backend_.FailUnder("/authorize", OnlineBackEnd::Fault::Hold());
  UrlConnection stalled = Start(UrlRequest::kMethodPost, "/authorize",
                                "username=facebook:ann&password=pw-ann&grant_type=password&scope=storage");
  ASSERT_TRUE(TickUntilArrived(1));
  for (int i = 0; i < 20; ++i) layer_.Update();
  EXPECT_TRUE(stalled.IsRunning()) << "nothing arrives while held";
  clock_.Advance(600'001);
  const Answer aborted = Finish(stalled);
  EXPECT_EQ(aborted.error, vtwebtools::kErrorAborted);

  UrlConnection released = Start(UrlRequest::kMethodPost, "/authorize",
                                 "username=facebook:ann&password=pw-ann&grant_type=password&scope=storage");
  ASSERT_TRUE(TickUntilArrived(2));
  backend_.ReleaseHeld();
  const Answer answer = Finish(released);
  EXPECT_EQ(answer.status, 200);
  EXPECT_TRUE(answer.json["access_token"].isString());
  backend_.ClearFault("/authorize");
  backend_.ReleaseHeld();
}

TEST(OnlineBackEndForm, FieldsAreReadInOrderAndDecoded) {
  using Fields = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(OnlineBackEnd::FormFields("a=1&b=x%20y&&c&d=%zz+%2B&e=%4"),
            (Fields{{"a", "1"}, {"b", "x y"}, {"c", ""}, {"d", "%zz +"}, {"e", "%4"}}));
  EXPECT_EQ(OnlineBackEnd::FormValue("scope=social%20storage&scope=x", "scope"), "social storage");
  EXPECT_EQ(OnlineBackEnd::FormValue("scope=x", "password"), "");
}

}  // namespace
