// The world map's waypoint graph on loaded waypoints: discovery order, one node per identifier,
// one-way links, the first route found, chains from outside the graph, the positions of a route,
// and a long chain that the walks handle without deep recursion.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Entities/Waypoint.h"
#include "MenuLevel/MenuMapController.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"

namespace {

using level_test::Record;
using level_test::RecordLevel;

class MapGraph : public testing::Test {
 protected:
  // Waypoints by name with their links (names), each at x = its position in the list.
  void Load(const std::vector<std::pair<std::string, std::vector<std::string>>>& waypoints) {
    RecordLevel level;
    float x = 0;
    for (const auto& [name, links] : waypoints) {
      Record record("Waypoint", name);
      record.At(x++, 0, 0);
      if (!links.empty()) record.Paths("Waypoints", links);
      level.Add(record);
    }
    ASSERT_TRUE(level.Load(harness_));
  }
  Waypoint* W(const std::string& name) { return harness_.Find<Waypoint>(name.c_str()); }
  std::uint16_t N(const std::string& name) { return controller_.FindNode(W(name)); }
  std::vector<std::string> Names(const MenuMapController::Route& route) {
    std::vector<std::string> names;
    for (std::uint16_t index : route) names.push_back(controller_.Nodes()[index].waypoint->GetName().CStr());
    return names;
  }

  testkit::LevelHarness harness_;
  MenuMapController controller_;
};

TEST_F(MapGraph, NodesFollowDepthFirstDiscoveryAndAWaypointIsOneNode) {
  Load({{"a", {"b", "c"}}, {"b", {"d"}}, {"c", {"d"}}, {"d", {}}, {"e", {"c"}}, {"lone", {}}});
  controller_.AddWaypoint(W("a"));
  controller_.AddWaypoint(W("e"));  // c and d are known: neither added again nor followed
  controller_.AddWaypoint(W("a"));
  ASSERT_EQ(controller_.Nodes().size(), 5u);
  EXPECT_EQ(Names({0, 1, 2, 3, 4}), (std::vector<std::string>{"a", "b", "d", "c", "e"}));
  for (std::uint16_t i = 0; i < 5; ++i) EXPECT_EQ(controller_.Nodes()[i].index, i);
  EXPECT_EQ(N("lone"), MenuMapController::kNoNode);
  EXPECT_EQ(controller_.FindNode(nullptr), MenuMapController::kNoNode);
}

TEST_F(MapGraph, RoutesAreTheFirstFoundAndFollowLinksOneWay) {
  // a lists c before b, and c leads to b: the route is a, c, b although a links b directly.
  Load({{"a", {"c", "b"}}, {"b", {}}, {"c", {"b"}}, {"x", {"y"}}, {"y", {}}});
  controller_.AddWaypoint(W("a"));
  controller_.AddWaypoint(W("x"));
  EXPECT_EQ(Names(controller_.FindRoute(N("a"), N("b"))), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(Names(controller_.FindRoute(N("x"), N("y"))), (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(controller_.FindRoute(N("y"), N("x")).empty());
  EXPECT_TRUE(controller_.FindRoute(N("b"), N("a")).empty());
  EXPECT_EQ(Names(controller_.FindRoute(N("c"), N("c"))), (std::vector<std::string>{"c"}));
  EXPECT_TRUE(controller_.FindRoute(MenuMapController::kNoNode, N("b")).empty());
  EXPECT_TRUE(controller_.FindRoute(N("a"), 77).empty());
  const std::vector<float> positions = controller_.RoutePositions(controller_.FindRoute(N("a"), N("b")));
  EXPECT_EQ(positions, (std::vector<float>{0, 0, 0, 2, 0, 0, 1, 0, 0}));
}

TEST_F(MapGraph, RoutesNeverLoopThroughCyclesAndStillFindWhatLiesBeyond) {
  // m leads back to a, and q back to m (already reached with fewer nodes): no route repeats a node,
  // and z, beyond the cycle, is still found.
  Load({{"a", {"m", "p"}}, {"m", {"a", "t"}}, {"p", {"q"}}, {"q", {"m", "z"}}, {"t", {}}, {"z", {}}});
  controller_.AddWaypoint(W("a"));
  EXPECT_EQ(Names(controller_.FindRoute(N("a"), N("t"))), (std::vector<std::string>{"a", "m", "t"}));
  EXPECT_EQ(Names(controller_.FindRoute(N("a"), N("z"))), (std::vector<std::string>{"a", "p", "q", "z"}));
}

TEST_F(MapGraph, ChainsFromOutsideTheGraphFollowFirstLinks) {
  Load({{"entry", {"step", "g2"}},
        {"step", {"g1"}},
        {"g1", {"g2"}},
        {"g2", {}},
        {"loopA", {"loopB"}},
        {"loopB", {"loopA"}},
        {"dead", {}}});
  controller_.AddWaypoint(W("g1"));
  EXPECT_EQ(controller_.ChainToGraph(W("entry")), (std::vector<Waypoint*>{W("entry"), W("step"), W("g1")}));
  EXPECT_EQ(controller_.ChainToGraph(W("g2")), (std::vector<Waypoint*>{W("g2")}));
  EXPECT_TRUE(controller_.ChainToGraph(W("loopA")).empty());
  EXPECT_TRUE(controller_.ChainToGraph(W("dead")).empty());
  EXPECT_TRUE(controller_.ChainToGraph(nullptr).empty());
  EXPECT_EQ(MenuMapController::WaypointPositions({W("step"), W("entry")}), (std::vector<float>{1, 0, 0, 0, 0, 0}));
}

TEST_F(MapGraph, AChainOfTheLargestGraphNeedsNoDeepRecursion) {
  Load({{"model", {}}});
  const EntityTemplate& kind = W("model")->GetTemplate();
  constexpr std::size_t kCount = MenuMapController::kNoNode;  // 65 535 nodes, indices 0 to 65 534
  std::vector<std::unique_ptr<Waypoint>> chain;
  chain.reserve(kCount + 1);
  for (std::size_t i = 0; i <= kCount; ++i) chain.push_back(std::make_unique<Waypoint>(kind));
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) chain[i]->links.push_back(chain[i + 1].get());
  chain.back()->links.push_back(chain.front().get());  // and back to the start: a cycle
  controller_.AddWaypoint(chain.front().get());
  ASSERT_EQ(controller_.Nodes().size(), kCount);  // the graph is full: the last one is left out
  EXPECT_EQ(controller_.FindNode(chain.back().get()), MenuMapController::kNoNode);
  const MenuMapController::Route route = controller_.FindRoute(0, static_cast<std::uint16_t>(kCount - 1));
  ASSERT_EQ(route.size(), kCount);
  EXPECT_EQ(route.back(), kCount - 1);
  EXPECT_TRUE(controller_.FindRoute(static_cast<std::uint16_t>(kCount - 1), 0).empty());
  EXPECT_EQ(controller_.ChainToGraph(chain.back().get()).size(), 2u);  // itself, then the start
}

}  // namespace
