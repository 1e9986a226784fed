// 100 000 events added through the tracking facade from four threads, each built from a value
// against the descriptor, gated, queued, stamped by the storing worker and appended to its queue
// file, timed until the last of them is in the file; against the same events, already stamped and
// serialised, appended with one stream writer from one thread. The ratio is what the way from the
// game's call to the file costs over the bare compressed append.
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

#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "tracking/Event.h"
#include "tracking/EventStore.h"
#include "tracking/Stream.h"
#include "tracking/TrackingManager.h"
#include "tracking/TrackingManagerImpl.h"
#include "tracking/Value.h"

namespace {

constexpr int kThreads = 4;
constexpr int kType = 51909;
constexpr char kDescriptor[] = R"({"version":3,"events":{"51909":{"params":[{"k":"screen_name"}]}}})";

class Folder {
 public:
  Folder() {
    // In memory: each stored event rewrites the game-time record with a folder sync, and a disk's
    // syncs would time the disk, not the way to the queue file.
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/tracking_facade_bench.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Every event queued so far has been written: nothing waits for the storing worker, which removes
// an event from its queue only after writing it and holds the queue's lock while it drains.
bool AllWritten(vtotv3::EventStore& store) {
  store.RequestBufferFlush();
  std::lock_guard<std::mutex> incoming(store.incomingLock);
  std::lock_guard<std::mutex> overflow(store.overflowLock);
  return store.incomingQueue.empty() && store.overflowQueue.empty();
}

std::size_t EventsInFile(const std::string& path) {
  vtotv3::StreamReader reader(path);
  reader.Open();
  std::size_t count = 0;
  std::vector<std::uint8_t> bytes;
  while (reader.Read(bytes).Ok()) {
    ++count;
    bytes.clear();
  }
  return count;
}

void BM_FacadeFourThreadsToQueueFile(benchmark::State& state) {
  const int events = static_cast<int>(state.range(0));
  kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  for (auto _ : state) {
    state.PauseTiming();
    Folder folder;
    config.documents = folder.Path();
    config.keychain = folder.Path() + "/keychain";
    ios::ResetPlatformQueryCache();
    std::shared_ptr<vtotv3::TrackingManager> facade = vtotv3::TrackingManager::CreateSingleInstance({});
    if (!facade) {
      state.SkipWithError("no facade");
      break;
    }
    facade->Initialize(61523, "1.0.10", kDescriptor, "bench", nullptr);
    facade->OnResume();
    vtotv3::EventStore& store = vtotv3::TrackingManagerImpl::GetInstance({})->store;
    while (!AllWritten(store)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::size_t before = EventsInFile(store.streamPath);
    state.ResumeTiming();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&facade, t, events] {
        for (int i = t; i < events; i += kThreads) {
          facade->AddEventWithParameters(kType, vtotv3::Value::FromString("lobby_" + std::to_string(i % 40)));
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    while (!AllWritten(store)) std::this_thread::yield();
    state.PauseTiming();
    if (EventsInFile(store.streamPath) - before != static_cast<std::size_t>(events)) {
      state.SkipWithError("events lost");
    }
    facade.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * events);
}
// The measurement is the 100 000 events; the test command's smoke run takes the 1 000.
BENCHMARK(BM_FacadeFourThreadsToQueueFile)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_OneStreamWriterAppends(benchmark::State& state) {
  // The events as the storing worker writes them: the value, then the stamped store-time members.
  const int events = static_cast<int>(state.range(0));
  std::vector<std::vector<std::uint8_t>> payloads;
  payloads.reserve(events);
  for (int i = 0; i < events; ++i) {
    vtotv3::Event event(false);
    event.SetType(kType);
    event.SetStringParameter("screen_name", "lobby_" + std::to_string(i % 40));
    vtotv3::Value number(static_cast<std::uint32_t>(i + 1));
    event.SetMember("token", number.ToJson());
    for (const char* key : {"ses_t", "gt"}) {
      vtotv3::Value seconds(0.001 * i);
      event.SetParameter(key, seconds.ToJson());
    }
    vtotv3::Value session(std::uint32_t{1});
    event.SetParameter("ses_id", session.ToJson());
    vtotv3::Value connectivity(std::int32_t{152148});
    event.SetParameter("connectivity", connectivity.ToJson());
    event.SetStringParameter("ver", "1.0.10");
    event.SetStringParameter("fat", "!TEMP!_0123456789abcdef");
    std::vector<std::uint8_t> payload;
    event.Serialize(payload);
    payloads.push_back(std::move(payload));
  }
  for (auto _ : state) {
    state.PauseTiming();
    Folder folder;
    vtotv3::StreamWriter writer(folder.Path() + "/Stream.bin");
    if (!writer.Open()) state.SkipWithError("cannot open");
    state.ResumeTiming();
    for (const auto& payload : payloads) {
      if (!writer.Write(payload).Ok()) state.SkipWithError("write failed");
    }
    writer.Close();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * events);
}
BENCHMARK(BM_OneStreamWriterAppends)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
