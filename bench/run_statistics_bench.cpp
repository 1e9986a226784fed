// A scripted run's statistics: 100 000 AddStat reports (rings, run time, position, enemies, special
// coins in a repeating pattern) through the statistics manager with the goal manager listening and
// three open goals (rings to collect, metres to pass and enemies to defeat, none reachable), against
// adding the same values into a plain float array by kind.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "Goals/MgrGoals.h"
#include "Profile/MgrStatistics.h"

namespace {

constexpr int kReports = 100000;

struct Report {
  std::int32_t kind;
  float value;
};

// The run: each step collects a ring, moves the runner a metre, adds 16 ms of run time, and now
// and then defeats an enemy or collects a special coin.
const std::vector<Report>& Script() {
  static const std::vector<Report> script = [] {
    std::vector<Report> out;
    out.reserve(kReports);
    for (int i = 0; out.size() < kReports; ++i) {
      out.push_back({MgrStatistics::kRingsHeld, 1.0f});
      out.push_back({MgrStatistics::kRunPosition, static_cast<float>(i)});
      out.push_back({MgrStatistics::kRunTime, 0.016f});
      if (i % 7 == 0) out.push_back({MgrStatistics::kEnemies, 1.0f});
      if (i % 11 == 0) out.push_back({MgrStatistics::kCoinsCollected, 1.0f});
    }
    out.resize(kReports);
    return out;
  }();
  return script;
}

StarGoal Goal(std::int32_t type, std::int32_t n) {
  StarGoal goal;
  goal.type = type;
  goal.n = n;
  return goal;
}

void BM_StatisticsWithThreeOpenGoals(benchmark::State& state) {
  const std::vector<Report>& script = Script();
  LevelDefinition mission;
  mission.starGoals[0] = Goal(kGoalCollect, 1 << 30);
  mission.starGoals[1] = Goal(kGoalDistance, 1 << 30);
  mission.starGoals[2] = Goal(kGoalDefeat, 1 << 30);
  mission.starGoalCount = 3;
  for (auto _ : state) {
    MgrStatistics stats(true);
    MgrGoals goals;
    goals.Init(&mission, 0);
    if (goals.Goals().size() != 3 || goals.status != MgrGoals::kOpen) state.SkipWithError("goals not open");
    for (const Report& report : script) {
      if (report.kind == MgrStatistics::kRunPosition) stats.ResetStat(report.kind);
      stats.AddStat(report.kind, report.value);
    }
    if (goals.status != MgrGoals::kOpen) state.SkipWithError("a goal was decided");
    benchmark::DoNotOptimize(stats.GetStat(MgrStatistics::kScore));
  }
  state.SetItemsProcessed(state.iterations() * kReports);
}
BENCHMARK(BM_StatisticsWithThreeOpenGoals)->Unit(benchmark::kMicrosecond);

void BM_PlainFloatArray(benchmark::State& state) {
  const std::vector<Report>& script = Script();
  for (auto _ : state) {
    std::array<float, 24> stats{};
    for (const Report& report : script) {
      if (report.kind == MgrStatistics::kRunPosition) stats[report.kind] = 0.0f;
      stats[report.kind] += report.value;
    }
    benchmark::DoNotOptimize(stats.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kReports);
}
BENCHMARK(BM_PlainFloatArray)->Unit(benchmark::kMicrosecond);

}  // namespace
