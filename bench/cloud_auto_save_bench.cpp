// 100 000 idle frames of the cloud auto-save's and the version-update manager's per-frame updates
// (online, no request pending: nothing to upload, list or restore, no pop-up due), against the same
// number of calls of the calendar read that the auto-save's frame makes, LocalDateTime::SetNow, alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>

#include "Online/CloudAutoSave.h"
#include "Online/TimeMgr/LocalDateTime.h"
#include "Online/VersionUpdateMgr.h"

namespace {

constexpr int kFrames = 100000;

void BM_IdleCloudAndVersionFrames(benchmark::State& state) {
  CloudAutoSave::Environment environment;
  environment.internet = [] { return true; };
  CloudAutoSave cloud(std::move(environment));
  VersionUpdateMgr::Environment versionEnvironment;
  versionEnvironment.internet = [] { return true; };
  versionEnvironment.levelSelectShown = [] { return false; };
  VersionUpdateMgr version(std::move(versionEnvironment));
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) {
      cloud.Update(16);
      version.Update(0.016f);
    }
  }
  if (cloud.state != CloudAutoSave::kNotReady || cloud.StopwatchRunning()) state.SkipWithError("the frames did work");
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_IdleCloudAndVersionFrames)->Unit(benchmark::kMillisecond);

void BM_SetNowAlone(benchmark::State& state) {
  LocalDateTime today;
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) {
      today.SetNow();
      benchmark::DoNotOptimize(today.second);
    }
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_SetNowAlone)->Unit(benchmark::kMillisecond);

}  // namespace
