// Routes on the world map's waypoint graph, from the first of 10 000 generated waypoints to the last:
//   WorldMapRoutes/FindRoute        MenuMapController::FindRoute (first route found, depth first
//                                   with pruning, links looked up by waypoint identifier) on a
//                                   map-like graph: a trail where each waypoint leads to the next,
//                                   every tenth also to the one after next (listed first), and every
//                                   seventh back three (a loop)
//   WorldMapRoutes/PlainBfs         a breadth-first search over std::vector adjacency lists of node
//                                   indices with a parent table, the same graph
//   WorldMapRoutes/FindRouteRandom  FindRoute on a graph where each waypoint leads to the next and
//   WorldMapRoutes/PlainBfsRandom   to two others drawn by a seeded generator (a worst case for a
//                                   search that walks a node again whenever it reaches it shorter),
//                                   and the same breadth-first search on it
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

// The links of waypoint i of the map-like graph, or of the random one.
std::vector<std::size_t> MapLinks(std::size_t i) {
  std::vector<std::size_t> links;
  if (i % 10 == 0 && i + 2 < kWaypoints) links.push_back(i + 2);
  if (i + 1 < kWaypoints) links.push_back(i + 1);
  if (i % 7 == 0 && i >= 3) links.push_back(i - 3);
  return links;
}

// One waypoint graph: the waypoints, the same links as index lists, and the controller's graph.
struct Graph {
  Graph(const EntityTemplate& kind, bool random) {
    std::mt19937 generator(7);
    std::uniform_int_distribution<std::size_t> pick(0, kWaypoints - 1);
    for (std::size_t i = 0; i < kWaypoints; ++i) waypoints.push_back(std::make_unique<Waypoint>(kind));
    adjacency.resize(kWaypoints);
    for (std::size_t i = 0; i < kWaypoints; ++i) {
      std::vector<std::size_t> targets = MapLinks(i);
      if (random) {
        targets = {pick(generator), pick(generator)};
        if (i + 1 < kWaypoints) targets.push_back(i + 1);
      }
      for (std::size_t t : targets) {
        waypoints[i]->links.push_back(waypoints[t].get());
        adjacency[i].push_back(static_cast<std::uint32_t>(t));
      }
    }
    controller.AddWaypoint(waypoints.front().get());
    from = controller.FindNode(waypoints.front().get());
    to = controller.FindNode(waypoints.back().get());
  }
  std::vector<std::unique_ptr<Waypoint>> waypoints;
  std::vector<std::vector<std::uint32_t>> adjacency;
  MenuMapController controller;
  std::uint16_t from = 0, to = 0;
};

// The level (for the waypoints' identifiers) and both graphs.
struct Stage {
  Stage() {
    level_test::RecordLevel level;
    level.Add(level_test::Record("Waypoint", "model"));
    level.Load(harness);
    const EntityTemplate& kind = harness.Find<Waypoint>("model")->GetTemplate();
    map = std::make_unique<Graph>(kind, false);
    drawn = std::make_unique<Graph>(kind, true);
  }
  ~Stage() {
    drawn.reset();
    map.reset();
  }
  testkit::LevelHarness harness;
  std::unique_ptr<Graph> map, drawn;
};

Graph& TheGraph(bool random) {
  static Stage stage;
  return random ? *stage.drawn : *stage.map;
}

void BM_FindRoute(benchmark::State& state) {
  Graph& stage = TheGraph(state.range(0) != 0);
  std::size_t length = 0;
  for (auto _ : state) {
    const MenuMapController::Route route = stage.controller.FindRoute(stage.from, stage.to);
    length = route.size();
    benchmark::DoNotOptimize(route.data());
  }
  state.counters["route"] = static_cast<double>(length);
}
BENCHMARK(BM_FindRoute)->Name("WorldMapRoutes/FindRoute")->Arg(0);
BENCHMARK(BM_FindRoute)->Name("WorldMapRoutes/FindRouteRandom")->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PlainBfs(benchmark::State& state) {
  Graph& stage = TheGraph(state.range(0) != 0);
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
BENCHMARK(BM_PlainBfs)->Name("WorldMapRoutes/PlainBfs")->Arg(0);
BENCHMARK(BM_PlainBfs)->Name("WorldMapRoutes/PlainBfsRandom")->Arg(1);

}  // namespace
