// The commerce transfer against loopback servers: methods by kind, answers kept whole, the
// time-out on the reported time, verified TLS and refused plain-http redirects.
#include "Legal/HttpRequest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CommerceTestSupport.h"
#include "core/PlatformConfig.h"
#include "testkit/HttpServer.h"
#include "testkit/TestCertificates.h"

namespace {

using Legal::HttpRequest;
using legaltest::RunToEnd;

TEST(LegalHttpRequest, KindsChooseMethodUrlAndBody) {
  testkit::LoopbackHttpServer server;
  ASSERT_TRUE(server.Ok());
  server.On("/k", testkit::HttpReply::Text(200, "ok"));
  struct Row {
    std::int32_t kind;
    std::string data;
    std::string method;
    std::string target;
    std::string body;
  };
  const Row rows[] = {
      {0, "", "GET", "/k", ""},  {0, "a=1", "POST", "/k", "a=1"}, {1, "a=1", "GET", "/k?a=1", ""},
      {2, "", "POST", "/k", ""}, {2, "b=2", "POST", "/k", "b=2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    const std::size_t before = server.Requests().size();
    HttpRequest request(server.BaseUrl() + "/k", row.data, 0, row.kind);
    RunToEnd(request);
    EXPECT_EQ(request.GetState(), HttpRequest::DONE);
    EXPECT_EQ(request.ResponseBody(), "ok");
    ASSERT_EQ(server.Requests().size(), before + 1);
    const testkit::HttpRecord record = server.Requests().back();
    EXPECT_EQ(record.method, row.method);
    EXPECT_EQ(record.target, row.target);
    EXPECT_EQ(record.body, row.body);
    if (row.kind == 1) {
      EXPECT_EQ(request.Url(), server.BaseUrl() + "/k?a=1");
    }
  }
  HttpRequest unknown(server.BaseUrl() + "/k", "", 0, 7);
  RunToEnd(unknown);
  EXPECT_EQ(unknown.GetState(), HttpRequest::FAILED);
}

// The body arrives in three writes with pauses; error statuses keep it whole too (their error
// numbers are in it).
TEST(LegalHttpRequest, AnswersAreJudgedWithTheirWholeBody) {
  testkit::LoopbackHttpServer server;
  ASSERT_TRUE(server.Ok());
  const std::string body = R"({"error":-24,"padding":")" + std::string(3000, 'x') + "\"}";
  struct Row {
    int status;
    HttpRequest::State state;
    bool hasBody;
  };
  const Row rows[] = {{200, HttpRequest::DONE, true},
                      {304, HttpRequest::DONE, false},
                      {404, HttpRequest::HTTP_ERROR, true},
                      {500, HttpRequest::HTTP_ERROR, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.status);
    testkit::HttpReply reply = testkit::HttpReply::Text(row.status, row.hasBody ? body : "");
    reply.splitAt = {1, 1500};
    reply.pause = std::chrono::milliseconds(150);
    const std::string path = "/s" + std::to_string(row.status);
    server.On(path, reply);
    HttpRequest request(server.BaseUrl() + path, "", 0, 0);
    RunToEnd(request);
    EXPECT_EQ(request.GetState(), row.state);
    EXPECT_EQ(request.HttpStatus(), row.status);
    EXPECT_EQ(request.ResponseBody(), row.hasBody ? body : "");
    // A final state stays.
    request.Update(100000);
    EXPECT_EQ(request.GetState(), row.state);
  }
}

TEST(LegalHttpRequest, RefusedPortCutBodyAndOversizedAnswerFail) {
  int closedPort = 0;
  {
    testkit::LoopbackHttpServer gone;
    closedPort = gone.Port();
  }
  HttpRequest refused("http://127.0.0.1:" + std::to_string(closedPort) + "/x", "", 0, 0);
  RunToEnd(refused);
  EXPECT_EQ(refused.GetState(), HttpRequest::FAILED);
  EXPECT_EQ(refused.HttpStatus(), 0);
  EXPECT_FALSE(refused.ErrorText().empty());

  testkit::LoopbackHttpServer server;
  testkit::HttpReply cut = testkit::HttpReply::Text(400, R"({"error":-24,"is_available":true})");
  cut.cutAt = 10;
  server.On("/cut", cut);
  HttpRequest shortened(server.BaseUrl() + "/cut", "", 0, 0);
  RunToEnd(shortened);
  EXPECT_EQ(shortened.GetState(), HttpRequest::FAILED);

  kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  const std::uint64_t saved = config.legalMaxAnswerBytes;
  config.legalMaxAnswerBytes = 100;
  server.On("/big", testkit::HttpReply::Text(200, std::string(101, 'b')));
  server.On("/fits", testkit::HttpReply::Text(200, std::string(100, 'b')));
  HttpRequest big(server.BaseUrl() + "/big", "", 0, 0);
  HttpRequest fits(server.BaseUrl() + "/fits", "", 0, 0);
  RunToEnd(big);
  RunToEnd(fits);
  config.legalMaxAnswerBytes = saved;
  EXPECT_EQ(big.GetState(), HttpRequest::FAILED);
  EXPECT_EQ(fits.GetState(), HttpRequest::DONE);
}

TEST(LegalHttpRequest, TimeOutFiresOnTheStepThatPassesIt) {
  testkit::LoopbackHttpServer server;
  testkit::HttpReply silent = testkit::HttpReply::Text(200, "late");
  silent.hold = "never";
  server.On("/silent", silent);
  HttpRequest request(server.BaseUrl() + "/silent", "", 1000, 0);
  HttpRequest endless(server.BaseUrl() + "/silent", "", 0, 0);
  for (int i = 0; i < 500 && server.Requests().size() < 2; ++i) {
    request.Update(0);
    endless.Update(0);
    request.Wait(10);
  }
  ASSERT_EQ(server.Requests().size(), 2u);
  request.Update(600);
  request.Update(400);
  EXPECT_EQ(request.GetState(), HttpRequest::RUNNING);
  request.Update(1);
  EXPECT_EQ(request.GetState(), HttpRequest::FAILED);
  EXPECT_EQ(request.ErrorText(), "Timeout! queryTime = 1001 ms, timeout = 1000 ms");
  endless.Update(100000000);
  EXPECT_EQ(endless.GetState(), HttpRequest::RUNNING);
  request.Release();
  endless.Release();
  EXPECT_EQ(endless.GetState(), HttpRequest::CLOSED);
}

// The fixture's CA is trusted; its commerce server stays unused here.
class LegalHttpRequestTls : public legaltest::CommerceFixture {
 protected:
  static HttpRequest::State Fetch(const std::string& url) {
    HttpRequest request(url, "", 0, 0);
    RunToEnd(request);
    return request.GetState();
  }
};

TEST_F(LegalHttpRequestTls, PeerIsVerifiedAgainstTheConfiguredCa) {
  testkit::LoopbackHttpServer server(*certificates_, testkit::TestCertificates::Leaf::kLoopback);
  testkit::LoopbackHttpServer wrongName(*certificates_, testkit::TestCertificates::Leaf::kWrongName);
  ASSERT_TRUE(server.Ok() && wrongName.Ok());
  server.On("/t", testkit::HttpReply::Text(200, "ok"));
  wrongName.On("/t", testkit::HttpReply::Text(200, "ok"));
  kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  config.onlineCaCertificatePath = certificates_->OtherCaFile();
  EXPECT_EQ(Fetch(server.BaseUrl() + "/t"), HttpRequest::FAILED);
  config.onlineCaCertificatePath = "";
  EXPECT_EQ(Fetch(server.BaseUrl() + "/t"), HttpRequest::FAILED);
  config.onlineCaCertificatePath = certificates_->CaFile();
  EXPECT_EQ(Fetch(server.BaseUrl() + "/t"), HttpRequest::DONE);
  EXPECT_EQ(Fetch(wrongName.BaseUrl() + "/t"), HttpRequest::FAILED);

  // A CA file replaced in place is read again.
  const std::filesystem::path kept = dir_.Path() / "kept-ca.pem";
  std::filesystem::copy_file(certificates_->CaFile(), kept);
  config.onlineCaCertificatePath = kept.string();
  EXPECT_EQ(Fetch(server.BaseUrl() + "/t"), HttpRequest::DONE);
  std::filesystem::copy_file(certificates_->OtherCaFile(), kept, std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(Fetch(server.BaseUrl() + "/t"), HttpRequest::FAILED);
}

TEST_F(LegalHttpRequestTls, RedirectsStayOnHttpsAndAreBounded) {
  testkit::LoopbackHttpServer server(*certificates_, testkit::TestCertificates::Leaf::kLoopback);
  testkit::LoopbackHttpServer plain;
  plain.On("/x", testkit::HttpReply::Text(200, R"({"remaining_time":-1})"));
  server.On("/to-http", testkit::HttpReply::Redirect(plain.BaseUrl() + "/x"));
  server.On("/to-https", testkit::HttpReply::Redirect(server.BaseUrl() + "/end"));
  server.On("/end", testkit::HttpReply::Text(200, "end"));
  server.On("/loop", testkit::HttpReply::Redirect(server.BaseUrl() + "/loop"));

  EXPECT_EQ(Fetch(server.BaseUrl() + "/to-http"), HttpRequest::FAILED);
  EXPECT_TRUE(plain.Requests().empty());
  EXPECT_EQ(Fetch(server.BaseUrl() + "/to-https"), HttpRequest::DONE);
  const std::size_t before = server.Requests().size();
  EXPECT_EQ(Fetch(server.BaseUrl() + "/loop"), HttpRequest::FAILED);
  EXPECT_EQ(server.Requests().size() - before, 6u);  // the request and 5 redirects
}

}  // namespace
