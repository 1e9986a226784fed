// GetDuration through 64 live data-source handles (the facade, the source map's read lock and the
// handle's remembered object), against a std::unordered_map lookup of the same objects by id under
// a std::shared_mutex. Both read the duration from the object the same way.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "pell.h"
#include "pell_internal.h"
#include "pell_stream_memorybuffer.h"
#include "testkit/PellEngine.h"

namespace {

// Both benchmarks load the same set of sources over one shared buffer, step the engine so that the
// sources are adopted, and sum all their durations in the timed loop. The sources live in an inner
// scope that closes before the last step, so their handles are already destroyed when the engine
// steps again. Items are counted per source, which makes the reported rate one of single
// GetDuration calls.
constexpr int kSources = 64;

struct Sources {
  // Declared before memory, whose initializer takes this string's address and size, and destroyed
  // after the handles.
  std::string bytes = std::string(4000, '\0');
  pell::StreamMemoryBufferParams memory{bytes.data(), static_cast<std::int32_t>(bytes.size()), false, false};
  std::vector<pell::TrackParams> tracks;
  std::vector<pell::DataSourceHandle> handles;

  explicit Sources(pell::PellEngine& engine) {
    // All tracks are added before any address is taken, because a growing vector would move them
    // and leave earlier decoderParameters dangling.
    for (int i = 0; i < kSources; ++i) tracks.push_back(pell::TrackParams{1, 22050, 16, 1000 + i});
    for (int i = 0; i < kSources; ++i) {
      pell::DataSourceParams params;
      params.streamType = pell::kStreamTypeMemoryBuffer;
      params.streamParameters = &memory;
      params.decoderType = pell::kDecoderTypeRaw;
      params.decoderParameters = &tracks[static_cast<std::size_t>(i)];
      handles.push_back(engine.LoadDataSource(params));
    }
  }
};

void HandlesGetDuration(benchmark::State& state) {
  testkit::FreshPellEngine harness;
  {
    Sources sources(harness.Engine());
    harness.StepSources();  // adopted into the active map, as in a running game
    pell::PellEngine& engine = harness.Engine();
    for (auto _ : state) {
      float total = 0.0f;
      for (const pell::DataSourceHandle& handle : sources.handles) total += engine.GetDuration(handle);
      benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kSources);
  }
  harness.StepSources();
}

void SharedMutexMapGetDuration(benchmark::State& state) {
  testkit::FreshPellEngine harness;
  {
    Sources sources(harness.Engine());
    harness.StepSources();
    std::unordered_map<std::int64_t, pell::DataSourceObj*> map;
    std::vector<std::int64_t> ids;
    for (const pell::DataSourceHandle& handle : sources.handles) {
      // The raw pointer is kept after the callback returns, so the handles in sources must stay
      // alive for as long as the map is used.
      harness.Internal().WithDataSource(handle, [&](pell::DataSourceObj& source) { map[source.GetId()] = &source; });
      ids.push_back(handle.GetId());
    }
    std::shared_mutex mutex;
    for (auto _ : state) {
      float total = 0.0f;
      for (std::int64_t id : ids) {
        // Taken anew for each lookup and held through GetDuration; no thread here writes, so the
        // lock is never contended.
        std::shared_lock<std::shared_mutex> lock(mutex);
        const auto found = map.find(id);
        if (found != map.end()) total += found->second->GetDuration();
      }
      benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kSources);
  }
  harness.StepSources();
}

BENCHMARK(HandlesGetDuration);
BENCHMARK(SharedMutexMapGetDuration);

}  // namespace
