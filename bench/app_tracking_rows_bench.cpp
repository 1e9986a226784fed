// 100 000 game events of "Pilvo Message Received" through AppTrackingManager::AddEvent, each checked
// against the built-in descriptor and turned into a row of 35 values before the facade takes it,
// against the same rows, prepared beforehand, handed straight to the facade; both timed until the
// tracking SDK's storing worker has written the last of them. The ratio is what the game's check
// and row building cost over the facade's own way to the queue file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Profile/AppTrackingManager.h"
#include "Profile/DefaultEventsDescriptor.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "tracking/EventStore.h"
#include "tracking/TrackingManager.h"
#include "tracking/TrackingManagerImpl.h"
#include "tracking/Value.h"

namespace {

constexpr std::int32_t kType = 51817;

class Folder {
 public:
  Folder() {
    // In memory: the storing worker's syncs would time the disk, not the way to the queue file.
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/app_tracking_rows_bench.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
    config.documents = path_;
    config.keychain = path_ + "/keychain";
    ios::ResetPlatformQueryCache();
  }
  ~Folder() { std::filesystem::remove_all(path_); }

 private:
  std::string path_;
};

bool AllWritten(vtotv3::EventStore& store) {
  store.RequestBufferFlush();
  std::lock_guard<std::mutex> incoming(store.incomingLock);
  std::lock_guard<std::mutex> overflow(store.overflowLock);
  return store.incomingQueue.empty() && store.overflowQueue.empty();
}

std::vector<TrackingParams> GameEvents(int count) {
  std::vector<TrackingParams> events(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    TrackingParams& event = events[static_cast<std::size_t>(i)];
    event.eventId = kType;
    event.SetString("gift_source", i % 2 ? "customer_care" : "crm");
    event.SetInt("item_amount01", i % 7);
    event.SetInt("item_name01", 276815);
    event.SetInt("soft_currency1_balance", 1000 + i);
    event.SetInt("soft_currency1_earned", i % 50);
  }
  return events;
}

void WaitWritten() {
  vtotv3::EventStore& store = vtotv3::TrackingManagerImpl::GetInstance({})->store;
  while (!AllWritten(store)) std::this_thread::yield();
}

void BM_AppTrackingManagerAddEvent(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<TrackingParams> events = GameEvents(count);
  for (auto _ : state) {
    state.PauseTiming();
    Folder folder;
    std::shared_ptr<vtotv3::TrackingManager> facade = vtotv3::TrackingManager::CreateSingleInstance({});
    if (!facade) {
      state.SkipWithError("no facade");
      break;
    }
    auto manager = std::make_unique<AppTrackingManager>();
    manager->Init({61523, "1.0.10", "bench"}, facade);
    WaitWritten();
    state.ResumeTiming();
    for (const TrackingParams& event : events) manager->AddEvent(event);
    WaitWritten();
    state.PauseTiming();
    manager.reset();
    facade.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count);
}

void BM_PreparedRowsThroughTheFacade(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<std::vector<vtotv3::Value>> rows;
  {
    AppTrackingManager builder;
    std::string note;
    for (const TrackingParams& event : GameEvents(count)) rows.push_back(builder.MakeRow(event, note));
  }
  const vtotv3::Value e = vtotv3::Value::Empty();
  for (auto _ : state) {
    state.PauseTiming();
    Folder folder;
    std::shared_ptr<vtotv3::TrackingManager> facade = vtotv3::TrackingManager::CreateSingleInstance({});
    if (!facade) {
      state.SkipWithError("no facade");
      break;
    }
    facade->Initialize(61523, "1.0.10", DefaultEventsDescriptor(), "bench", nullptr);
    facade->OnResume();
    WaitWritten();
    state.ResumeTiming();
    for (const std::vector<vtotv3::Value>& r : rows) {
      facade->AddEventWithParameters(kType, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11],
                                     r[12], r[13], r[14], r[15], r[16], r[17], r[18], r[19], r[20], r[21], r[22], r[23],
                                     r[24], r[25], r[26], r[27], r[28], r[29], r[30], r[31], r[32], r[33], r[34], e, e,
                                     e, e, e);
    }
    WaitWritten();
    state.PauseTiming();
    facade.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count);
}

// The measurement is the 100 000 rows; the test command's smoke run takes the 1 000.
BENCHMARK(BM_AppTrackingManagerAddEvent)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_PreparedRowsThroughTheFacade)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
