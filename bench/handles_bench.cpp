// Copying and releasing a connection handle (one lookup in the handle manager and one count change
// each way) against copying and releasing a std::shared_ptr to the same kind of object.
//
// Handles are used in a process that runs other threads (the layer's update thread, the client's
// job threads), where the standard library counts shared_ptr references with atomic operations; a
// process that never started a thread counts them plainly, which no thread-safe handle can match.
// Both cases run after a thread was started and joined, so the anchor counts as it does in use.
#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

#include "vtwebtools/UrlConnection.h"
#include "vtwebtools/VtWebTools.h"

namespace {

constexpr int kCopies = 1000000;

void StartAThread() {
  static const bool started = [] {
    std::thread([] {}).join();
    return true;
  }();
  benchmark::DoNotOptimize(started);
}

void BM_HandleCopyRelease(benchmark::State& state) {
  StartAThread();
  vtwebtools::VtWebToolsSettings settings;
  settings.useUpdateThread = false;
  vtwebtools::VtWebTools layer;
  if (layer.Initialize(settings) != 0) {
    state.SkipWithError("the layer did not start");
    return;
  }
  const vtwebtools::UrlConnection connection = layer.CreateUrlConnection();
  for (auto _ : state) {
    vtwebtools::UrlConnection copy(connection);
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_HandleCopyRelease)->Iterations(kCopies);

void BM_SharedPtrCopyRelease(benchmark::State& state) {
  StartAThread();
  const auto connection =
      std::make_shared<vtwebtools::UrlConnectionCore>(vtwebtools::UrlConnection::CreationSettings(), nullptr, nullptr);
  for (auto _ : state) {
    std::shared_ptr<vtwebtools::UrlConnectionCore> copy(connection);
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_SharedPtrCopyRelease)->Iterations(kCopies);

}  // namespace
