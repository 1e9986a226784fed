// The job manager's frame over 1 000 queues whose tasks wait for their completions (each update
// looks at every queue's front task and its back-off), against a plain loop making the same number
// of std::function calls.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Online/Tasks/OnlineJobMgr.h"
#include "WaitingOnlineTask.h"

namespace {

constexpr int kQueues = 1000;

void BM_JobManagerWaiting(benchmark::State& state) {
  OnlineJobMgr jobs;
  std::int64_t ended = 0;
  for (int i = 0; i < kQueues; ++i) {
    auto queue = std::make_shared<OnlineTaskQueue>();
    queue->Enqueue(std::make_shared<WaitingTask>());
    queue->completion = [&ended](bool, std::int32_t) { ++ended; };
    jobs.AddTask(queue);
  }
  jobs.Update(16);  // every task starts and waits
  for (auto _ : state) jobs.Update(16);
  if (jobs.QueueCount() != static_cast<std::size_t>(kQueues) || ended != 0) state.SkipWithError("a queue ended");
  state.SetItemsProcessed(state.iterations() * kQueues);
}
BENCHMARK(BM_JobManagerWaiting);

void BM_PlainFunctionCalls(benchmark::State& state) {
  std::vector<std::function<void(std::uint32_t)>> calls;
  std::vector<std::uint32_t> elapsed(kQueues, 0);
  for (int i = 0; i < kQueues; ++i) calls.emplace_back([&elapsed, i](std::uint32_t ms) { elapsed[i] += ms; });
  for (auto _ : state) {
    for (auto& call : calls) call(16);
    benchmark::DoNotOptimize(elapsed.data());
  }
  state.SetItemsProcessed(state.iterations() * kQueues);
}
BENCHMARK(BM_PlainFunctionCalls);

}  // namespace
