// The authentication service: the reading of "/authorize" answers, the token store with its scope
// lifetimes, authorisation of account types for scopes and the logins, against the loopback back
// end over HTTPS.
#include <gtest/gtest.h>
#include <json/value.h>

#include <atomic>
#include <initializer_list>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AuthFixture.h"
#include "online-client/core/NyraAccounts.h"
#include "online-client/core/NyraResult.h"
#include "online-client/services/Keld.h"
#include "online-client/services/Nyra_Keld.h"
#include "testkit/OnlineBackEnd.h"
#include "vtwebtools/Json.h"

namespace {

using online_test::AuthTest;
using testkit::OnlineBackEnd;

// ---- The answer reader ----

TEST(KeldAnswers, AnAnswerGrantsRefusesAndTakesItsTokenOrChangesNothing) {
  const std::int64_t now = 5000;
  const struct {
    const char* answer;
    std::set<std::string> wanted;
    std::int32_t result;
    std::set<std::string> granted;  // after the answer (the record held "old" granted before)
    std::set<std::string> refused;
    const char* hbr;  // the hbr id after the answer ("kept": unchanged)
  } cases[] = {
      {R"({"access_token":"T","token_type":"bearer","scope":"a","hbr_id":"H"})",
       {"a", "b"},
       0,
       {"a", "old"},
       {"b"},
       "H"},
      {R"({"access_token":"T","token_type":"bearer"})", {"a", "b"}, 0, {"a", "b", "old"}, {}, ""},
      {R"({"access_token":"T","token_type":"bearer","scope":7,"hbr_id":1})", {"a"}, 0, {"a", "old"}, {}, ""},
      {R"({"access_token":"T","token_type":"bearer","scope":"old"})", {"old", "x"}, 0, {"old"}, {"x"}, ""},
      // Asked without a scope: what the answer names, else the grant itself under the empty name.
      {R"({"access_token":"T","token_type":"bearer"})", {}, 0, {"", "old"}, {}, ""},
      {R"({"access_token":"T","token_type":"bearer","scope":"d"})", {}, 0, {"d", "old"}, {}, ""},
      // Refused whole: nothing changes.
      {R"({"access_token":"T","scope":"a"})", {"a"}, -34, {"old"}, {}, "kept"},
      {R"({"access_token":1,"token_type":"bearer"})", {"a"}, -34, {"old"}, {}, "kept"},
      {R"({"token_type":"bearer"})", {"a"}, -34, {"old"}, {}, "kept"},
      {R"(["access_token","token_type"])", {"a"}, -12, {"old"}, {}, "kept"},
      {R"("text")", {"a"}, -12, {"old"}, {}, "kept"},
      {"null", {"a"}, -12, {"old"}, {}, "kept"},
      {R"({"access_token":"T",)", {"a"}, -12, {"old"}, {}, "kept"},
      {"", {"a"}, -12, {"old"}, {}, "kept"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Keld::TokenInfo record;
    record.accessToken = "OLD";
    record.grantedScopes["old"] = 1;
    std::string hbr = "before";
    EXPECT_EQ(Keld::ReadAuthorizeAnswer(c.answer, c.wanted, now, record, hbr), c.result);
    std::set<std::string> granted, refused;
    for (const auto& [name, time] : record.grantedScopes) granted.insert(name);
    for (const auto& [name, time] : record.refusedScopes) refused.insert(name);
    EXPECT_EQ(granted, c.granted);
    EXPECT_EQ(refused, c.refused);
    EXPECT_EQ(record.accessToken, c.result == 0 ? "T" : "OLD");
    EXPECT_EQ(hbr, std::string(c.hbr) == "kept" ? "before" : c.hbr);
    if (c.result == 0) {
      for (const std::string& name : c.wanted) {
        if (granted.count(name)) {
          EXPECT_EQ(record.grantedScopes[name], now) << name;
        }
      }
    }
  }
}

TEST(KeldAnswers, TheTokenFieldsOfAnAcceptedAnswer) {
  Keld::TokenInfo record;
  record.refreshToken = "R0";
  record.approvals["x"] = 1;
  std::string hbr;
  ASSERT_EQ(Keld::ReadAuthorizeAnswer(R"({"access_token":"T","token_type":"mac","refresh_token":5,"approvals":[1]})",
                                      {"a"}, 1, record, hbr),
            0);
  EXPECT_EQ(record.tokenType, "mac");
  EXPECT_EQ(record.refreshToken, "") << "not a text";
  EXPECT_TRUE(record.approvals.isNull()) << "not an object";
  ASSERT_EQ(Keld::ReadAuthorizeAnswer(
                R"({"access_token":"T","token_type":"bearer","refresh_token":"R1","approvals":{"k":true}})", {"a"}, 1,
                record, hbr),
            0);
  EXPECT_EQ(record.refreshToken, "R1");
  EXPECT_TRUE(record.approvals["k"].asBool());
  // A grant of a scope refused before replaces the refusal.
  record.refusedScopes["a"] = 1;
  ASSERT_EQ(
      Keld::ReadAuthorizeAnswer(R"({"access_token":"T","token_type":"bearer","scope":"a"})", {"a"}, 9, record, hbr), 0);
  EXPECT_EQ(record.refusedScopes.count("a"), 0u);
  EXPECT_EQ(record.grantedScopes["a"], 9);
  EXPECT_EQ(Keld::SplitScopes("b a  b "), (std::set<std::string>{"a", "b"}));
  EXPECT_TRUE(Keld::SplitScopes("").empty());
}

// ---- Authorisation against the back end ----

TEST_F(AuthTest, AnonymousAuthorisationIsAskedOnceThenAnsweredFromTheStore) {
  ASSERT_EQ(auth_->Authorize("storage", 20, false, {}, nullptr), 0);
  ASSERT_EQ(GrantBodies().size(), 1u);
  const std::string body = GrantBodies()[0];
  const std::vector<std::pair<std::string, std::string>> fields = OnlineBackEnd::FormFields(body);
  std::vector<std::string> names;
  for (const auto& [name, value] : fields) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"client_id", "username", "password", "grant_type", "scope", "device_id"}));
  EXPECT_EQ(OnlineBackEnd::FormValue(body, "client_id"), "game");
  EXPECT_EQ(OnlineBackEnd::FormValue(body, "username"), "anonymous:" + AnonymousName());
  EXPECT_EQ(OnlineBackEnd::FormValue(body, "password"), AnonymousPassword());
  EXPECT_EQ(OnlineBackEnd::FormValue(body, "grant_type"), "password");
  EXPECT_EQ(OnlineBackEnd::FormValue(body, "device_id"), nyra_->GetCollectedDeviceInfo().deviceId);
  EXPECT_EQ(backend_.RequestsTo("/authorize")[0].method, "POST");

  // From the store: nothing sent.
  ASSERT_EQ(auth_->Authorize("storage", 20, false, {}, nullptr), 0);
  EXPECT_EQ(GrantBodies().size(), 1u);
  const std::string token = Token(20);
  EXPECT_EQ(token, backend_.Grants().back().accessToken);
  std::string hbr;
  EXPECT_EQ(auth_->GetHbrId(hbr), 0);
  EXPECT_EQ(hbr, backend_.Grants().back().hbrId);

  // A scope not held: one request that asks for it and renews what the type holds.
  ASSERT_EQ(auth_->Authorize("social", 20, false, {}, nullptr), 0);
  EXPECT_EQ(GrantBodies().size(), 2u);
  EXPECT_EQ(LastGrantScope(), "social storage");
  EXPECT_NE(Token(20), token);
  ASSERT_EQ(auth_->Authorize("storage social", 20, false, {}, nullptr), 0);
  EXPECT_EQ(GrantBodies().size(), 2u);
}

TEST_F(AuthTest, TokenReadsBeforeAndAfterTheClientExists) {
  std::string token = "unchanged";
  EXPECT_EQ(auth_->GetAccessToken(20, token), -303);
  std::string hbr;
  EXPECT_EQ(auth_->GetHbrId(hbr), -303);
  StartKeld();
  EXPECT_EQ(auth_->GetAccessToken(20, token), 404);
  EXPECT_EQ(token, "unchanged") << "no record: the output is left as it was";
  EXPECT_EQ(auth_->GetHbrId(hbr), 404);
  EXPECT_FALSE(auth_->IsLoggedIn(0));
  EXPECT_TRUE(auth_->IsLoggedIn(20));
}

TEST_F(AuthTest, TheServiceAddressIsTheLocatorsWhileTheClientLives) {
  std::string url = "unchanged";
  EXPECT_EQ(auth_->GetServiceUrl(url), -303);
  Keld& keld = StartKeld();
  EXPECT_EQ(auth_->GetServiceUrl(url), 0);
  EXPECT_EQ(url, "127.0.0.1:" + std::to_string(backend_.server.Port()));
  keld.SetBaseUrl("");
  url = "unchanged";
  EXPECT_EQ(auth_->GetServiceUrl(url), 404);
  EXPECT_EQ(url, "unchanged");
  Nyra_Keld detached{std::weak_ptr<NyraContext>()};
  EXPECT_EQ(detached.GetServiceUrl(url), 811);
  Nyra::SetInitializedForTesting(false);
  EXPECT_EQ(auth_->GetServiceUrl(url), -21);
  Nyra::SetInitializedForTesting(true);
}

TEST_F(AuthTest, GrantsAgeByTheirLifetimeOnTheSetClock) {
  Keld& keld = StartKeld();
  const struct {
    const char* scope;
    std::int64_t lifetime;
  } cases[] = {{"storage", 7200}, {"auth_credential", 720}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scope);
    auth_->Logout(20);
    const std::int64_t grantedAt = now_.load();
    ASSERT_EQ(auth_->Authorize(c.scope, 20, false, {}, nullptr), 0);
    const std::string token = Token(20);
    ASSERT_FALSE(token.empty());
    now_ = grantedAt + c.lifetime - 1;
    std::string read;
    EXPECT_EQ(auth_->GetAccessToken(20, read), 0);
    EXPECT_EQ(read, token);
    now_ = grantedAt + c.lifetime;
    EXPECT_EQ(auth_->GetAccessToken(20, read), 404);
    EXPECT_EQ(read, "") << "the token is dropped with its last grant";
    Keld::TokenInfo record;
    ASSERT_TRUE(keld.GetTokenInfo(20, record));
    EXPECT_EQ(record.scopesToRenew.count(c.scope), 1u);
    // The next authorisation asks again.
    const std::size_t sent = GrantBodies().size();
    ASSERT_EQ(auth_->Authorize(c.scope, 20, false, {}, nullptr), 0);
    EXPECT_EQ(GrantBodies().size(), sent + 1);
    EXPECT_FALSE(Token(20).empty());
    now_ += 10'000;
  }
}

TEST_F(AuthTest, APartialGrantRefusesTheRestUnsentFor300Seconds) {
  backend_.AddAccount("anonymous:" + AnonymousName(), AnonymousPassword(), {"storage"});
  StartKeld();
  ASSERT_EQ(auth_->Authorize("social storage", 20, false, {}, nullptr), 0) << "one scope granted is enough";
  EXPECT_EQ(LastGrantScope(), "social storage");
  const std::int64_t refusedAt = now_.load();
  for (const std::int64_t later : {0, 299}) {
    now_ = refusedAt + later;
    EXPECT_EQ(auth_->Authorize("social", 20, false, {}, nullptr), 403) << later;
    EXPECT_EQ(GrantBodies().size(), 1u) << later;
  }
  EXPECT_EQ(auth_->Authorize("storage", 20, false, {}, nullptr), 0);
  EXPECT_EQ(GrantBodies().size(), 1u);
  now_ = refusedAt + 300;
  EXPECT_EQ(auth_->Authorize("social", 20, false, {}, nullptr), 0) << "storage is still granted";
  ASSERT_EQ(GrantBodies().size(), 2u) << "asked again once the refusal aged";
  EXPECT_EQ(LastGrantScope(), "social storage");
}

// An empty scope text: the social service's handlers authorise with it.
TEST_F(AuthTest, AnEmptyScopeIsAnsweredFromAHeldTokenElseGrantedWithoutAScope) {
  StartKeld();
  ASSERT_EQ(auth_->Authorize("", 20, false, {}, nullptr), 0);
  ASSERT_EQ(GrantBodies().size(), 1u);
  EXPECT_EQ(GrantBodies()[0].find("scope="), std::string::npos);
  const std::string token = Token(20);
  EXPECT_FALSE(token.empty()) << "a scope-less grant keeps its token";
  ASSERT_EQ(auth_->Authorize("", 20, false, {}, nullptr), 0);
  EXPECT_EQ(GrantBodies().size(), 1u);
  ASSERT_EQ(auth_->Authorize("storage", 20, false, {}, nullptr), 0);
  EXPECT_EQ(LastGrantScope(), "storage") << "the scope-less grant is no scope to ask for";
  ASSERT_EQ(auth_->Authorize("", 20, false, {}, nullptr), 0);
  EXPECT_EQ(GrantBodies().size(), 2u);
}

TEST_F(AuthTest, AnAnswerWithoutTokenTypeKeepsTheRecordAndTheHbrIdFollowsTheLastAcceptedAnswer) {
  ASSERT_EQ(auth_->Authorize("storage", 20, false, {}, nullptr), 0);
  const std::string token = Token(20);
  std::string hbr;
  ASSERT_EQ(auth_->GetHbrId(hbr), 0);
  backend_.server.On("/authorize", testkit::HttpReply::Text(200, R"({"access_token":"at.other","scope":"social"})",
                                                            "application/json"));
  EXPECT_EQ(auth_->Authorize("social", 20, false, {}, nullptr), -34);
  EXPECT_EQ(Token(20), token);
  std::string after;
  EXPECT_EQ(auth_->GetHbrId(after), 0);
  EXPECT_EQ(after, hbr);
  backend_.server.On("/authorize", testkit::HttpReply::Text(
                                       200, R"({"access_token":"at.third","token_type":"bearer","scope":"social"})",
                                       "application/json"));
  EXPECT_EQ(auth_->Authorize("social", 20, false, {}, nullptr), 0);
  EXPECT_EQ(Token(20), "at.third");
  EXPECT_EQ(auth_->GetHbrId(after), 404) << "the last accepted answer had none";
}

TEST_F(AuthTest, AccountTypesOutsideTheTableAreRefusedUnsent) {
  StartKeld();
  const std::size_t before = backend_.server.Requests().size();
  for (const std::int32_t type : {-1, 23, 1000}) {
    EXPECT_EQ(auth_->Authorize("storage", type, false, {}, nullptr), NyraResult::kBadParameter) << type;
    EXPECT_EQ(auth_->Login(type, "u", "p", "storage", false, {}, nullptr), NyraResult::kBadParameter) << type;
    EXPECT_EQ(auth_->Authenticate("u", "p", type, false, {}, nullptr), NyraResult::kBadParameter) << type;
  }
  EXPECT_EQ(backend_.server.Requests().size(), before) << "nothing sent";
}

// ---- Logins ----

TEST_F(AuthTest, ALoginWithAScopeIsUndoneWhenItsAuthorisationFails) {
  backend_.AddAccount("facebook:ann", "pw-ann-1");
  EXPECT_EQ(auth_->Login(kAccountFacebook, "ann", "wrong-pw-2", "storage", false, {}, nullptr), 401);
  EXPECT_FALSE(auth_->IsLoggedIn(kAccountFacebook));
  EXPECT_EQ(nyra_->IsAccountLoggedIn(kAccountFacebook), NyraResult::kNotLoggedIn);
  Keld::TokenInfo record;
  EXPECT_FALSE(auth_->KeldClient()->GetTokenInfo(kAccountFacebook, record)) << "no record is left";

  ASSERT_EQ(auth_->Login(kAccountFacebook, "ann", "pw-ann-1", "storage", false, {}, nullptr), 0);
  EXPECT_TRUE(auth_->IsLoggedIn(kAccountFacebook));
  EXPECT_EQ(Token(kAccountFacebook), backend_.Grants().back().accessToken);
  EXPECT_EQ(backend_.Grants().back().credential, "facebook:ann");
  // A second login of the type replaces the first, with its token record.
  backend_.AddAccount("facebook:bob", "pw-bob-3");
  ASSERT_EQ(auth_->Login(kAccountFacebook, "bob", "pw-bob-3", "storage", false, {}, nullptr), 0);
  EXPECT_EQ(backend_.Grants().back().credential, "facebook:bob");
  EXPECT_EQ(Token(kAccountFacebook), backend_.Grants().back().accessToken);
  // A credential switch drops the record only for the very username and password.
  Keld& keld = *auth_->KeldClient();
  keld.RemoveTokenIfCredential(kAccountFacebook, "bob", "pw-bob-33");
  keld.RemoveTokenIfCredential(kAccountFacebook, "bo", "pw-bob-3");
  EXPECT_TRUE(keld.GetTokenInfo(kAccountFacebook, record));
  keld.RemoveTokenIfCredential(kAccountFacebook, "bob", "pw-bob-3");
  EXPECT_FALSE(keld.GetTokenInfo(kAccountFacebook, record));
  EXPECT_TRUE(auth_->IsLoggedIn(kAccountFacebook)) << "the login stays";
  auth_->Logout(kAccountFacebook);
  EXPECT_FALSE(auth_->IsLoggedIn(kAccountFacebook));
  EXPECT_EQ(auth_->Authorize("storage", kAccountFacebook, false, {}, nullptr), NyraResult::kNotLoggedIn);
}

TEST_F(AuthTest, ALoginWithoutAScopeChecksThePassword) {
  backend_.AddAccount("anonymous:ab", "p@ss word");
  backend_.AddAccount("facebook:", "pw-empty-name");
  backend_.AddAccount("google:c d", "pw-cd");
  StartKeld();
  const struct {
    std::int32_t type;
    const char* username;
    const char* password;
    std::int32_t result;
    const char* target;
  } cases[] = {
      {kAccountAnonymous, "ab", "p@ss word", 0, "/anonymous:ab/authenticate?password=p%40ss%20word&client_id=game"},
      {kAccountFacebook, "", "pw-empty-name", 0, "/facebook/authenticate?password=pw-empty-name&client_id=game"},
      {kAccountGoogle, "c d", "pw-cd", 0, "/google:c%20d/authenticate?password=pw-cd&client_id=game"},
      {kAccountGoogle, "c d", "", 401, "/google:c%20d/authenticate?&client_id=game"},
      {kAccountGoogle, "nobody", "pw", 404, "/google:nobody/authenticate?password=pw&client_id=game"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const std::size_t before = backend_.server.Requests().size();
    EXPECT_EQ(auth_->LoginWithPassword(c.type, c.username, c.password, false, {}, nullptr), c.result);
    // The client's own traffic (locator, device id) may reach the server meanwhile: the check is the
    // one authenticate request the login sent.
    std::vector<testkit::HttpRecord> checks;
    const std::vector<testkit::HttpRecord> requests = backend_.server.Requests();
    for (std::size_t i = before; i < requests.size(); ++i) {
      if (requests[i].target.find("/authenticate") != std::string::npos) checks.push_back(requests[i]);
    }
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks.back().method, "GET");
    EXPECT_EQ(checks.back().target, c.target);
    EXPECT_EQ(nyra_->IsAccountLoggedIn(c.type) == 0, c.result == 0 || c.type == kAccountAnonymous);
    std::string name;
    if (c.result == 0 && c.type != kAccountAnonymous) {
      EXPECT_EQ(nyra_->GetCredentialInfo(c.type, NyraContext::kCredentialUsername, name), 0);
      EXPECT_EQ(name, c.username);
    }
  }
  EXPECT_TRUE(GrantBodies().empty()) << "the password check authorises nothing";
}

TEST_F(AuthTest, TypeTwentyAlwaysAuthorisesWithTheAnonymousLogin) {
  ASSERT_EQ(auth_->Login(kAccountAnonymous, "someone", "pw-someone", "storage", false, {}, nullptr), 0);
  ASSERT_EQ(GrantBodies().size(), 1u);
  EXPECT_EQ(OnlineBackEnd::FormValue(GrantBodies()[0], "username"), "anonymous:" + AnonymousName());
  EXPECT_EQ(OnlineBackEnd::FormValue(GrantBodies()[0], "password"), AnonymousPassword());
  auth_->Logout(kAccountAnonymous);
  EXPECT_TRUE(auth_->IsLoggedIn(kAccountAnonymous));
  EXPECT_EQ(Token(kAccountAnonymous), "") << "its token record went";
}

// ---- The grants for the caller ----

TEST_F(AuthTest, AccessTokensForTheCallerAreNotStored) {
  backend_.AddAccount("facebook:ann", "pw-ann-1");
  ASSERT_EQ(auth_->Login(kAccountFacebook, "ann", "pw-ann-1", "storage", false, {}, nullptr), 0);
  const std::string stored = Token(kAccountFacebook);
  std::string token;
  ASSERT_EQ(auth_->RequestAccessToken(&token, "social storage", kAccountFacebook, false, {}, nullptr), 0);
  EXPECT_EQ(token, backend_.Grants().back().accessToken);
  EXPECT_EQ(OnlineBackEnd::FormValue(GrantBodies().back(), "scope"), "social storage") << "the text as given";
  EXPECT_EQ(Token(kAccountFacebook), stored);
  EXPECT_EQ(auth_->RequestAccessToken(&token, "storage", kAccountGoogle, false, {}, nullptr), NyraResult::kNotLoggedIn);

  std::string other;
  EXPECT_EQ(auth_->AuthorizeWithPassword(&other, "storage", kAccountFacebook, "ann", "pw-ann-1", false, {}, nullptr),
            0);
  EXPECT_EQ(other, backend_.Grants().back().accessToken);
  EXPECT_EQ(auth_->AuthorizeWithPassword(&other, "storage", kAccountFacebook, "ann", "bad-pw", false, {}, nullptr),
            401);
  EXPECT_EQ(other, "401") << "the raw answer of a failed grant";
  for (const char* empty : {"username", "password", "scope"}) {
    const std::string name = empty;
    EXPECT_EQ(auth_->AuthorizeWithPassword(&other, name == "scope" ? "" : "storage", kAccountFacebook,
                                           name == "username" ? "" : "ann", name == "password" ? "" : "pw", true, {},
                                           nullptr),
              NyraResult::kBadParameter)
        << empty << " (even when asynchronous)";
  }

  // The refresh-token grant hands back the raw answer; nothing is stored.
  std::string answer;
  ASSERT_EQ(
      auth_->RefreshAccessToken(&answer, "ignored", backend_.Grants().front().refreshToken, "", false, {}, nullptr), 0);
  Json::Value parsed;
  ASSERT_EQ(vtwebtools::JsonReader::Parse(parsed, answer), 0);
  EXPECT_EQ(parsed["access_token"].asString(), backend_.Grants().back().accessToken);
  const std::string refreshBody = GrantBodies().back();
  EXPECT_EQ(refreshBody.find("scope="), std::string::npos);
  EXPECT_EQ(refreshBody.find("client_id"), std::string::npos);
  EXPECT_EQ(refreshBody.find("ignored"), std::string::npos) << "the grant type given is never sent";
  EXPECT_EQ(Token(kAccountFacebook), stored);
}

TEST_F(AuthTest, ATransferCodeGrantGoesToTheRequestAndLogsNothingIn) {
  backend_.AddAccount("google:cy", "pw-cy-1");
  backend_.AddTransferCode("code-xyz-1", "google:cy");
  NyraRequest request;
  request.State().params["transfer_code"] = "code-xyz-1";
  ASSERT_EQ(auth_->HandleLoginWithTransferCode(request), 0);
  EXPECT_EQ(request.State().error, 0);
  std::string text;
  ASSERT_EQ(request.GetResponseAsString(text), 0);
  Json::Value answer;
  ASSERT_EQ(vtwebtools::JsonReader::Parse(answer, text), 0);
  EXPECT_EQ(answer["access_token"].asString(), backend_.Grants().back().accessToken);
  EXPECT_EQ(GrantBodies().back(), "grant_type=transfer_code&scope=auth&client_id=game&transfer_code=code-xyz-1");
  EXPECT_FALSE(auth_->IsLoggedIn(kAccountGoogle));

  NyraRequest again;
  again.State().params["transfer_code"] = "code-xyz-1";
  EXPECT_EQ(auth_->HandleLoginWithTransferCode(again), 401) << "a code works once";
  NyraRequest bad;
  bad.State().params["transfer_code"] = 5;
  EXPECT_EQ(auth_->HandleLoginWithTransferCode(bad), NyraResult::kBadParameter);
}

TEST_F(AuthTest, AHandlersDeviceFactsAndForUserValuesGoIntoItsGrant) {
  NyraRequest request;
  Json::Value& params = request.State().params;
  params["accountType"] = 20;
  params["scope"] = "storage";
  params["device_version"] = "2.1";
  params["device_type"] = "phone x";
  params["device_count"] = 3;
  params["for_username"] = "kid";
  params["for_credential_type"] = kAccountFacebook;
  ASSERT_EQ(auth_->HandleAuthorize(request), 0);
  EXPECT_EQ(request.State().error, 0);
  const std::string body = GrantBodies().back();
  const std::string tail = "&for_username=kid&for_credential_type=facebook&device_type=phone%20x&device_version=2.1";
  ASSERT_GE(body.size(), tail.size());
  EXPECT_EQ(body.substr(body.size() - tail.size()), tail);

  NyraRequest wrong;
  wrong.State().params["accountType"] = 20.5;
  wrong.State().params["scope"] = "storage";
  EXPECT_EQ(auth_->HandleAuthorize(wrong), NyraResult::kBadParameter);
  EXPECT_FALSE(wrong.IsParamsValid());
}

}  // namespace

// Authorisations of two account types, token reads and logouts with logins again, all at once:
// every call answers one of its codes, and the store is whole afterwards.
class AuthConcurrencyTest : public AuthTest {};

TEST_F(AuthConcurrencyTest, AuthorisationsTokenReadsAndLogoutsRunTogether) {
  backend_.AddAccount("facebook:ann", "pw-ann-1");
  ASSERT_EQ(auth_->Login(kAccountFacebook, "ann", "pw-ann-1", "storage", false, {}, nullptr), 0);
  std::atomic<bool> stop{false};
  std::atomic<int> unexpected{0};
  const auto expectIn = [&](std::int32_t result, std::initializer_list<std::int32_t> allowed) {
    for (const std::int32_t code : allowed) {
      if (result == code) return;
    }
    ++unexpected;
  };
  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    for (int i = 0; i < 12; ++i) expectIn(auth_->Authorize(i % 2 ? "storage" : "social", 20, false, {}, nullptr), {0});
  });
  threads.emplace_back([&] {
    for (int i = 0; i < 12; ++i)
      expectIn(auth_->Authorize("storage social", kAccountFacebook, false, {}, nullptr), {0, NyraResult::kNotLoggedIn});
  });
  threads.emplace_back([&] {
    for (int i = 0; i < 6; ++i) {
      auth_->Logout(kAccountFacebook);
      expectIn(auth_->Login(kAccountFacebook, "ann", "pw-ann-1", "storage", false, {}, nullptr), {0});
    }
  });
  std::thread reader([&] {
    while (!stop.load()) {
      std::string text;
      expectIn(auth_->GetAccessToken(20, text), {0, 404});
      expectIn(auth_->GetAccessToken(kAccountFacebook, text), {0, 404});
      expectIn(auth_->GetHbrId(text), {0, 404});
      auth_->IsLoggedIn(kAccountFacebook);
      std::this_thread::yield();
    }
  });
  for (std::thread& thread : threads) thread.join();
  stop = true;
  reader.join();
  EXPECT_EQ(unexpected.load(), 0);
  EXPECT_EQ(auth_->Authorize("storage", 20, false, {}, nullptr), 0);
  EXPECT_FALSE(Token(20).empty());
  EXPECT_TRUE(auth_->IsLoggedIn(kAccountFacebook));
  EXPECT_EQ(auth_->Authorize("storage", kAccountFacebook, false, {}, nullptr), 0);
  EXPECT_FALSE(Token(kAccountFacebook).empty());
}
