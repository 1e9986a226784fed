// The local settings record: every key round-trips (a second save gives the same bytes), another
// version resets, the hint order is one fixed uniform shuffle per launch, and the server clock's
// synchronisation and the equipped boosters come back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "Profile/InventoryItems.h"
#include "Profile/LocalSettings.h"
#include "Profile/ProfileRecordIO.h"
#include "ProfileTestSupport.h"
#include "mirel/RecordDB.h"

namespace {

using profile_test::FakeServerClock;
using profile_test::TreeBytes;

class Counting : public LocalSettingsListener {
 public:
  void OnLocalSettingsChanged() override { ++told; }
  int told = 0;
};

TEST(LocalSettingsRecord, EveryKeyRoundTripsAndASecondSaveGivesTheSameBytes) {
  FakeServerClock clock;
  clock.word = 17;
  clock.offset = -3600;
  BoosterInventory boosters;
  boosters.Set(0, 0, 3);
  boosters.Set(2, 6, 1);
  LocalSettings s;
  s.SetServerClock(&clock);
  s.SetBoosterInventory(&boosters);
  s.versionUpdateType = 4;
  s.numLaunches = 9;
  s.isSnsNotConnectWarnShown = true;
  s.hasPendingCloudSave = true;
  s.pendingCloudSaveReason = "LevelWon";
  s.visitedEvents = {3, 1, 4};
  s.lastVisitedProfileTab = "buddies";
  // The hint deck, saved as it stands.
  for (std::uint32_t i = 0; i < LocalSettings::kHintCount; ++i)
    s.hintOrder.push_back(LocalSettings::kHintCount - 1 - i);
  s.rewardRecord = {5, "first", "second"};
  s.eventMessageInfos = {{kiv::String("msg_1"), true}, {kiv::String("msg_2"), false}};
  s.unsupportedDevicePopupState = 2;
  RewardData gacha;
  gacha.type = 1;
  gacha.character = 4;
  gacha.param = "param";
  gacha.booster = 6;
  gacha.amount = 30;
  s.pendingGachaRewards = {gacha};
  RecordDB stored;
  s.Save(stored);
  const std::string bytes = TreeBytes(stored);

  FakeServerClock restored;
  BoosterInventory equipped;
  LocalSettings back;
  back.SetServerClock(&restored);
  back.SetBoosterInventory(&equipped);
  Counting listener;
  back.Add(&listener);
  ASSERT_TRUE(back.Load(stored));
  EXPECT_EQ(listener.told, 0);
  EXPECT_EQ(back.versionUpdateType, 4);
  EXPECT_EQ(back.numLaunches, 9);
  EXPECT_TRUE(back.isSnsNotConnectWarnShown);
  EXPECT_TRUE(back.hasPendingCloudSave);
  EXPECT_EQ(back.pendingCloudSaveReason, "LevelWon");
  EXPECT_EQ(back.visitedEvents, (std::vector<std::int32_t>{3, 1, 4}));
  EXPECT_EQ(back.lastVisitedProfileTab, kiv::String("buddies"));
  EXPECT_EQ(back.hintOrder, s.hintOrder);
  EXPECT_EQ(back.rewardRecord.value, 5);
  EXPECT_EQ(back.rewardRecord.first, "first");
  EXPECT_EQ(back.rewardRecord.second, "second");
  EXPECT_EQ(back.eventMessageInfos, s.eventMessageInfos);
  EXPECT_EQ(back.unsupportedDevicePopupState, 2);
  ASSERT_EQ(back.pendingGachaRewards.size(), 1u);
  EXPECT_EQ(back.pendingGachaRewards[0].type, 1);
  EXPECT_EQ(back.pendingGachaRewards[0].character, 4);
  EXPECT_EQ(back.pendingGachaRewards[0].param, kiv::String("param"));
  EXPECT_EQ(back.pendingGachaRewards[0].booster, 6);
  EXPECT_EQ(back.pendingGachaRewards[0].amount, 30);
  EXPECT_EQ(restored.word, 17);
  EXPECT_EQ(restored.offset, -3600);
  EXPECT_EQ(equipped.entries, boosters.entries);
  EXPECT_EQ(back.hintOrder.size(), LocalSettings::kHintCount);

  RecordDB again;
  back.Save(again);
  EXPECT_EQ(TreeBytes(again), bytes);
  back.Remove(&listener);
}

// Another version (none at a first start) resets the settings, notifies and reads nothing more; a
// tree with both event keys takes "newEvents".
TEST(LocalSettingsRecord, AnotherVersionResetsAndNewEventsWin) {
  struct Case {
    const char* name;
    bool hasVersion;
    std::int32_t version;
    bool loaded;
  };
  for (const Case& c : {Case{"first start", false, 0, false}, Case{"199", true, 199, false},
                        Case{"201", true, 201, false}, Case{"200", true, 200, true}}) {
    RecordDB tree;
    if (c.hasVersion) tree.Set(kiv::String("Version"), RecordDB::Record::Int32(c.version));
    tree.Set(kiv::String("NumLaunches"), RecordDB::Record::Int32(5));
    profile_records::Writer visited, fresh;
    visited.Int32List({1});
    fresh.Int32List({2, 3});
    tree.Set(kiv::String("visitedEvents"), visited.Record());
    tree.Set(kiv::String("newEvents"), fresh.Record());
    auto boosters = std::make_shared<RecordDB>();
    auto slots = std::make_shared<RecordDB>();
    BoosterInventory stored;
    stored.Set(0, 1, 2);
    stored.Serialize(*slots);
    boosters->Set(kiv::String("Vexil"), RecordDB::Record::Tree(slots));
    tree.Set(kiv::String("Boosters"), RecordDB::Record::Tree(boosters));

    BoosterInventory equipped;
    LocalSettings s;
    s.SetBoosterInventory(&equipped);
    s.numLaunches = 3;
    s.hasPendingCloudSave = true;
    Counting listener;
    s.Add(&listener);
    EXPECT_EQ(s.Load(tree), c.loaded) << c.name;
    EXPECT_EQ(s.numLaunches, c.loaded ? 5 : 0) << c.name;
    EXPECT_EQ(listener.told, c.loaded ? 0 : 1) << c.name;
    EXPECT_EQ(s.visitedEvents, c.loaded ? (std::vector<std::int32_t>{2, 3}) : std::vector<std::int32_t>{}) << c.name;
    EXPECT_EQ(equipped.entries[0].type, c.loaded ? 1 : BoosterInventory::kEmptyType) << c.name;
    EXPECT_FALSE(s.hasPendingCloudSave) << c.name;
    s.Remove(&listener);
  }
}

// The first order after a launch is the generator's first: pinned here. Every hint is shown once
// per round of 36, and the next round comes in a new order.
TEST(LocalSettingsRecord, HintsComeOncePerRoundInAFixedFirstOrder) {
  LocalSettings s;
  s.ShuffleHints();
  std::vector<std::uint32_t> sorted = s.hintOrder;
  std::sort(sorted.begin(), sorted.end());
  for (std::uint32_t i = 0; i < LocalSettings::kHintCount; ++i) ASSERT_EQ(sorted[i], i);
  std::vector<std::uint32_t> round1, round2;
  for (std::uint32_t i = 0; i < LocalSettings::kHintCount; ++i) round1.push_back(s.NextHint());
  for (std::uint32_t i = 0; i < LocalSettings::kHintCount; ++i) round2.push_back(s.NextHint());
  EXPECT_EQ(std::set<std::uint32_t>(round1.begin(), round1.end()).size(), LocalSettings::kHintCount);
  EXPECT_EQ(std::set<std::uint32_t>(round2.begin(), round2.end()).size(), LocalSettings::kHintCount);
  EXPECT_NE(round1, round2);
}

// One deck: the saved "GameModeTips" is the deck a new run takes from its first entry; a saved deck
// that does not hold each hint once (short, out of range, repeated) gives a fresh shuffle instead of
// reads past its end.
TEST(LocalSettingsRecord, TheSavedDeckIsTakenWholeOrShuffledAnew) {
  LocalSettings saved;
  saved.ShuffleHints();
  const std::vector<std::uint32_t> deck = saved.hintOrder;
  saved.NextHint();
  saved.NextHint();
  RecordDB tree;
  saved.Save(tree);
  LocalSettings next;
  ASSERT_TRUE(next.Load(tree));
  EXPECT_EQ(next.hintOrder, deck);
  EXPECT_EQ(next.NextHint(), deck[0]) << "a new run starts at the deck's first entry";

  const auto withTips = [](RecordDB& copy, const std::vector<std::int32_t>& tips) {
    LocalSettings().Save(copy);
    profile_records::Writer writer;
    writer.Int32List(tips);
    copy.Remove("GameModeTips");
    copy.Set("GameModeTips", writer.Record());
  };
  std::vector<std::int32_t> repeated(LocalSettings::kHintCount, 0);
  std::vector<std::int32_t> outOfRange(LocalSettings::kHintCount);
  for (std::uint32_t i = 0; i < LocalSettings::kHintCount; ++i) outOfRange[i] = static_cast<std::int32_t>(i) + 1;
  for (const std::vector<std::int32_t>& tips : {std::vector<std::int32_t>{2}, repeated, outOfRange}) {
    RecordDB damaged;
    withTips(damaged, tips);
    LocalSettings loaded;
    ASSERT_TRUE(loaded.Load(damaged));
    std::vector<std::uint32_t> sorted = loaded.hintOrder;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted.size(), LocalSettings::kHintCount) << tips.size();
    for (std::uint32_t i = 0; i < LocalSettings::kHintCount; ++i) EXPECT_EQ(sorted[i], i);
    for (std::uint32_t i = 0; i < LocalSettings::kHintCount; ++i)
      EXPECT_LT(loaded.NextHint(), LocalSettings::kHintCount);
  }
}

// The first shuffle of a fresh process: its first eight hints.
bool FirstShuffleIsPinned() {
  LocalSettings s;
  s.ShuffleHints();
  const std::vector<std::uint32_t> first(s.hintOrder.begin(), s.hintOrder.begin() + 8);
  return first == std::vector<std::uint32_t>{29, 5, 32, 30, 8, 35, 33, 13};
}

TEST(LocalSettingsRecord, TheFirstShuffleOfTheProcessIsPinned) {
  // Runs in a process of its own (started anew, not forked) so the shared generator is at its start.
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(std::exit(FirstShuffleIsPinned() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace
