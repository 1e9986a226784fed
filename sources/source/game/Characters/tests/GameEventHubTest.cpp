// The hub hands out what was queued by priority, the earliest first among equals.
#include <gtest/gtest.h>

#include "Characters/GameEventHub.h"

namespace {
struct Handler : GameEventHandler {
  explicit Handler(int n) : id(n) {}
  int id;
};
}  // namespace

TEST(GameEventHub, TakesByPriorityThenArrivalAndClearsItsInstance) {
  {
    GameEventHub hub;
    EXPECT_EQ(GameEventHub::Instance(), &hub);
    hub.AddListener(std::make_shared<Handler>(1), 0, 2);
    hub.AddListener(std::make_shared<Handler>(2), 51, 2);
    // The null listener has the highest priority number, so it would come out first if it were
    // kept; the count of four below shows it is dropped.
    hub.AddListener(nullptr, 99, 2);
    hub.AddListener(std::make_shared<Handler>(3), 0, 1);
    hub.AddListener(std::make_shared<Handler>(4), 51, 2);
    EXPECT_EQ(hub.Pending(), 4u);
    std::vector<int> order;
    GameEventHub::Entry e;
    while (hub.TakeNext(e)) order.push_back(static_cast<Handler*>(e.handler.get())->id);
    // 51 goes before 0. Within 51, handler 2 came before 4, and within 0, handler 1 came before 3.
    EXPECT_EQ(order, (std::vector<int>{2, 4, 1, 3}));
    EXPECT_FALSE(hub.TakeNext(e));
  }
  // Read after the inner scope, since the hub's destructor is what clears the instance.
  EXPECT_EQ(GameEventHub::Instance(), nullptr);
}
