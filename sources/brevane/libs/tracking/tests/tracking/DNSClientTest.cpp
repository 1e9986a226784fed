// The connectivity probe on a test's I/O context, stepped one completion at a time: a loopback
// listener gives 2, then 4, and the connection is closed again; a refused port gives 3; a host that
// does not resolve gives 3 with its message; after Stop a late completion changes nothing; and the
// port probed is the address's own, else the one its scheme uses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "TrackingPlatformSupport.h"
#include "testkit/Loopback.h"
#include "tracking/DNSClient.h"
#include "tracking/TrackingManagerImpl.h"

namespace {

using vtotv3::DNSClient;

class DNSClientTest : public trackingtest::PlatformStoreTest {
 protected:
  void SetUp() override {
    PlatformStoreTest::SetUp();
    manager_ = std::make_unique<vtotv3::TrackingManagerImpl>(Store());
    probe_ = std::make_shared<DNSClient>(io_, *manager_);
  }
  void TearDown() override {
    probe_->Stop();
    io_.run();
    probe_.reset();
    manager_.reset();
    PlatformStoreTest::TearDown();
  }
  void PointAt(const std::string& host) {
    const bool plain = false;
    manager_->SetTrackingService(host, &plain);
  }

  boost::asio::io_context io_;
  std::unique_ptr<vtotv3::TrackingManagerImpl> manager_;
  std::shared_ptr<DNSClient> probe_;
};

TEST_F(DNSClientTest, ReachableHostGivesResolvedThenConnectedAndClosesItsSocket) {
  testkit::LoopbackListener listener;
  ASSERT_TRUE(listener.Ok());
  PointAt("127.0.0.1:" + std::to_string(listener.Port()));
  probe_->Start();
  EXPECT_EQ(probe_->GetState(), DNSClient::kReset);
  ASSERT_EQ(io_.run_one(), 1u);
  EXPECT_EQ(probe_->GetState(), DNSClient::kResolved);
  EXPECT_TRUE(probe_->HasOpenSocket());
  io_.run();
  EXPECT_EQ(probe_->GetState(), DNSClient::kConnected);
  EXPECT_FALSE(probe_->HasOpenSocket());
  // The listener saw the connection, already closed by the probe.
  const int accepted = listener.Accept(2000);
  ASSERT_GE(accepted, 0);
  char byte = 0;
  EXPECT_EQ(::read(accepted, &byte, 1), 0);
  testkit::CloseFd(accepted);

  // A new probe keeps the last outcome visible until its own ends.
  io_.restart();
  probe_->Start();
  EXPECT_EQ(probe_->GetState(), DNSClient::kConnected);
  io_.run();
  EXPECT_EQ(probe_->GetState(), DNSClient::kConnected);
}

TEST_F(DNSClientTest, RefusedPortAndUnknownHostGiveFailed) {
  int port = 0;
  {
    testkit::LoopbackListener closed;
    port = closed.Port();
  }
  PointAt("127.0.0.1:" + std::to_string(port));
  probe_->Start();
  io_.run();
  EXPECT_EQ(probe_->GetState(), DNSClient::kFailed);
  EXPECT_FALSE(probe_->HasOpenSocket());
  EXPECT_NE(LogText().find("[DNSClient]: DNS failed to connect on endpoint on server: 127.0.0.1 with code: "),
            std::string::npos);

  PointAt("no-such-host.invalid");
  io_.restart();
  probe_->Start();
  io_.run();
  EXPECT_EQ(probe_->GetState(), DNSClient::kFailed);
  EXPECT_NE(LogText().find("[DNSClient]: DNS resolve failed on server: no-such-host.invalid with code: "),
            std::string::npos);
}

TEST_F(DNSClientTest, CompletionAfterStopChangesNothing) {
  testkit::LoopbackListener listener;
  PointAt("127.0.0.1:" + std::to_string(listener.Port()));
  probe_->Start();
  ASSERT_EQ(io_.run_one(), 1u);
  ASSERT_EQ(probe_->GetState(), DNSClient::kResolved);
  const std::string logBefore = LogText();
  probe_->Stop();
  io_.run();
  EXPECT_EQ(probe_->GetState(), DNSClient::kResolved);
  EXPECT_FALSE(probe_->HasOpenSocket());
  EXPECT_EQ(LogText(), logBefore);
  // Starting a stopped probe does nothing.
  io_.restart();
  probe_->Start();
  EXPECT_EQ(io_.run(), 0u);
}

TEST(DNSClientPortTest, TheProbedPortIsTheUploadsPort) {
  const struct {
    const char* host;
    bool tls;
    const char* probedHost;
    const char* port;
  } rows[] = {
      {"trs.example", true, "trs.example", "443"},
      {"trs.example", false, "trs.example", "80"},
      {"127.0.0.1:8443", false, "127.0.0.1", "8443"},
      {"trs.example:81/path", true, "trs.example", "81"},
      {"[::1]:9000", true, "::1", "9000"},
      {"::1", false, "::1", "80"},
  };
  for (const auto& row : rows) {
    vtotv3::TrackingService service;
    service.trackingHost = row.host;
    service.useTls = row.tls;
    const auto [host, port] = DNSClient::HostAndPort(service);
    EXPECT_EQ(host, row.probedHost) << row.host;
    EXPECT_EQ(port, row.port) << row.host;
  }
}

}  // namespace
