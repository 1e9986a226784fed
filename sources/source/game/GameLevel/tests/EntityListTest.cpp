// The list the level and the compounds walk while it changes: removals during a walk take effect
// at once, additions at the next walk, an order predicate places newcomers, and a walk inside a walk
// of the same list leaves the outer walk's nodes alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameLevel/EntityList.h"

namespace {

struct Item {
  int order = 0;
  std::string name;
};

std::vector<std::string> Walk(EntityList<Item>& list) {
  std::vector<std::string> names;
  list.ForEach([&names](Item* item) { names.push_back(item->name); });
  return names;
}

using Names = std::vector<std::string>;

TEST(EntityList, RemovalsDuringAWalkTakeEffectAtOnceAndAdditionsAtTheNextWalk) {
  Item a{0, "a"}, b{0, "b"}, c{0, "c"}, d{0, "d"};
  EntityList<Item> list;
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  Names visited;
  list.ForEach([&](Item* item) {
    visited.push_back(item->name);
    if (item == &a) {
      EXPECT_TRUE(list.Remove(&c));  // not visited any more
      list.Add(&d);                  // first visited by the next walk
    }
  });
  EXPECT_EQ(visited, (Names{"a", "b"}));
  EXPECT_TRUE(list.IsDirty());
  EXPECT_EQ(Walk(list), (Names{"a", "b", "d"}));
  EXPECT_FALSE(list.IsDirty());
  EXPECT_EQ(list.Count(), 3u);
}

TEST(EntityList, RemoveTakesThePendingEntryFirstAndReportsWhatItFound) {
  Item a{0, "a"}, b{0, "b"}, stranger{0, "x"};
  EntityList<Item> list;
  list.Add(&a);
  list.Add(&b);
  list.Add(&a);  // pending twice
  EXPECT_TRUE(list.Remove(&a));
  EXPECT_EQ(Walk(list), (Names{"b", "a"}));  // the first pending copy went, the other kept its place
  EXPECT_FALSE(list.Remove(&stranger));
  EXPECT_FALSE(list.Remove(nullptr));
  EXPECT_TRUE(list.Contains(&a));
  EXPECT_TRUE(list.Remove(&a));
  EXPECT_FALSE(list.Contains(&a));
  EXPECT_EQ(list.Count(), 2u);  // the null node is freed by the next walk
  EXPECT_EQ(Walk(list), (Names{"b"}));
  EXPECT_EQ(list.Count(), 1u);
}

TEST(EntityList, TheOrderPredicatePutsHigherFirstAndEqualOrdersNewestFirst) {
  EntityList<Item> list([](const Item* added, const Item* existing) { return added->order >= existing->order; });
  Item low{1, "low"}, first{5, "first"}, second{5, "second"}, high{9, "high"}, third{5, "third"};
  for (Item* item : {&low, &first, &second, &high}) list.Add(item);
  EXPECT_EQ(Walk(list), (Names{"high", "second", "first", "low"}));
  list.Add(&third);
  EXPECT_EQ(Walk(list), (Names{"high", "third", "second", "first", "low"}));
}

TEST(EntityList, AWalkInsideAWalkNeitherFreesNodesNorLinksNewcomers) {
  Item a{0, "a"}, b{0, "b"}, c{0, "c"}, d{0, "d"};
  EntityList<Item> list;
  for (Item* item : {&a, &b, &c}) list.Add(item);
  Walk(list);
  Names outer, inner;
  list.ForEach([&](Item* item) {
    outer.push_back(item->name);
    if (item == &a) {
      list.Remove(&b);
      list.Add(&d);
      // Under ASan a freed node here would be the outer walk's next step.
      list.ForEach([&](Item* nested) { inner.push_back(nested->name); });
    }
  });
  EXPECT_EQ(inner, (Names{"a", "c"}));
  EXPECT_EQ(outer, (Names{"a", "c"}));
  EXPECT_EQ(Walk(list), (Names{"a", "c", "d"}));
}

TEST(EntityList, ClearEmptiesPendingEntriesTooAndIsSafeInsideAWalk) {
  Item a{0, "a"}, b{0, "b"}, c{0, "c"};
  EntityList<Item> list;
  list.Add(&a);
  list.Add(&b);
  Walk(list);
  list.Add(&c);
  Names seen;
  list.ForEach([&](Item* item) {
    seen.push_back(item->name);
    list.Clear();
  });
  EXPECT_EQ(seen, (Names{"a"}));
  EXPECT_EQ(Walk(list), Names{});
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.Back(), nullptr);
}

}  // namespace
