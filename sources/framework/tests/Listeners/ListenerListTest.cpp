#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Listeners/ListenerList.h"

namespace {

class Called final : public Listener {
 public:
  explicit Called(std::string id) : name(std::move(id)) {}
  std::string name;
  int calls = 0;
  std::function<void(Called*)> action;
};

// A list that records its hooks and walks its listeners like the game's update passes do.
class RecordingList final : public ListenerList<Called> {
 public:
  std::vector<std::string> events;
  void Pass() {
    ForEach([](Called* l) {
      ++l->calls;
      if (l->action) l->action(l);
    });
  }

 protected:
  void OnAdded(Called* l) override { events.push_back("+" + l->name); }
  void OnRemoved(Called* l) override { events.push_back("-" + l->name); }
};

TEST(ListenerList, AddingTwiceKeepsOneEntryAndOneReference) {
  RecordingList list;
  Called a("a");
  list.Add(&a);
  list.Add(&a);
  list.Add(nullptr);
  EXPECT_EQ(list.Size(), 1u);
  EXPECT_EQ(a.referenceCount, 1);
  list.Pass();
  EXPECT_EQ(a.calls, 1);
  list.Remove(&a);
  list.Remove(&a);  // not listed any more: ignored
  EXPECT_EQ(a.referenceCount, 0);
  EXPECT_EQ(list.Size(), 0u);
  EXPECT_EQ(list.events, (std::vector<std::string>{"+a", "-a"}));
}

TEST(ListenerList, AListenerInTwoListsCountsBoth) {
  RecordingList first, second;
  Called a("a");
  first.Add(&a);
  second.Add(&a);
  EXPECT_EQ(a.referenceCount, 2);
  first.Remove(&a);
  EXPECT_EQ(a.referenceCount, 1);
  EXPECT_TRUE(second.Contains(&a));
}

// Removals from inside a pass, of the listener itself, of one already called and of one still to
// come: every listener that stays is called exactly once, the removed one still to come is not
// called, and the list is compact after the pass.
TEST(ListenerList, RemovalDuringAPassLeavesTheOthersCalledOnce) {
  struct Case {
    const char* what;
    int remover;  // index of the listener whose call removes
    int removed;  // index of the listener it removes
  };
  const Case cases[] = {{"itself", 1, 1}, {"an earlier one", 2, 0}, {"a later one", 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingList list;
    std::vector<Called> listeners = {Called("0"), Called("1"), Called("2"), Called("3")};
    for (Called& l : listeners) list.Add(&l);
    Called* removed = &listeners[static_cast<std::size_t>(c.removed)];
    listeners[static_cast<std::size_t>(c.remover)].action = [&](Called*) { list.Remove(removed); };
    list.Pass();
    for (int i = 0; i < 4; ++i) {
      const int expected = (i == c.removed && c.removed > c.remover) ? 0 : 1;
      EXPECT_EQ(listeners[static_cast<std::size_t>(i)].calls, expected) << "listener " << i;
    }
    EXPECT_EQ(list.Size(), 3u);
    for (Called* l : list.Elements()) EXPECT_NE(l, nullptr);
    EXPECT_FALSE(list.Contains(removed));
    EXPECT_EQ(removed->referenceCount, 0);
    listeners[static_cast<std::size_t>(c.remover)].action = nullptr;
    list.Pass();
    for (int i = 0; i < 4; ++i) {
      const int before = (i == c.removed && c.removed > c.remover) ? 0 : 1;
      EXPECT_EQ(listeners[static_cast<std::size_t>(i)].calls, before + (i == c.removed ? 0 : 1)) << "listener " << i;
    }
  }
}

TEST(ListenerList, AListenerAddedDuringAPassWaitsForTheNext) {
  RecordingList list;
  Called a("a"), late("late");
  a.action = [&](Called*) { list.Add(&late); };
  list.Add(&a);
  list.Pass();
  EXPECT_EQ(late.calls, 0);
  a.action = nullptr;
  list.Pass();
  EXPECT_EQ(late.calls, 1);
}

TEST(ListenerList, ANestedPassLeavesCompactionToTheOuterOne) {
  RecordingList list;
  Called a("a"), b("b"), c("c");
  bool nested = false;
  a.action = [&](Called*) {
    if (nested) return;
    nested = true;
    list.Remove(&b);
    list.Pass();  // must not close the gap under the outer walk
  };
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  list.Pass();
  EXPECT_EQ(b.calls, 0);
  EXPECT_EQ(c.calls, 2);
  EXPECT_EQ(list.Elements(), (std::vector<Called*>{&a, &c}));
}

}  // namespace
