// 100 000 screen changes through the tracking hub (the team profile entered over the lobby and left
// again, in turns), of which the visit tracker makes 50 000 "Visit Screen" events that the game
// tracking manager checks and turns into rows, against the same 50 000 events, prepared beforehand,
// handed straight to AppTrackingManager::AddEvent. No SDK takes the rows: the ratio is what the hub,
// the trackers behind it and the subscription cost over the manager's own check. The anchor is a
// floor, not the same work: no library does what the hub and its trackers do (the screen stack, the
// subscription, the visit rules), so there is no fair anchor to hold them to.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Profile/AppTrackingManager.h"
#include "Profile/TrackingMgr.h"
#include "Tracking/GameTrackers.h"
#include "core/PlatformConfig.h"

namespace {

constexpr std::int32_t kTeamProfile = 3;

// The documents folder of the manager's record, a temporary one.
class Folder {
 public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "screen_visits_bench.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    kiv::PlatformConfig::Instance().documents = path_;
  }
  ~Folder() { std::filesystem::remove_all(path_); }

 private:
  std::string path_;
};

void BM_ScreenChangesThroughTheHub(benchmark::State& state) {
  const std::int64_t changes = state.range(0);
  Folder folder;
  InstallGameTrackers([] { return false; });
  AppTrackingManager manager;
  manager.Init({61523, "1.0.10", "bench"}, nullptr);
  TrackingMgr& hub = manager.Hub();
  for (auto _ : state) {
    for (std::int64_t i = 0; i < changes; i += 2) {
      hub.sigScreenEnter.Emit(kTeamProfile);
      hub.sigScreenLeave.Emit(kTeamProfile);
    }
  }
  if (manager.AddedEventCount() != static_cast<std::uint64_t>(state.iterations() * changes / 2))
    state.SkipWithError("the visits sent are not one per entry");
  state.SetItemsProcessed(state.iterations() * changes);
}

void BM_SameRowsThroughAddEvent(benchmark::State& state) {
  const std::int64_t changes = state.range(0);
  Folder folder;
  TrackingMgr::SetTrackerMakers({});
  AppTrackingManager manager;
  manager.Init({61523, "1.0.10", "bench"}, nullptr);
  TrackingParams visit;
  visit.eventId = 51909;
  visit.SetInt("screen_from", 0);
  visit.SetInt("screen_to", 280126);
  const std::vector<TrackingParams> events(static_cast<std::size_t>(changes / 2), visit);
  for (auto _ : state) {
    for (const TrackingParams& event : events) manager.AddEvent(event);
  }
  state.SetItemsProcessed(state.iterations() * changes);
}

// The measurement is the 100 000 changes; the test command's smoke run takes the 1 000.
BENCHMARK(BM_ScreenChangesThroughTheHub)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameRowsThroughAddEvent)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
