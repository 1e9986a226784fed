/*
 * Checks how Signal connects, calls and drops callbacks, including changes made while an emission
 * is running. Connect returns a connection carrying a handle: the low 10 bits are the entry's
 * index plus one, the bits above are a generation that moves on when the entry is freed, and 0
 * means no connection. Emit walks the callbacks in connection order. Entries removed during an
 * emission are skipped at once but freed only when the outermost emission ends, which keeps the
 * walk valid.
 */
#include "core/Signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using kiv::ScopedConnection;
using kiv::ScopedConnectionList;
using kiv::Signal;

TEST(Signal, CallsInConnectionOrderAndReusesFreedSlot) {
  Signal<std::string*> s;
  std::string log;
  // Builds a callback that owns its letter by copy, so the log spells out the order of the calls.
  auto append = [](char c) { return [c](std::string* out) { out->push_back(c); }; };
  ScopedConnection a = s.Connect(append('A'));
  ScopedConnection b = s.Connect(append('B'));
  ScopedConnection c = s.Connect(append('C'));
  EXPECT_EQ(a.Handle(), 1u);
  EXPECT_EQ(b.Handle(), 2u);
  EXPECT_EQ(c.Handle(), 3u);
  s.Emit(&log);
  EXPECT_EQ(log, "ABC");

  b.Disconnect();
  EXPECT_EQ(b.Handle(), 0u);
  ScopedConnection d = s.Connect(append('D'));
  EXPECT_EQ(d.Handle(), 2u | (1u << 10));  // B's entry, generation 1
  log.clear();
  s.Emit(&log);
  // D sits in B's old entry, between A and C, yet is called last: order follows the time of
  // connection, not the place in the array.
  EXPECT_EQ(log, "ACD");
  EXPECT_EQ(s.SlotCount(), 3u);
}

TEST(Signal, ArgumentsReachEveryCallback) {
  Signal<int, const std::string&> s;
  std::vector<std::string> seen;
  s.Connect([&](int n, const std::string& t) { seen.push_back(t + std::to_string(n)); });
  s.Connect([&](int n, const std::string& t) { seen.push_back(std::to_string(n) + t); });
  s.Emit(7, std::string("x"));
  EXPECT_EQ(seen, (std::vector<std::string>{"x7", "7x"}));
}

TEST(Signal, DisconnectAnswersTrueOnceAndStaleHandlesFail) {
  Signal<> s;
  int calls = 0;
  // Only the number is kept. The temporary connection dies here without disconnecting the
  // callback.
  const std::uint32_t h = s.Connect([&] { ++calls; }).Handle();
  EXPECT_TRUE(s.Disconnect(h));
  EXPECT_FALSE(s.Disconnect(h));
  // The freed entry is reused; the old handle no longer names it.
  const std::uint32_t h2 = s.Connect([&] { ++calls; }).Handle();
  // The low 10 bits match because the entry is the same; the handles differ in their generation,
  // which is why the old one is refused below.
  EXPECT_EQ(h2 & 0x3ff, h & 0x3ff);
  EXPECT_FALSE(s.Disconnect(h));
  EXPECT_FALSE(s.Disconnect(0));
  EXPECT_FALSE(s.Disconnect(5));      // out of range
  EXPECT_FALSE(s.Disconnect(0x3ff));  // index beyond the array
  s.Emit();
  EXPECT_EQ(calls, 1);
}

TEST(Signal, FreedEntriesReusedFirstFreedFirst) {
  Signal<> s;
  std::vector<std::uint32_t> handles;
  for (int i = 0; i < 4; ++i) handles.push_back(s.Connect([] {}).Handle());
  // Entry 2 is freed before entry 0, so the order of reuse shows a queue: a stack or a
  // lowest-index search would hand out entry 0 first.
  EXPECT_TRUE(s.Disconnect(handles[2]));
  EXPECT_TRUE(s.Disconnect(handles[0]));
  EXPECT_EQ(s.Connect([] {}).Handle() & 0x3ff, 3u);  // entry 2 was freed first
  EXPECT_EQ(s.Connect([] {}).Handle() & 0x3ff, 1u);
  EXPECT_EQ(s.Connect([] {}).Handle() & 0x3ff, 5u);  // then a new entry
}

TEST(Signal, GenerationWrapsAndNeverRevivesAFreeSlot) {
  Signal<> s;
  const std::uint32_t first = s.Connect([] {}).Handle();
  EXPECT_TRUE(s.Disconnect(first));
  // Free the entry 4095 more times: its generation comes back to 0 while the entry is free.
  for (int i = 0; i < 4095; ++i) {
    const std::uint32_t h = s.Connect([] {}).Handle();
    // The generation counts how often the entry was freed: 1 on the first pass, 4095 on the last.
    // The free that follows wraps it to 0.
    ASSERT_EQ(h >> 10, static_cast<std::uint32_t>(i + 1));
    ASSERT_TRUE(s.Disconnect(h));
  }
  EXPECT_FALSE(s.Disconnect(first));  // same bits as a live handle would have, but the entry is free
  EXPECT_EQ(s.ConnectionCount(), 0u);
  int calls = 0;
  s.Connect([&] { ++calls; });
  s.Emit();
  EXPECT_EQ(calls, 1);
}

TEST(Signal, DisconnectAllCounts) {
  Signal<> s;
  int calls = 0;
  for (int i = 0; i < 5; ++i) s.Connect([&] { ++calls; });
  EXPECT_EQ(s.DisconnectAll(), 5u);
  EXPECT_EQ(s.DisconnectAll(), 0u);
  s.Emit();
  EXPECT_EQ(calls, 0);
}

TEST(Signal, FullSignalRefusesConnection) {
  Signal<> s;
  int calls = 0;
  for (int i = 0; i < 1022; ++i) ASSERT_NE(s.Connect([&] { ++calls; }).Handle(), 0u);
  // Adds 1000 instead of 1, so a refused callback that ran anyway would stand out in the total.
  ScopedConnection refused = s.Connect([&] { calls += 1000; });
  EXPECT_EQ(refused.Handle(), 0u);
  refused.Disconnect();  // disconnects nothing
  EXPECT_EQ(s.ConnectionCount(), 1022u);
  s.Emit();
  EXPECT_EQ(calls, 1022);
}

TEST(Signal, ScopedConnectionOutlivingSignalIsCleared) {
  ScopedConnection c;
  {
    Signal<> s;
    c = s.Connect([] {});
    EXPECT_TRUE(c.IsConnected());
  }
  // The signal's destructor must reach the connection that outlived it; otherwise the Disconnect
  // below would use a dead signal.
  EXPECT_FALSE(c.IsConnected());
  c.Disconnect();
  EXPECT_EQ(c.Handle(), 0u);
}

TEST(Signal, ConnectionListDisconnectsAllAndSurvivesDeadSignals) {
  auto s1 = std::make_unique<Signal<>>();
  Signal<> s2;
  int calls = 0;
  ScopedConnectionList list;
  list += s1->Connect([&] { ++calls; });
  list += s2.Connect([&] { ++calls; });
  list += s2.Connect([&] { ++calls; });
  // The list still holds a connection to s1 when s1 dies, so DisconnectAll has to pass over it and
  // still drop the two on s2.
  s1.reset();
  list.DisconnectAll();
  EXPECT_EQ(list.Size(), 0u);
  s2.Emit();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(s2.ConnectionCount(), 0u);
}

TEST(Signal, ConnectionListDestructorDisconnects) {
  Signal<> s;
  int calls = 0;
  {
    ScopedConnectionList list;
    list += s.Connect([&] { ++calls; });
  }
  s.Emit();
  EXPECT_EQ(calls, 0);
}

TEST(Signal, DroppedConnectionStaysConnected) {
  Signal<> s;
  int calls = 0;
  {
    // Despite its name, ScopedConnection does not disconnect when it goes out of scope.
    // ScopedConnectionList does, so use the list where callbacks must end with their owner.
    ScopedConnection dropped = s.Connect([&] { ++calls; });
  }
  s.Emit();
  EXPECT_EQ(calls, 1);
}

// Changes while emitting.

TEST(Signal, CallbackDisconnectingItselfDoesNotEndTheWalk) {
  Signal<> s;
  std::string log;
  // Declared before the callback that captures it by reference, and assigned only once Connect
  // returns. The callback reads it later, during Emit.
  ScopedConnection self;
  s.Connect([&] { log += 'A'; });
  self = s.Connect([&] {
    log += 'B';
    self.Disconnect();
  });
  s.Connect([&] { log += 'C'; });
  s.Emit();
  EXPECT_EQ(log, "ABC");
  log.clear();
  s.Emit();
  EXPECT_EQ(log, "AC");
  EXPECT_EQ(s.ConnectionCount(), 2u);
}

TEST(Signal, RemovedDuringEmissionIsNotCalledAfterwards) {
  Signal<> s;
  std::string log;
  ScopedConnection c;
  s.Connect([&] {
    log += 'A';
    c.Disconnect();
  });
  s.Connect([&] { log += 'B'; });
  c = s.Connect([&] { log += 'C'; });
  s.Emit();
  EXPECT_EQ(log, "AB");
}

TEST(Signal, DisconnectAllDuringEmission) {
  Signal<> s;
  std::string log;
  s.Connect([&] { log += 'A'; });
  s.Connect([&] {
    log += 'B';
    // Removed callbacks leave the count at once, although their entries are not yet free: the
    // first call reports 3, including the running one, and the second finds nothing.
    EXPECT_EQ(s.DisconnectAll(), 3u);
    EXPECT_EQ(s.DisconnectAll(), 0u);
  });
  s.Connect([&] { log += 'C'; });
  s.Emit();
  EXPECT_EQ(log, "AB");
  s.Emit();
  EXPECT_EQ(log, "AB");
  // Every entry was freed after the emission and is reused.
  s.Connect([&] { log += 'D'; });
  EXPECT_EQ(s.SlotCount(), 3u);
  s.Emit();
  EXPECT_EQ(log, "ABD");
}

TEST(Signal, ConnectedDuringEmissionIsCalledInSameEmission) {
  Signal<> s;
  std::string log;
  bool added = false;
  std::vector<ScopedConnection> keep;
  s.Connect([&] {
    log += 'A';
    // Without this guard, later emissions would connect another 64 callbacks each.
    if (!added) {
      added = true;
      // Enough new entries to make the slot array grow under the running callback.
      for (int i = 0; i < 64; ++i)
        keep.push_back(s.Connect([&, i] {
          if (i == 63) log += 'N';
        }));
    }
  });
  s.Emit();
  // Only the last of the 64 logs, so a single N shows that the walk reached the end of the grown
  // array.
  EXPECT_EQ(log, "AN");
}

TEST(Signal, ReentrantEmissionDefersFreeingToOutermost) {
  Signal<int> s;
  std::string log;
  ScopedConnection b;
  s.Connect([&](int depth) {
    log += 'A';
    // Testing the depth stops the recursion after one nested emission.
    if (depth == 0) s.Emit(1);
  });
  b = s.Connect([&](int depth) {
    log += 'B';
    if (depth == 1) b.Disconnect();
  });
  s.Emit(0);
  // Inner emission: A, B (removes itself). Outer emission resumes after A: B is gone.
  EXPECT_EQ(log, "AAB");
  EXPECT_EQ(s.ConnectionCount(), 1u);
}

TEST(Signal, SignalDestroyedDuringItsEmission) {
  auto owner = std::make_unique<Signal<>>();
  std::string log;
  ScopedConnection later;
  owner->Connect([&] {
    log += 'A';
    owner.reset();
  });
  later = owner->Connect([&] { log += 'B'; });
  owner->Emit();
  // Destroying the signal does not cut the walk short: B still runs, unlike after DisconnectAll.
  // Emit must therefore not depend on the Signal object once a callback has returned.
  EXPECT_EQ(log, "AB");
  EXPECT_FALSE(later.IsConnected());
  later.Disconnect();
}

}  // namespace
