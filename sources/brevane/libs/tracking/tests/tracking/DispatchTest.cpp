// Package dispatch against a loopback tracking service that can stall: sixteen busy clients send
// the next package back to the queue files with one overwhelmed line, the one after waits without
// burning the processor until a client is idle again; failed clients are replaced in place; a
// package without a token goes back under "N/A".
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "TrackingSendingSupport.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/EventList.h"

namespace {

using trackingtest::EventsIn;
using vtotv3::AsyncHTTPClient;
using vtotv3::EventList;

// User plus system time of the whole process, all threads included, with the microseconds scaled
// to seconds: 1 s and 500000 us of user time plus 250000 us of system time give 1.75. Only the
// difference between two calls is meaningful.
double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class DispatchTest : public trackingtest::SendingTest {
 protected:
  // Builds a package with the token "tok-d" and the given number of events. When a vector is
  // passed, the uuids are appended in the order the events are added, so a caller can compare both
  // identity and order later.
  std::shared_ptr<EventList> Package(int events, std::vector<std::string>* uuids = nullptr) {
    auto package = std::make_shared<EventList>(vtotv3::PackageSources::Of(*manager_));
    package->SetHbrAccessToken("tok-d");
    for (int i = 0; i < events; ++i) {
      auto event = trackingtest::Stamped(trackingtest::kPlainType, "1.0.0", "");
      if (uuids != nullptr) uuids->push_back(event->GetUUID());
      package->AddEvent(event);
    }
    return package;
  }
};

TEST_F(DispatchTest, SixteenStalledClientsPushOneBackAndTheNextWaitsIdleForAClient) {
  reply_.hold = "stall";
  Serve(false);
  // Fills the pool to its limit by hand, so the store can neither find an idle client nor add
  // another one.
  for (std::size_t i = 0; i < vtotv3::EventStore::kMostNetworkClients; ++i) {
    auto client = std::make_shared<AsyncHTTPClient>(*manager_);
    // Longer than all the waits in this test together (10 + 1 + 20 seconds). A client that timed
    // out would count as failed and could be replaced, which would free a place too early.
    client->phaseTimeout = std::chrono::seconds(60);
    store_->networkClients.push_back(client);
    client->Connect(Package(1));
  }
  // Once the service has seen every request, all clients are surely busy. Dispatching earlier
  // would make the result depend on timing.
  ASSERT_TRUE(server_->WaitForRequests(vtotv3::EventStore::kMostNetworkClients, std::chrono::seconds(10)));

  std::vector<std::string> pushedBack;
  store_->ValidateAndSend(Package(3, &pushedBack));
  EXPECT_EQ(LogCount("[Manager]: Overwhelmed network, no timers will fire!"), 1u);
  EXPECT_TRUE(manager_->networkOverwhelmed);
  std::vector<std::string> back;
  for (const auto& event : EventsIn(store_->streamPath)) {
    back.push_back(event->GetUUID());
    // The events come back with the token of the package they were taken from.
    EXPECT_EQ(event->GetTokenParameter(), "tok-d");
  }
  EXPECT_EQ(back, pushedBack);

  // The next one waits for a client, looking now and then rather than all the time, until the
  // service answers and a client is idle again.
  const auto package = Package(2);
  // The call blocks until a client is idle, so it needs its own thread. The future is declared
  // after the package it uses, and its destructor waits for the call, so the captured references
  // stay valid even if an assertion leaves the test early.
  auto waiting = std::async(std::launch::async, [&] { store_->ValidateAndSend(package); });
  const double cpuBefore = ProcessorSeconds();
  EXPECT_EQ(waiting.wait_for(std::chrono::seconds(1)), std::future_status::timeout);
  const double cpu = ProcessorSeconds() - cpuBefore;
  // A loop that spun without sleeping would use about one second of processor here; a quarter of
  // that leaves room for the other threads.
  EXPECT_LT(cpu, 0.25) << cpu << " s of processor in the second it waited";
  server_->Release("stall");
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(package->GetEventCount(), 0u);
  EXPECT_EQ(LogCount("[Manager]: Overwhelmed network, one client has finished, enabling timers!"), 1u);
  // Still one: the second package waited without reporting the overload again.
  EXPECT_EQ(LogCount("[Manager]: Overwhelmed network, no timers will fire!"), 1u);
  EXPECT_FALSE(manager_->networkOverwhelmed);
  EXPECT_EQ(store_->networkClients.size(), vtotv3::EventStore::kMostNetworkClients);
  // The sixteen stalled packages plus the one that waited make seventeen. The package pushed back
  // to the file is not among them.
  EXPECT_TRUE(WaitForPackages(vtotv3::EventStore::kMostNetworkClients + 1));
}

TEST_F(DispatchTest, AFailedClientIsReplacedInPlace) {
  auto failed = std::make_shared<AsyncHTTPClient>(*manager_);
  failed->status = AsyncHTTPClient::FAILED_ON_RESOLVE;
  auto busy = std::make_shared<AsyncHTTPClient>(*manager_);
  busy->status = AsyncHTTPClient::READING_STATUS_LINE;
  store_->networkClients = {failed, busy};
  const std::shared_ptr<AsyncHTTPClient> found = store_->FindIdleClient();
  ASSERT_TRUE(found);
  EXPECT_NE(found, failed);
  EXPECT_EQ(found->status, AsyncHTTPClient::AWAITING_WORK);
  ASSERT_EQ(store_->networkClients.size(), 2u);
  // The new client takes the failed one's index and the busy one keeps its own, so the list
  // neither grows nor shifts.
  EXPECT_EQ(store_->networkClients[0], found);
  EXPECT_EQ(store_->networkClients[1], busy);
  // The busy status was set by hand and no request will ever finish it, so it is put back before
  // the fixture tears down.
  busy->status = AsyncHTTPClient::AWAITING_WORK;
}

TEST_F(DispatchTest, APackageWithoutATokenGoesBackUnderNotAvailable) {
  EventList package;
  auto good = trackingtest::MakeEvent(trackingtest::kPlainType);
  auto bad = trackingtest::MakeEvent(trackingtest::kPlainType);
  vtotv3::Value notUuid = vtotv3::Value::FromString("not-a-uuid");
  // Overwrites the uuid with a malformed one, so exactly one of the two events fails validation
  // and one report, 162004, is expected below.
  bad->SetMember("uuid", notUuid.ToJson());
  package.AddEvent(good);
  package.AddEvent(bad);
  store_->PushBackPackage(package);
  EXPECT_EQ(package.GetEventCount(), 0u);
  const auto back = EventsIn(store_->streamPath);
  ASSERT_EQ(back.size(), 2u);
  for (const auto& event : back) EXPECT_EQ(event->GetTokenParameter(), "N/A");
  // The invalid one is reported and still kept.
  std::vector<std::uint32_t> reports;
  for (const auto& event : EventsIn(store_->priorityPath)) {
    reports.push_back(event->GetIntParameter(vtotv3::kErrorTrackerIdKey));
  }
  EXPECT_EQ(reports, (std::vector<std::uint32_t>{162004}));
}

}  // namespace
