// Copying and releasing a connection handle (one lookup in the handle manager and one count change
// each way) against copying and releasing a std::shared_ptr to the same kind of object.
#include <benchmark/benchmark.h>

#include <memory>

#include "vtwebtools/UrlConnection.h"
#include "vtwebtools/VtWebTools.h"

namespace {

constexpr int kCopies = 1000000;

void BM_HandleCopyRelease(benchmark::State& state) {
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
  const auto connection =
      std::make_shared<vtwebtools::UrlConnectionCore>(vtwebtools::UrlConnection::CreationSettings(), nullptr, nullptr);
  for (auto _ : state) {
    std::shared_ptr<vtwebtools::UrlConnectionCore> copy(connection);
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_SharedPtrCopyRelease)->Iterations(kCopies);

}  // namespace
