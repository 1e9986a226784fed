#pragma once
// What the tests of the sending side share: a launched, resumed manager built on the test's store
// with its I/O service run by one thread, a loopback HTTPS tracking service whose "/binary" route
// checks the digests, inflates and decodes every package it gets, and hand-over files written from
// events.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TrackingPlatformSupport.h"
#include "sdkutils/Compression.h"
#include "sdkutils/Sha1.h"
#include "testkit/HttpServer.h"
#include "testkit/TestCertificates.h"
#include "testkit/TrackingBinary.h"
#include "tracking/AsyncHTTPClient.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/EventStore.h"
#include "tracking/NetworkTimer.h"
#include "tracking/Stream.h"
#include "tracking/TrackingJson.h"
#include "tracking/TrackingManagerImpl.h"
#include "tracking/Value.h"

namespace trackingtest {

inline constexpr std::uint32_t kSendingGameId = 52001;

// One package the service took: whether both digests held, and its decoded JSON text.
struct ReceivedPackage {
  bool digestsMatch = false;
  std::string json;
};

// The "uuid" of every element of a package's "events", in order.
inline std::vector<std::string> EventUuidsOf(const std::string& packageJson) {
  std::vector<std::string> uuids;
  vtotv3::JsonDocument document;
  document.Parse(packageJson.c_str());
  const vtotv3::JsonValue* events = vtotv3::FindMemberValue(document, "events");
  if (events == nullptr || !events->IsArray()) return uuids;
  for (const vtotv3::JsonValue& event : events->GetArray()) uuids.push_back(vtotv3::StringMember(event, "uuid"));
  return uuids;
}

// Appends the events, as the storing worker writes them, to a stream file.
inline void WriteEvents(const std::string& path, const std::vector<std::shared_ptr<vtotv3::Event>>& events) {
  vtotv3::StreamWriter writer(path);
  ASSERT_TRUE(writer.Open());
  for (const auto& event : events) {
    std::vector<std::uint8_t> text;
    event->Serialize(text);
    ASSERT_TRUE(writer.Write(text).Ok());
  }
  writer.Close();
}

// An event of the type with a version and a token.
inline std::shared_ptr<vtotv3::Event> Stamped(std::uint32_t type, const std::string& version,
                                              const std::string& token) {
  auto event = MakeEvent(type);
  if (!version.empty()) event->SetStringParameter(vtotv3::kVerKey, version);
  if (!token.empty()) event->SetStringParameter(vtotv3::kFatKey, token);
  return event;
}

// Decodes a request of the "/binary" route.
inline ReceivedPackage DecodeUpload(const testkit::HttpRecord& request) {
  ReceivedPackage received;
  const std::vector<std::uint8_t> body(request.body.begin(), request.body.end());
  const auto envelope = testkit::ReadTrackingBinary(body);
  if (!envelope) return received;
  const std::string payload = request.body.substr(envelope->consumed);
  received.digestsMatch = request.Header("X-TRS-sha1") == sdkutils::Sha1Hex(request.body) &&
                          envelope->json.find(sdkutils::Sha1Hex(payload)) != std::string::npos;
  std::vector<std::uint8_t> binary;
  if (sdkutils::Inflate(std::vector<std::uint8_t>(payload.begin(), payload.end()), binary) == sdkutils::kZlibDone) {
    if (const auto package = testkit::ReadTrackingBinary(binary)) received.json = package->json;
  }
  return received;
}

// The network tick's clock, moved by hand for its lifetime.
class DrivenTicks final : public vtotv3::TickClock::Source {
 public:
  DrivenTicks() { vtotv3::TickClock::Install(this); }
  ~DrivenTicks() override { vtotv3::TickClock::Install(nullptr); }
  DrivenTicks(const DrivenTicks&) = delete;
  DrivenTicks& operator=(const DrivenTicks&) = delete;
  vtotv3::TickClock::duration Now() override { return vtotv3::TickClock::duration(nanoseconds_.load()); }
  void Advance(std::chrono::nanoseconds by) { nanoseconds_ += by.count(); }

 private:
  std::atomic<std::int64_t> nanoseconds_{std::int64_t{1} << 40};
};

class SendingTest : public PlatformStoreTest {
 protected:
  void SetUp() override {
    PlatformStoreTest::SetUp();
    vtotv3::SetSdkRevision(56487);
    certificates_ = std::make_unique<testkit::TestCertificates>(dir_.Path());
    ASSERT_TRUE(certificates_->Ok());
    kiv::PlatformConfig::Instance().onlineCaCertificatePath = certificates_->CaFile();
    Device();
    manager_ = std::make_unique<vtotv3::TrackingManagerImpl>(Store());
    manager_->gameId = kSendingGameId;
    manager_->gameVersion = "2.0.0";
    manager_->launched = true;
    manager_->resumed = true;
    manager_->active = true;
    manager_->sessionNumber = 1;
    manager_->platform = layer_;
    store_->manager = manager_.get();
    guard_ = std::make_unique<Guard>(manager_->io.get_executor());
    io_ = std::thread([this] { manager_->io.run(); });
  }
  void TearDown() override {
    store_->batchStop = true;
    guard_.reset();
    manager_->io.stop();
    if (io_.joinable()) io_.join();
    store_->StopNetworkTimer();
    // The clients go while the manager is whole: each puts back what it still holds.
    std::deque<std::shared_ptr<vtotv3::AsyncHTTPClient>> clients;
    clients.swap(store_->networkClients);
    for (const auto& client : clients) client->Stop();
    manager_->io.restart();
    manager_->io.poll();
    clients.clear();
    if (server_) server_->Stop();
    vtotv3::SetSdkRevision(0);
    store_->manager = nullptr;
    manager_.reset();
    PlatformStoreTest::TearDown();
  }

  // The service, answering 200 unless the test sets another reply; over TLS unless plain is asked.
  void Serve(bool tls = true) {
    server_ =
        tls ? std::make_unique<testkit::LoopbackHttpServer>(*certificates_, testkit::TestCertificates::Leaf::kLoopback)
            : std::make_unique<testkit::LoopbackHttpServer>();
    ASSERT_TRUE(server_->Ok());
    server_->On("/binary", [this](const testkit::HttpRecord& request) {
      ReceivedPackage received = DecodeUpload(request);
      std::lock_guard<std::mutex> hold(lock_);
      received_.push_back(std::move(received));
      return reply_;
    });
    manager_->SetTrackingService("127.0.0.1:" + std::to_string(server_->Port()), &tls);
  }
  std::vector<ReceivedPackage> Received() const {
    std::lock_guard<std::mutex> hold(lock_);
    return received_;
  }
  // Waits (bounded) until at least count packages arrived and every client is idle again.
  bool WaitForPackages(std::size_t count) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limit) {
      bool idle = true;
      {
        std::lock_guard<std::mutex> hold(store_->clientsLock);
        for (const auto& client : store_->networkClients) {
          const int s = client->status;
          idle = idle && (s == vtotv3::AsyncHTTPClient::OK_STATUS || s == vtotv3::AsyncHTTPClient::AWAITING_WORK ||
                          vtotv3::AsyncHTTPClient::IsFailed(s));
        }
      }
      if (idle && Received().size() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // Every event UUID the service took, each as often as it came.
  std::multiset<std::string> ReceivedUuids() const {
    std::multiset<std::string> uuids;
    for (const ReceivedPackage& package : Received()) {
      for (const std::string& uuid : EventUuidsOf(package.json)) uuids.insert(uuid);
    }
    return uuids;
  }
  std::size_t LogCount(const std::string& text) const {
    const std::string log = LogText();
    std::size_t count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }

  using Guard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;
  std::unique_ptr<testkit::TestCertificates> certificates_;
  std::unique_ptr<vtotv3::TrackingManagerImpl> manager_;
  std::unique_ptr<Guard> guard_;
  std::thread io_;
  std::unique_ptr<testkit::LoopbackHttpServer> server_;
  testkit::HttpReply reply_;
  mutable std::mutex lock_;
  std::vector<ReceivedPackage> received_;
};

}  // namespace trackingtest
