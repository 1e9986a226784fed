// SetGain on 64 live emitters through their handles (the facade, the emitter map's read lock and
// the handle's remembered object), against a std::unordered_map lookup of the same emitters by id
// under a std::shared_mutex. Both set the gain on the emitter the same way.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "pell.h"
#include "pell_emitter.h"
#include "pell_internal.h"
#include "pell_stream_memorybuffer.h"
#include "testkit/PellEngine.h"

namespace {

constexpr int kEmitters = 64;

struct Emitters {
  std::string bytes = std::string(44100, '\0');
  pell::StreamMemoryBufferParams memory{bytes.data(), static_cast<std::int32_t>(bytes.size()), false, false};
  pell::TrackParams track{1, 22050, 16, 22050};
  pell::DataSourceHandle source;
  std::vector<pell::EmitterHandle> handles;

  explicit Emitters(testkit::FreshPellEngine& harness) {
    pell::DataSourceParams params;
    params.streamType = pell::kStreamTypeMemoryBuffer;
    params.streamParameters = &memory;
    params.decoderType = pell::kDecoderTypeRaw;
    params.decoderParameters = &track;
    source = harness.Engine().LoadDataSource(params);
    for (int i = 0; i < kEmitters; ++i) handles.push_back(harness.Engine().CreateEmitter(source, {}));
    harness.StepEmitters(0.01f);  // adopted into the active map, as in a running game
  }
};

void HandlesSetGain(benchmark::State& state) {
  testkit::FreshPellEngine harness;
  {
    Emitters emitters(harness);
    pell::PellEngine& engine = harness.Engine();
    float gain = 0.0f;
    for (auto _ : state) {
      gain = gain > 0.9f ? 0.0f : gain + 0.01f;
      for (const pell::EmitterHandle& handle : emitters.handles) engine.SetGain(handle, gain, 0.1f);
    }
    state.SetItemsProcessed(state.iterations() * kEmitters);
  }
  harness.StepEmitters(0.01f);
  harness.StepSources();
}

void SharedMutexMapSetGain(benchmark::State& state) {
  testkit::FreshPellEngine harness;
  {
    Emitters emitters(harness);
    std::unordered_map<std::int64_t, pell::EmitterObj*> map;
    std::vector<std::int64_t> ids;
    for (const pell::EmitterHandle& handle : emitters.handles) {
      harness.Internal().WithEmitter(handle, [&](pell::EmitterObj& emitter) { map[emitter.GetId()] = &emitter; });
      ids.push_back(handle.GetId());
    }
    std::shared_mutex mutex;
    float gain = 0.0f;
    for (auto _ : state) {
      gain = gain > 0.9f ? 0.0f : gain + 0.01f;
      for (std::int64_t id : ids) {
        std::shared_lock<std::shared_mutex> lock(mutex);
        const auto found = map.find(id);
        if (found != map.end()) found->second->SetGain(gain, 0.1f);
      }
    }
    state.SetItemsProcessed(state.iterations() * kEmitters);
  }
  harness.StepEmitters(0.01f);
  harness.StepSources();
}

BENCHMARK(HandlesSetGain);
BENCHMARK(SharedMutexMapSetGain);

}  // namespace
