// The save-game record: every key round-trips (a second save gives the same bytes), the stored
// version decides what is read, and damaged or odd records give their defaults.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Profile/PlayerProfile.h"
#include "Profile/ProfileParts.h"
#include "Profile/ProfileRecordIO.h"
#include "Profile/TournamentEventDef.h"
#include "ProfileTestSupport.h"
#include "mirel/RecordDB.h"
#include "testkit/LogCapture.h"

namespace {

using profile_test::PinnedClock;
using profile_test::TreeBytes;

// The clock is pinned in milliseconds while the saved dates are in seconds, so the tests expect
// kNowMs / 1000, which is 1767225600.
constexpr std::int64_t kNowMs = 1767225600000;  // 2026-01-01 00:00:00 UTC

// A saved part that counts its loads and keeps one value.
class RecordingPart : public RecordSerializable {
 public:
  void SaveToRecord(RecordDB& records) override {
    records.Set(kiv::String("PartValue"), RecordDB::Record::Int32(value));
  }
  void LoadFromRecord(RecordDB& records) override {
    // Counting the calls tells a part that was never asked to load from one that loaded a default
    // value.
    ++loads;
    // A tree without the key gives 0, so a value set before the load is overwritten even when
    // nothing was stored for the part.
    value = profile_records::Int32(records, "PartValue", 0);
  }
  std::int32_t value = 0;
  int loads = 0;
};

// Counts the change notifications; a load sends one when the profile now holds something that
// should be written again.
class CountingListener : public ProfileChangeListener {
 public:
  void OnProfileDataChanged() override { ++told; }
  int told = 0;
};

std::vector<kiv::String> Texts(std::initializer_list<const char*> texts) {
  std::vector<kiv::String> out;
  for (const char* text : texts) out.emplace_back(text);
  return out;
}

// Gives the saved fields known values for the round trip and the version cases. saveDate is not
// set here: saving stamps it from the clock, which is why the tests pin the time first.
void FillEveryKey(PlayerProfile& p) {
  p.privacyAccepted = true;
  p.SetCompletedTutorialChapters(Texts({"Basic_Controls_Save", "Time_Mode_Save"}));
  p.nickName = "Nick";
  p.onlinePlayerData.firstFlag = false;
  p.onlinePlayerData.text = "Online";
  p.onlinePlayerData.flagA = false;
  p.onlinePlayerData.flagB = true;
  p.totalPlayTime = 3723;
  p.rateGame = PlayerProfile::RateGameRecord{3, 4, 5, 6, -7};
  p.firstTimePlaying = false;
  p.numberOfFriends = 12;
  // One claimed and one unclaimed entry, so a load must arrive at an unclaimed count of 1.
  p.achievements = {{kiv::String("ach_run"), true}, {kiv::String("ach_jump"), false}};
  p.iapItemsPurchased = Texts({"pack_small"});
  p.gameItemsPurchased = Texts({"Booster_1", "Character_2"});
  p.lastCareerEventPlayed = 9;
  p.lastCareerEventConsecutiveLosses = 2;
  p.autoPost = false;
  p.cloudSaveDate = 1767312000;
  p.dailyRewardLastClaimDate = 1767000000;
  p.dailyRewardDay = 4;
  p.lastShownIncentivePopUp = 1;
  // Each pair is the time last shown and the shows remaining.
  p.incentivePopUpShowDates[0] = {100, 1};
  p.incentivePopUpShowDates[1] = {200, 0};
  p.purchasedCurrencyOnce = true;
  p.participatedTournamentEvents = Texts({"tle_1", "tle_2"});
  p.wonTournamentEvents = Texts({"tle_1"});
  p.storyRunsFinishedCount = 17;
  p.tournamentEventsData = {{kiv::String("tle_1"), 1.5f, 0.25f}};
  p.tleEnergyCurrentPoints = 3;
  p.tleEnergyLastFullSlotTimestamp = 1766000000;
  p.freeGachaCooldownTime = 1767226000;
  p.missionDialogShown = {{kiv::String("dlg_intro"), true}, {kiv::String("dlg_boss"), false}};
  p.pendingDialog = "dlg_boss";
  auto event = std::make_shared<TournamentEventDef>();
  event->id = "tle_1";
  // The same definition is shared by the active list and the reward list, where it is paired with
  // the score 880; the inactive list gets a blank definition of its own.
  p.tournamentEvents = {event};
  p.inactiveTournamentEvents = {std::make_shared<TournamentEventDef>()};
  p.rewardTournamentEvents = {{event, 880}};
  // The energy counter saves its last update's snapshot.
  p.energy.SetState(0, 7, -1, 0, kNowMs / 1000, true);
  // Must follow SetState: without the update the snapshot that gets saved would not hold the 7
  // points just set.
  p.energy.Update();
}

// Fills a profile, saves it, loads the tree into a fresh profile, compares the fields and saves
// again. The final byte comparison also catches a key that is written but not read back, even when
// no field check names it.
TEST(PlayerProfileRecord, EveryKeyRoundTripsAndASecondSaveGivesTheSameBytes) {
  // Both saves must see the same time, since the save date is part of the bytes compared at the
  // end.
  PinnedClock clock(kNowMs);
  const std::vector<kiv::String> ids = Texts({"ach_run", "ach_jump"});
  RecordingPart firstPart;
  firstPart.value = 31;
  PlayerProfile first;
  // The ids are given before saving and before loading, because achievement records are matched
  // against the known ids; a record with an unknown id is ignored.
  first.SetAchievementIds(ids);
  first.AddSavedPart(&firstPart);
  FillEveryKey(first);
  RecordDB stored;
  first.Save(stored);
  const std::string firstBytes = TreeBytes(stored);

  RecordingPart part;
  PlayerProfile p;
  p.SetAchievementIds(ids);
  // The part has to be registered before the load, or its value would not be read from the tree
  // and would also be missing from the second save.
  p.AddSavedPart(&part);
  CountingListener listener;
  p.ChangeListeners().Add(&listener);
  ASSERT_TRUE(p.Load(stored));
  EXPECT_EQ(listener.told, 0) << "a current-version load with a name changes nothing worth writing";
  EXPECT_EQ(part.value, 31);
  EXPECT_TRUE(p.privacyAccepted);
  EXPECT_EQ(p.CompletedTutorialChapters(), first.CompletedTutorialChapters());
  EXPECT_EQ(p.nickName, kiv::String("Nick"));
  EXPECT_FALSE(p.onlinePlayerData.firstFlag);
  EXPECT_EQ(p.onlinePlayerData.text, kiv::String("Online"));
  EXPECT_FALSE(p.onlinePlayerData.flagA);
  EXPECT_TRUE(p.onlinePlayerData.flagB);
  EXPECT_EQ(p.totalPlayTime, 3723u);
  EXPECT_EQ(p.rateGame, (PlayerProfile::RateGameRecord{3, 4, 5, 6, -7}));
  EXPECT_FALSE(p.firstTimePlaying);
  EXPECT_EQ(p.numberOfFriends, 12);
  EXPECT_EQ(p.achievements, first.achievements);
  // Follows from the stored flags: ach_run is claimed and ach_jump is not.
  EXPECT_EQ(p.unclaimedAchievements, 1);
  EXPECT_EQ(p.iapItemsPurchased, first.iapItemsPurchased);
  EXPECT_EQ(p.gameItemsPurchased, first.gameItemsPurchased);
  EXPECT_EQ(p.lastCareerEventPlayed, 9);
  EXPECT_EQ(p.lastCareerEventConsecutiveLosses, 2);
  // The first profile never had this set by hand; the value is the pinned time at which it was
  // saved.
  EXPECT_EQ(p.saveDate, kNowMs / 1000);
  EXPECT_FALSE(p.autoPost);
  EXPECT_EQ(p.cloudSaveDate, 1767312000);
  EXPECT_EQ(p.dailyRewardLastClaimDate, 1767000000);
  EXPECT_EQ(p.dailyRewardDay, 4);
  EXPECT_EQ(p.lastShownIncentivePopUp, 1);
  EXPECT_EQ(p.incentivePopUpShowDates[0].lastShownTime, 100);
  EXPECT_EQ(p.incentivePopUpShowDates[0].remainingShows, 1);
  EXPECT_EQ(p.incentivePopUpShowDates[1].lastShownTime, 200);
  EXPECT_EQ(p.incentivePopUpShowDates[1].remainingShows, 0);
  EXPECT_TRUE(p.purchasedCurrencyOnce);
  EXPECT_EQ(p.participatedTournamentEvents, first.participatedTournamentEvents);
  EXPECT_EQ(p.wonTournamentEvents, first.wonTournamentEvents);
  EXPECT_EQ(p.storyRunsFinishedCount, 17);
  ASSERT_EQ(p.tournamentEventsData.size(), 1u);
  EXPECT_EQ(p.tournamentEventsData[0].eventId, kiv::String("tle_1"));
  EXPECT_EQ(p.tournamentEventsData[0].valueA, 1.5f);
  EXPECT_EQ(p.tournamentEventsData[0].valueB, 0.25f);
  EXPECT_EQ(p.tleEnergyCurrentPoints, 3);
  EXPECT_EQ(p.tleEnergyLastFullSlotTimestamp, 1766000000);
  EXPECT_EQ(p.freeGachaCooldownTime, 1767226000);
  EXPECT_EQ(p.missionDialogShown, first.missionDialogShown);
  EXPECT_EQ(p.pendingDialog, kiv::String("dlg_boss"));
  ASSERT_EQ(p.tournamentEvents.size(), 1u);
  EXPECT_EQ(p.tournamentEvents[0]->id, kiv::String("tle_1"));
  EXPECT_EQ(p.inactiveTournamentEvents.size(), 1u);
  ASSERT_EQ(p.rewardTournamentEvents.size(), 1u);
  EXPECT_EQ(p.rewardTournamentEvents[0].score, 880);
  EXPECT_EQ(p.energy.Points(), 7);
  EXPECT_EQ(p.energy.Timestamp(), kNowMs / 1000);
  EXPECT_FALSE(p.upgradedFromOlderVersion);

  // Takes the energy snapshot again as FillEveryKey did, at the same pinned time, so the second
  // save writes the same energy values as the first.
  p.energy.Update();
  RecordDB again;
  p.Save(again);
  EXPECT_EQ(TreeBytes(again), firstBytes);
  // The listener is declared after the profile and so is destroyed first; it must leave the list
  // while it is still alive.
  p.ChangeListeners().Remove(&listener);
}

// The stored version decides: none (a first start) resets and names the player, 200 to 203 are
// read without the rate-game data and marked for a rewrite, 204 is read whole, and anything above
// (a negative number too) is refused before any part reads.
TEST(PlayerProfileRecord, TheStoredVersionDecidesWhatIsRead) {
  // One row per stored version: the first fields describe the tree, the others what the load must
  // return, read, mark and tell.
  struct Case {
    const char* name;
    bool hasVersion;
    std::int32_t version;
    bool loaded;
    bool partRead;
    bool rateRead;
    bool upgraded;
    bool notified;
  };
  // Row 203 is read and marked as upgraded, but its rate-game data is passed over although the
  // tree holds it. Row 204 sets neither the upgrade mark nor a notification, and 205 and -1 expect
  // false throughout.
  const Case cases[] = {
      {"empty tree", false, 0, true, true, false, false, true}, {"203", true, 203, true, true, false, true, true},
      {"204", true, 204, true, true, true, false, false},       {"205", true, 205, false, false, false, false, false},
      {"-1", true, -1, false, false, false, false, false},
  };
  PinnedClock clock(kNowMs);
  for (const Case& c : cases) {
    RecordDB tree;
    // Without a version the tree stays completely empty, which is how a first start looks to the
    // load.
    if (c.hasVersion) {
      PlayerProfile source;
      FillEveryKey(source);
      source.Save(tree);
      tree.Set(kiv::String("PartValue"), RecordDB::Record::Int32(5));
      // Written after the save, so that the case's number replaces the version the profile stored
      // for itself.
      profile_records::Put(tree, "Version", RecordDB::Record::Int32(c.version));
    }
    RecordingPart part;
    // This 99 and the name "Before" mark the state ahead of the load. A refused load must leave
    // both in place, while an accepted one replaces the 99 with the stored 5, or with 0 from the
    // empty tree.
    part.value = 99;
    PlayerProfile p;
    p.AddSavedPart(&part);
    p.nickName = "Before";
    CountingListener listener;
    p.ChangeListeners().Add(&listener);
    EXPECT_EQ(p.Load(tree), c.loaded) << c.name;
    EXPECT_EQ(part.loads != 0, c.partRead) << c.name;
    // FillEveryKey stores a rateState of 3, so seeing 3 here means the rate-game record was really
    // read.
    EXPECT_EQ(p.rateGame.rateState == 3, c.rateRead) << c.name;
    EXPECT_EQ(p.upgradedFromOlderVersion, c.upgraded) << c.name;
    EXPECT_EQ(listener.told != 0, c.notified) << c.name;
    if (!c.loaded) {
      EXPECT_EQ(p.nickName, kiv::String("Before")) << c.name;
      EXPECT_EQ(part.value, 99) << c.name;
    }
    // Both names must agree, and the flag, the two shows and the -1 are the values a reset profile
    // begins with.
    if (!c.hasVersion) {
      // A first start: a default nick name, shown unshortened, and the incentive pop-ups' two shows.
      EXPECT_FALSE(p.nickName.IsEmpty());
      EXPECT_EQ(p.nickName, p.onlinePlayerData.text);
      EXPECT_TRUE(p.onlinePlayerData.firstFlag);
      EXPECT_EQ(p.incentivePopUpShowDates[0].remainingShows, 2);
      EXPECT_EQ(p.lastCareerEventPlayed, -1);
    }
    p.ChangeListeners().Remove(&listener);
  }
}

// Each record here is well formed but holds an unusual type, range or count. The load still
// succeeds, and each field falls back by its own rule.
TEST(PlayerProfileRecord, OddRecordsTakeTheirStatedDefaults) {
  PinnedClock clock(kNowMs);
  RecordDB tree;
  tree.Set(kiv::String("Version"), RecordDB::Record::Int32(204));
  // The date parts have no leading zeros, and saving must give the same text back, so the writer
  // does not pad them either.
  tree.Set(kiv::String("CloudSave"), RecordDB::Record::String("2024-3-7 9:5:0"));
  // Only the low eight bits survive: 300 - 256 = 44, and for the energy points below 258 - 256 =
  // 2.
  tree.Set(kiv::String("TLEEnergyCurrentPoints"), RecordDB::Record::Int32(300));
  tree.Set(kiv::String("EnergyCurrentPoints"), RecordDB::Record::Int32(258));
  tree.Set(kiv::String("AutoPost"), RecordDB::Record::Int32(0));  // not a bool: true
  tree.Set(kiv::String("FirstTimePlaying"), RecordDB::Record::Bool(false));
  // A zero play date does not count as a date, and the tree has no save date, so the load takes
  // the current time.
  tree.Set(kiv::String("LastPlayedDate"), RecordDB::Record::Int64(0));
  tree.Set(kiv::String("achievements ach_run"), RecordDB::Record::Bool(true));
  tree.Set(kiv::String("achievements ach_jump"), RecordDB::Record::Int32(1));    // any type: completed
  tree.Set(kiv::String("achievements ach_gone"), RecordDB::Record::Bool(true));  // no longer exists
  // A count of 3 followed by three full pairs: the data is complete, but the profile has exactly
  // two pop-up slots, so the record is not used.
  profile_records::Writer three;
  three.I32(3);
  for (int i = 0; i < 6; ++i) three.I32(i + 50);
  tree.Set(kiv::String("IncentivePopUpsShowDates"), three.Record());
  PlayerProfile p;
  p.SetAchievementIds(Texts({"ach_run", "ach_jump", "ach_other"}));
  // Set before the load to show that the rejected record leaves the old pair alone instead of
  // resetting it.
  p.incentivePopUpShowDates[0] = {7, 1};
  ASSERT_TRUE(p.Load(tree));
  EXPECT_EQ(p.tleEnergyCurrentPoints, 44);
  EXPECT_EQ(p.energy.Points(), 2);
  EXPECT_TRUE(p.autoPost);
  EXPECT_FALSE(p.firstTimePlaying);
  EXPECT_EQ(p.lastCareerEventPlayed, -1);
  EXPECT_EQ(p.saveDate, kNowMs / 1000) << "no save date and a zero play date: now";
  EXPECT_EQ(p.incentivePopUpShowDates[0].lastShownTime, 7) << "a count other than 2 leaves the pairs";
  // The presence of a record makes an achievement completed, and only a true bool makes it
  // claimed, so ach_jump with its integer 1 is unclaimed. ach_other is a known id without a record
  // and does not appear.
  EXPECT_EQ(p.achievements, (std::vector<std::pair<kiv::String, bool>>{{kiv::String("ach_run"), true},
                                                                       {kiv::String("ach_jump"), false}}));
  EXPECT_EQ(p.unclaimedAchievements, 1);

  RecordDB back;
  p.Save(back);
  EXPECT_EQ(back.Find(kiv::String("CloudSave")).text, "2024-3-7 9:5:0");
  // Saving writes from the profile's own list, so a record that was ignored on load does not come
  // back.
  EXPECT_FALSE(back.Exists(kiv::String("achievements ach_gone")));
}

// Counts in binary records come from files and cloud trees: a count past the bytes left reads
// nothing and says so; a long list keeps the capped number of entries and says so.
TEST(PlayerProfileRecord, DamagedAndOverlongListsAreCheckedBeforeAnythingIsAllocated) {
  PinnedClock clock(kNowMs);
  // Created ahead of the load so that the messages about damaged and shortened lists are caught.
  testkit::LogCapture log;
  RecordDB tree;
  tree.Set(kiv::String("Version"), RecordDB::Record::Int32(204));
  profile_records::Writer huge;
  // Claims 2147483647 entries while a single short text follows; the count must be checked against
  // the bytes left before it is used to size anything.
  huge.I32(0x7fffffff);
  huge.Text("a");
  tree.Set(kiv::String("IAPItemsPurchased"), huge.Record());
  profile_records::Writer negative;
  // A negative count must read as an empty list, not turn into a huge unsigned one.
  negative.I32(-4);
  tree.Set(kiv::String("TutorialCompletedChapters"), negative.Record());
  profile_records::Writer many;
  many.TextList(Texts({"t1", "t2", "t3", "t4", "t5"}));
  tree.Set(kiv::String("participatedTournamentEvents"), many.Record());
  profile_records::Writer cut;
  // The count of 1 is plausible, so this passes the first check and fails inside the entry. The
  // half-read entry is dropped, not kept with a default valueB.
  cut.I32(1);
  cut.Text("tle_1");
  cut.F32(1.0f);  // valueB is missing
  tree.Set(kiv::String("TournamentEventsData"), cut.Record());
  tree.Set(kiv::String("OnlinePlayerData"), RecordDB::Record::Binary("\x01\x09", 2));

  // The cap is shared state reached through a reference, so the old value is kept and put back
  // after the load. With a cap of 3, the list of five is shortened to t1, t2 and t3.
  const std::uint32_t cap = profile_records::MaxListEntries();
  profile_records::MaxListEntries() = 3;
  PlayerProfile p;
  // Damage in single records does not refuse the profile: the load returns true, and the affected
  // lists come out empty or shortened.
  ASSERT_TRUE(p.Load(tree));
  profile_records::MaxListEntries() = cap;
  EXPECT_TRUE(p.iapItemsPurchased.empty());
  EXPECT_TRUE(p.CompletedTutorialChapters().empty());
  EXPECT_EQ(p.participatedTournamentEvents, Texts({"t1", "t2", "t3"}));
  EXPECT_TRUE(p.tournamentEventsData.empty());
  EXPECT_FALSE(p.nickName.IsEmpty()) << "a damaged online name still gives the player a name";
  EXPECT_TRUE(log.Contains("[Profile] the record 'IAPItemsPurchased' is damaged"));
  EXPECT_TRUE(
      log.Contains("[Profile] the record 'participatedTournamentEvents' holds 5 entries; the first 3 are kept"));
  EXPECT_TRUE(log.Contains("[Profile] the record 'TournamentEventsData' is damaged"));
}

// No text table is loaded here, and the names begin with "Player". Equal seeds must give equal
// names.
TEST(PlayerProfileRecord, TheDefaultNickNameIsAFourDigitNumberPerSeed) {
  const kiv::String a = PlayerProfile::MakeDefaultNickName(12345);
  EXPECT_EQ(PlayerProfile::MakeDefaultNickName(12345), a);
  for (std::int32_t seed : {0, 1, -1, 12345, 0x7fffffff}) {
    const std::string name(PlayerProfile::MakeDefaultNickName(seed).View());
    // The prefix is checked with an assertion that ends the test, because the next line cuts off
    // its seven characters and parses the rest as a number.
    ASSERT_EQ(name.rfind("Player ", 0), 0u) << name;
    const int number = std::stoi(name.substr(7));
    EXPECT_GE(number, 1000) << seed;
    // The highest number is 9998, not 9999: the formula adds 1000 to a remainder of 8999, which is
    // at most 8998.
    EXPECT_LE(number, 9998) << seed;
  }
}

}  // namespace
