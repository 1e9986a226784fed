// Widget events: connection order, slot reuse with generations, stale handles, the connection
// limit, and listeners that disconnect or destroy the event's owner while it is raised.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Probe.h"
#include "WickLoader/WidgetEvent.h"

namespace {

using Event = WidgetEvent<int>;

std::uint32_t SlotOf(std::uint32_t handle) { return (handle & 0x3FF) - 1; }
std::uint32_t GenerationOf(std::uint32_t handle) { return (handle >> 10) & 0xFFF; }

TEST(WidgetEvent, OrderSlotReuseAndStaleHandles) {
  auto event = std::make_shared<Event>();
  std::string calls;
  const auto named = [&calls](char c) { return [&calls, c](int) { calls += c; }; };
  const std::uint32_t a = event->Connect(named('A'));
  const std::uint32_t b = event->Connect(named('B'));
  const std::uint32_t c = event->Connect(named('C'));
  ASSERT_NE(a, 0u);
  event->Raise(0);
  EXPECT_EQ(calls, "ABC");

  EXPECT_TRUE(event->Disconnect(b));
  const std::uint32_t d = event->Connect(named('D'));
  EXPECT_EQ(SlotOf(d), SlotOf(b));  // B's slot, reused
  EXPECT_EQ(GenerationOf(d), GenerationOf(b) + 1);
  calls.clear();
  event->Raise(0);
  EXPECT_EQ(calls, "ACD");
  // B's handle stays dead although its slot is in use again.
  EXPECT_FALSE(event->Disconnect(b));
  calls.clear();
  event->Raise(0);
  EXPECT_EQ(calls, "ACD");

  struct Row {
    std::uint32_t handle;
    bool result;
  } rows[] = {{0, false}, {0x3FF, false}, {5, false}, {c + (1u << 10), false}, {c, true}, {c, false}};
  for (const Row& r : rows) EXPECT_EQ(event->Disconnect(r.handle), r.result) << std::hex << r.handle;
  EXPECT_EQ(event->SlotCount(), 3u);  // the array never shrank or grew beyond the peak
}

TEST(WidgetEvent, DisconnectAllCountsAndEmpties) {
  auto event = std::make_shared<Event>();
  int calls = 0;
  for (int i = 0; i < 3; ++i) event->Connect([&calls](int) { ++calls; });
  EXPECT_EQ(event->DisconnectAll(), 3u);
  event->Raise(1);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(event->ConnectionCount(), 0u);
  EXPECT_EQ(event->DisconnectAll(), 0u);
  // Freed slots are taken again in the order they were freed.
  const std::uint32_t first = event->Connect([](int) {});
  EXPECT_EQ(SlotOf(first), 0u);
  EXPECT_EQ(GenerationOf(first), 1u);
}

TEST(WidgetEvent, TheLimitIs1022ConnectionsAndAnEmptyCallableIsRefused) {
  auto event = std::make_shared<Event>();
  std::vector<std::uint32_t> handles;
  for (int i = 0; i < 1022; ++i) handles.push_back(event->Connect([](int) {}));
  EXPECT_EQ(handles.back() & 0x3FF, 1022u);
  for (std::uint32_t h : handles) ASSERT_NE(h, 0u);
  EXPECT_EQ(event->Connect([](int) {}), 0u);
  EXPECT_EQ(event->ConnectionCount(), 1022u);
  EXPECT_TRUE(event->Disconnect(handles[500]));
  EXPECT_NE(event->Connect([](int) {}), 0u);
  EXPECT_EQ(event->Connect(nullptr), 0u);
}

TEST(WidgetEvent, GenerationsWrapAfter4096Frees) {
  auto event = std::make_shared<Event>();
  const std::uint32_t old = event->Connect([](int) {});
  std::uint32_t h = old;
  for (int i = 0; i < 4095; ++i) {
    ASSERT_TRUE(event->Disconnect(h));
    h = event->Connect([](int) {});
    ASSERT_FALSE(event->Disconnect(old));
  }
  ASSERT_TRUE(event->Disconnect(h));
  h = event->Connect([](int) {});
  EXPECT_EQ(h, old);  // the 4096th reuse matches the first handle again
}

TEST(WidgetEvent, ListenersMayDisconnectThemselvesAndOthersWhileRaised) {
  auto event = std::make_shared<Event>();
  std::string calls;
  std::uint32_t self = 0, later = 0;
  event->Connect([&](int) { calls += 'A'; });
  self = event->Connect([&](int) {
    calls += 'S';
    EXPECT_TRUE(event->Disconnect(self));
    EXPECT_FALSE(event->Disconnect(self));  // already gone
    EXPECT_TRUE(event->Disconnect(later));
    event->Connect([&](int) { calls += 'N'; });  // joins this very raise, at the end
  });
  later = event->Connect([&](int) { calls += 'L'; });
  event->Raise(0);
  EXPECT_EQ(calls, "ASN");
  calls.clear();
  event->Raise(0);
  EXPECT_EQ(calls, "AN");
  EXPECT_EQ(event->ConnectionCount(), 2u);
  // The freed slots are reused afterwards.
  EXPECT_LE(SlotOf(event->Connect([](int) {})), 2u);
}

TEST(WidgetEvent, DisconnectAllFromAListenerEndsTheRaise) {
  auto event = std::make_shared<Event>();
  std::string calls;
  event->Connect([&](int) {
    calls += 'A';
    EXPECT_EQ(event->DisconnectAll(), 3u);
  });
  event->Connect([&](int) { calls += 'B'; });
  event->Connect([&](int) { calls += 'C'; });
  event->Raise(0);
  EXPECT_EQ(calls, "A");
  EXPECT_EQ(event->ConnectionCount(), 0u);
}

// A widget that owns its click event, as buttons do.
class Clicky : public wick_test::Probe {
 public:
  std::shared_ptr<WidgetEvent<std::shared_ptr<Widget>>> onClicked =
      std::make_shared<WidgetEvent<std::shared_ptr<Widget>>>();
  void Click() { onClicked->Raise(weak_from_this().lock()); }
};

TEST(WidgetEvent, AListenerMayDestroyTheWidgetThatOwnsTheEvent) {
  auto owner = std::make_shared<Clicky>();
  std::weak_ptr<Clicky> watch = owner;
  int after = 0;
  // The first listener drops the last outside reference; the argument keeps the widget until
  // the raise ends, the event outlives it, and the second listener still runs.
  const std::uint32_t first = owner->onClicked->Connect([&owner](const std::shared_ptr<Widget>& w) {
    EXPECT_EQ(w, owner);
    owner.reset();
  });
  owner->onClicked->Connect([&after, &first, watch](const std::shared_ptr<Widget>& w) {
    ++after;
    EXPECT_FALSE(watch.expired());
    auto self = std::static_pointer_cast<Clicky>(w);
    EXPECT_TRUE(self->onClicked->Disconnect(first));
  });
  Clicky* raw = owner.get();
  raw->Click();  // nothing outside the raise holds the widget once the first listener ran
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(watch.expired());
}

TEST(WidgetEvent, AListenerMayReleaseTheEventItself) {
  // The event's only owner lets go of it from inside the raise.
  auto event = std::make_shared<Event>();
  std::uint32_t self = 0;
  int calls = 0;
  self = event->Connect([&](int) {
    ++calls;
    event->Disconnect(self);
    event.reset();
  });
  event->Connect([&](int) { ++calls; });
  event->Raise(0);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(event, nullptr);
}

}  // namespace
