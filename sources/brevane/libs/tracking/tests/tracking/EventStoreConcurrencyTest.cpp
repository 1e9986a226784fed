// Four threads push at once while a fifth plays the storing worker, draining the incoming queue
// under its lock: every event ends up exactly once, either drained or (write-now) in its queue file.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "TrackingStoreSupport.h"

namespace {

using trackingtest::MakeEvent;

class EventStoreConcurrencyTest : public trackingtest::StoreTest {};

TEST_F(EventStoreConcurrencyTest, FourPushingThreadsLoseAndRepeatNoUuid) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 1500;
  vtotv3::EventStore& store = Store();
  std::vector<std::vector<std::shared_ptr<vtotv3::Event>>> events(kThreads);
  std::map<std::string, int> seen;
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kPerThread; ++i) {
      // Every seventh is written at once, into one of two files.
      auto event = MakeEvent(60000 + static_cast<std::uint32_t>(i % 50),
                             i % 14 == 0 ? std::vector<std::string>{"pointcut_prio"} : std::vector<std::string>{});
      seen[event->GetUUID()] = 0;
      events[t].push_back(event);
    }
  }
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kPerThread));

  std::atomic<bool> stop{false};
  std::vector<std::shared_ptr<vtotv3::Event>> drained;
  std::thread worker([&] {
    for (;;) {
      const bool last = stop.load();
      {
        std::unique_lock<std::mutex> hold(store.incomingLock);
        store.storeSignal.wait_for(hold, std::chrono::milliseconds(1));
        while (!store.incomingQueue.empty()) {
          drained.push_back(store.incomingQueue.front());
          store.incomingQueue.pop_front();
        }
      }
      store.RequestBufferFlush();
      if (last && !store.overflowPending.load()) break;
    }
  });
  std::vector<std::thread> pushers;
  std::atomic<int> refused{0};
  for (int t = 0; t < kThreads; ++t) {
    pushers.emplace_back([&, t] {
      int i = 0;
      for (const auto& event : events[t]) {
        if (!store.Push(event, true, true, i++ % 7 == 0)) refused.fetch_add(1);
      }
    });
  }
  for (std::thread& pusher : pushers) pusher.join();
  stop = true;
  worker.join();
  EXPECT_EQ(refused.load(), 0);
  EXPECT_TRUE(store.overflowQueue.empty());

  for (const auto& event : drained) {
    if (event->GetType() == 6) continue;  // the buffer-flush requests
    ++seen[event->GetUUID()];
  }
  for (const char* file : {"Stream.bin", "PointcutPriority.bin"}) {
    const trackingtest::StreamContent content = trackingtest::ReadStream(PathOf(file));
    EXPECT_TRUE(content.skipped.empty()) << file;
    EXPECT_EQ(content.lastCode, vtotv3::kReaderNoData) << file;
    for (const auto& event : trackingtest::EventsIn(PathOf(file))) ++seen[event->GetUUID()];
  }
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kPerThread)) << "no stranger UUIDs";
  int lost = 0;
  int repeated = 0;
  for (const auto& [uuid, times] : seen) {
    lost += times == 0;
    repeated += times > 1;
  }
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(repeated, 0);
  // Counted without a lock; a count may miss a simultaneous one, never run over.
  std::uint32_t counted = 0;
  for (std::uint32_t type = 60000; type < 60050; ++type) counted += store.typeCounters.CountOf(type);
  EXPECT_LE(counted, static_cast<std::uint32_t>(kThreads * kPerThread));
  EXPECT_GT(counted, 0u);
}

}  // namespace
