// 100 000 events stamped with their store-time parameters, each stamping taking the next running
// number ("Token.bin") and the game time ("Timer.bin"), both state files read and replaced whole
// through a synced temporary file and a rename, against the same two records per event written
// with plain fwrite into a temporary file and renamed, without reading or syncing. The ratio is what
// the stamping's own steps (the event's parameters, the reads back, the sync) cost over the bare
// rewrite of the two files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tracking/Event.h"
#include "tracking/EventStore.h"
#include "tracking/Stream.h"
#include "tracking/TrackingManagerImpl.h"
#include "tracking/Value.h"

namespace {

constexpr int kEvents = 100000;

class Folder {
 public:
  // In memory when the system has a shared-memory folder: the state files' sync then costs the
  // bookkeeping only, and a hundred thousand of them do not wait on the shared disk.
  Folder() {
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/tracking_stamping_bench.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = std::string(pattern) + "/";
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

std::shared_ptr<vtotv3::Event> MakeEvent(int i) {
  auto event = std::make_shared<vtotv3::Event>();
  event->SetType(51909 + i % 7);
  event->SetStringParameter("screen_name", "lobby_" + std::to_string(i % 40));
  return event;
}

void BM_StampStoreParameters(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Folder folder;
    vtotv3::EventStore store(folder.Path(), folder.Path());
    vtotv3::TrackingManagerImpl manager(store);
    manager.gameVersion = "1.0.3";
    manager.StartSessionClock();
    store.manager = &manager;
    std::vector<std::shared_ptr<vtotv3::Event>> events;
    events.reserve(kEvents);
    for (int i = 0; i < kEvents; ++i) events.push_back(MakeEvent(i));
    state.ResumeTiming();
    for (const auto& event : events) store.StampStoreParameters(event);
    state.PauseTiming();
    if (manager.tokenNumber.load() != kEvents) state.SkipWithError("running number lost");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEvents);
}
BENCHMARK(BM_StampStoreParameters)->Unit(benchmark::kMillisecond)->Iterations(1);

// One record file as a stream file holds it, written with fwrite and renamed over the target.
bool ReplaceWithFwrite(const std::string& path, const std::vector<std::uint8_t>& payload) {
  std::vector<std::uint8_t> file;
  vtotv3::AppendStreamHeader(file);
  if (!vtotv3::AppendRecord(payload, file).Ok()) return false;
  const std::string temporary = path + ".tmp";
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  return std::fclose(out) == 0 && written && std::rename(temporary.c_str(), path.c_str()) == 0;
}

void BM_FwriteRenameTwoRecords(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Folder folder;
    const std::string tokenPath = folder.Path() + "Token.bin";
    const std::string timerPath = folder.Path() + "Timer.bin";
    state.ResumeTiming();
    std::vector<std::uint8_t> payload;
    for (int i = 0; i < kEvents; ++i) {
      vtotv3::Event token;
      vtotv3::Value number(static_cast<std::uint32_t>(i + 1));
      token.SetParameter("token", number.ToJson());
      token.Serialize(payload);
      if (!ReplaceWithFwrite(tokenPath, payload)) state.SkipWithError("token write failed");
      vtotv3::Event timer;
      vtotv3::Value seconds(0.001 * i);
      timer.SetParameter("ses_t", seconds.ToJson());
      vtotv3::Value total(12.5 + 0.001 * i);
      timer.SetParameter("gt", total.ToJson());
      vtotv3::Value previous(std::uint32_t{1700000000});
      timer.SetParameter("previous_time", previous.ToJson());
      vtotv3::Value monotonic(1000.0 + i);
      timer.SetParameter("monotonic", monotonic.ToJson());
      timer.Serialize(payload);
      if (!ReplaceWithFwrite(timerPath, payload)) state.SkipWithError("timer write failed");
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEvents);
}
BENCHMARK(BM_FwriteRenameTwoRecords)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
