// Delivering 10 000 completions on the game thread: through the client's pending list (one record
// per completion, appended under the list's lock, taken out and run in one delivery), against a
// plain mutex-guarded std::deque of callbacks drained the same way.
#include <benchmark/benchmark.h>

#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "online-client/core/Nyra.h"
#include "online-client/core/NyraOpCodes.h"

namespace {

constexpr int kCompletions = 10000;

void BM_PendingList(benchmark::State& state) {
  std::int64_t delivered = 0;
  NyraTask task;
  task.opCode = NyraOpCodes::kGetServerTime;
  task.callback = [&delivered](std::int32_t, const std::string&, std::int32_t error, void*) { delivered += error; };
  for (auto _ : state) {
    for (int i = 0; i < kCompletions; ++i) Nyra::CompleteTask(task, std::string(), 1);
    Nyra::DispatchPendingCallbacks();
  }
  if (delivered != static_cast<std::int64_t>(state.iterations()) * kCompletions)
    state.SkipWithError("lost completions");
  state.SetItemsProcessed(state.iterations() * kCompletions);
}
BENCHMARK(BM_PendingList);

void BM_PlainDeque(benchmark::State& state) {
  std::int64_t delivered = 0;
  std::mutex mutex;
  std::deque<std::function<void()>> pending;
  const std::function<void(std::int32_t, const std::string&, std::int32_t, void*)> callback =
      [&delivered](std::int32_t, const std::string&, std::int32_t error, void*) { delivered += error; };
  for (auto _ : state) {
    for (int i = 0; i < kCompletions; ++i) {
      std::lock_guard<std::mutex> lock(mutex);
      pending.emplace_back(
          [callback, text = std::string(), error = 1] { callback(NyraOpCodes::kGetServerTime, text, error, nullptr); });
    }
    std::deque<std::function<void()>> delivering;
    {
      std::lock_guard<std::mutex> lock(mutex);
      delivering.swap(pending);
    }
    for (std::function<void()>& call : delivering) call();
  }
  if (delivered != static_cast<std::int64_t>(state.iterations()) * kCompletions)
    state.SkipWithError("lost completions");
  state.SetItemsProcessed(state.iterations() * kCompletions);
}
BENCHMARK(BM_PlainDeque);

}  // namespace
