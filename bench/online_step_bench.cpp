// The Game's online step, 1 000 000 frames with the game services up, 50 queues whose tasks wait
// for their completions, the configuration manager (not started), the leaderboards, the
// coordinator (its start-up not yet begun), the CRM dispatch, the pointcuts, the cloud auto-save
// and the version-update manager; against a plain loop making the same five calls to empty
// functions per frame.
//
// The five empty calls are a floor, not a fair anchor, and none exists: what the step does inside
// those calls - the job manager's walk over its 50 queues asking each head task its state, the
// timers of the leaderboards, the version check, the CRM dispatch and the cloud save, each behind
// its manager's checks - is the game's own bookkeeping with no counterpart in a library. The ratio
// is that bookkeeping's cost per frame over the cost of calling it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Game/GameOnlineStep.h"
#include "GameServices/GameServices.h"
#include "Online/CRM/PointcutsMgr.h"
#include "Online/CloudAutoSave.h"
#include "Online/CrmConfigMgr.h"
#include "Online/Leaderboard.h"
#include "Online/OnlineManager.h"
#include "Online/Tasks/OnlineJobMgr.h"
#include "Online/VersionUpdateMgr.h"
#include "core/PlatformConfig.h"
#include "WaitingOnlineTask.h"

namespace {

constexpr int kQueues = 50;
constexpr std::int64_t kFrames = 1'000'000;

void BM_OnlineStep(benchmark::State& state) {
  // The services' identity stores go to a folder of the benchmark's own.
  char folder[] = "/tmp/online_step_bench.XXXXXX";
  if (!::mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  const kiv::PlatformConfig saved = config;
  for (std::string* path : {&config.keychain, &config.preferences, &config.caches, &config.documents})
    *path = (std::filesystem::path(folder) / "store").string();
  config.networkInterface = "brv-none0";
  {
    GameServices::Create("2817:61523:1.0.10:ios:appstore");
    OnlineJobMgr jobs;
    LeaderboardMgr boards;
    VersionUpdateMgr versions;
    CrmConfigMgr config;
    PointcutsMgr pointcuts;
    CloudAutoSave cloud;
    OnlineManager online;
    std::int64_t ended = 0;
    for (int i = 0; i < kQueues; ++i) {
      auto queue = std::make_shared<OnlineTaskQueue>();
      queue->Enqueue(std::make_shared<WaitingTask>());
      queue->completion = [&ended](bool, std::int32_t) { ++ended; };
      jobs.AddTask(queue);
    }
    OnlineStepInput input;
    input.elapsedMs = 16;
    input.frameSeconds = 0.016f;
    input.onlineWork = true;
    input.crmRuns = true;
    for (auto _ : state) RunOnlineStep(input);
    if (jobs.QueueCount() != static_cast<std::size_t>(kQueues) || ended != 0) state.SkipWithError("a queue ended");
    state.SetItemsProcessed(state.iterations());
    GameServices::Destroy();
  }
  config = saved;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_OnlineStep)->Iterations(kFrames);

// Five calls per frame to functions that do nothing, kept out of line.
__attribute__((noinline)) void Empty1(std::uint32_t) { benchmark::ClobberMemory(); }
__attribute__((noinline)) void Empty2() { benchmark::ClobberMemory(); }
__attribute__((noinline)) void Empty3() { benchmark::ClobberMemory(); }
__attribute__((noinline)) void Empty4() { benchmark::ClobberMemory(); }
__attribute__((noinline)) void Empty5(float) { benchmark::ClobberMemory(); }

void BM_PlainFiveCalls(benchmark::State& state) {
  for (auto _ : state) {
    Empty1(16);
    Empty2();
    Empty3();
    Empty4();
    Empty5(0.016f);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainFiveCalls)->Iterations(kFrames);

}  // namespace
