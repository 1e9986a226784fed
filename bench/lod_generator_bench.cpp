// Level-of-detail generation of one 50 176-vertex grid (224 x 224) at factor 0.5: 49 284 interior vertices, 24 641
// collapses. The copy benchmark is the baseline every generated level pays anyway (the level starts as a copy of the
// level before); the ratio of the two is the cost of the reduction itself.
#include <benchmark/benchmark.h>

#include "Kob/LodGenerator.h"
#include "testkit/LodMeshes.h"

namespace {

constexpr std::uint32_t kSide = 224;

void BM_CopyGrid50k(benchmark::State& state) {
  const KobSubMesh grid = testkit::Grid(kSide, kSide);
  for (auto _ : state) {
    KobSubMesh copy;
    copy.Copy(grid);
    benchmark::DoNotOptimize(copy.positions.data());
  }
  state.counters["vertices"] = static_cast<double>(grid.vertexCount);
}
BENCHMARK(BM_CopyGrid50k)->Unit(benchmark::kMillisecond);

void BM_ReduceGrid50k(benchmark::State& state) {
  const KobSubMesh grid = testkit::Grid(kSide, kSide);
  LodGeneratorSettings settings;
  std::uint32_t seed = 1;
  std::uint32_t left = 0;
  for (auto _ : state) {
    state.PauseTiming();
    KobSubMesh s;
    s.Copy(grid);
    settings.random = testkit::SeededRandom(seed++);
    state.ResumeTiming();
    GenerateSubMeshLods(s, 0.5f, settings);
    left = s.vertexCount;
  }
  state.counters["vertices_left"] = static_cast<double>(left);
}
BENCHMARK(BM_ReduceGrid50k)->Unit(benchmark::kMillisecond);

}  // namespace
