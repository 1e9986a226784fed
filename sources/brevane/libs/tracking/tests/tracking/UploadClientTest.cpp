// The upload client against loopback servers: a HTTPS "/binary" route that checks the digests,
// inflates and decodes what it gets and answers from a script, and a raw listener for answers no
// HTTP server sends. Covered: a 200 and the client's reuse, the peer checks (self-signed leaf,
// untrusted root, wrong name), plain HTTP to anything but loopback, a stall, an endless status line,
// the table of the tracking service's answers with the refused-package file, the delay header and
// the status lines that are or are not HTTP; no token in the log.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TrackingPlatformSupport.h"
#include "sdkutils/Compression.h"
#include "sdkutils/Sha1.h"
#include "testkit/HttpServer.h"
#include "testkit/Loopback.h"
#include "testkit/SecretsCheck.h"
#include "testkit/TestCertificates.h"
#include "testkit/TrackingBinary.h"
#include "tracking/AsyncHTTPClient.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/DNSClient.h"
#include "tracking/EventList.h"
#include "tracking/EventStore.h"
#include "tracking/TokenCipher.h"
#include "tracking/TrackingManagerImpl.h"

namespace {

using vtotv3::AsyncHTTPClient;
using Leaf = testkit::TestCertificates::Leaf;

constexpr std::uint32_t kGameId = 52001;
constexpr char kToken[] = "hbr-Zq8w-secret-token-4471";

// What the "/binary" route saw of one request.
struct Received {
  bool digestsMatch = false;
  std::string envelope;  // decoded, JSON text
  std::string package;   // decoded, JSON text
};

class UploadClientTest : public trackingtest::PlatformStoreTest {
 protected:
  void SetUp() override {
    PlatformStoreTest::SetUp();
    vtotv3::SetSdkRevision(56487);
    certificates_ = std::make_unique<testkit::TestCertificates>(dir_.Path());
    ASSERT_TRUE(certificates_->Ok());
    kiv::PlatformConfig::Instance().onlineCaCertificatePath = certificates_->CaFile();
    Device();
    manager_ = std::make_unique<vtotv3::TrackingManagerImpl>(Store());
    manager_->gameId = kGameId;
    manager_->launched = true;
    manager_->sessionNumber = 1;
    manager_->resumed = true;
    manager_->platform = layer_;
    store_->manager = manager_.get();
    guard_ = std::make_unique<Guard>(manager_->io.get_executor());
    io_ = std::thread([this] { manager_->io.run(); });
  }
  void TearDown() override {
    if (server_) server_->Stop();
    guard_.reset();
    manager_->io.stop();
    if (io_.joinable()) io_.join();
    vtotv3::SetSdkRevision(0);
    manager_.reset();
    PlatformStoreTest::TearDown();
  }

  void Serve(Leaf leaf = Leaf::kLoopback) {
    server_ = std::make_unique<testkit::LoopbackHttpServer>(*certificates_, leaf);
    ASSERT_TRUE(server_->Ok());
    server_->On("/binary", [this](const testkit::HttpRecord& request) { return Answer(request); });
    Aim("127.0.0.1:" + std::to_string(server_->Port()), true);
  }
  void Aim(const std::string& host, bool tls) { manager_->SetTrackingService(host, &tls); }

  testkit::HttpReply Answer(const testkit::HttpRecord& request) {
    Received r;
    const std::vector<std::uint8_t> body(request.body.begin(), request.body.end());
    const auto envelope = testkit::ReadTrackingBinary(body);
    if (envelope) {
      r.envelope = envelope->json;
      const std::string payload = request.body.substr(envelope->consumed);
      r.digestsMatch = request.Header("X-TRS-sha1") == sdkutils::Sha1Hex(request.body) &&
                       envelope->json.find(sdkutils::Sha1Hex(payload)) != std::string::npos;
      std::vector<std::uint8_t> binary;
      if (sdkutils::Inflate(std::vector<std::uint8_t>(payload.begin(), payload.end()), binary) == sdkutils::kZlibDone) {
        if (const auto package = testkit::ReadTrackingBinary(binary)) r.package = package->json;
      }
    }
    std::lock_guard<std::mutex> hold(lock_);
    received_.push_back(r);
    return reply_;
  }

  std::shared_ptr<vtotv3::EventList> Package(int events = 3) {
    auto package = std::make_shared<vtotv3::EventList>();
    vtotv3::Value ver = vtotv3::Value::FromString("1.0.3");
    package->SetMember("ver", ver.ToJson());
    package->AssignUUID();
    std::string enciphered;
    EXPECT_TRUE(vtotv3::TokenCipher(kGameId).Encrypt(kToken, enciphered));
    package->SetHbrAccessToken(enciphered);
    for (int i = 0; i < events; ++i) {
      auto event = trackingtest::MakeEvent(trackingtest::kPlainType);
      event->SetTimestamps();
      package->AddEvent(event);
    }
    return package;
  }
  std::shared_ptr<AsyncHTTPClient> Client() {
    auto client = std::make_shared<AsyncHTTPClient>(*manager_);
    client->phaseTimeout = std::chrono::milliseconds(1500);
    return client;
  }
  // Waits until the client has left its in-flight phases and no handler of it is left running or
  // pending (each holds the client).
  static bool Settle(const std::shared_ptr<AsyncHTTPClient>& client) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      const int s = client->status;
      if (s != 2 && s != 4 && s != 6 && s != 8 && client.use_count() == 1) return true;
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // The events the store took since the last Mark: the package's events put back, the error ids
  // and reasons, every type in the order of the queue files.
  struct Intake {
    int pushedBack = 0;
    std::vector<std::string> fats;
    std::vector<std::uint32_t> errors;
    std::vector<std::string> reasons;
    std::vector<std::uint32_t> types;
    std::vector<std::uint32_t> controls;
  };
  static constexpr const char* kQueueFiles[] = {"Priority.bin",         "Stream.bin",         "Batched.bin",
                                                "PointcutPriority.bin", "PointcutStream.bin", "PointcutBatched.bin"};
  void Mark() {
    for (const char* file : kQueueFiles) marks_[file] = trackingtest::EventsIn(PathOf(file)).size();
    std::lock_guard<std::mutex> hold(store_->incomingLock);
    marks_["incoming"] = store_->incomingQueue.size();
  }
  // The control events wait in the intake queue for the storing worker, which these tests do not run.
  Intake Taken() {
    Intake intake;
    {
      std::lock_guard<std::mutex> hold(store_->incomingLock);
      for (std::size_t i = marks_["incoming"]; i < store_->incomingQueue.size(); ++i) {
        intake.controls.push_back(store_->incomingQueue[i]->GetType());
      }
    }
    for (const char* file : kQueueFiles) {
      const auto events = trackingtest::EventsIn(PathOf(file));
      for (std::size_t i = marks_[file]; i < events.size(); ++i) {
        const auto& event = events[i];
        intake.types.push_back(event->GetType());
        if (event->GetType() == vtotv3::kErrorsEventType) {
          intake.errors.push_back(event->GetIntParameter(vtotv3::kErrorTrackerIdKey));
          intake.reasons.push_back(event->GetStringParameter(vtotv3::kErrorReasonKey));
        } else if (event->GetType() == trackingtest::kPlainType) {
          ++intake.pushedBack;
          intake.fats.push_back(event->GetTokenParameter());
        }
      }
    }
    return intake;
  }
  std::map<std::string, std::size_t> marks_;
  std::vector<std::string> DataFiles(const std::string& prefix = "") const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir_)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(prefix, 0) == 0 && (name.find(".sha1") != std::string::npos || name.rfind("Refused_", 0) == 0))
        names.push_back(name);
    }
    return names;
  }

  using Guard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;
  std::unique_ptr<testkit::TestCertificates> certificates_;
  std::unique_ptr<vtotv3::TrackingManagerImpl> manager_;
  std::unique_ptr<Guard> guard_;
  std::thread io_;
  std::unique_ptr<testkit::LoopbackHttpServer> server_;
  std::mutex lock_;
  std::vector<Received> received_;
  testkit::HttpReply reply_ = testkit::HttpReply::Text(200, "");
};

TEST_F(UploadClientTest, A200RemovesTheBackupAndTheClientTakesTheNextPackage) {
  testkit::SecretsCheck secrets;
  secrets.Plant(kToken);
  Serve();
  auto client = Client();
  EXPECT_EQ(client->status, AsyncHTTPClient::AWAITING_WORK);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    client->Connect(Package());
    ASSERT_TRUE(Settle(client));
    EXPECT_EQ(client->status, AsyncHTTPClient::OK_STATUS);
    EXPECT_TRUE(DataFiles().empty());
  }
  std::lock_guard<std::mutex> hold(lock_);
  ASSERT_EQ(received_.size(), 2u);
  for (const Received& r : received_) {
    EXPECT_TRUE(r.digestsMatch);
    EXPECT_NE(r.envelope.find(R"("0":"VTOTv3","1":52001,"3":"1.0.3","2":3)"), std::string::npos) << r.envelope;
    EXPECT_NE(r.envelope.find(R"("6":56487)"), std::string::npos);
    EXPECT_NE(r.package.find(std::string(R"("hbr_access_token":")") + kToken), std::string::npos) << r.package;
    EXPECT_NE(r.package.find(R"("events":[{)"), std::string::npos);
  }
  EXPECT_EQ(Taken().pushedBack, 0);
  secrets.Collect(LogText());
}

TEST_F(UploadClientTest, ALocatedAddressWithAPathIsUploadedToWhereTheProbeLooked) {
  Serve();
  const std::string located = "127.0.0.1:" + std::to_string(server_->Port()) + "/trsv2/";
  Aim(located, true);
  vtotv3::TrackingService service;
  service.trackingHost = located;
  service.useTls = true;
  EXPECT_EQ(vtotv3::DNSClient::HostAndPort(service),
            (std::pair<std::string, std::string>("127.0.0.1", std::to_string(server_->Port()))));
  auto client = Client();
  client->Connect(Package());
  ASSERT_TRUE(Settle(client));
  EXPECT_EQ(client->status, AsyncHTTPClient::OK_STATUS);
  std::lock_guard<std::mutex> hold(lock_);
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_TRUE(received_[0].digestsMatch);
}

TEST_F(UploadClientTest, AStatusOutsideTheTableHoldsSendingBackForAGrowingWhile) {
  Serve();
  store_->sendInterval = 30;
  store_->maxRetryDelay = 200;
  // Each unknown status holds sending back for one more doubling, up to the cap; a 200 starts
  // the hold-back afresh. Sending is never switched off for the run.
  struct Step {
    int code;
    std::uint32_t heldBack;  // the delay counter after the answer (0: none)
  };
  const std::vector<Step> steps = {{500, 30}, {502, 60}, {500, 120}, {500, 200}, {500, 200}, {200, 0}, {500, 30}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.code);
    store_->delayCounter = 0;
    store_->sendDelayed = false;
    store_->sendingEnabled = true;
    reply_ = testkit::HttpReply::Text(step.code, "");
    auto client = Client();
    client->Connect(Package());
    ASSERT_TRUE(Settle(client));
    EXPECT_EQ(store_->delayCounter.load(), step.heldBack);
    EXPECT_EQ(store_->sendingEnabled.load(), step.heldBack == 0);
    EXPECT_EQ(store_->sendDelayed.load(), step.heldBack != 0);
  }
}

TEST_F(UploadClientTest, APeerThatFailsItsCheckGets1402AndTheEventsComeBack) {
  struct Case {
    const char* name;
    Leaf leaf;
    bool trustTestCa;
    std::string host;  // empty: 127.0.0.1
  };
  const std::vector<Case> cases = {
      {"self-signed leaf", Leaf::kSelfSigned, true, ""},
      {"untrusted root", Leaf::kLoopback, false, ""},
      {"wrong host name", Leaf::kWrongName, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kiv::PlatformConfig::Instance().onlineCaCertificatePath = c.trustTestCa ? certificates_->CaFile() : "";
    Mark();
    Serve(c.leaf);
    if (!c.host.empty()) Aim(c.host + ":" + std::to_string(server_->Port()), true);
    auto client = Client();
    client->Connect(Package());
    ASSERT_TRUE(Settle(client));
    EXPECT_EQ(client->status, AsyncHTTPClient::FAILED_ON_CONNECT);
    EXPECT_TRUE(client->stopped);
    const Intake intake = Taken();
    EXPECT_EQ(intake.errors, std::vector<std::uint32_t>{1402});
    ASSERT_EQ(intake.reasons.size(), 1u);
    EXPECT_EQ(intake.reasons[0].rfind("[Network]: (!) Failed on handshake. Error code is: ", 0), 0u)
        << intake.reasons[0];
    EXPECT_EQ(intake.pushedBack, 3);
    for (const std::string& fat : intake.fats) EXPECT_NE(fat, kToken);
    EXPECT_TRUE(DataFiles().empty());
    EXPECT_TRUE(server_->Requests().empty());
    server_->Stop();
  }
}

TEST_F(UploadClientTest, PlainHttpGoesOnlyToLoopback) {
  testkit::LoopbackListener listener;
  ASSERT_TRUE(listener.Ok());
  // A routable address that is no loopback: refused before any packet leaves.
  Aim("192.0.2.1:80", false);
  auto client = Client();
  client->Connect(Package());
  ASSERT_TRUE(Settle(client));
  EXPECT_EQ(client->status, AsyncHTTPClient::FAILED_ON_CONNECT);
  Intake intake = Taken();
  EXPECT_EQ(intake.errors, std::vector<std::uint32_t>{1402});
  EXPECT_EQ(intake.pushedBack, 3);

  // Loopback in plain HTTP is fine: the raw listener answers 200.
  Aim("127.0.0.1:" + std::to_string(listener.Port()), false);
  auto local = Client();
  local->Connect(Package());
  const int fd = listener.Accept(5000);
  ASSERT_GE(fd, 0);
  const std::string head = testkit::ReadRaw(fd, 23, 2000);
  EXPECT_EQ(head, "POST /binary HTTP/1.1\r\n");
  testkit::WriteRaw(fd, "HTTP/1.1 200 OK\r\n\r\n");
  ASSERT_TRUE(Settle(local));
  testkit::CloseFd(fd);
  EXPECT_EQ(local->status, AsyncHTTPClient::OK_STATUS);
}

// The raw listener's answer to one upload, after it read the request's first bytes.
struct RawCase {
  const char* name;
  std::string answer;
  bool closeAfter;
  std::int32_t status;
  std::vector<std::uint32_t> errors;
  int pushedBack;
};

TEST_F(UploadClientTest, RawAnswersStallsAndEndlessStatusLines) {
  const std::vector<RawCase> cases = {
      {"HTTP/1.0 passes", "HTTP/1.0 200 OK\r\n\r\n", true, AsyncHTTPClient::OK_STATUS, {}, 0},
      {"HTTPS is no HTTP", "HTTPS 200 OK\r\n\r\n", true, AsyncHTTPClient::INVALID_HTTP_RESPONSE, {1404}, 3},
      {"an empty answer", "\r\n", true, AsyncHTTPClient::INVALID_HTTP_RESPONSE, {1404}, 3},
      {"closed without a word", "", true, AsyncHTTPClient::FAILED_ON_READ_STATUS_LINE, {1406}, 3},
      {"a stall after accept", "", false, AsyncHTTPClient::FAILED_ON_READ_STATUS_LINE, {1900}, 3},
      {"an endless status line",
       "HTTP/1.1 200 " + std::string(40000, 'x'),
       false,
       AsyncHTTPClient::FAILED_ON_READ_STATUS_LINE,
       {1406},
       3},
  };
  testkit::LoopbackListener listener;
  ASSERT_TRUE(listener.Ok());
  Aim("127.0.0.1:" + std::to_string(listener.Port()), false);
  for (const RawCase& c : cases) {
    SCOPED_TRACE(c.name);
    Mark();
    auto client = Client();
    client->phaseTimeout = std::chrono::milliseconds(400);
    client->Connect(Package());
    const int fd = listener.Accept(5000);
    ASSERT_GE(fd, 0);
    testkit::ReadRaw(fd, 23, 2000);
    if (!c.answer.empty()) testkit::WriteRaw(fd, c.answer);
    if (c.closeAfter) testkit::CloseFd(fd);
    ASSERT_TRUE(Settle(client));
    if (!c.closeAfter) testkit::CloseFd(fd);
    EXPECT_EQ(client->status, c.status);
    const Intake intake = Taken();
    EXPECT_EQ(intake.errors, c.errors);
    EXPECT_EQ(intake.pushedBack, c.pushedBack);
    if (c.errors == std::vector<std::uint32_t>{1900}) {
      EXPECT_EQ(intake.reasons[0], "[Network]: (!) Socket timer expired with socket status: READING_STATUS_LINE");
      EXPECT_TRUE(AsyncHTTPClient::IsFailed(client->status));
    }
    EXPECT_TRUE(DataFiles().empty());
  }
}

TEST_F(UploadClientTest, TheServicesAnswersDecideWhereTheEventsGo) {
  struct Case {
    int code;
    bool eventsBack;
    bool sending;
    bool tracking;
    std::uint32_t errorId;
    bool eraseEvent;
    bool refusedFile;  // with LOG on
  };
  const std::vector<Case> cases = {
      {989, false, true, true, 989, false, true},   {990, true, true, true, 990, false, false},
      {991, true, false, true, 991, false, false},  {992, false, false, true, 992, true, false},
      {993, false, false, false, 993, true, false}, {994, true, true, true, 994, false, false},
      {995, true, true, true, 995, false, false},   {996, false, true, true, 996, false, true},
      {997, false, true, true, 997, false, true},   {998, false, true, true, 998, false, true},
      {999, true, true, true, 999, false, false},   {404, true, false, true, 1500, false, false},
      {500, true, false, true, 1500, false, false}, {200, false, true, true, 0, false, false},
  };
  Serve();
  for (const bool log : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.code) + (log ? " LOG on" : " LOG off"));
      VTOTv3::SetLogSwitch(log);
      store_->sendingEnabled = true;
      store_->trackingEnabled = true;
      Mark();
      for (const auto& name : DataFiles()) std::filesystem::remove(dataDir_ + name);
      reply_ = testkit::HttpReply::Text(c.code, "");
      auto client = Client();
      auto package = Package();
      std::vector<std::uint8_t> text;
      package->Serialize(text);
      client->Connect(package);
      ASSERT_TRUE(Settle(client));
      EXPECT_EQ(client->status, c.code == 200 ? AsyncHTTPClient::OK_STATUS : AsyncHTTPClient::NON_200_TRS_RESPONSE);
      const Intake intake = Taken();
      EXPECT_EQ(intake.pushedBack, c.eventsBack ? 3 : 0);
      if (c.eventsBack) {
        // The token as stored: enciphered.
        for (const std::string& fat : intake.fats) EXPECT_EQ(fat, package->GetHbrAccessToken());
      }
      EXPECT_EQ(store_->sendingEnabled.load(), c.sending);
      EXPECT_EQ(store_->trackingEnabled.load(), c.tracking);
      EXPECT_EQ(intake.errors, c.errorId == 0 ? std::vector<std::uint32_t>{} : std::vector<std::uint32_t>{c.errorId});
      EXPECT_EQ(std::count(intake.controls.begin(), intake.controls.end(), 1u), c.eraseEvent ? 1 : 0);
      // With LOG on, one link control event per event of the package after the write, then one
      // unlink (200) or message (any other code) event each.
      EXPECT_EQ(std::count(intake.controls.begin(), intake.controls.end(), vtotv3::kLinkControlType), log ? 3 : 0);
      EXPECT_EQ(std::count(intake.controls.begin(), intake.controls.end(),
                           c.code == 200 ? vtotv3::kUnlinkControlType : vtotv3::kMessageControlType),
                log ? 3 : 0);
      const std::vector<std::string> refused = DataFiles("Refused_");
      EXPECT_EQ(refused.size(), log && c.refusedFile ? 1u : 0u);
      if (!refused.empty()) {
        EXPECT_EQ(refused[0].rfind("Refused_" + std::to_string(c.code) + "_1700000000_", 0), 0u) << refused[0];
        EXPECT_EQ(dir_.Read("gv3/" + refused[0]), std::string(text.begin(), text.end()));
        struct stat st {};
        ASSERT_EQ(::stat((dataDir_ + refused[0]).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
      }
      EXPECT_EQ(DataFiles().size(), refused.size()) << "no crash backup is left";
    }
  }
}

TEST_F(UploadClientTest, TheDelayHeaderHoldsSendingBack) {
  struct Case {
    const char* value;
    std::uint32_t delay;  // 0: not set
  };
  const std::vector<Case> cases = {
      {"120", 120}, {"0", 0}, {"12a", 0}, {"99999999999", 4294967295u}, {"", 0},
  };
  Serve();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    store_->delayCounter = 0;
    store_->sendingEnabled = true;
    reply_ = testkit::HttpReply::Text(200, "");
    reply_.headers = {{"X-TRS-Delay", c.value}};
    auto client = Client();
    client->Connect(Package());
    ASSERT_TRUE(Settle(client));
    EXPECT_EQ(client->status, AsyncHTTPClient::OK_STATUS);
    EXPECT_EQ(store_->delayCounter.load(), c.delay);
    EXPECT_EQ(store_->sendingEnabled.load(), c.delay == 0);
  }
  // The reader alone: a later header overrides an earlier one; other headers are no delay.
  const auto answer =
      AsyncHTTPClient::ReadAnswer("HTTP/1.1 200 OK\r\nx-trs-delay: 5\r\nX-Other: 9\r\nX-TRS-DELAY: 7\r\n\r\n");
  EXPECT_TRUE(answer.valid);
  EXPECT_EQ(answer.code, 200u);
  EXPECT_EQ(answer.delay, 7u);
}

TEST_F(UploadClientTest, WithoutThePlatformTheUploadGoesOnWithoutBackup) {
  Serve();
  manager_->platform.reset();
  for (int round = 0; round < 2; ++round) {
    Mark();
    auto client = Client();
    client->Connect(Package());
    ASSERT_TRUE(Settle(client));
    EXPECT_EQ(client->status, AsyncHTTPClient::OK_STATUS);
    EXPECT_EQ(Taken().errors, std::vector<std::uint32_t>{1410});
  }
  EXPECT_TRUE(DataFiles().empty());
  EXPECT_EQ(server_->Requests().size(), 2u);
}

TEST_F(UploadClientTest, ANullPackageLeavesTheClientWaiting) {
  auto client = Client();
  client->Connect(nullptr);
  EXPECT_EQ(client->status, AsyncHTTPClient::AWAITING_WORK);
  EXPECT_NE(LogText().find("[Network]: (!) Empty data passed to network client!"), std::string::npos);
}

}  // namespace
