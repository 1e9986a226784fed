// The profile's side of the cloud saves: the summary of a stored record, progress saves that reach
// the registered cloud saver only with the cloud flag and enough free disk, the interface the
// auto-save works the profile through, and its hand-over and take-back.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <map>
#include <string>
#include <vector>

#include "Profile/CurrencyManager.h"
#include "Profile/MissionManager.h"
#include "Profile/ProfileAccess.h"
#include "Profile/ProfileManager.h"
#include "Profile/ProfileMarker.h"
#include "Profile/SaveSummary.h"
#include "ios/PlatformQueries.h"
#include "mirel/RecordDB.h"
#include "testkit/GameStage.h"

namespace {

// Records what the profile asks of the cloud saver.
class RecordingSaver : public ProfileCloudSaver {
 public:
  // Registering in the constructor means a saver has to be built before the manager whose calls it
  // should see. The tests declare it first, so it is also destroyed last and still receives the
  // calls made while the manager ends.
  RecordingSaver() { Register(this); }
  ~RecordingSaver() override { Unregister(this); }
  // The forced flag is folded into the text, so one string comparison checks both arguments:
  // Upload("Reason", true) is kept as "Reason forced", an unforced one as plain "Reason".
  void Upload(const kiv::String& reason, bool forced) override {
    uploads.push_back(std::string(reason.View()) + (forced ? " forced" : ""));
  }
  void RequestUpload(const kiv::String& reason) override { requested.push_back(std::string(reason.View())); }
  // Keeps the latest pointer, null included, so a test can tell an interface handed over from one
  // taken back.
  void SetProfileAccess(ProfileAccess* a) override { access = a; }
  void SetNextUploadDate(std::int64_t seconds) override { nextDate = seconds; }
  void DeleteCloudSaves() override {}

  std::vector<std::string> uploads;
  std::vector<std::string> requested;
  ProfileAccess* access = nullptr;
  std::int64_t nextDate = 0;
};

// Replaces the free disk space the game sees with a number each test can set, so the outcome does
// not depend on the machine running it.
class ProfileCloudTest : public testkit::GameStage {
 protected:
  void SetUp() override {
    // The provider reads freeDisk_ at each call, so a test may change the value midway. It
    // captures this fixture, which is why TearDown must put the previous provider back before the
    // fixture is gone.
    previous_ = ios::SetFreeDiskSpaceProvider([this] { return freeDisk_; });
  }
  void TearDown() override { ios::SetFreeDiskSpaceProvider(previous_); }

  // 4 GiB, far above the upload limit, so tests that do not care about disk space are not held
  // back by it. The cast comes before the shift because shifting a 32-bit int by 32 is undefined.
  std::uint64_t freeDisk_ = std::uint64_t{1} << 32;
  ios::FreeDiskSpaceProvider previous_;
};

TEST_F(ProfileCloudTest, ASummaryReadsItsRecordsLeniently) {
  RecordDB record;
  record.Set(kiv::String(SaveSummary::kLastSaveDateKey), RecordDB::Record::Int64(1767225600));
  record.Set(kiv::String(SaveSummary::kPlayTimeKey), RecordDB::Record::Int64(3600));
  record.Set(kiv::String("Currencies"), RecordDB::Record::String("many"));  // mistyped: 0
  // The missions' entries: star sets 0b111 and 0b011, and one whose progress is no int32.
  auto stars = std::make_shared<RecordDB>();
  // Stars are the set bits of the progress: 7 gives 3, 3 gives 2, and the float gives 0 although
  // its value is 3.0, which makes the 5 expected below.
  const std::pair<std::int32_t, RecordDB::Record> entries[] = {
      {0, RecordDB::Record::Int32(7)}, {7, RecordDB::Record::Int32(3)}, {8, RecordDB::Record::Float(3.0f)}};
  std::int32_t k = 0;
  for (const auto& [index, progress] : entries) {
    auto entry = std::make_shared<RecordDB>();
    entry->Set(kiv::String("MissionIndex"), RecordDB::Record::Int32(index));
    entry->Set(kiv::String("MissionProgress"), progress);
    // Entries are keyed by a running number, not by mission: indices 0, 7 and 8 are stored as
    // Mission_0, Mission_1 and Mission_2.
    stars->Set(kiv::String::Format("Mission_%d", k++), RecordDB::Record::Tree(entry));
  }
  record.Set(kiv::String(MissionManager::kSaveKey), RecordDB::Record::Tree(stars));
  const SaveSummary summary = SaveSummary::FromRecord(record);
  EXPECT_EQ(summary.lastSaveDate, 1767225600);
  EXPECT_EQ(summary.playTime, 3600);
  EXPECT_EQ(summary.rings, 0);
  EXPECT_EQ(summary.stars, 5);
  EXPECT_EQ(summary.version, 0);
  // Without counters the characters and buddies count 0; with them, theirs.
  EXPECT_EQ(summary.characters, 0);
  // The counter is a shared hook reached by reference, so it outlasts this test unless cleared. It
  // is set back to null below, and EXPECT rather than ASSERT in between lets a failed check still
  // reach that line.
  SaveSummary::CharacterCounter() = [](const RecordDB&) { return 4; };
  EXPECT_EQ(SaveSummary::FromRecord(record).characters, 4);
  SaveSummary::CharacterCounter() = nullptr;

  RecordDB stray;
  // An int32 where the missions' tree belongs must count as no stars rather than fail the whole
  // summary.
  stray.Set(kiv::String(MissionManager::kSaveKey), RecordDB::Record::Int32(9));  // no tree
  EXPECT_EQ(SaveSummary::FromRecord(stray).stars, 0);
}

// The save date: "LastSaveGameDate" when it exists (whatever its type), else "LastPlayedDate";
// the play time and the version only when typed as written.
TEST_F(ProfileCloudTest, ASummaryTakesItsDateFromTheLastSaveElseTheLastPlay) {
  struct Case {
    const char* name;
    bool saveDate;
    bool saveDateTyped;
    bool playedDate;
    std::int64_t expected;
  };
  // The third row is the subtle one: a save date stored as int32 still hides the played date, so
  // the result is 0 and not 200.
  const Case cases[] = {
      {"save date", true, true, true, 100},
      {"played date only", false, false, true, 200},
      {"save date mistyped", true, false, true, 0},
      {"neither", false, false, false, 0},
  };
  for (const Case& c : cases) {
    RecordDB record;
    if (c.saveDate)
      record.Set(kiv::String("LastSaveGameDate"),
                 c.saveDateTyped ? RecordDB::Record::Int64(100) : RecordDB::Record::Int32(100));
    if (c.playedDate) record.Set(kiv::String("LastPlayedDate"), RecordDB::Record::Int64(200));
    record.Set(kiv::String("TotalPlayTime"), RecordDB::Record::Int32(50));  // written as int64: 0
    record.Set(kiv::String("Version"), RecordDB::Record::Int32(204));
    const SaveSummary summary = SaveSummary::FromRecord(record);
    EXPECT_EQ(summary.lastSaveDate, c.expected) << c.name;
    EXPECT_EQ(summary.playTime, 0) << c.name;
    EXPECT_EQ(summary.version, 204) << c.name;
  }
}

TEST_F(ProfileCloudTest, AProgressSaveReachesTheCloudOnlyWithTheFlagAndMoreThanTenMiBFree) {
  struct Case {
    bool cloud;
    std::uint64_t freeDisk;
    bool uploads;
  };
  // The limit is exclusive: exactly kCloudMinFreeDisk bytes uploads nothing, one byte more does.
  // The last row has ample space, so only the missing flag can stop it.
  const Case cases[] = {
      {true, ProfileManager::kCloudMinFreeDisk + 1, true},
      {true, ProfileManager::kCloudMinFreeDisk, false},
      {false, std::uint64_t{1} << 32, false},
  };
  RecordingSaver saver;
  ProfileManager profiles;
  for (const Case& c : cases) {
    freeDisk_ = c.freeDisk;
    saver.uploads.clear();
    // The count must rise by one in every row: the local save happens whether or not the cloud is
    // reached.
    const std::int32_t saves = profiles.savesDone;
    profiles.SaveProgress(c.cloud, kiv::String("Reason"));
    EXPECT_EQ(profiles.savesDone, saves + 1);
    EXPECT_TRUE(ProfileMarker::Check(profiles.ProfileRecords()));
    EXPECT_EQ(saver.uploads, c.uploads ? std::vector<std::string>{"Reason forced"} : std::vector<std::string>{});
  }
}

TEST_F(ProfileCloudTest, TheLoadHandsTheSaverItsInterfaceTheKeptDateAndAPendingSave) {
  RecordingSaver saver;
  {
    {
      // An earlier start kept a cloud-save date and a pending cloud save.
      ProfileManager earlier;
      earlier.Load(nullptr);
      earlier.SetCloudSaveDate(1767312000);
      earlier.SetPendingCloudSave(true, kiv::String("LevelWon"));
      // Writes the date and the pending save to disk, so the next manager can learn them only from
      // the stored settings.
      earlier.Update();
    }
    // Drops whatever the earlier manager asked for, so the single "LevelWon" expected below must
    // come from the second load.
    saver.requested.clear();
    ProfileManager profiles;
    profiles.Load(nullptr);
    EXPECT_EQ(saver.access, &profiles.GetProfileAccess());
    EXPECT_EQ(saver.nextDate, 1767312000);
    EXPECT_EQ(saver.requested, std::vector<std::string>{"LevelWon"});

    // Calls go through the pointer the saver was given and are checked on the manager's own
    // settings, which shows that both work on the same state.
    saver.access->SetPendingCloudSave(false, kiv::String());
    EXPECT_FALSE(profiles.GetLocalSettings()->hasPendingCloudSave);
    saver.access->SetCloudSaveDate(1767398400);
    EXPECT_EQ(saver.access->GetCloudSaveDate(), 1767398400);
  }
  // The manager's end takes the interface back.
  EXPECT_EQ(saver.access, nullptr);
}

TEST_F(ProfileCloudTest, AStoredProfileLoadsBackOnlyWithItsMarker) {
  RecordingSaver saver;
  ProfileManager profiles;
  MissionManager missions;
  pugi::xml_document levelData;
  ASSERT_TRUE(
      levelData.load_string("<LevelData><StoryMode><Level index='0' name='a' location='mvl' type='Tutorial'/>"
                            "<Level index='4' name='b' location='mvl' type='Finite'/></StoryMode></LevelData>"));
  missions.LoadLevelData(levelData);
  // Makes the missions part of what the profile saves and loads; the stars below travel through
  // the record this way.
  profiles.GetProfile()->AddSavedPart(&missions);
  CurrencyManager& currency = profiles.GetProfile()->Currencies();
  // Three bits here and one in mission 4 make the 4 stars expected in the summary.
  missions.SetMissionStars(0, 0b111);
  missions.SetMissionStars(4, 0b001);
  currency.Earn(CurrencyManager::kSoftCurrency, 250, 0);
  profiles.GetProfile()->totalPlayTime = 77;
  RecordDB stored;
  profiles.GetProfileAccess().SaveToRecord(stored);
  EXPECT_EQ(profiles.GetSaveSummary().stars, 4);
  // The summary reads the soft currency from the currencies' own records.
  EXPECT_EQ(profiles.GetSaveSummary().rings, 250);
  EXPECT_EQ(SaveSummary::FromRecord(stored).rings, 250);

  // Everything stored is now changed, so the later load has to bring it back: stars go from 4 to
  // 1, the currency from 250 to 50, the play time from 77 to 5.
  missions.ResetProgress();
  missions.SetMissionStars(0, 0b001);
  currency.Spend(CurrencyManager::kSoftCurrency, 200, 0, false);
  profiles.GetProfile()->totalPlayTime = 5;
  RecordDB foreign;  // no marker: not one of our profiles
  foreign.Set(kiv::String(SaveSummary::kPlayTimeKey), RecordDB::Record::Int32(999));
  // The refusal must come before anything is applied: the play time stays 5 rather than 999, and
  // no upload follows.
  EXPECT_FALSE(profiles.GetProfileAccess().LoadFromRecord(foreign));
  EXPECT_EQ(profiles.GetProfile()->totalPlayTime, 5u);
  EXPECT_TRUE(saver.uploads.empty());

  EXPECT_TRUE(profiles.GetProfileAccess().LoadFromRecord(stored));
  EXPECT_EQ(missions.GetTotalStars(), 4);
  // The exact bits are compared as well as the total, since another split over the two missions
  // could also add up to 4.
  EXPECT_EQ(missions.GetMissionState(0)->stars, 0b111u);
  EXPECT_EQ(missions.GetMissionState(4)->stars, 0b001u);
  EXPECT_EQ(currency.GetAmount(CurrencyManager::kSoftCurrency), 250);
  EXPECT_EQ(profiles.GetProfile()->totalPlayTime, 77u);
  EXPECT_TRUE(profiles.GetProfile()->changed);
  // A loaded profile goes to the cloud at once.
  EXPECT_EQ(saver.uploads, std::vector<std::string>{"RemoteSaveLoad forced"});
}

}  // namespace
