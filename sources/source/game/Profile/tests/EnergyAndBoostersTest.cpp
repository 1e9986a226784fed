// The energy counter's refill, additions and clock, and the booster inventory's slot operations and
// records: the edge tables.
#include <gtest/gtest.h>

#include <vector>

#include "Profile/Energy.h"
#include "Profile/InventoryItems.h"
#include "ProfileTestSupport.h"
#include "mirel/RecordDB.h"

namespace {

using profile_test::FakeServerClock;
using profile_test::PinnedClock;

// Pins the local time and runs tables of cases against the energy counter, then exercises the
// booster slots directly and through a record tree. Each energy row builds a fresh counter, sets
// its state, adds points and updates once, with the change signal counted along the way. The
// second test swaps in a fake server clock to see which time the counter follows. The slot tests
// use four slots, where type 8 with count 0 is an empty one.
constexpr std::int64_t kNow = 1767225600;

TEST(EnergyCounter, EdgeTable) {
  struct Case {
    const char* name;
    std::uint8_t cap;
    std::uint8_t points;
    std::int16_t interval;
    std::int64_t timestamp;  // relative to now; INT64_MIN: unset (0)
    std::uint32_t add;
    bool ignoreCap;
    std::uint8_t afterAdd;
    std::uint8_t afterUpdate;
    std::int64_t stampedAt;  // relative to now
    int changes;
  };
  // 0 is a valid offset meaning "now", so an unset timestamp needs a value of its own in the
  // table.
  const std::int64_t unset = INT64_MIN;
  const Case cases[] = {
      // The profile's configuration (cap 0): added points drop at the first update a second later.
      {"cap 0 drops added points", 0, 0, -1, -1, 5, true, 5, 0, 0, 2},
      {"cap 0 keeps them within the second", 0, 0, -1, 0, 5, true, 5, 5, 0, 1},
      {"an unset timestamp is stamped, no refill", 10, 2, 60, unset, 0, false, 2, 2, 0, 0},
      {"refill of two intervals", 10, 2, 60, -150, 0, false, 2, 4, 0, 1},
      {"refill stops at the cap", 3, 2, 60, -6000, 0, false, 2, 3, 0, 1},
      {"an add at the limit does nothing", 5, 5, 60, 0, 3, false, 5, 5, 0, 0},
      {"an add stops at the cap", 5, 3, 60, 0, 9, false, 5, 5, 0, 1},
      {"past 255 saturates, no wrap to 44", 0, 0, -1, 0, 300, true, 255, 255, 0, 1},
      {"at 255 an add does nothing", 0, 255, -1, 0, 1, true, 255, 255, 0, 0},
  };
  // The pinned clock takes milliseconds while the counter works in seconds, hence the factor 1000.
  // Time does not advance between the add and the update.
  PinnedClock clock(kNow * 1000);
  for (const Case& c : cases) {
    Energy energy;
    int changes = 0;
    // Connected before SetState, so a signal from setting the state would be counted; rows that
    // start with points and expect 0 changes show that it sends none.
    kiv::ScopedConnection connection = energy.changed.Connect([&changes](std::uint8_t, std::uint8_t) { ++changes; });
    energy.SetState(c.cap, c.points, c.interval, 0, c.timestamp == unset ? 0 : kNow + c.timestamp, true);
    if (c.add != 0) energy.Add(c.add, c.ignoreCap);
    EXPECT_EQ(energy.Points(), c.afterAdd) << c.name;
    energy.Update();
    EXPECT_EQ(energy.Points(), c.afterUpdate) << c.name;
    EXPECT_EQ(energy.GetSnapshot().points, c.afterUpdate) << c.name;
    // The timestamp is compared only where the update moved the points or had to stamp an unset
    // time; in the other rows stampedAt is not read.
    if (c.afterUpdate != c.afterAdd || c.timestamp == unset) {
      // After a refill the time is now and not the last full interval: 150 seconds at 60 give two
      // points, and the 30 left over are not carried on.
      EXPECT_EQ(energy.Timestamp(), kNow + c.stampedAt) << c.name;
    }
    // One signal per step and not per point: the refill from 2 to 4 counts once, while adding 5
    // and dropping them counts twice.
    EXPECT_EQ(changes, c.changes) << c.name;
    // The handler refers to the local counter, which is destroyed before the energy declared above
    // it, so it is taken off first.
    connection.Disconnect();
  }
}

TEST(EnergyCounter, TheClockIsTheSynchronisedServerTimeOrTheLocalOne) {
  struct Case {
    const char* name;
    bool exists;
    bool synchronised;
    bool fallback;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"synchronised", true, true, true, kNow + 100},
      {"unsynchronised with fallback", true, false, true, kNow},
      {"unsynchronised without fallback", true, false, false, 0},
      {"no server-time manager", false, false, false, kNow},
  };
  PinnedClock clock(kNow * 1000);
  for (const Case& c : cases) {
    FakeServerClock server;
    server.exists = c.exists;
    server.synchronised = c.synchronised;
    server.local = kNow;
    // The server's local time equals the pinned clock, so only these 100 seconds tell synchronised
    // time from local time.
    server.offset = 100;
    Energy energy(&server);
    energy.SetState(0, 0, -1, 0, 1, c.fallback);
    EXPECT_EQ(energy.Now(), c.expected) << c.name;
  }
  Energy alone;
  EXPECT_EQ(alone.Now(), kNow);
}

TEST(BoosterInventorySlots, EdgeTable) {
  BoosterInventory inventory;
  EXPECT_EQ(inventory.entries, std::vector<BoosterInventoryEntry>(4));
  inventory.Set(1, 2, 5);
  inventory.Set(3, 2, 7);
  inventory.Set(4, 0, 1);  // past the slots: ignored
  EXPECT_EQ(inventory.entries.size(), 4u);
  // Slots 1 and 3 both hold type 2, and the answer is the first one's 5, not the sum 12.
  EXPECT_EQ(inventory.GetCount(2), 5);
  EXPECT_EQ(inventory.GetCount(8), 0) << "type 8 reads the first empty slot";
  EXPECT_EQ(inventory.GetCount(3), 0);
  // The whole count goes to the first slot of the type; the later one drops to 0 but keeps its
  // type.
  inventory.SetCount(2, 9);
  EXPECT_EQ(inventory.entries[1], (BoosterInventoryEntry{2, 9}));
  EXPECT_EQ(inventory.entries[3], (BoosterInventoryEntry{2, 0}));
  inventory.SetCount(4, 1);  // no slot holds it
  EXPECT_EQ(inventory.GetCount(4), 0);
  // Clears both slots of type 2, also the one whose count is already 0.
  inventory.RemoveType(2);
  EXPECT_EQ(inventory.entries, std::vector<BoosterInventoryEntry>(4));
  inventory.Set(0, 1, 1);
  inventory.Clear();
  EXPECT_EQ(inventory.entries, std::vector<BoosterInventoryEntry>(4));
}

TEST(BoosterInventorySlots, RecordsReadBackByNameAndLeaveMissingSlotsAlone) {
  BoosterInventory stored;
  stored.Set(0, 0, 3);
  stored.Set(1, 8, 4);  // an empty slot with a count: written with the empty name
  stored.Set(2, 6, 1);
  RecordDB tree;
  // A key from earlier use, to show that Serialize empties the tree before it writes.
  tree.Set(kiv::String("stale"), RecordDB::Record::Int32(1));
  stored.Serialize(tree);
  EXPECT_FALSE(tree.Exists(kiv::String("stale")));
  // The slash leads into the subtree named after the slot.
  EXPECT_EQ(tree.Find(kiv::String("0/type")).text, "Magnet");
  EXPECT_EQ(tree.Find(kiv::String("1/type")).text, "");

  // More subtrees than slots: the first four are read; a name of no booster gives 8; a count of
  // another type gives 0; a missing slot keeps what it held.
  auto extra = std::make_shared<RecordDB>();
  extra->Set(kiv::String("type"), RecordDB::Record::String("Spring"));
  tree.Set(kiv::String("4"), RecordDB::Record::Tree(extra));
  // Only the type tag changes, which is enough for the count of slot 2 to read as 0.
  tree.Find(kiv::String("2/count")).type = RecordDB::kFloat;
  tree.Remove(kiv::String("3"));
  BoosterInventory read;
  // Filled before the read, because slot 3 has no subtree any more and must keep these values.
  read.Set(3, 5, 2);
  read.Deserialize(tree);
  EXPECT_EQ(read.entries[0], (BoosterInventoryEntry{0, 3}));
  EXPECT_EQ(read.entries[1], (BoosterInventoryEntry{8, 4}));
  EXPECT_EQ(read.entries[2], (BoosterInventoryEntry{6, 0}));
  EXPECT_EQ(read.entries[3], (BoosterInventoryEntry{5, 2}));
  EXPECT_EQ(BoosterInventory::ParseType("Rocket"), 8);
  // Names match without regard to letter case.
  EXPECT_EQ(BoosterInventory::ParseType("invincibilitymagnet"), 6);
}

}  // namespace
