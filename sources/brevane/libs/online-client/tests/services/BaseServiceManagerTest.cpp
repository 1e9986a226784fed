// The service-client base over HTTPS on the loopback back end, its ticks driven by the test: result
// codes, the three send forms, the slot limit, cancellation, and the query and answer helpers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ClientFixture.h"
#include "core/PlatformConfig.h"
#include "online-client/core/NyraResult.h"
#include "online-client/services/BaseServiceManager.h"
#include "testkit/HttpServer.h"
#include "testkit/TempDir.h"
#include "testkit/TestCertificates.h"

namespace {

using testkit::HttpReply;

// A service client that records the operation codes it starts, in order.
class RecordingClient : public BaseServiceManager {
 public:
  RecordingClient() : BaseServiceManager(*Nyra::InitializeHttp(), "test", "client", 3) {}
  bool StartRequest(vtwebtools::UrlConnection& connection, ServiceRequest& request) override {
    started.push_back(request.opCode);
    return BaseServiceManager::StartRequest(connection, request);
  }
  std::vector<std::int32_t> started;  // written under the manager's lock by the ticking thread
};

class BaseServiceManagerTest : public online_test::ClientTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(certificates_.Ok());
    savedCa_ = kiv::PlatformConfig::Instance().onlineCaCertificatePath;
    kiv::PlatformConfig::Instance().onlineCaCertificatePath = certificates_.CaFile();
    ClientTest::SetUp();
    ASSERT_TRUE(server_.Ok());
    client_ = std::make_unique<RecordingClient>();
    client_->SetBaseUrl("127.0.0.1:" + std::to_string(server_.Port()));
  }
  void TearDown() override {
    client_.reset();
    server_.Stop();
    ClientTest::TearDown();
    kiv::PlatformConfig::Instance().onlineCaCertificatePath = savedCa_;
  }

  static ServiceRequestPtr Get(const std::string& path, std::int32_t opCode = 0, const NyraRequest* origin = nullptr) {
    auto request = std::make_shared<ServiceRequest>(origin);
    request->urlPrefix = "https://";
    request->path = path;
    request->opCode = opCode;
    return request;
  }

  // A send on a job thread of its own; the test ticks until it is back.
  struct Sender {
    std::thread thread;
    std::atomic<bool> back{false};
    std::int32_t result = 1;
    ~Sender() {
      if (thread.joinable()) thread.join();
    }
  };
  template <typename Send>
  std::unique_ptr<Sender> Start(Send send) {
    auto sender = std::make_unique<Sender>();
    Sender* raw = sender.get();
    raw->thread = std::thread([raw, send] {
      raw->result = send();
      raw->back.store(true);
    });
    return sender;
  }
  void TickUntil(const std::function<bool()>& done) {
    while (!done()) {
      client_->Update();
      std::this_thread::yield();
    }
  }
  std::int32_t Finish(Sender& sender) {
    TickUntil([&] { return sender.back.load(); });
    sender.thread.join();
    return sender.result;
  }
  std::int32_t SendNow(const ServiceRequestPtr& request) {
    auto sender = Start([this, request] { return client_->SendCompleteRequest(request); });
    return Finish(*sender);
  }
  void WaitQueued(std::size_t count) {
    while (client_->GetPendingCount() < count) std::this_thread::yield();
  }

  testkit::TempDir dir_;
  testkit::TestCertificates certificates_{dir_.Path()};
  testkit::LoopbackHttpServer server_{certificates_, testkit::TestCertificates::Leaf::kLoopback};
  std::string savedCa_;
  std::unique_ptr<RecordingClient> client_;
};

TEST_F(BaseServiceManagerTest, StatusCodesAndAnswers) {
  server_.On("/ok", HttpReply::Text(200, "fine"));
  server_.On("/accepted", HttpReply::Text(202, "queued"));
  server_.On("/empty", HttpReply::Text(204, ""));
  server_.On("/missing", HttpReply::Text(404, "no such thing"));
  struct Case {
    const char* path;
    std::int32_t result;
    const char* response;
  };
  const Case cases[] = {
      {"/ok", 0, "fine"},
      {"/accepted", 0, "queued"},
      {"/empty", 204, ""},
      {"/missing", 404, "404"},
  };
  for (const Case& c : cases) {
    NyraRequest origin;
    origin.RawResponse().keepRaw = true;
    const ServiceRequestPtr request = Get(c.path, 0, &origin);
    request->responseHeaders["Content-Type"] = "";
    EXPECT_EQ(SendNow(request), c.result) << c.path;
    EXPECT_EQ(request->response, c.response) << c.path;
    EXPECT_EQ(request->state, ServiceRequest::kTaken);
    // An error's body goes to the origin's error text only.
    EXPECT_EQ(origin.RawResponse().errorText, c.result == 404 ? "no such thing" : "") << c.path;
  }
  ASSERT_EQ(server_.Requests().size(), 4u);
  EXPECT_EQ(server_.Requests()[0].method, "GET");
  // Wanted header values come back.
  const ServiceRequestPtr request = Get("/ok");
  request->responseHeaders["content-type"] = "";
  SendNow(request);
  EXPECT_EQ(request->responseHeaders["content-type"], "text/plain");
}

TEST_F(BaseServiceManagerTest, StringAndDataForms) {
  server_.On("/zero", HttpReply::Text(200, std::string("before\0after", 12), "application/octet-stream"));
  server_.On("/nothing", HttpReply::Text(200, ""));
  std::string text;
  auto sender = Start([&] { return client_->SendCompleteRequestString(Get("/zero"), text); });
  EXPECT_EQ(Finish(*sender), 0);
  EXPECT_EQ(text, "before");
  std::uint8_t* bytes = nullptr;
  std::int32_t size = -1;
  sender = Start([&] { return client_->SendCompleteRequestData(Get("/zero"), bytes, size); });
  EXPECT_EQ(Finish(*sender), 0);
  ASSERT_EQ(size, 12);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 12), std::string("before\0after", 12));
  delete[] bytes;
  sender = Start([&] { return client_->SendCompleteRequestData(Get("/nothing"), bytes, size); });
  EXPECT_EQ(Finish(*sender), 0);
  EXPECT_EQ(bytes, nullptr);
  EXPECT_EQ(size, 0);
}

// Once a tick has started a request, its waiting thread carries the transfer out and takes the
// answer as it ends: no further tick is needed, and the next request goes over the same connection.
TEST_F(BaseServiceManagerTest, TheWaiterTakesItsAnswerWithoutAnotherTick) {
  server_.On("/ok", HttpReply::Text(200, "fine"));
  for (int i = 0; i < 2; ++i) {
    const ServiceRequestPtr request = Get("/ok");
    auto sender = Start([this, request] { return client_->SendCompleteRequest(request); });
    WaitQueued(1);
    client_->Update();
    EXPECT_EQ(client_->GetPendingCount(), 0u);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!sender->back.load() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    ASSERT_TRUE(sender->back.load()) << i;
    sender->thread.join();
    EXPECT_EQ(sender->result, 0) << i;
    EXPECT_EQ(request->response, "fine") << i;
  }
  ASSERT_EQ(server_.Requests().size(), 2u);
  EXPECT_EQ(server_.Requests()[0].peerPort, server_.Requests()[1].peerPort);
}

TEST_F(BaseServiceManagerTest, AtMostThreeTransfersAtOnce) {
  HttpReply held = HttpReply::Text(200, "done");
  held.hold = "go";
  server_.On("/slow", held);
  std::vector<std::unique_ptr<Sender>> senders;
  for (int i = 0; i < 4; ++i) {
    const ServiceRequestPtr request = Get("/slow");
    senders.push_back(Start([this, request] { return client_->SendCompleteRequest(request); }));
  }
  WaitQueued(4);
  TickUntil([&] { return server_.Requests().size() >= 3; });
  client_->Update();
  EXPECT_EQ(client_->GetSlotCount(), 3);
  EXPECT_EQ(client_->GetPendingCount(), 1u);
  server_.Release("go");
  for (auto& sender : senders) EXPECT_EQ(Finish(*sender), 0);
  EXPECT_EQ(server_.Requests().size(), 4u);
  EXPECT_LE(server_.MaxInFlight(), 3);
  client_->Update();
  EXPECT_EQ(client_->GetSlotCount(), 1);
}

// A second slot opened while requests wait takes the idle connection an earlier second slot left,
// so two rounds of two requests at once reach the server over two connections, not three.
TEST_F(BaseServiceManagerTest, AnExtraSlotTakesAnIdleConnection) {
  for (int round = 0; round < 2; ++round) {
    const std::string path = "/round" + std::to_string(round);
    HttpReply held = HttpReply::Text(200, "done");
    held.hold = path;
    server_.On(path, held);
    std::vector<std::unique_ptr<Sender>> senders;
    for (int i = 0; i < 2; ++i) {
      const ServiceRequestPtr request = Get(path);
      senders.push_back(Start([this, request] { return client_->SendCompleteRequest(request); }));
    }
    WaitQueued(2);
    TickUntil([&] { return server_.Requests().size() >= 2u * (round + 1); });
    server_.Release(path);
    for (auto& sender : senders) EXPECT_EQ(Finish(*sender), 0) << round;
    client_->Update();
    EXPECT_EQ(client_->GetSlotCount(), 1);
  }
  std::set<int> ports;
  for (const testkit::HttpRecord& record : server_.Requests()) ports.insert(record.peerPort);
  EXPECT_EQ(ports.size(), 2u);
}

// Requests of one service whose limits differ (a stored value's answer cap is not a JSON answer's)
// each keep their connection: taking turns, they reach the server over two connections, where
// a connection made anew at every change would open one per request.
TEST_F(BaseServiceManagerTest, RequestsWithDifferentLimitsKeepTheirConnections) {
  server_.On("/small", HttpReply::Text(200, "json"));
  server_.On("/large", HttpReply::Text(200, "value"));
  for (int i = 0; i < 6; ++i) {
    const ServiceRequestPtr request = Get(i % 2 == 0 ? "/small" : "/large");
    if (i % 2 == 1) request->maxAnswerBytes = 1 << 20;
    EXPECT_EQ(SendNow(request), 0) << i;
    EXPECT_EQ(request->response, i % 2 == 0 ? "json" : "value") << i;
  }
  std::set<int> smallPorts, largePorts;
  for (const testkit::HttpRecord& record : server_.Requests())
    (record.path == "/small" ? smallPorts : largePorts).insert(record.peerPort);
  EXPECT_EQ(smallPorts.size(), 1u);
  EXPECT_EQ(largePorts.size(), 1u);
}

TEST_F(BaseServiceManagerTest, CancellationByTheOriginQueuedAndRunning) {
  NyraRequest queuedOrigin;
  queuedOrigin.Cancel();
  const ServiceRequestPtr queued = Get("/ok", 0, &queuedOrigin);
  EXPECT_EQ(SendNow(queued), NyraResult::kCancelled);
  EXPECT_EQ(queued->response, "606");
  EXPECT_TRUE(server_.Requests().empty());

  HttpReply held = HttpReply::Text(200, "late");
  held.hold = "never";
  server_.On("/held", held);
  NyraRequest runningOrigin;
  const ServiceRequestPtr running = Get("/held", 0, &runningOrigin);
  auto sender = Start([this, running] { return client_->SendCompleteRequest(running); });
  WaitQueued(1);
  TickUntil([&] { return server_.Requests().size() == 1; });
  runningOrigin.Cancel();
  EXPECT_EQ(Finish(*sender), -100012);
}

TEST_F(BaseServiceManagerTest, CancellingOneOperationKeepsTheOthersInOrder) {
  server_.On("/x", HttpReply::Text(200, "x"));
  const std::int32_t codes[] = {3001, 3002, 3001, 3003, 3004};
  std::vector<std::unique_ptr<Sender>> senders;
  for (std::int32_t code : codes) {
    const ServiceRequestPtr request = Get("/x", code);
    senders.push_back(Start([this, request] { return client_->SendCompleteRequest(request); }));
    WaitQueued(senders.size());
  }
  EXPECT_EQ(client_->CancelAllRequests(3001), 0);
  EXPECT_EQ(client_->GetPendingCount(), 3u);
  std::vector<std::int32_t> results;
  for (auto& sender : senders) results.push_back(Finish(*sender));
  EXPECT_EQ(results, (std::vector<std::int32_t>{NyraResult::kCancelled, 0, NyraResult::kCancelled, 0, 0}));
  EXPECT_EQ(client_->started, (std::vector<std::int32_t>{3002, 3003, 3004}));
  EXPECT_EQ(server_.Requests().size(), 3u);
}

TEST_F(BaseServiceManagerTest, DestructionFinishesWaitersAsCancelled) {
  HttpReply held = HttpReply::Text(200, "late");
  held.hold = "never";
  server_.On("/held", held);
  const ServiceRequestPtr running = Get("/held");
  auto first = Start([this, running] { return client_->SendCompleteRequest(running); });
  WaitQueued(1);
  TickUntil([&] { return server_.Requests().size() == 1; });
  const ServiceRequestPtr queued = Get("/held");
  auto second = Start([this, queued] { return client_->SendCompleteRequest(queued); });
  WaitQueued(1);
  client_.reset();
  first->thread.join();
  second->thread.join();
  EXPECT_EQ(first->result, NyraResult::kCancelled);
  EXPECT_EQ(second->result, NyraResult::kCancelled);
  EXPECT_EQ(queued->response, "606");
}

TEST(BaseServiceManagerHelpers, ParseResponse) {
  struct Case {
    const char* text;
    std::int32_t result;
    std::size_t records;
  };
  // Answers are read strictly: a bare string or number at the top level, and any comment, are no
  // answer of a service (-12), as a syntax error is.
  const Case cases[] = {{"[]", 0, 0},           {"[1, {\"a\": 2}]", 0, 2}, {"{}", 0, 1},
                        {"null", 0, 0},         {"\"text\"", -12, 0},      {"7", -12, 0},
                        {"/* c */ {}", -12, 0}, {"[1, 2] // c", -12, 0},   {"[1,", -12, 0},
                        {"not json", -12, 0}};
  for (const Case& c : cases) {
    std::vector<NyraResponse> records;
    EXPECT_EQ(BaseServiceManager::ParseResponse(c.text, std::strlen(c.text), records, 5), c.result) << c.text;
    EXPECT_EQ(records.size(), c.records) << c.text;
    for (const NyraResponse& record : records) EXPECT_EQ(record.tag, 5);
  }
  std::vector<NyraResponse> records;
  EXPECT_EQ(BaseServiceManager::ParseResponse(nullptr, 0, records, 0), NyraResult::kBadParameter);
  ASSERT_EQ(BaseServiceManager::ParseResponse("[1, {\"a\": 2}]", 14, records, 0), 0);
  EXPECT_EQ(records[1].value["a"], 2);
}

TEST(BaseServiceManagerHelpers, QueryParameters) {
  struct Case {
    std::int32_t value;
    bool allowZero;
    const char* text;
  };
  const Case cases[] = {{5, false, "&n=5"}, {0, false, ""},  {0, true, "&n=0"},
                        {-5, true, ""},     {-5, false, ""}, {2147483647, false, "&n=2147483647"}};
  for (const Case& c : cases) {
    std::string text;
    BaseServiceManager::AppendEncodedIntParam(text, "&n=", c.value, c.allowZero);
    EXPECT_EQ(text, c.text) << c.value << c.allowZero;
  }
  std::string text;
  BaseServiceManager::AppendEncodedIntParam(text, "", 5, true);
  BaseServiceManager::AppendEncodedUIntParam(text, "&u=", 4294967295u, false);
  BaseServiceManager::AppendEncodedUIntParam(text, "&z=", 0, false);
  BaseServiceManager::AppendEncodedParam(text, "&v=", "a b&c");
  BaseServiceManager::AppendEncodedParam(text, "&e=", "");
  BaseServiceManager::AppendEncodedParam(text, "", "lost");
  EXPECT_EQ(text, "&u=4294967295&v=a%20b%26c");
}

TEST(BaseServiceManagerHelpers, CopyStringAdvancesCharacters) {
  const struct {
    const char* text;
    std::int32_t n;
    const char* out;
  } cases[] = {{"ay9Z", 2, "ca1B"}, {"ay9Z", 0, "ay9Z"}, {"", 3, ""},  {"z", 1, "a"},
               {"9", 10, "9"},      {"a-", 1, "b."},     {"Y", 2, "A"}};
  for (const auto& c : cases) EXPECT_EQ(NyraUtils::CopyString(c.text, c.n), c.out) << c.text << " " << c.n;
  EXPECT_EQ(ServiceRequest().GetFullUrl("host"), "host");
  ServiceRequest request;
  request.urlPrefix = "https://";
  request.path = "/p";
  EXPECT_EQ(request.GetFullUrl("h:1"), "https://h:1/p");
  request.url = "http://other/x";
  EXPECT_EQ(request.GetFullUrl("h:1"), "http://other/x");
}

}  // namespace
