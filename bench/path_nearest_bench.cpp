// The nearest point of a 4 000-point path for 100 000 query points moving along it: the path's
// grouped search with its cached group against a scan of the segments around the last answer.
//   BM_PathFindNearest   Path::FindNearest: the exact nearest point, whatever the path's shape
//   BM_PathWindowScan    the anchor: the 21 segments within two groups' length (ten segments)
//                        either side of the last answer, the same segment test: the reach of the
//                        path's own search from its cached group, which looks at that group and
//                        at the neighbours whose spheres come near (a game that knows its point
//                        moves slowly along an open path would write this scan)
//   BM_PathBruteForceScan  every segment for each point (a figure, not a goal)
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "Paths/KeyTrack.h"
#include "Paths/Path.h"

namespace {

constexpr int kPoints = 4000;
constexpr int kQueries = 100000;

std::vector<float> Track() {
  std::vector<float> points;
  for (int i = 0; i < kPoints; ++i) {
    const float s = static_cast<float>(i);
    points.insert(points.end(), {s, 20 * std::sin(s * 0.02f), 3 * std::sin(s * 0.05f)});
  }
  return points;
}

// Points moving from the start to the end of the track, swaying beside it.
std::vector<float> Queries() {
  std::vector<float> queries;
  for (int k = 0; k < kQueries; ++k) {
    const float s = static_cast<float>(k) * (kPoints - 1) / kQueries;
    queries.insert(queries.end(), {s, 20 * std::sin(s * 0.02f) + 2 * std::sin(s * 0.7f), 3 * std::sin(s * 0.05f) + 1});
  }
  return queries;
}

void BM_PathFindNearest(benchmark::State& state) {
  const std::vector<float> points = Track();
  const std::vector<float> queries = Queries();
  Path path(points.data(), kPoints, nullptr, nullptr, kInterpLinear, 0, 0xFFFFFFFFu, 1.0f, 0, 0);
  for (auto _ : state) {
    float sum = 0;
    for (int k = 0; k < kQueries; ++k) {
      float distance;
      const PathPosition p = path.FindNearest(&queries[3 * static_cast<std::size_t>(k)], &distance);
      sum += distance + static_cast<float>(p.segment);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_PathFindNearest)->Unit(benchmark::kMillisecond);

// The distance of q to segment i, with its fraction, computed as the path does.
inline float SegmentDistance(const float* points, int i, const float* q) {
  const float* a = &points[3 * static_cast<std::size_t>(i)];
  const float* b = a + 3;
  const float ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const float length = std::sqrt(ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2]);
  const float u = (ab[0] * (q[0] - a[0]) + ab[1] * (q[1] - a[1]) + ab[2] * (q[2] - a[2])) / length;
  const float f = u < 0 ? 0.0f : (u > length ? 1.0f : u / length);
  const float d[3] = {a[0] + ab[0] * f - q[0], a[1] + ab[1] * f - q[1], a[2] + ab[2] * f - q[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

void BM_PathWindowScan(benchmark::State& state) {
  constexpr int kWindow = 10;
  const std::vector<float> points = Track();
  const std::vector<float> queries = Queries();
  int last = 0;
  for (auto _ : state) {
    float sum = 0;
    for (int k = 0; k < kQueries; ++k) {
      const float* q = &queries[3 * static_cast<std::size_t>(k)];
      float best = 3.4028235e38f;
      int bestSegment = last;
      const int from = last > kWindow ? last - kWindow : 0;
      const int to = last + kWindow < kPoints - 2 ? last + kWindow : kPoints - 2;
      for (int i = from; i <= to; ++i) {
        const float distance = SegmentDistance(points.data(), i, q);
        if (distance < best) best = distance, bestSegment = i;
      }
      last = bestSegment;
      sum += best + static_cast<float>(bestSegment);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_PathWindowScan)->Unit(benchmark::kMillisecond);

void BM_PathBruteForceScan(benchmark::State& state) {
  const std::vector<float> points = Track();
  const std::vector<float> queries = Queries();
  for (auto _ : state) {
    float sum = 0;
    for (int k = 0; k < kQueries; ++k) {
      const float* q = &queries[3 * static_cast<std::size_t>(k)];
      float best = 3.4028235e38f;
      int bestSegment = 0;
      for (int i = 0; i + 1 < kPoints; ++i) {
        const float distance = SegmentDistance(points.data(), i, q);
        if (distance < best) best = distance, bestSegment = i;
      }
      sum += best + static_cast<float>(bestSegment);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_PathBruteForceScan)->Unit(benchmark::kMillisecond);

}  // namespace
