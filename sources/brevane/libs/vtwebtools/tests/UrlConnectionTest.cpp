// Requests, connections and responses against the loopback HTTP(S) back end. The layer's ticks
// are driven by the test on its own clock, so queue time-outs and stalls happen when the test
// moves the clock; the tests wait only for events (a request arriving, a transfer ending), each
// bounded so that a broken build cannot hang.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <json/value.h>
#include <strings.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CapturedLog.h"
#include "core/PlatformConfig.h"
#include "testkit/HttpServer.h"
#include "testkit/Loopback.h"
#include "testkit/ManualClock.h"
#include "testkit/TempDir.h"
#include "testkit/TestCertificates.h"
#include "vtwebtools/DebugRecord.h"
#include "vtwebtools/HandleManager.h"
#include "vtwebtools/Json.h"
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
using testkit::LoopbackHttpServer;
using testkit::TestCertificates;
using vtwebtools::DataBuffer;
using vtwebtools::HandleManager;
using vtwebtools::ServerSideEvent;
using vtwebtools::UrlConnection;
using vtwebtools::UrlConnectionCore;
using vtwebtools::UrlRequest;
using vtwebtools::UrlRequestCore;
using vtwebtools::UrlResponse;
using vtwebtools::VtWebTools;
using vtwebtools::VtWebToolsSettings;

constexpr auto kBound = 30s;

// Ticks the layer until the condition holds; false when it did not within the bound.
template <class Condition>
bool TickUntil(VtWebTools& layer, Condition condition) {
  const auto limit = std::chrono::steady_clock::now() + kBound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    layer.Update();
    std::this_thread::yield();
  }
  return true;
}

bool Finish(VtWebTools& layer, const UrlConnection& connection) {
  return TickUntil(layer, [&] { return !connection.IsRunning(); });
}

UrlRequestCore* RequestCore(const UrlRequest& request) {
  return static_cast<UrlRequestCore*>(HandleManager::Instance().Lookup(request.GetHandle()));
}

UrlConnectionCore* ConnectionCore(const UrlConnection& connection) {
  return static_cast<UrlConnectionCore*>(HandleManager::Instance().Lookup(connection.GetHandle()));
}

std::string Body(const UrlConnection& connection) {
  std::string body;
  connection.GetUrlResponse().GetData(body);
  return body;
}

std::string Joined(const std::vector<std::unique_ptr<DataBuffer>>& chunks) {
  std::string all;
  for (const auto& chunk : chunks) all.append(reinterpret_cast<const char*>(chunk->Data()), chunk->Size());
  return all;
}

std::size_t CountHeader(const HttpRecord& record, const std::string& name) {
  std::size_t count = 0;
  for (const auto& [key, value] : record.headers) count += strcasecmp(key.c_str(), name.c_str()) == 0 ? 1 : 0;
  return count;
}

// A port nothing listens on: one the system just gave out and took back.
int ClosedPort() {
  testkit::LoopbackListener listener;
  return listener.Port();
}

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

class Transfers : public testkit::TempDirTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Ok());
    ASSERT_EQ(layer_.Initialize(Settings()), vtwebtools::kSuccess);
  }

  VtWebToolsSettings Settings() {
    VtWebToolsSettings settings;
    settings.useUpdateThread = false;
    settings.clock = &clock_;
    return settings;
  }

  UrlRequest Request(const std::string& url, std::int32_t method = UrlRequest::kMethodGet,
                     const std::string& data = {}) {
    UrlRequest request = layer_.CreateUrlRequest();
    EXPECT_EQ(request.SetUrl(url.c_str(), 0), vtwebtools::kSuccess);
    EXPECT_EQ(request.SetMethod(method), vtwebtools::kSuccess);
    EXPECT_EQ(request.SetData(data), vtwebtools::kSuccess);
    return request;
  }

  std::string Url(const std::string& path) const { return server_.BaseUrl() + path; }

  // Starts the request and ticks until its transfer has ended.
  void Run(UrlConnection& connection, const UrlRequest& request, VtWebTools* layer = nullptr) {
    ASSERT_EQ(connection.StartRequest(request), vtwebtools::kSuccess);
    ASSERT_TRUE(Finish(layer ? *layer : layer_, connection));
  }

  testkit::ManualClock clock_;
  LoopbackHttpServer server_;
  VtWebTools layer_;
};

TEST_F(Transfers, MethodsCarryTheirDataInTheQueryOrTheBody) {
  const struct {
    std::int32_t method;
    std::vector<std::pair<std::string, std::string>> parameters;
    std::string data;
    const char* sentMethod;
    const char* target;
    const char* body;
  } cases[] = {
      {UrlRequest::kMethodGet, {}, "", "GET", "/m", ""},
      {UrlRequest::kMethodGet, {{"a", "1"}, {"b", "x=y&z"}}, "", "GET", "/m?a=1&b=x=y&z", ""},
      {UrlRequest::kMethodPost, {{"a", "1"}, {"b", "2"}}, "", "POST", "/m", "a=1&b=2"},
      {UrlRequest::kMethodHead, {}, "q=1", "HEAD", "/m?q=1", ""},
      {UrlRequest::kMethodDelete, {}, "id=7", "DELETE", "/m?id=7", ""},
      {UrlRequest::kMethodPut, {}, "{\"k\":1}", "PUT", "/m", "{\"k\":1}"},
      {9, {}, "", "GET", "/m", ""},  // a code that names no method keeps libcurl's default
  };
  server_.On("/m", HttpReply::Text(200, "answer"));
  // One connection for all of them: nothing of one request carries over to the next.
  UrlConnection connection = layer_.CreateUrlConnection();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    UrlRequest request = Request(Url("/m"), c.method, c.data);
    for (const auto& [name, value] : c.parameters) ASSERT_EQ(request.AddParameter(name, value), vtwebtools::kSuccess);
    Run(connection, request);
    ASSERT_EQ(connection.GetLastError(), vtwebtools::kSuccess) << c.sentMethod;
    const std::vector<HttpRecord> records = server_.Requests();
    ASSERT_EQ(records.size(), i + 1);
    EXPECT_EQ(records[i].method, c.sentMethod) << i;
    EXPECT_EQ(records[i].target, c.target) << i;
    EXPECT_EQ(records[i].body, c.body) << i;
  }

  // The port given beside the URL wins over the URL's own.
  UrlRequest ported = layer_.CreateUrlRequest();
  ASSERT_EQ(ported.SetUrl("http://127.0.0.1/m", static_cast<std::uint32_t>(server_.Port())), vtwebtools::kSuccess);
  Run(connection, ported);
  EXPECT_EQ(connection.GetUrlResponse().GetResponseCode(), 200);
}

TEST_F(Transfers, RequestRefusesChangesWhileItIsSentAndResponseShowsNothingMeanwhile) {
  server_.On("/first", HttpReply::Text(200, "first"));
  HttpReply held = HttpReply::Text(200, "second");
  held.hold = "go";
  server_.On("/held", held);
  UrlConnection connection = layer_.CreateUrlConnection();
  UrlResponse response = connection.GetUrlResponse();
  Run(connection, Request(Url("/first")));
  ASSERT_EQ(response.GetResponseCode(), 200);

  UrlRequest request = Request(Url("/held"), UrlRequest::kMethodPost, "kept=1");
  ASSERT_EQ(connection.StartRequest(request), vtwebtools::kSuccess);
  ASSERT_TRUE(TickUntil(layer_, [&] { return server_.Requests().size() == 2; }));
  EXPECT_TRUE(connection.IsRunning());
  EXPECT_EQ(RequestCore(request)->GetState(), UrlRequestCore::kStateSending);
  const std::string name = "n", value = "v";
  const std::int32_t refused[] = {
      request.SetUrl(Url("/other").c_str(), 0),
      request.SetData("changed"),
      request.SetMethod(UrlRequest::kMethodGet),
      request.AddHeader("A", "b"),
      request.AddHeader("A", value),
      request.AddHeader(name, value),
      request.AddParameter("p", value),
      request.AddParameter(name, value),
  };
  for (const std::int32_t result : refused) EXPECT_EQ(result, vtwebtools::kErrorBusySending);
  // The earlier result is gone from view while the next transfer runs.
  const char* data = "x";
  std::uint64_t size = 9;
  EXPECT_EQ(response.GetData(&data, &size), vtwebtools::kErrorWrongState);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(response.GetResponseCode(), 0);
  EXPECT_EQ(response.GetHeaderField("Content-Type"), nullptr);
  EXPECT_EQ(connection.StartRequest(request), vtwebtools::kErrorWrongState) << "the connection runs";
  // Another connection cannot send it at the same time, and its failed start leaves the request alone.
  UrlConnection other = layer_.CreateUrlConnection();
  EXPECT_EQ(other.StartRequest(request), vtwebtools::kErrorMissingPart);
  EXPECT_TRUE(other.IsCompleted());
  EXPECT_EQ(RequestCore(request)->GetState(), UrlRequestCore::kStateSending);
  EXPECT_EQ(request.SetData("still refused"), vtwebtools::kErrorBusySending);

  server_.Release("go");
  ASSERT_TRUE(Finish(layer_, connection));
  EXPECT_EQ(Body(connection), "second");
  EXPECT_EQ(server_.Requests()[1].body, "kept=1") << "nothing of the refused changes was sent";
  EXPECT_EQ(RequestCore(request)->GetState(), UrlRequestCore::kStateReady);
  EXPECT_EQ(request.SetData("now"), vtwebtools::kSuccess);
  EXPECT_EQ(request.SetUrl(nullptr, 0), vtwebtools::kErrorInvalidArgument);
  EXPECT_EQ(request.AddHeader(nullptr, "x"), vtwebtools::kErrorInvalidArgument);
  EXPECT_EQ(request.AddHeader("x", static_cast<const char*>(nullptr)), vtwebtools::kErrorInvalidArgument);
  EXPECT_EQ(request.AddParameter(nullptr, value), vtwebtools::kErrorInvalidArgument);
}

TEST_F(Transfers, StatusesGiveStatesCodesAndGetters) {
  const struct {
    int status;
    const char* body;
    std::uint32_t requestState;
    std::int32_t dataResult;
    bool httpError;
  } cases[] = {
      {200, "hello", UrlRequestCore::kStateReady, vtwebtools::kSuccess, false},
      {204, "", UrlRequestCore::kStateReady, vtwebtools::kErrorMissingPart, false},
      {404, "missing", UrlRequestCore::kStateDone, vtwebtools::kSuccess, true},
  };
  UrlConnection connection = layer_.CreateUrlConnection();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    const std::string path = "/status" + std::to_string(c.status);
    server_.On(path, HttpReply::Text(c.status, c.body));
    UrlRequest request = Request(Url(path));
    Run(connection, request);
    const UrlResponse response = connection.GetUrlResponse();
    EXPECT_TRUE(connection.IsReady());
    EXPECT_FALSE(connection.IsCompleted());
    EXPECT_EQ(connection.GetLastError(), vtwebtools::kSuccess);
    EXPECT_EQ(response.GetResponseCode(), c.status);
    EXPECT_EQ(response.IsHTTPError(), c.httpError);
    std::string text = "kept:";
    EXPECT_EQ(response.GetData(text), c.dataResult);
    EXPECT_EQ(text, c.dataResult == vtwebtools::kSuccess ? std::string("kept:") + c.body : "kept:");
    if (c.status != 204) {
      EXPECT_STREQ(response.GetHeaderField("content-type"), "text/plain");
    }
    EXPECT_EQ(response.GetHeaderField(nullptr), nullptr);
    EXPECT_EQ(RequestCore(request)->GetState(), c.requestState);
  }

  // A transfer that fails leaves no response.
  UrlRequest refused = Request("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/");
  Run(connection, refused);
  EXPECT_TRUE(connection.IsCompleted());
  EXPECT_EQ(connection.GetLastError(), vtwebtools::kErrorConnectFailed);
  EXPECT_EQ(connection.GetUrlResponse().GetResponseCode(), 0);
  EXPECT_FALSE(connection.GetUrlResponse().IsHTTPError());
  std::string text;
  EXPECT_EQ(connection.GetUrlResponse().GetData(text), vtwebtools::kErrorWrongState);
  EXPECT_EQ(RequestCore(refused)->GetState(), UrlRequestCore::kStateDone);

  // A request without a URL cannot start; both end completed, and the start's code is the last error.
  UrlRequest noUrl = layer_.CreateUrlRequest();
  EXPECT_EQ(connection.StartRequest(noUrl), vtwebtools::kErrorMissingPart);
  EXPECT_TRUE(connection.IsCompleted());
  EXPECT_EQ(connection.GetLastError(), vtwebtools::kErrorMissingPart);
  EXPECT_EQ(RequestCore(noUrl)->GetState(), UrlRequestCore::kStateDone);
  EXPECT_EQ(connection.StartRequest(UrlRequest()), vtwebtools::kErrorInvalidArgument);
  EXPECT_EQ(UrlConnection().StartRequest(noUrl), vtwebtools::kErrorInvalidHandle);
  EXPECT_EQ(UrlResponse().GetData(text), vtwebtools::kErrorInvalidHandle);
}

TEST_F(Transfers, OneUserAgentPerStartAndNoBodyLeftForTheNextRequest) {
  server_.SetFallback([](const HttpRecord&) { return HttpReply::Text(200, "ok"); });
  UrlConnection connection = layer_.CreateUrlConnection();
  UrlRequest request = Request(Url("/again"));
  Run(connection, request);
  Run(connection, request);  // started again after its success
  UrlConnection::CreationSettings mine;
  mine.userAgent = "Mine/1.0";
  UrlConnection other = layer_.CreateUrlConnectionWithSettings(mine);
  Run(other, request);

  const std::string agent = layer_.GetCore()->GetUserAgent();
  const std::vector<HttpRecord> records = server_.Requests();
  ASSERT_EQ(records.size(), 3u);
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(CountHeader(records[i], "User-Agent"), 1u) << i;
    EXPECT_EQ(records[i].Header("User-Agent"), i < 2 ? agent : "Mine/1.0") << i;
  }

  // A DELETE after a POST on one connection sends no body.
  Run(connection, Request(Url("/post"), UrlRequest::kMethodPost, "posted=body"));
  Run(connection, Request(Url("/delete"), UrlRequest::kMethodDelete, "id=3"));
  const HttpRecord deleted = server_.Requests().back();
  EXPECT_EQ(deleted.method, "DELETE");
  EXPECT_EQ(deleted.target, "/delete?id=3");
  EXPECT_EQ(deleted.body, "");
  EXPECT_FALSE(deleted.HasHeader("Content-Length") && deleted.Header("Content-Length") != "0");
  EXPECT_FALSE(deleted.HasHeader("Content-Type"));
}

TEST_F(Transfers, GzipIsDecodedRedirectsAreFollowedOrShownAndOnlyWebSchemesAreReached) {
  const std::string text(5000, 'z');
  HttpReply gzip = HttpReply::Text(200, text);
  gzip.gzip = true;
  server_.On("/gz", gzip);
  server_.On("/from", HttpReply::Redirect(Url("/to")));
  server_.On("/to", HttpReply::Text(200, "arrived"));
  server_.On("/ftp", HttpReply::Redirect("ftp://127.0.0.1:" + std::to_string(server_.Port()) + "/x"));
  server_.On("/file", HttpReply::Redirect("file:///etc/hostname"));

  UrlConnection connection = layer_.CreateUrlConnection();
  Run(connection, Request(Url("/gz")));
  EXPECT_EQ(Body(connection), text);
  EXPECT_EQ(server_.Requests().back().Header("Accept-Encoding"), UrlConnection::CreationSettings().acceptEncoding);

  Run(connection, Request(Url("/from")));
  EXPECT_EQ(connection.GetUrlResponse().GetResponseCode(), 200);
  EXPECT_EQ(Body(connection), "arrived");
  EXPECT_EQ(connection.GetUrlResponse().GetHeaderField("Location"), nullptr) << "only the final answer's headers";

  UrlConnection::CreationSettings shown;
  shown.followRedirects = false;
  UrlConnection showing = layer_.CreateUrlConnectionWithSettings(shown);
  Run(showing, Request(Url("/from")));
  EXPECT_EQ(showing.GetUrlResponse().GetResponseCode(), 302);
  EXPECT_STREQ(showing.GetUrlResponse().GetHeaderField("location"), Url("/to").c_str());

  for (const char* path : {"/ftp", "/file"}) {
    Run(connection, Request(Url(path)));
    EXPECT_TRUE(connection.IsCompleted()) << path;
    EXPECT_EQ(connection.GetLastError(), vtwebtools::kErrorUnsupportedProtocol) << path;
  }
}

TEST_F(Transfers, TlsVerifiesPeerAndNameAgainstTheConnectionsOrTheLayersAuthorities) {
  TestCertificates certificates(dir_.Path());
  ASSERT_TRUE(certificates.Ok());
  LoopbackHttpServer good(certificates, TestCertificates::Leaf::kLoopback);
  LoopbackHttpServer wrongName(certificates, TestCertificates::Leaf::kWrongName);
  ASSERT_TRUE(good.Ok() && wrongName.Ok());
  good.On("/s", HttpReply::Text(200, "secure"));
  wrongName.On("/s", HttpReply::Text(200, "secure"));

  const std::string ca = certificates.CaFile(), other = certificates.OtherCaFile();
  const struct {
    const LoopbackHttpServer* server;
    std::string connectionCa;
    std::string layerCa;
    std::int32_t result;
  } cases[] = {
      {&good, "", "", vtwebtools::kErrorTlsConnect},  // the system's store does not know the test CA
      {&good, ca, "", vtwebtools::kSuccess},
      {&good, "", ca, vtwebtools::kSuccess},
      {&good, other, ca, vtwebtools::kErrorTlsConnect},  // the connection's own file wins
      {&wrongName, ca, "", vtwebtools::kErrorTlsConnect},
      {&wrongName, "", ca, vtwebtools::kErrorTlsConnect},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.server == &good ? "good" : "wrong name") << " connection '" << c.connectionCa
                                    << "' layer '" << c.layerCa << "'");
    VtWebToolsSettings settings = Settings();
    settings.caCertificatePath = c.layerCa;
    VtWebTools layer;
    ASSERT_EQ(layer.Initialize(settings), vtwebtools::kSuccess);
    UrlConnection::CreationSettings asked;
    asked.caCertificatePath = c.connectionCa;
    UrlConnection connection = layer.CreateUrlConnectionWithSettings(asked);
    UrlConnection::CreationSettings got;
    ASSERT_EQ(connection.GetCreationSettings(&got), vtwebtools::kSuccess);
    EXPECT_EQ(got.caCertificatePath, c.connectionCa.empty() ? c.layerCa : c.connectionCa);
    UrlRequest request = layer.CreateUrlRequest();
    ASSERT_EQ(request.SetUrl((c.server->BaseUrl() + "/s").c_str(), 0), vtwebtools::kSuccess);
    Run(connection, request, &layer);
    EXPECT_EQ(connection.GetLastError(), c.result);
    if (c.result == vtwebtools::kSuccess) {
      EXPECT_EQ(Body(connection), "secure");
    }
  }
}

TEST_F(Transfers, LibcurlFailuresThatLoopbackCanProvokeMapToTheirCodes) {
  server_.On("/loop", HttpReply::Redirect(Url("/loop")));
  const std::string plainPort = std::to_string(server_.Port());
  const struct {
    std::string url;
    std::int32_t result;
  } cases[] = {
      {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", vtwebtools::kErrorConnectFailed},
      {"gopher://127.0.0.1:" + plainPort + "/", vtwebtools::kErrorUnsupportedProtocol},
      {"foo://127.0.0.1/", vtwebtools::kErrorUnsupportedProtocol},
      {"http://", vtwebtools::kErrorMalformedUrl},
      {"http://[::1", vtwebtools::kErrorMalformedUrl},
      {Url("/loop"), vtwebtools::kErrorTooManyRedirects},
      {"https://127.0.0.1:" + plainPort + "/", vtwebtools::kErrorTlsConnect},  // TLS spoken to a plain server
  };
  UrlConnection connection = layer_.CreateUrlConnection();
  for (const auto& c : cases) {
    UrlRequest request = Request(c.url);
    Run(connection, request);
    EXPECT_TRUE(connection.IsCompleted()) << c.url;
    EXPECT_EQ(connection.GetLastError(), c.result) << c.url;
    EXPECT_EQ(RequestCore(request)->GetState(), UrlRequestCore::kStateDone) << c.url;
  }
  std::size_t loops = 0;
  for (const HttpRecord& record : server_.Requests()) loops += record.path == "/loop" ? 1 : 0;
  EXPECT_EQ(loops, static_cast<std::size_t>(UrlConnectionCore::kMaxRedirects) + 1);
}

TEST_F(Transfers, CancellingAQueuedTransferCompletesItAtOnce) {
  server_.On("/never", HttpReply::Text(200, "x"));
  UrlConnection connection = layer_.CreateUrlConnection();
  EXPECT_EQ(connection.CancelRequest(), vtwebtools::kErrorWrongState) << "nothing runs";
  UrlRequest request = Request(Url("/never"));
  ASSERT_EQ(connection.StartRequest(request), vtwebtools::kSuccess);
  EXPECT_EQ(connection.CancelRequest(), vtwebtools::kSuccess);  // no tick has handed the job to a worker
  EXPECT_TRUE(connection.IsCompleted());
  EXPECT_EQ(connection.GetLastError(), vtwebtools::kErrorAborted);
  EXPECT_EQ(RequestCore(request)->GetState(), UrlRequestCore::kStateDone);
  std::string text;
  EXPECT_EQ(connection.GetUrlResponse().GetData(text), vtwebtools::kErrorWrongState);
  EXPECT_EQ(connection.CancelRequest(), vtwebtools::kErrorWrongState);
  for (int tick = 0; tick < 5; ++tick) layer_.Update();
  EXPECT_TRUE(server_.Requests().empty());
  // Given its URL again, the request is ready for the connection's next transfer.
  ASSERT_EQ(request.SetUrl(Url("/never").c_str(), 0), vtwebtools::kSuccess);
  Run(connection, request);
  EXPECT_EQ(Body(connection), "x");
}

// A transfer cancelled while its body arrives, and one whose server goes quiet for longer than
// the stall time-out, both end with -100012. Chunked delivery shows when the first bytes are in.
TEST_F(Transfers, CancellingMidBodyAndStallingBothAbort) {
  HttpReply slow = HttpReply::Text(200, std::string(64 * 1024, 's'));
  slow.holdBody = "rest";
  slow.holdBodyAt = 1000;
  server_.On("/slow", slow);
  for (const bool stall : {false, true}) {
    SCOPED_TRACE(stall ? "stall" : "cancel");
    UrlConnection::CreationSettings settings;
    settings.chunkedDelivery = true;
    settings.stallTimeout = 1;
    UrlConnection connection = layer_.CreateUrlConnectionWithSettings(settings);
    ASSERT_EQ(connection.StartRequest(Request(Url("/slow"))), vtwebtools::kSuccess);
    std::vector<std::unique_ptr<DataBuffer>> chunks;
    ASSERT_TRUE(TickUntil(layer_, [&] {
      connection.TakeChunks(chunks);
      return !chunks.empty();
    }));
    EXPECT_TRUE(connection.IsRunning());
    if (stall) {
      clock_.Advance(1001);
    } else {
      EXPECT_EQ(connection.CancelRequest(), vtwebtools::kSuccess);
    }
    ASSERT_TRUE(Finish(layer_, connection));
    EXPECT_TRUE(connection.IsCompleted());
    EXPECT_EQ(connection.GetLastError(), vtwebtools::kErrorAborted);
    EXPECT_LT(Joined(chunks).size(), 64u * 1024);
  }
  server_.Release("rest");
}

TEST_F(Transfers, TheLowSpeedLimitAndTheDeadlineRunOnTheLayersClock) {
  HttpReply slow = HttpReply::Text(200, std::string(64 * 1024, 's'));
  slow.holdBody = "rest";
  slow.holdBodyAt = 30;
  server_.On("/slow", slow);
  struct Case {
    const char* name;
    std::uint32_t lowSpeedLimit;
    std::uint32_t transferDeadline;
    std::uint64_t advanceMs;
  };
  // Thirty bytes in a minute are below one byte a second; two minutes pass a deadline of 120 s.
  // Neither is a stall (600 s).
  for (const Case& c : {Case{"low speed", 1, 0, 60'001}, Case{"deadline", 0, 120, 120'001}}) {
    SCOPED_TRACE(c.name);
    UrlConnection::CreationSettings settings;
    settings.chunkedDelivery = true;
    settings.lowSpeedLimit = c.lowSpeedLimit;
    settings.lowSpeedTime = 60;
    settings.transferDeadline = c.transferDeadline;
    UrlConnection connection = layer_.CreateUrlConnectionWithSettings(settings);
    ASSERT_EQ(connection.StartRequest(Request(Url("/slow"))), vtwebtools::kSuccess);
    std::vector<std::unique_ptr<DataBuffer>> chunks;
    ASSERT_TRUE(TickUntil(layer_, [&] {
      connection.TakeChunks(chunks);
      return !chunks.empty();
    }));
    clock_.Advance(c.advanceMs);
    ASSERT_TRUE(Finish(layer_, connection));
    EXPECT_TRUE(connection.IsCompleted());
    EXPECT_EQ(connection.GetLastError(), vtwebtools::kErrorTimedOut);
  }
  server_.Release("rest");
}

TEST_F(Transfers, ARedirectToAnotherHostEndsAConnectionThatKeepsToItsHost) {
  LoopbackHttpServer other;
  ASSERT_TRUE(other.Ok());
  other.On("/to", HttpReply::Text(200, "elsewhere"));
  server_.On("/to", HttpReply::Text(200, "arrived"));
  server_.On("/same", HttpReply::Redirect(Url("/to"), 307));
  server_.On("/relative", HttpReply::Redirect("/to", 308));
  server_.On("/away", HttpReply::Redirect(other.BaseUrl() + "/to", 307));

  UrlConnection::CreationSettings kept;
  kept.redirectsToOtherHosts = false;
  UrlConnection keeping = layer_.CreateUrlConnectionWithSettings(kept);
  for (const char* path : {"/same", "/relative"}) {
    Run(keeping, Request(Url(path), UrlRequest::kMethodPost, "access_token=secret"));
    EXPECT_EQ(keeping.GetUrlResponse().GetResponseCode(), 200) << path;
    EXPECT_EQ(Body(keeping), "arrived") << path;
  }
  // The redirect itself is the answer; the other host sees nothing of the body.
  Run(keeping, Request(Url("/away"), UrlRequest::kMethodPost, "access_token=secret"));
  EXPECT_FALSE(keeping.IsCompleted());
  EXPECT_EQ(keeping.GetLastError(), vtwebtools::kSuccess);
  EXPECT_EQ(keeping.GetUrlResponse().GetResponseCode(), 307);
  EXPECT_STREQ(keeping.GetUrlResponse().GetHeaderField("Location"), (other.BaseUrl() + "/to").c_str());
  EXPECT_TRUE(other.Requests().empty());

  // A connection without the rule follows it as before.
  UrlConnection following = layer_.CreateUrlConnection();
  Run(following, Request(Url("/away")));
  EXPECT_EQ(Body(following), "elsewhere");
  EXPECT_EQ(other.Requests().size(), 1u);
  other.Stop();
}

TEST_F(Transfers, QueuedTransfersTimeOutOnlyWhileTheirGroupHasNoLiveWorker) {
  // Worker threads refused by the system: nothing can ever run the job.
  server_.On("/q", HttpReply::Text(200, "queued"));
  UrlConnection connection = layer_.CreateUrlConnection();
  UrlRequest request = Request(Url("/q"));
  layer_.Update();  // the first tick of a layer measures no time
  {
    std::size_t& stack = kiv::PlatformConfig::Instance().onlineThreadStackSize;
    const std::size_t previous = stack;
    stack = std::size_t{1} << 60;
    ASSERT_EQ(connection.StartRequest(request), vtwebtools::kSuccess);
    for (const std::uint64_t step : {600, 400}) {  // the first tick only starts the count; then 1000 is not above
      clock_.Advance(step);
      layer_.Update();
      EXPECT_TRUE(connection.IsRunning());
    }
    clock_.Advance(1);
    layer_.Update();
    stack = previous;
  }
  EXPECT_TRUE(connection.IsCompleted());
  EXPECT_EQ(connection.GetLastError(), vtwebtools::kErrorNoLiveWorker);
  EXPECT_EQ(RequestCore(request)->GetState(), UrlRequestCore::kStateDone);

  // With its one worker busy, a queued transfer waits as long as it takes.
  VtWebToolsSettings settings = Settings();
  settings.defaultTaskGroup = vtwebtools::TaskGroup::Settings{0, 1, 2, 0, 1000};
  VtWebTools single;
  ASSERT_EQ(single.Initialize(settings), vtwebtools::kSuccess);
  HttpReply held = HttpReply::Text(200, "first");
  held.hold = "first";
  server_.On("/held", held);
  UrlConnection first = single.CreateUrlConnection();
  UrlConnection second = single.CreateUrlConnection();
  UrlRequest firstRequest = single.CreateUrlRequest();
  UrlRequest secondRequest = single.CreateUrlRequest();
  ASSERT_EQ(firstRequest.SetUrl(Url("/held").c_str(), 0), vtwebtools::kSuccess);
  ASSERT_EQ(secondRequest.SetUrl(Url("/q").c_str(), 0), vtwebtools::kSuccess);
  ASSERT_EQ(first.StartRequest(firstRequest), vtwebtools::kSuccess);
  ASSERT_TRUE(TickUntil(single, [&] { return server_.Requests().size() == 1; }));
  ASSERT_EQ(second.StartRequest(secondRequest), vtwebtools::kSuccess);
  for (int tick = 0; tick < 5; ++tick) {
    clock_.Advance(1000);
    single.Update();
  }
  EXPECT_TRUE(second.IsRunning());
  server_.Release("first");
  ASSERT_TRUE(Finish(single, first));
  ASSERT_TRUE(Finish(single, second));
  EXPECT_EQ(Body(first), "first");
  EXPECT_EQ(Body(second), "queued");
}

// A layer with its own update thread whose pause outlasts the test: a started transfer goes to a
// worker at once (the first to the worker it adds, the next to that worker idle), and each end is
// announced to the listener when the connection shows it, so a loop that polls the connection need
// not wait for its own period either. Without the hand-over every transfer would wait for a tick.
TEST_F(Transfers, OwnUpdateThreadHandsTransfersOverAtOnceAndAnnouncesTheirEnds) {
  server_.On("/now", HttpReply::Text(200, "now"));
  struct Ends {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
    bool readyWhenAnnounced = true;
    UrlConnection* connection = nullptr;
  } ends;
  VtWebToolsSettings settings;
  settings.updateIntervalMs = 3'600'000;
  settings.transferEnded = [](void* context) {
    auto& ends = *static_cast<Ends*>(context);
    std::lock_guard<std::mutex> lock(ends.mutex);
    ends.readyWhenAnnounced = ends.readyWhenAnnounced && ends.connection->IsReady();
    ++ends.count;
    ends.changed.notify_all();
  };
  settings.transferEndedContext = &ends;
  VtWebTools layer;
  ASSERT_EQ(layer.Initialize(settings), vtwebtools::kSuccess);
  UrlConnection connection = layer.CreateUrlConnection();
  ends.connection = &connection;
  for (int i = 1; i <= 3; ++i) {
    UrlRequest request = layer.CreateUrlRequest();
    ASSERT_EQ(request.SetUrl(Url("/now").c_str(), 0), vtwebtools::kSuccess);
    ASSERT_EQ(connection.StartRequest(request), vtwebtools::kSuccess);
    std::unique_lock<std::mutex> lock(ends.mutex);
    ASSERT_TRUE(ends.changed.wait_for(lock, std::chrono::seconds(60), [&] { return ends.count == i; })) << i;
    EXPECT_TRUE(ends.readyWhenAnnounced) << i;
    lock.unlock();
    EXPECT_EQ(Body(connection), "now");
  }
  EXPECT_EQ(server_.Requests().size(), 3u);
}

// A transfer started for its caller waits in the queue until the caller carries it out: on the
// caller's thread (no worker is made for it), with its end shown as after a worker's transfer but
// announced to no listener. Once a tick has handed it to a worker, the caller finds nothing to run.
TEST_F(Transfers, ACallerCarriesItsQueuedTransferOnItsOwnThread) {
  server_.On("/here", HttpReply::Text(200, "here"));
  HttpReply held = HttpReply::Text(200, "worker");
  held.hold = "go";
  server_.On("/held", held);
  int announced = 0;
  VtWebToolsSettings settings;
  settings.updateIntervalMs = 3'600'000;
  settings.transferEnded = [](void* context) { ++*static_cast<int*>(context); };
  settings.transferEndedContext = &announced;
  VtWebTools layer;
  ASSERT_EQ(layer.Initialize(settings), vtwebtools::kSuccess);
  vtwebtools::TaskGroup* group = layer.GetCore()->FindTaskGroup(vtwebtools::kDefaultTaskGroupName, false);
  ASSERT_NE(group, nullptr);
  UrlConnection connection = layer.CreateUrlConnection();
  EXPECT_FALSE(connection.RunQueuedTransfer()) << "nothing started";
  for (int i = 0; i < 2; ++i) {
    UrlRequest request = layer.CreateUrlRequest();
    ASSERT_EQ(request.SetUrl(Url("/here").c_str(), 0), vtwebtools::kSuccess);
    ASSERT_EQ(connection.StartRequest(request, true), vtwebtools::kSuccess);
    EXPECT_TRUE(connection.IsRunning());
    EXPECT_TRUE(connection.RunQueuedTransfer()) << i;
    EXPECT_TRUE(connection.IsReady()) << i;
    EXPECT_EQ(connection.GetUrlResponse().GetResponseCode(), 200) << i;
    EXPECT_EQ(Body(connection), "here") << i;
    EXPECT_FALSE(connection.RunQueuedTransfer()) << "ran already";
  }
  EXPECT_EQ(group->CountLiveWorkers(), 0u);
  EXPECT_EQ(announced, 0);
  ASSERT_EQ(server_.Requests().size(), 2u);
  EXPECT_EQ(server_.Requests()[0].peerPort, server_.Requests()[1].peerPort) << "one open connection";

  // Not carried in time: the layer's tick hands it to a worker, and the caller leaves it there.
  UrlConnection other = layer_.CreateUrlConnection();
  ASSERT_EQ(other.StartRequest(Request(Url("/held")), true), vtwebtools::kSuccess);
  ASSERT_TRUE(TickUntil(layer_, [&] { return server_.Requests().size() == 3; }));
  EXPECT_FALSE(other.RunQueuedTransfer());
  server_.Release("go");
  ASSERT_TRUE(Finish(layer_, other));
  EXPECT_EQ(Body(other), "worker");
}

// An HTTPS event stream: its content type in a lower-case header name with a parameter, a line
// break split between its CR and LF across two deliveries, read while it runs, and kept alive by
// its own bytes past a stall limit that it would exceed counted from its start.
TEST_F(Transfers, EventStreamReadsBackInOrderAndOutlivesAShortStallLimit) {
  TestCertificates certificates(dir_.Path());
  ASSERT_TRUE(certificates.Ok());
  LoopbackHttpServer server(certificates, TestCertificates::Leaf::kLoopback);
  ASSERT_TRUE(server.Ok());
  const std::string first = "data: one\r\n\r\nevent: two\r\ndata: 2a\r\ndata: 2b\r";
  const std::string rest = "\n\r\nid: 3\r\ndata: three\r\n\r\n";
  HttpReply stream = HttpReply::Text(200, first + rest, "");
  stream.headers.emplace_back("content-type", "text/event-stream; charset=utf-8");
  stream.hold = "start";
  stream.holdBody = "rest";
  stream.holdBodyAt = first.size();
  server.On("/events", stream);

  UrlConnection::CreationSettings settings;
  settings.eventStream = true;
  settings.stallTimeout = 1;
  settings.caCertificatePath = certificates.CaFile();
  settings.taskGroupName = "no such group";  // event streams run in the layer's own group
  UrlConnection connection = layer_.CreateUrlConnectionWithSettings(settings);
  ASSERT_TRUE(connection.IsHandleValid());
  EXPECT_TRUE(connection.GetSettingsFlag());
  UrlRequest request = layer_.CreateUrlRequest();
  ASSERT_EQ(request.SetUrl((server.BaseUrl() + "/events").c_str(), 0), vtwebtools::kSuccess);
  ASSERT_EQ(connection.StartRequest(request), vtwebtools::kSuccess);
  ASSERT_TRUE(TickUntil(layer_, [&] { return server.Requests().size() == 1; }));

  clock_.Advance(900);
  server.Release("start");
  std::deque<ServerSideEvent> events;
  ASSERT_TRUE(TickUntil(layer_, [&] {
    EXPECT_EQ(connection.TakeEvents(events), vtwebtools::kSuccess);
    return !events.empty();
  }));
  EXPECT_TRUE(connection.IsRunning());
  clock_.Advance(900);  // 1800 ms since the start, 900 since the last bytes
  server.Release("rest");
  ASSERT_TRUE(Finish(layer_, connection));
  EXPECT_EQ(connection.GetLastError(), vtwebtools::kSuccess);
  EXPECT_EQ(connection.TakeEvents(events), vtwebtools::kSuccess);

  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].data, "one");
  EXPECT_FALSE(events[0].hasType);
  EXPECT_EQ(events[1].type, "two");
  EXPECT_EQ(events[1].data, "2a\n2b");
  EXPECT_EQ(events[2].id, "3");
  EXPECT_EQ(events[2].data, "three");
  std::string body;
  EXPECT_EQ(connection.GetUrlResponse().GetData(body), vtwebtools::kErrorMissingPart) << "events are not a body";

  UrlConnection plain = layer_.CreateUrlConnection();
  EXPECT_EQ(plain.TakeEvents(events), vtwebtools::kErrorWrongState);
  EXPECT_EQ(UrlConnection().TakeEvents(events), vtwebtools::kErrorInvalidHandle);
}

TEST_F(Transfers, DownloadsWriteExactBytesAndChunksKeepTheirOrder) {
  const std::string bytes = RandomBytes(200 * 1024 + 3, 7);
  HttpReply split = HttpReply::Text(200, bytes, "application/octet-stream");
  for (std::size_t at = 7000; at < bytes.size(); at += 7000) split.splitAt.push_back(at);
  server_.On("/bytes", split);
  HttpReply chunked = split;
  chunked.chunked = true;
  server_.On("/chunked", chunked);

  // A file longer than the download is cut to it.
  const std::filesystem::path file = dir_.Write("download.bin", std::string(300 * 1024, 'o'));
  UrlConnection connection = layer_.CreateUrlConnection();
  UrlRequest::CreationSettings toFile;
  toFile.downloadPath = file.string();
  UrlRequest download = layer_.GetCore()->CreateUrlRequest(toFile);
  ASSERT_EQ(download.SetUrl(Url("/bytes").c_str(), 0), vtwebtools::kSuccess);
  Run(connection, download);
  EXPECT_EQ(connection.GetLastError(), vtwebtools::kSuccess);
  EXPECT_TRUE(dir_.Read("download.bin") == bytes) << "the file holds exactly the body";
  std::string body;
  EXPECT_EQ(connection.GetUrlResponse().GetData(body), vtwebtools::kErrorMissingPart);

  // A path that cannot be opened for writing fails the start.
  toFile.downloadPath = dir_.Str();
  UrlRequest unwritable = layer_.GetCore()->CreateUrlRequest(toFile);
  ASSERT_EQ(unwritable.SetUrl(Url("/bytes").c_str(), 0), vtwebtools::kSuccess);
  EXPECT_EQ(connection.StartRequest(unwritable), vtwebtools::kErrorFailure);
  EXPECT_TRUE(connection.IsCompleted());
  EXPECT_EQ(RequestCore(unwritable)->GetState(), UrlRequestCore::kStateDone);

  UrlConnection::CreationSettings settings;
  settings.chunkedDelivery = true;
  UrlConnection chunksConnection = layer_.CreateUrlConnectionWithSettings(settings);
  for (const char* path : {"/bytes", "/chunked"}) {
    Run(chunksConnection, Request(Url(path)));
    EXPECT_EQ(chunksConnection.GetLastError(), vtwebtools::kSuccess);
    std::vector<std::unique_ptr<DataBuffer>> chunks;
    EXPECT_EQ(chunksConnection.TakeChunks(chunks), vtwebtools::kSuccess);
    EXPECT_GT(chunks.size(), 1u) << path;
    EXPECT_TRUE(Joined(chunks) == bytes) << path;
    EXPECT_EQ(chunksConnection.GetUrlResponse().GetData(body), vtwebtools::kErrorMissingPart)
        << "chunks are not a body";
  }
}

Json::Value DebugRecordOf(const UrlConnection& connection) {
  Json::Value record;
  const std::string text = ConnectionCore(connection)->GetDebugText();
  EXPECT_EQ(text.empty() ? '\0' : text.back(), '\n');
  EXPECT_EQ(vtwebtools::JsonReader::Parse(record, text), vtwebtools::kSuccess) << text;
  return record;
}

TEST_F(Transfers, DebugRecordsDescribeRequestTimingAndResponse) {
  server_.On("/image", HttpReply::Text(200, "0123456789", "image/png"));
  server_.On("/error", HttpReply::Text(500, "{\"error\":\"broken\"}", "application/json"));
  server_.On("/untyped", HttpReply::Text(200, "", ""));
  VtWebToolsSettings settings = Settings();
  settings.instanceName = "debug-instance";
  VtWebTools layer;
  ASSERT_EQ(layer.Initialize(settings), vtwebtools::kSuccess);
  UrlConnection::CreationSettings withRecord;
  withRecord.debugRecord = true;
  UrlConnection connection = layer.CreateUrlConnectionWithSettings(withRecord);
  const auto run = [&](const std::string& url, std::int32_t method = UrlRequest::kMethodGet) {
    UrlRequest request = layer.CreateUrlRequest();
    EXPECT_EQ(request.SetUrl(url.c_str(), 0), vtwebtools::kSuccess);
    request.SetMethod(method);
    request.SetData("q=1");
    Run(connection, request, &layer);
    return DebugRecordOf(connection);
  };

  const Json::Value failed = run("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x");
  EXPECT_EQ(failed["vtwebtools_instance"].asString(), "debug-instance");
  EXPECT_TRUE(failed["timestamp"].isString());
  EXPECT_EQ(failed["request"]["method"].asString(), "GET");
  EXPECT_EQ(failed["request"]["protocol"].asString(), "http");
  EXPECT_EQ(failed["request"]["host"].asString(), "127.0.0.1");
  EXPECT_EQ(failed["request"]["path"].asString(), "/x?q=1");
  EXPECT_EQ(failed["request"]["data"].asString(), "q=1");
  EXPECT_EQ(failed["timing"]["unit"].asString(), "s");
  for (const char* member : {"namelookup", "connect", "app_connect", "pre_transfer", "start_transfer", "wait_transfer",
                             "total", "redirect"}) {
    EXPECT_TRUE(failed["timing"][member].isDouble()) << member;
  }
  EXPECT_FALSE(failed.isMember("response"));

  const Json::Value image = run(Url("/image"), UrlRequest::kMethodPost);
  EXPECT_EQ(image["request"]["method"].asString(), "POST");
  EXPECT_EQ(image["request"]["port"].asInt(), server_.Port());
  EXPECT_EQ(image["request"]["effective_url"].asString(), Url("/image"));
  EXPECT_EQ(image["timing"]["URL"].asString(), Url("/image"));
  EXPECT_EQ(image["response"]["code"].asInt(), 200);
  EXPECT_EQ(image["response"]["data"].asString(), "Data omitted due to content-type");
  EXPECT_EQ(image["response"]["data_size"].asUInt64(), 10u);
  EXPECT_EQ(image["response"]["headers"]["Content-Type"].asString(), "image/png");

  const Json::Value error = run(Url("/error"), UrlRequest::kMethodPut);
  EXPECT_EQ(error["request"]["method"].asString(), "PUT");
  EXPECT_EQ(error["response"]["code"].asInt(), 500);
  EXPECT_EQ(error["response"]["error_msg"].asString(), "{\"error\":\"broken\"}");
  EXPECT_FALSE(error["response"].isMember("data"));

  const Json::Value untyped = run(Url("/untyped"), 9);
  EXPECT_EQ(untyped["request"]["method"].asString(), "OTHER");
  std::vector<std::string> members = untyped["response"].getMemberNames();
  EXPECT_EQ(members, (std::vector<std::string>{"code", "headers"}));
  EXPECT_FALSE(untyped["response"]["headers"].isMember("Content-Type"));

  const Json::Value unknown =
      run("gopher://127.0.0.1:" + std::to_string(server_.Port()) + "/", UrlRequest::kMethodDelete);
  EXPECT_EQ(unknown["request"]["method"].asString(), "DELETE");
  EXPECT_EQ(unknown["request"]["protocol"].asString(), "UNKNOWN");
  EXPECT_TRUE(unknown["request"].isMember("effective_url"));
  EXPECT_FALSE(unknown["request"].isMember("host"));
  EXPECT_FALSE(unknown.isMember("response"));

  // Without the setting nothing is recorded.
  UrlConnection quiet = layer.CreateUrlConnection();
  UrlRequest request = layer.CreateUrlRequest();
  request.SetUrl(Url("/image").c_str(), 0);
  Run(quiet, request, &layer);
  EXPECT_EQ(ConnectionCore(quiet)->GetDebugText(), "");
}

// An installed record sink sees the record of every transfer, whether or not its connection keeps
// one, with the secrets blanked; the connection without the setting still keeps none.
TEST_F(Transfers, ARecordSinkReceivesTheRecordsOfEveryConnection) {
  struct Records final : vtwebtools::DebugRecordSink {
    void Write(const std::string& text) override {
      std::lock_guard<std::mutex> lock(mutex);
      texts.push_back(text);
    }
    std::mutex mutex;
    std::vector<std::string> texts;
  } records;
  server_.On("/page", HttpReply::Text(200, "{\"token\":\"TOKEN-B\"}", "application/json"));
  vtwebtools::SetDebugRecordSink(&records);
  UrlConnection quiet = layer_.CreateUrlConnection();
  Run(quiet, Request(Url("/page"), UrlRequest::kMethodPost, "transfer_code=CODE-F&n=1"));
  UrlConnection::CreationSettings withRecord;
  withRecord.debugRecord = true;
  UrlConnection recording = layer_.CreateUrlConnectionWithSettings(withRecord);
  Run(recording,
      Request("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x", UrlRequest::kMethodGet, "nonce=NONCE-Q"));
  vtwebtools::SetDebugRecordSink(nullptr);
  Run(quiet, Request(Url("/page")));

  EXPECT_EQ(ConnectionCore(quiet)->GetDebugText(), "");
  EXPECT_NE(ConnectionCore(recording)->GetDebugText(), "");
  ASSERT_EQ(records.texts.size(), 2u) << "one per transfer while installed, failed ones included";
  Json::Value first;
  ASSERT_EQ(vtwebtools::JsonReader::Parse(first, records.texts[0]), vtwebtools::kSuccess);
  EXPECT_EQ(first["request"]["data"].asString(), "transfer_code=&n=1");
  EXPECT_EQ(first["response"]["code"].asInt(), 200);
  EXPECT_EQ(records.texts[1], ConnectionCore(recording)->GetDebugText());
  for (const std::string& text : records.texts) {
    for (const char* secret : {"TOKEN-", "CODE-", "NONCE-"}) {
      EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << text;
    }
  }
}

TEST_F(Transfers, SecretsReachNoLogEntryAndNoDebugRecord) {
  server_.SetFallback([](const HttpRecord&) {
    HttpReply reply = HttpReply::Text(200, "{\"access_token\":\"TOKEN-B\",\"refresh_token\":\"REFRESH-B\",\"n\":1}",
                                      "application/json");
    reply.headers.emplace_back("Authorization", "AUTH-R");
    reply.headers.emplace_back("Location-Hint", "/cb?access_token=TOKEN-L&state=1");
    return reply;
  });
  vtwebtools_test::CapturedLog log;
  UrlConnection::CreationSettings withRecord;
  withRecord.debugRecord = true;
  UrlConnection connection = layer_.CreateUrlConnectionWithSettings(withRecord);
  std::vector<std::string> records;

  UrlRequest login = Request(Url("/login?access_token=TOKEN-Q"), UrlRequest::kMethodPost, "user=u&password=PASS-F");
  ASSERT_EQ(login.AddHeader("Authorization", "Bearer AUTH-H"), vtwebtools::kSuccess);
  Run(connection, login);
  EXPECT_EQ(server_.Requests().back().Header("Authorization"), "Bearer AUTH-H") << "secrets are still sent";
  EXPECT_EQ(Body(connection).find("TOKEN-B") != std::string::npos, true) << "and still received";
  records.push_back(ConnectionCore(connection)->GetDebugText());

  Run(connection,
      Request(Url("/profile"), UrlRequest::kMethodPut, "{\"password\":\"PASS-J\",\"credential\":\"CRED-J\"}"));
  records.push_back(ConnectionCore(connection)->GetDebugText());
  Run(connection,
      Request(Url("/locate"), UrlRequest::kMethodGet, "service=auth&credential=CRED-Q&refresh_token=REFRESH-Q"));
  records.push_back(ConnectionCore(connection)->GetDebugText());
  // Form fields nested in brackets, plain or percent-encoded, and blanks around the '='.
  Run(connection,
      Request(Url("/form"), UrlRequest::kMethodGet, "user[password]=PASS-N&user%5Bpassword%5D=PASS-E&keep=1"));
  records.push_back(ConnectionCore(connection)->GetDebugText());
  Run(connection, Request(Url("/form"), UrlRequest::kMethodPost, "password = PASS-S"));
  records.push_back(ConnectionCore(connection)->GetDebugText());

  const std::vector<std::string> entries = log.Entries();
  ASSERT_FALSE(entries.empty());
  bool urlLogged = false;
  for (const std::string& entry : entries)
    urlLogged = urlLogged || entry.find("/login?access_token=") != std::string::npos;
  EXPECT_TRUE(urlLogged) << "the redacted URL is logged";
  std::vector<std::string> texts = entries;
  texts.insert(texts.end(), records.begin(), records.end());
  for (const std::string& text : texts) {
    for (const char* secret : {"TOKEN-", "PASS-", "AUTH-", "REFRESH-", "CRED-"}) {
      EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << text;
    }
  }
  EXPECT_NE(records[0].find("password="), std::string::npos) << records[0];
}

// Terminate ends every running transfer before it waits, also when a CancelAll before it found
// nothing running; a start while the layer is cancelling is refused. The server never answers
// (each row's reply is held until the end), so a transfer left running would hold the teardown
// until the stall limit, which the driven clock never reaches.
TEST_F(Transfers, TerminateEndsRunningTransfersAndStartsWhileCancellingAreRefused) {
  enum class Before { kNothing, kCancelWithNothingRunning, kCancelWhileRunning };
  const Before rows[] = {Before::kNothing, Before::kCancelWithNothingRunning, Before::kCancelWhileRunning};
  for (std::size_t row = 0; row < std::size(rows); ++row) {
    SCOPED_TRACE(row);
    const std::string hold = "never" + std::to_string(row), path = "/" + hold;
    HttpReply never = HttpReply::Text(200, "late");
    never.hold = hold;
    server_.On(path, never);
    VtWebTools layer;
    ASSERT_EQ(layer.Initialize(Settings()), vtwebtools::kSuccess);
    UrlConnection first = layer.CreateUrlConnection();
    UrlConnection second = layer.CreateUrlConnection();
    UrlRequest request = layer.CreateUrlRequest();
    UrlRequest late = layer.CreateUrlRequest();
    ASSERT_EQ(request.SetUrl(Url(path).c_str(), 0), vtwebtools::kSuccess);
    ASSERT_EQ(late.SetUrl(Url(path).c_str(), 0), vtwebtools::kSuccess);
    const std::size_t arrived = server_.Requests().size();

    if (rows[row] != Before::kCancelWithNothingRunning) {
      ASSERT_EQ(first.StartRequest(request), vtwebtools::kSuccess);
      ASSERT_TRUE(TickUntil(layer, [&] { return server_.Requests().size() == arrived + 1; }));
    }
    if (rows[row] != Before::kNothing) {
      ASSERT_EQ(layer.CancelAll(), vtwebtools::kSuccess);
      if (rows[row] == Before::kCancelWhileRunning) {
        ASSERT_TRUE(Finish(layer, first));
        EXPECT_EQ(first.GetLastError(), vtwebtools::kErrorAborted);
      }
      EXPECT_EQ(second.StartRequest(late), vtwebtools::kErrorWrongState);
      EXPECT_TRUE(second.IsCompleted()) << "a caller that polls sees the refusal";
      EXPECT_EQ(second.GetLastError(), vtwebtools::kErrorWrongState);
      EXPECT_EQ(RequestCore(late)->GetState(), UrlRequestCore::kStateDone);
    }

    auto terminated = std::async(std::launch::async, [&layer] { return layer.TerminateWithTimeout(500); });
    const bool inTime = terminated.wait_for(10s) == std::future_status::ready;
    server_.Release(hold);  // lets a transfer that was left running end, so a failing row ends too
    EXPECT_TRUE(inTime) << "Terminate waited for a transfer it should have ended";
    EXPECT_EQ(terminated.get(), vtwebtools::kSuccess);
  }
}

// A download whose bytes cannot all be written fails, also when libcurl's own writes succeeded and
// only the last buffered bytes are refused when the file is closed.
TEST_F(Transfers, DownloadThatCannotBeWrittenFails) {
  const struct {
    const char* path;
    std::size_t size;
  } cases[] = {{"/small", 5}, {"/large", 1u << 20}};
  UrlConnection connection = layer_.CreateUrlConnection();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    server_.On(c.path, HttpReply::Text(200, std::string(c.size, 'd'), "application/octet-stream"));
    UrlRequest::CreationSettings toFull;
    toFull.downloadPath = "/dev/full";
    UrlRequest request = layer_.GetCore()->CreateUrlRequest(toFull);
    ASSERT_EQ(request.SetUrl(Url(c.path).c_str(), 0), vtwebtools::kSuccess);
    Run(connection, request);
    EXPECT_TRUE(connection.IsCompleted());
    EXPECT_EQ(connection.GetLastError(), vtwebtools::kErrorFailure);
    EXPECT_EQ(connection.GetUrlResponse().GetResponseCode(), 0);
    EXPECT_EQ(RequestCore(request)->GetState(), UrlRequestCore::kStateDone);
  }
}

// A header line is built from the name and value as given, so line breaks or NUL in either, or a
// name that would end early, could inject further headers (values often come from server answers).
TEST_F(Transfers, HeaderNamesAndValuesThatWouldBreakTheLineAreRefused) {
  using namespace std::string_literals;
  const struct {
    std::string name;
    std::string value;
    bool accepted;
  } cases[] = {
      {"X-Plain", "v", true},
      {"X-Spaced", "a b\tc", true},
      {"X-Token", "W/\"etag:1\"", true},
      {"X-Value", "v\r\nX-Injected: yes", false},
      {"X-Value", "v\nX-Injected: yes", false},
      {"X-Value", "v\rX-Injected: yes", false},
      {"X-Value", "v\0X-Injected: yes"s, false},
      {"X-Bad\r\nX-Injected", "yes", false},
      {"X-Injected\0X"s, "yes", false},
      {"", "v", false},
      {"X-Injected:", "yes", false},
      {"X Injected", "yes", false},
      {"X\tInjected", "yes", false},
  };
  server_.On("/h", HttpReply::Text(200, "ok"));
  UrlRequest request = Request(Url("/h"));
  for (const auto& c : cases) {
    EXPECT_EQ(request.AddHeader(c.name, c.value), c.accepted ? vtwebtools::kSuccess : vtwebtools::kErrorInvalidArgument)
        << testing::PrintToString(c.name) << " " << testing::PrintToString(c.value);
  }
  EXPECT_EQ(request.AddHeader("X-Value", "v\r\nX-Injected: yes"), vtwebtools::kErrorInvalidArgument);
  EXPECT_EQ(request.AddHeader("X-Bad\nX-Injected", std::string("yes")), vtwebtools::kErrorInvalidArgument);
  UrlConnection connection = layer_.CreateUrlConnection();
  Run(connection, request);
  ASSERT_EQ(connection.GetLastError(), vtwebtools::kSuccess);
  const HttpRecord record = server_.Requests().back();
  for (const auto& c : cases) {
    if (c.accepted) {
      EXPECT_EQ(record.Header(c.name), c.value) << c.name;
    }
  }
  EXPECT_FALSE(record.HasHeader("X-Injected"));
  EXPECT_FALSE(record.HasHeader("X-Value"));
  EXPECT_FALSE(record.HasHeader("X-Bad"));
}

// A transfer that starts on https follows redirects to https only: a redirect to plain http would
// send the request, and after a 307 its body, in clear.
TEST_F(Transfers, HttpsTransfersFollowRedirectsToHttpsOnly) {
  TestCertificates certificates(dir_.Path());
  ASSERT_TRUE(certificates.Ok());
  LoopbackHttpServer secure(certificates, TestCertificates::Leaf::kLoopback);
  ASSERT_TRUE(secure.Ok());
  server_.On("/plain", HttpReply::Text(200, "in clear"));
  secure.On("/landing", HttpReply::Text(200, "secure"));
  const struct {
    int status;
    bool toHttps;
    std::int32_t result;
  } cases[] = {
      {302, false, vtwebtools::kErrorUnsupportedProtocol},
      {307, false, vtwebtools::kErrorUnsupportedProtocol},
      {302, true, vtwebtools::kSuccess},
      {307, true, vtwebtools::kSuccess},
  };
  UrlConnection::CreationSettings settings;
  settings.caCertificatePath = certificates.CaFile();
  UrlConnection connection = layer_.CreateUrlConnectionWithSettings(settings);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.status << (c.toHttps ? " to https" : " to http"));
    const std::string path = "/r" + std::to_string(c.status) + (c.toHttps ? "s" : "");
    secure.On(path, HttpReply::Redirect(c.toHttps ? secure.BaseUrl() + "/landing" : Url("/plain"), c.status));
    UrlRequest request = layer_.CreateUrlRequest();
    ASSERT_EQ(request.SetUrl((secure.BaseUrl() + path).c_str(), 0), vtwebtools::kSuccess);
    ASSERT_EQ(request.SetMethod(UrlRequest::kMethodPost), vtwebtools::kSuccess);
    ASSERT_EQ(request.SetData("password=secret"), vtwebtools::kSuccess);
    Run(connection, request);
    EXPECT_EQ(connection.GetLastError(), c.result);
    if (c.result == vtwebtools::kSuccess) {
      EXPECT_EQ(Body(connection), "secure");
    }
  }
  EXPECT_TRUE(server_.Requests().empty()) << "nothing reached the plain server";
  const std::vector<HttpRecord> landed = secure.Requests();
  ASSERT_FALSE(landed.empty());
  EXPECT_EQ(landed.back().body, "password=secret") << "a 307 keeps the method and body on https";
}

// The environment's proxy variables name a recording proxy. An empty proxy setting means no proxy,
// whatever they say; a named proxy is used.
class ProxyVariables : public Transfers {
 protected:
  static constexpr const char* kNames[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                           "ALL_PROXY",  "all_proxy",  "no_proxy",    "NO_PROXY"};

  void SetUp() override {
    Transfers::SetUp();
    ASSERT_TRUE(proxy_.Ok());
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    for (const char* name : {"http_proxy", "HTTPS_PROXY", "ALL_PROXY"}) ::setenv(name, proxy_.BaseUrl().c_str(), 1);
    for (const char* name : {"no_proxy", "NO_PROXY"}) ::unsetenv(name);
  }

  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    Transfers::TearDown();
  }

  LoopbackHttpServer proxy_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(ProxyVariables, EmptySettingMeansNoProxyAndANamedOneIsUsed) {
  server_.On("/origin", HttpReply::Text(200, "origin"));
  proxy_.SetFallback([](const HttpRecord&) { return HttpReply::Text(200, "proxy"); });
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "empty");
    UrlConnection::CreationSettings settings;
    if (named) settings.proxy = proxy_.BaseUrl();
    UrlConnection connection = layer_.CreateUrlConnectionWithSettings(settings);
    Run(connection, Request(Url("/origin")));
    ASSERT_EQ(connection.GetLastError(), vtwebtools::kSuccess);
    EXPECT_EQ(Body(connection), named ? "proxy" : "origin");
    EXPECT_EQ(proxy_.Requests().size(), named ? 1u : 0u);
    EXPECT_EQ(server_.Requests().size(), 1u) << "only the transfer without proxy reached the origin";
  }
  EXPECT_NE(proxy_.Requests().front().target.find(Url("/origin")), std::string::npos)
      << "the proxy was asked for the origin's address";
}

// What a server can make a transfer hold is capped by the connection's settings: each limit holds
// at its value and ends the transfer with -100005 one past it. Download files are not capped.
TEST_F(Transfers, ServersCannotMakeATransferHoldMoreThanItsLimits) {
  const auto events = [](std::size_t count, std::size_t lineBytes) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += "data: " + std::string(lineBytes - 6, 'e') + "\r\n\r\n";
    return text;
  };
  const struct {
    const char* name;
    void (*limit)(UrlConnection::CreationSettings&);
    std::string body;
    bool eventStream;
    bool download;
    std::int32_t result;
  } cases[] = {
      {"body at", [](UrlConnection::CreationSettings& s) { s.maxBodyBytes = 1000; }, std::string(1000, 'b'), false,
       false, vtwebtools::kSuccess},
      {"body past", [](UrlConnection::CreationSettings& s) { s.maxBodyBytes = 1000; }, std::string(1001, 'b'), false,
       false, vtwebtools::kErrorOutOfMemory},
      {"download past", [](UrlConnection::CreationSettings& s) { s.maxBodyBytes = 1000; }, std::string(5000, 'b'),
       false, true, vtwebtools::kSuccess},
      {"chunks at",
       [](UrlConnection::CreationSettings& s) {
         s.chunkedDelivery = true;
         s.maxChunkQueueBytes = 1000;
       },
       std::string(1000, 'c'), false, false, vtwebtools::kSuccess},
      {"chunks past",
       [](UrlConnection::CreationSettings& s) {
         s.chunkedDelivery = true;
         s.maxChunkQueueBytes = 1000;
       },
       std::string(1001, 'c'), false, false, vtwebtools::kErrorOutOfMemory},
      {"event line at", [](UrlConnection::CreationSettings& s) { s.maxEventLineBytes = 64; }, events(2, 64), true,
       false, vtwebtools::kSuccess},
      {"event line past", [](UrlConnection::CreationSettings& s) { s.maxEventLineBytes = 64; }, events(2, 65), true,
       false, vtwebtools::kErrorOutOfMemory},
      {"event lines past together", [](UrlConnection::CreationSettings& s) { s.maxEventLineBytes = 64; },
       "data: " + std::string(30, 'a') + "\ndata: " + std::string(30, 'b') + "\n\n", true, false,
       vtwebtools::kErrorOutOfMemory},
      {"events at", [](UrlConnection::CreationSettings& s) { s.maxQueuedEvents = 3; }, events(3, 10), true, false,
       vtwebtools::kSuccess},
      {"events past", [](UrlConnection::CreationSettings& s) { s.maxQueuedEvents = 3; }, events(4, 10), true, false,
       vtwebtools::kErrorOutOfMemory},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string path = "/limit" + std::to_string(i);
    server_.On(path, HttpReply::Text(200, c.body, c.eventStream ? "text/event-stream" : "application/octet-stream"));
    UrlConnection::CreationSettings settings;
    settings.eventStream = c.eventStream;
    c.limit(settings);
    UrlConnection connection = layer_.CreateUrlConnectionWithSettings(settings);
    UrlRequest::CreationSettings requestSettings;
    if (c.download) requestSettings.downloadPath = dir_.Str() + "/limit.bin";
    UrlRequest request = layer_.GetCore()->CreateUrlRequest(requestSettings);
    ASSERT_EQ(request.SetUrl(Url(path).c_str(), 0), vtwebtools::kSuccess);
    Run(connection, request);
    EXPECT_EQ(connection.GetLastError(), c.result);
    if (c.result != vtwebtools::kSuccess) {
      EXPECT_TRUE(connection.IsCompleted());
      EXPECT_EQ(RequestCore(request)->GetState(), UrlRequestCore::kStateDone);
      continue;
    }
    std::vector<std::unique_ptr<DataBuffer>> chunks;
    std::deque<ServerSideEvent> taken;
    if (c.download) {
      EXPECT_TRUE(dir_.Read("limit.bin") == c.body);
    } else if (settings.chunkedDelivery) {
      EXPECT_EQ(connection.TakeChunks(chunks), vtwebtools::kSuccess);
      EXPECT_TRUE(Joined(chunks) == c.body);
    } else if (c.eventStream) {
      EXPECT_EQ(connection.TakeEvents(taken), vtwebtools::kSuccess);
      EXPECT_EQ(taken.size(), c.name == std::string("events at") ? 3u : 2u);
    } else {
      EXPECT_TRUE(Body(connection) == c.body);
    }
  }

  // A few KiB of gzip that inflate past the body's limit.
  HttpReply bomb = HttpReply::Text(200, std::string(4u << 20, '\0'), "application/octet-stream");
  bomb.gzip = true;
  server_.On("/bomb", bomb);
  UrlConnection::CreationSettings settings;
  settings.maxBodyBytes = 1u << 20;
  UrlConnection connection = layer_.CreateUrlConnectionWithSettings(settings);
  Run(connection, Request(Url("/bomb")));
  EXPECT_EQ(connection.GetLastError(), vtwebtools::kErrorOutOfMemory);
}

// libcurl reports success for an answer whose header block never ended when only its status line
// came whole. A raw loopback server answers with the bytes of each row and closes; every cut fails
// as a status line cut short does, and only a whole answer succeeds.
TEST_F(Transfers, HeaderBlockCutShortFails) {
  const struct {
    const char* answer;
    std::int32_t result;
  } cases[] = {
      {"HTTP/1.1 20", vtwebtools::MapCurlResult(CURLE_GOT_NOTHING)},
      {"HTTP/1.1 200 OK\r\n", vtwebtools::MapCurlResult(CURLE_GOT_NOTHING)},
      {"HTTP/1.1 200 OK\r\nContent-Type: text/pl", vtwebtools::MapCurlResult(CURLE_GOT_NOTHING)},
      {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n", vtwebtools::MapCurlResult(CURLE_GOT_NOTHING)},
      {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nwhole", vtwebtools::kSuccess},
  };
  UrlConnection connection = layer_.CreateUrlConnection();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.answer)));
    testkit::LoopbackListener listener;
    ASSERT_TRUE(listener.Ok());
    std::thread peer([&] {
      const int fd = listener.Accept(30000);
      if (fd < 0) return;
      // The request is read up to its empty line (it has no body), then the cut answer goes out.
      std::string request;
      while (request.size() < 4 || request.compare(request.size() - 4, 4, "\r\n\r\n") != 0) {
        const std::string byte = testkit::ReadRaw(fd, 1, 5000);
        if (byte.empty()) break;
        request += byte;
      }
      testkit::WriteRaw(fd, c.answer);
      testkit::CloseFd(fd);
    });
    UrlRequest request = Request("http://127.0.0.1:" + std::to_string(listener.Port()) + "/cut");
    Run(connection, request);
    peer.join();
    EXPECT_EQ(connection.GetLastError(), c.result);
    if (c.result == vtwebtools::kSuccess) {
      EXPECT_EQ(Body(connection), "whole");
      continue;
    }
    EXPECT_TRUE(connection.IsCompleted());
    EXPECT_EQ(connection.GetUrlResponse().GetResponseCode(), 0) << "no response";
    EXPECT_EQ(RequestCore(request)->GetState(), UrlRequestCore::kStateDone);
  }
}

}  // namespace
