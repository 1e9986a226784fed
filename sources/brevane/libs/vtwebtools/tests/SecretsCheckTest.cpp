// The secrets check of the tests (testkit::SecretsCheck): secrets sent and received through the
// HTTP layer under each secret name and in each form stay out of the layer's log and its debug
// records, and a secret that does show, in the engine's log, the layer's log, a debug record or a
// text the test collects, raw or percent-encoded, fails the test.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/Log.h"
#include "testkit/ManualClock.h"
#include "testkit/OnlineBackEnd.h"
#include "testkit/SecretsCheck.h"
#include "vtwebtools/Log.h"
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

class SecretsCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(backend_.Ok());
    vtwebtools::VtWebToolsSettings settings;
    settings.useUpdateThread = false;
    settings.clock = &clock_;
    settings.caCertificatePath = backend_.certificates.CaFile();
    ASSERT_EQ(layer_.Initialize(settings), vtwebtools::kSuccess);
  }

  // One exchange through the layer: the answer's body.
  std::string Send(std::int32_t method, const std::string& target, const std::string& data,
                   const std::vector<std::pair<std::string, std::string>>& headers = {}) {
    UrlConnection connection = layer_.CreateUrlConnection();
    UrlRequest request = layer_.CreateUrlRequest();
    EXPECT_EQ(request.SetUrl((backend_.server.BaseUrl() + target).c_str(), 0), vtwebtools::kSuccess);
    request.SetMethod(method);
    request.SetData(data);
    for (const auto& [name, value] : headers) request.AddHeader(name, value);
    EXPECT_EQ(connection.StartRequest(request), vtwebtools::kSuccess);
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (connection.IsRunning() && std::chrono::steady_clock::now() < limit) {
      layer_.Update();
      std::this_thread::yield();
    }
    EXPECT_EQ(connection.GetLastError(), vtwebtools::kSuccess);
    std::string body;
    connection.GetUrlResponse().GetData(body);
    return body;
  }

  testkit::ManualClock clock_;
  OnlineBackEnd backend_;
  vtwebtools::VtWebTools layer_;
};

bool AnyContains(const std::vector<std::string>& texts, const std::string& part) {
  for (const std::string& text : texts) {
    if (text.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST_F(SecretsCheckTest, SecretsInEveryFormStayOutOfTheLayersLogAndRecords) {
  testkit::SecretsCheck check;
  check.Watch(backend_);
  backend_.AddAccount("facebook:ann", "PASS-ann-1");
  // The password grant: a password sent, an access and a refresh token received.
  const std::string grant = Send(UrlRequest::kMethodPost, "/authorize",
                                 "client_id=game&username=facebook%3Aann&password=PASS-ann-1&grant_type=password"
                                 "&scope=storage");
  ASSERT_NE(grant.find("access_token"), std::string::npos);
  ASSERT_FALSE(backend_.Grants().empty());
  const std::string token = backend_.Grants().back().accessToken;

  // A service that answers with every name in JSON and as a header.
  backend_.OnServiceUnder("/data/", "", [](const HttpRecord&, const OnlineBackEnd::Grant&) {
    HttpReply reply = HttpReply::Text(200,
                                      R"({"token":"TOKEN-json","secret":"SECRET-json","nonce":"NONCE-json",)"
                                      R"("transfer_code":"CODE-json","data":"{\"nonce\":\"NONCE-inner\"}"})",
                                      "application/json");
    reply.headers.emplace_back("Token", "TOKEN-header");
    reply.headers.emplace_back("Secret", "SECRET-header");
    return reply;
  });
  for (const char* secret : {"TOKEN-", "SECRET-", "NONCE-", "CODE-"}) check.Plant(secret);
  // Query and form fields, plain, nested in brackets (plain and percent-encoded) and with blanks.
  Send(UrlRequest::kMethodGet, "/data/me/k",
       "access_token=" + token + "&token=TOKEN-q&secret=SECRET-q&nonce=NONCE-q&transfer_code=CODE-q");
  Send(UrlRequest::kMethodPost, "/data/me/k",
       "access_token=" + token + "&user[token]=TOKEN-b&user%5Bsecret%5D=SECRET-b&u[transfer_code]=CODE-b");
  Send(UrlRequest::kMethodPost, "/data/me/k", "nonce = NONCE-s\ntoken\t=\tTOKEN-s&access_token=" + token);
  // A JSON body under each name.
  Send(UrlRequest::kMethodPut, "/data/me/k?access_token=" + token,
       R"({"token": "TOKEN-p", "secret": "SECRET-p", "nonce": 7, "transfer_code": "CODE-p"})");

  const std::vector<std::string> texts = check.Texts();
  EXPECT_TRUE(AnyContains(texts, "/data/me/k")) << "the exchanges were logged and recorded";
  EXPECT_TRUE(AnyContains(texts, "nonce=&transfer_code="));
  EXPECT_TRUE(AnyContains(texts, "\"request\""));
  EXPECT_EQ(check.Leaks(), std::vector<std::string>());
}

TEST_F(SecretsCheckTest, ASecretThatShowsAnywhereFailsTheTest) {
  backend_.AddAccount("facebook:ann", "PASS-p@ss");
  const struct {
    const char* name;
    std::function<void(testkit::SecretsCheck&)> leak;
  } cases[] = {
      {"engine log", [](testkit::SecretsCheck&) { KIV_LOG(kiv::kLogError, "login with %s", "PASS-p@ss"); }},
      {"layer log",
       [](testkit::SecretsCheck&) { vtwebtools::Log(vtwebtools::kLogFailure, "unit", 1, "value PASS-p@ss"); }},
      {"debug record under a name that is no secret's",
       [this](testkit::SecretsCheck&) { Send(UrlRequest::kMethodGet, "/anything", "pin=PASS-p%40ss"); }},
      {"a text of the test's own, percent-encoded",
       [](testkit::SecretsCheck& check) { check.Collect("GET /x?p=PASS-p%40ss"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NONFATAL_FAILURE(
        {
          testkit::SecretsCheck check;
          check.Watch(backend_);
          c.leak(check);
          EXPECT_FALSE(check.Leaks().empty());
        },
        "PASS-p@ss");
  }
  // Nothing planted shows: no failure.
  testkit::SecretsCheck quiet;
  quiet.Plant("");
  KIV_LOG(kiv::kLogError, "an ordinary line");
  EXPECT_EQ(quiet.Leaks(), std::vector<std::string>());
}

}  // namespace
