// 100 000 raises of one event to 10 listeners through the client's notifier (a snapshot of the
// listeners taken under its lock, calls made unlocked), against the same snapshot made plainly.
//   BM_Notifier       NyraEventNotifier::Raise
//   BM_MutexSnapshot  the anchor: under a std::mutex the event's listeners are copied into a
//                     snapshot buffer kept between raises, then the active ones are called unlocked
//   BM_PlainVector    the same calls from a plain std::vector loop, no lock (a figure)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "online-client/core/NyraEventNotifier.h"

namespace {

constexpr int kRaises = 100000;
constexpr int kListeners = 10;

void Count(void* user, std::uintptr_t argument) { *static_cast<std::uint64_t*>(user) += argument; }

void BM_Notifier(benchmark::State& state) {
  NyraEventNotifier notifier;
  std::uint64_t counters[kListeners] = {};
  for (std::uint64_t& counter : counters) notifier.AddListener(0, &Count, &counter);
  for (auto _ : state) {
    for (int i = 0; i < kRaises; ++i) notifier.Raise(0, 1);
  }
  if (counters[0] != static_cast<std::uint64_t>(state.iterations()) * kRaises) state.SkipWithError("lost calls");
  state.SetItemsProcessed(state.iterations() * kRaises);
}
BENCHMARK(BM_Notifier)->Unit(benchmark::kMillisecond);

void BM_MutexSnapshot(benchmark::State& state) {
  struct Entry {
    void (*callback)(void*, std::uintptr_t);
    void* user;
    bool active;
  };
  std::uint64_t counters[kListeners] = {};
  std::mutex mutex;
  std::vector<Entry> listeners;
  std::vector<Entry> snapshot;
  for (std::uint64_t& counter : counters) listeners.push_back({&Count, &counter, true});
  for (auto _ : state) {
    for (int i = 0; i < kRaises; ++i) {
      {
        const std::lock_guard<std::mutex> lock(mutex);
        snapshot.assign(listeners.begin(), listeners.end());
      }
      for (const Entry& entry : snapshot)
        if (entry.active) entry.callback(entry.user, 1);
    }
    benchmark::ClobberMemory();
  }
  if (counters[0] != static_cast<std::uint64_t>(state.iterations()) * kRaises) state.SkipWithError("lost calls");
  state.SetItemsProcessed(state.iterations() * kRaises);
}
BENCHMARK(BM_MutexSnapshot)->Unit(benchmark::kMillisecond);

void BM_PlainVector(benchmark::State& state) {
  struct Entry {
    void (*callback)(void*, std::uintptr_t);
    void* user;
  };
  std::uint64_t counters[kListeners] = {};
  std::vector<Entry> listeners;
  for (std::uint64_t& counter : counters) listeners.push_back({&Count, &counter});
  for (auto _ : state) {
    for (int i = 0; i < kRaises; ++i) {
      for (const Entry& entry : listeners) entry.callback(entry.user, 1);
    }
    benchmark::ClobberMemory();
  }
  if (counters[0] != static_cast<std::uint64_t>(state.iterations()) * kRaises) state.SkipWithError("lost calls");
  state.SetItemsProcessed(state.iterations() * kRaises);
}
BENCHMARK(BM_PlainVector)->Unit(benchmark::kMillisecond);

}  // namespace
