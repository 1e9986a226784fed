// Routes on the world map's waypoint graph: a generated 10 000-waypoint graph (each waypoint leads
// to the next and to two others drawn by a seeded generator), the route from the first to the last.
//   WorldMapRoutes/FindRoute  MenuMapController::FindRoute (first route found, depth first with
//                             pruning, links looked up by waypoint identifier)
//   WorldMapRoutes/PlainBfs   a breadth-first search over std::vector adjacency lists of node
//                             indices with a parent table, the same graph
#include <benchmark/benchmark.h>

#include <memory>
#include <queue>
#include <random>
#include <vector>

#include "Entities/Waypoint.h"
#include "MenuLevel/MenuMapController.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"

namespace {

constexpr std::size_t kWaypoints = 10000;

struct Stage {
  Stage() {
    level_test::RecordLevel level;
    level.Add(level_test::Record("Waypoint", "model"));
    level.Load(harness);
    const EntityTemplate& kind = harness.Find<Waypoint>("model")->GetTemplate();
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, kWaypoints - 1);
    for (std::size_t i = 0; i < kWaypoints; ++i) waypoints.push_back(std::make_unique<Waypoint>(kind));
    adjacency.resize(kWaypoints);
    for (std::size_t i = 0; i < kWaypoints; ++i) {
      std::vector<std::size_t> targets = {pick(random), pick(random)};
      if (i + 1 < kWaypoints) targets.push_back(i + 1);
      for (std::size_t t : targets) {
        waypoints[i]->links.push_back(waypoints[t].get());
        adjacency[i].push_back(static_cast<std::uint32_t>(t));
      }
    }
    controller.AddWaypoint(waypoints.front().get());
    from = controller.FindNode(waypoints.front().get());
    to = controller.FindNode(waypoints.back().get());
  }
  testkit::LevelHarness harness;
  std::vector<std::unique_ptr<Waypoint>> waypoints;
  std::vector<std::vector<std::uint32_t>> adjacency;
  MenuMapController controller;
  std::uint16_t from = 0, to = 0;
};

Stage& TheStage() {
  static Stage stage;
  return stage;
}

void BM_FindRoute(benchmark::State& state) {
  Stage& stage = TheStage();
  std::size_t length = 0;
  for (auto _ : state) {
    const MenuMapController::Route route = stage.controller.FindRoute(stage.from, stage.to);
    length = route.size();
    benchmark::DoNotOptimize(route.data());
  }
  state.counters["route"] = static_cast<double>(length);
}
BENCHMARK(BM_FindRoute)->Name("WorldMapRoutes/FindRoute");

void BM_PlainBfs(benchmark::State& state) {
  Stage& stage = TheStage();
  const std::uint32_t from = 0, to = static_cast<std::uint32_t>(kWaypoints - 1);
  std::size_t length = 0;
  for (auto _ : state) {
    std::vector<std::uint32_t> parent(kWaypoints, UINT32_MAX);
    std::queue<std::uint32_t> queue;
    parent[from] = from;
    queue.push(from);
    while (!queue.empty()) {
      const std::uint32_t node = queue.front();
      queue.pop();
      if (node == to) break;
      for (std::uint32_t next : stage.adjacency[node]) {
        if (parent[next] != UINT32_MAX) continue;
        parent[next] = node;
        queue.push(next);
      }
    }
    std::vector<std::uint32_t> route;
    for (std::uint32_t at = to; parent[at] != UINT32_MAX; at = parent[at]) {
      route.push_back(at);
      if (at == from) break;
    }
    length = route.size();
    benchmark::DoNotOptimize(route.data());
  }
  state.counters["route"] = static_cast<double>(length);
}
BENCHMARK(BM_PlainBfs)->Name("WorldMapRoutes/PlainBfs");

}  // namespace
