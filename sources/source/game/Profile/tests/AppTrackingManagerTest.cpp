// The game tracking manager: the rows it builds from game events against the descriptor, the
// consent event, the "tracking" record (free-space rule, private file, restart), the parameter
// storage, purchases and play timers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Profile/AppTrackingManager.h"
#include "Profile/StoreManager.h"
#include "Profile/TrackingIds.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "mirel/RecordDB.h"
#include "mirel/RecordStorage.h"
#include "stream/AtomicFile.h"
#include "testkit/LogCapture.h"
#include "testkit/ScopedDocuments.h"

namespace {

// 10,485,760 bytes. A save needs strictly more than this, so the tests use the value itself and
// the value plus one.
constexpr std::uint64_t kTenMiB = 10ull * 1024 * 1024;

// The documents folder of the test and a free-space answer it sets.
class AppTrackingManagerTest : public ::testing::Test {
 protected:
  // The lambda reads freeSpace_ at each call, so a test changes the answer halfway through by
  // assigning the member.
  void SetUp() override {
    ios::ResetPlatformQueryCache();
    previous_ = ios::SetFreeDiskSpaceProvider([this] { return freeSpace_; });
  }
  void TearDown() override {
    // The installed lambda holds this, so the earlier provider has to be back before the fixture
    // is destroyed.
    ios::SetFreeDiskSpaceProvider(previous_);
    ios::ResetPlatformQueryCache();
  }
  // The name is appended without a separator, so the directory string has to end with one.
  std::string RecordPath() const { return std::string(ios::GetDocumentsDirectory()) + "tracking"; }
  // The result of the read is not checked here, so a caller asserts that the bytes are not empty
  // before comparing them.
  std::vector<std::uint8_t> RecordBytes() const {
    std::vector<std::uint8_t> bytes;
    kiv::stream::ReadWholeFile(RecordPath(), bytes);
    return bytes;
  }

  testkit::ScopedDocuments documents_;
  // 2 to the power 34 is 16 GiB, far above the limit, so saves go through unless a test lowers it.
  std::uint64_t freeSpace_ = 1ull << 34;
  ios::FreeDiskSpaceProvider previous_;
};

// GetText can answer null, which must not reach the std::string constructor; the placeholder also
// makes a failed comparison readable.
std::string Text(const vtotv3::Value& value) { return value.GetText() ? value.GetText() : "<sentinel>"; }

// Given values are never followed by a sentinel and then a value again.
bool SentinelsOnlyAtTheEnd(const std::vector<vtotv3::Value>& row) {
  // Once set, the flag stays set: value, value, sentinel passes, while value, sentinel, value
  // fails at the third element. A row of sentinels alone passes too.
  bool padding = false;
  for (const vtotv3::Value& value : row) {
    if (value.IsEmptySentinel())
      padding = true;
    else if (padding)
      return false;
  }
  return true;
}

// Counts given values wherever they stand. Only together with SentinelsOnlyAtTheEnd does a count
// of 5 mean that the first five places are filled.
std::size_t GivenValues(const std::vector<vtotv3::Value>& row) {
  std::size_t given = 0;
  for (const vtotv3::Value& value : row) given += value.IsEmptySentinel() ? 0 : 1;
  return given;
}

TEST_F(AppTrackingManagerTest, RowsFollowTheDescriptorAndPadOnlyAtTheirEnd) {
  AppTrackingManager manager;
  struct Case {
    const char* what;
    TrackingParams event;
    std::size_t given;            // values before the padding
    std::string note;             // the missing names
    std::size_t missingErrors;    // "not tracked" lines
    std::size_t extraWarnings;    // "unnecessary parameters" lines
    std::size_t unknownWarnings;  // "was not found" lines
  };
  TrackingParams complete;
  complete.eventId = 51817;
  complete.SetString("gift_source", "crm");
  complete.SetInt("item_amount01", 2);
  complete.SetInt("item_name01", 276815);
  complete.SetInt("soft_currency1_balance", 700);
  complete.SetInt("soft_currency1_earned", 50);
  // The copy has its own map but shares the values, so erasing a name here leaves the complete
  // event whole.
  TrackingParams missing = complete;
  missing.params.erase("item_name01");
  // Holds five entries again, as many as the complete event, with one name absent and one foreign.
  // Comparing counts would not tell them apart; the names have to be matched.
  TrackingParams both = missing;
  both.SetInt("screen_to", 3);
  TrackingParams unknown;
  unknown.eventId = 777;
  unknown.SetInt("anything", 1);
  // This id is known and takes no parameters. Its row is all padding like that of the unknown id,
  // but it must log no warning.
  TrackingParams empty;
  empty.eventId = 51933;
  const Case cases[] = {
      {"complete", complete, 5, "", 0, 0, 0},
      {"missing", missing, 5, "[item_name01 = 0 ]", 1, 0, 0},
      {"extra and missing", both, 5, "[item_name01 = 0 ]", 1, 1, 0},
      {"unknown id", unknown, 0, "", 0, 1, 1},
      {"no parameters", empty, 0, "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new capture for each case starts the counts at zero, so lines logged by one case are not
    // counted in the next.
    testkit::LogCapture log;
    std::string note;
    const std::vector<vtotv3::Value> row = manager.MakeRow(c.event, note);
    ASSERT_EQ(row.size(), AppTrackingManager::kRowSize);
    EXPECT_TRUE(SentinelsOnlyAtTheEnd(row));
    // A missing parameter still fills its place, so the events that lack item_name01 count five
    // given values as well.
    EXPECT_EQ(GivenValues(row), c.given);
    EXPECT_EQ(note, c.note);
    EXPECT_EQ(log.Count("[AppTrackingManager][E] Parameter 'item_name01' not tracked for event '51817'."),
              c.missingErrors);
    EXPECT_EQ(log.Count("unnecessary parameters"), c.extraWarnings);
    EXPECT_EQ(log.Count("was not found and cannot be tracked"), c.unknownWarnings);
  }
  // The values stand in the descriptor's order: the text first, the missing name's "0" third.
  std::string note;
  const std::vector<vtotv3::Value> row = manager.MakeRow(missing, note);
  EXPECT_EQ(Text(row[0]), "crm");
  EXPECT_EQ(row[1].GetInt32(), 2);
  // The filler is the text "0", although the same parameter is an integer when the event supplies
  // it.
  EXPECT_EQ(Text(row[2]), "0");
  EXPECT_EQ(row[3].GetInt32(), 700);
  EXPECT_EQ(row[4].GetInt32(), 50);
  // AddEvent logs the note and keeps the event.
  testkit::LogCapture log;
  manager.AddEvent(missing);
  EXPECT_EQ(log.Count("[AppTrackingManager][N] Add event: 51817 { [item_name01 = 0 ] }"), 1u);
  EXPECT_EQ(manager.AddedEventCount(), 1u);
}

TEST_F(AppTrackingManagerTest, MoreThan35ValuesAreCutAndABadDescriptorLeavesTheTableEmpty) {
  std::string params;
  // The names run from v100 to v136. Three digits throughout keep their alphabetical order equal
  // to their numeric order, so the value i belongs at index i.
  for (int i = 0; i < 37; ++i) {
    params += std::string(i ? "," : "") + "{\"p\":\"v" + std::to_string(100 + i) + "\"}";
  }
  AppTrackingManager wide("{\"events\":{\"9\":{\"params\":[" + params + "]}}}");
  TrackingParams event;
  event.eventId = 9;
  for (int i = 0; i < 37; ++i) event.SetInt("v" + std::to_string(100 + i), i);
  std::string note;
  const std::vector<vtotv3::Value> row = wide.MakeRow(event, note);
  ASSERT_EQ(row.size(), 35u);
  // Index 34 holds the value of v134, the last that fits; v135 and v136 are cut. The cut takes the
  // end of the descriptor's list and leaves no room for padding.
  EXPECT_EQ(row[34].GetInt32(), 34);
  EXPECT_EQ(GivenValues(row), 35u);

  struct Bad {
    const char* text;
    const char* message;
  };
  // The first text does not parse, the second parses but has no events, and each has its own
  // message. Construction succeeds both times. The default descriptor knows 51817, so the null
  // answer shows that it does not stand in for a bad one.
  for (const Bad& bad : {Bad{"not json", "Please add setup file"}, Bad{"{\"other\":{}}", "Please add correct setup"}}) {
    testkit::LogCapture log;
    AppTrackingManager manager(bad.text);
    EXPECT_EQ(log.Count(bad.message), 1u);
    EXPECT_EQ(manager.DescriptorNames(51817), nullptr);
  }
}

TEST_F(AppTrackingManagerTest, ConsentStatusIsSentAndKeptInTheRecord) {
  // Pairs of consent status and the value sent for it. Status 7 is sent like 0, yet the record has
  // to keep the 7 itself.
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {0, 404994}, {7, 404994}, {1, 401630}, {2, 401631}, {3, 404993}};
  // All cases share one documents folder, so each manager starts from the status the case before
  // it left and must overwrite it.
  for (const auto& [status, sent] : cases) {
    SCOPED_TRACE(status);
    {
      // The block ends this manager before the next one reads the record. The test never calls
      // SaveRecord, so the status must reach the file without it.
      AppTrackingManager manager;
      manager.Init({}, nullptr);
      manager.TrackConsentStatus(status);
      ASSERT_FALSE(manager.AddedEvents().empty());
      // Takes the newest event, so anything added earlier, during Init, does not disturb the
      // check.
      const TrackingParams& event = manager.AddedEvents().back();
      EXPECT_EQ(event.eventId, AppTrackingManager::kConsentEvent);
      ASSERT_NE(event.Find("consent_status"), nullptr);
      EXPECT_EQ(event.Find("consent_status")->GetInt32(), sent);
    }
    AppTrackingManager next;
    next.Init({}, nullptr);
    EXPECT_EQ(next.TrackingAuthorized(), status);
  }
}

TEST_F(AppTrackingManagerTest, TheRecordIsWrittenOnlyAboveTenMiBPrivatelyAndSurvivesARestart) {
  {
    AppTrackingManager manager;
    manager.Init({}, nullptr);
    EXPECT_TRUE(manager.FirstLaunch() == false) << "cleared by the launch signal";
    TrackingParams parked;
    parked.SetInt("level", 4);
    parked.SetValue("ratio", 0.5f);
    parked.SetString("source", "crm");
    // Put into the map directly because TrackingParams has no setter for a boolean. It is the one
    // of the four values that the storage leaves out.
    parked.params["flag"] = std::make_shared<vtotv3::Value>(true);
    manager.StoreParams("single_mission", parked);
    manager.OnPurchaseResult(PurchaseRecord{"gems", "t1"}, 0, kiv::String(), 0);

    // Space was plentiful until now, so the absent file also shows that Init, StoreParams and
    // OnPurchaseResult do not write the record themselves.
    freeSpace_ = kTenMiB;
    manager.SaveRecord();
    EXPECT_FALSE(std::filesystem::exists(RecordPath())) << "exactly 10 MiB free: nothing written";
    freeSpace_ = kTenMiB + 1;
    manager.SaveRecord();
    const std::vector<std::uint8_t> written = RecordBytes();
    ASSERT_FALSE(written.empty());
    struct stat file {};
    ASSERT_EQ(::stat(RecordPath().c_str(), &file), 0);
    // The mask drops the file type bits that st_mode also carries. 0600 lets only the owner read
    // and write the file, and 0700 below lets only the owner enter the folder.
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    struct stat folder {};
    ASSERT_EQ(::stat(ios::GetDocumentsDirectory(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);

    // A later save with too little space leaves the file as it was.
    manager.OnPurchaseResult(PurchaseRecord{"gems", "t2"}, 0, kiv::String(), 0);
    // The space stays at the limit until the block ends, so a save during destruction could not
    // write the second purchase either.
    freeSpace_ = kTenMiB;
    manager.SaveRecord();
    EXPECT_EQ(RecordBytes(), written);
  }
  AppTrackingManager restarted;
  restarted.Init({}, nullptr);
  // Two purchases were counted in memory, but only the first was there when the file was written.
  EXPECT_EQ(restarted.PurchaseCount(), 1);
  TrackingParams loaded;
  restarted.LoadStoredParams("single_mission", loaded);
  ASSERT_EQ(loaded.params.size(), 3u) << "the boolean is not stored";
  EXPECT_EQ(loaded.Find("level")->GetInt32(), 4);
  EXPECT_EQ(loaded.Find("ratio")->GetFloat(), 0.5f);
  EXPECT_STREQ(loaded.Find("source")->GetText(), "crm");
  EXPECT_EQ(loaded.Find("flag"), nullptr);
  // The record is enciphered with the built-in key: another key does not read it.
  RecordDB other;
  // Name, storage type and cipher mode match the manager's record. Only the key differs, so the
  // failed lookup can be put down to the key alone.
  other.name = "tracking";
  other.storageType = RecordDB::kStorageBinary;
  other.cipherMode = RecordDB::kCipherXtea;
  other.cipherKey = "another key";
  other.GetStorage().Load(other);
  EXPECT_NE(other.Find("purchase_count").type, RecordDB::kInt32);
}

TEST_F(AppTrackingManagerTest, StoredParametersThatAreNotAnObjectOfObjectsAreDropped) {
  // In order: a list as the root, a number where an object belongs, text that does not parse, one
  // good entry beside a bad one, and a name containing a NUL character. The fourth shows that a
  // single bad entry drops the whole storage, the good entry included.
  for (const char* text :
       {"[1,2]", "{\"pilvo_message\":3}", "not json", "{\"a\":{\"b\":1},\"c\":[]}", "{\"a\\u0000\":{\"b\":1}}"}) {
    SCOPED_TRACE(text);
    // Builds the record by hand with the name, type, cipher mode and key the manager uses, so that
    // Init reads it as its own.
    RecordDB record;
    record.name = "tracking";
    record.storageType = RecordDB::kStorageBinary;
    record.cipherMode = RecordDB::kCipherXtea;
    record.cipherKey = kiv::String(std::string_view(kiv::PlatformConfig::Instance().trackingRecordKey));
    record.Set("params_storage", RecordDB::Record::String(text));
    record.Set("purchase_count", RecordDB::Record::Int32(6));
    ASSERT_TRUE(kiv::stream::MakePrivateFolder(ios::GetDocumentsDirectory()));
    ASSERT_TRUE(record.GetStorage().Save(record));
    testkit::LogCapture log;
    AppTrackingManager manager;
    manager.Init({}, nullptr);
    EXPECT_EQ(manager.ParamsStorage(), "");
    EXPECT_EQ(log.Count("[AppTrackingManager][W] The stored parameters"), 1u);
    EXPECT_EQ(manager.PurchaseCount(), 6) << "the other records are read";
    // Starts with one entry to show that loading from the dropped storage neither adds to the
    // target nor clears it.
    TrackingParams target;
    target.SetInt("kept", 1);
    manager.LoadStoredParams("pilvo_message", target);
    EXPECT_EQ(target.params.size(), 1u);
    // Storing starts a fresh object.
    manager.StoreParams("k", target);
    manager.RemoveStoredParams("k");
    // Removing the last entry leaves an empty object with the writer's line end, not the empty
    // string that stands for dropped storage.
    EXPECT_EQ(manager.ParamsStorage(), "{}\n");
  }
}

TEST_F(AppTrackingManagerTest, AStoredNumberBeyondTheFloatRangeIsLeftOutAndTheStorageStaysReadable) {
  AppTrackingManager manager;
  // 1e300 fits a double but not a float, whose maximum is about 3.4e38. Converted, it would become
  // infinity, which JSON cannot express, so storing it again would make the text unreadable. The
  // second load below checks that round trip.
  manager.SetParamsStorage("{\"m\":{\"big\":1e300,\"ok\":2.5}}");
  TrackingParams loaded;
  manager.LoadStoredParams("m", loaded);
  ASSERT_EQ(loaded.params.size(), 1u);
  EXPECT_EQ(loaded.params.begin()->first, "ok");
  manager.StoreParams("m", loaded);
  TrackingParams again;
  manager.LoadStoredParams("m", again);
  EXPECT_EQ(again.params.size(), 1u) << manager.ParamsStorage();
}

TEST_F(AppTrackingManagerTest, PurchasesAreSignalledInTheNextActiveFrame) {
  AppTrackingManager manager;
  std::vector<std::pair<std::string, std::int32_t>> heard;
  // Declared after the manager and the list, so it disconnects before either of them is destroyed.
  kiv::ScopedConnection connection = manager.Hub().sigPurchase.Connect(
      [&](const PurchaseRecord& record, std::int32_t count) { heard.emplace_back(record.productId.CStr(), count); });
  PurchaseRecord restored{"gems", "t1"};
  // A purchase marked this way is still signalled, but the count sent with it stays 0.
  restored.notCounted = true;
  manager.OnPurchaseResult(restored, 0, kiv::String(), 0);
  manager.OnPurchaseResult(PurchaseRecord{"coins", "t2"}, 3, kiv::String(), 0);  // failed: ignored
  manager.Update(16);
  EXPECT_EQ(heard, (std::vector<std::pair<std::string, std::int32_t>>{{"gems", 0}}));
  manager.Update(16);
  EXPECT_EQ(heard.size(), 1u) << "once";

  manager.OnPause();
  // Accepted and counted during the pause; only the signal is held back until an active frame.
  manager.OnPurchaseResult(PurchaseRecord{"coins", "t3"}, 0, kiv::String(), 0);
  manager.Update(16);
  EXPECT_EQ(heard.size(), 1u) << "waits while paused";
  manager.OnResume();
  manager.Update(16);
  ASSERT_EQ(heard.size(), 2u);
  // The count is 1 after three results: the restored one is not counted, and the one with result 3
  // failed.
  EXPECT_EQ(heard[1], std::make_pair(std::string("coins"), 1));

  // The store's purchase results reach a manager that was started.
  StoreManager store;
  // Init comes after the store is built, because the manager has to find the store to listen to
  // it.
  manager.Init({}, nullptr);
  // Read after Init, which can load a saved count. Only the growth is compared, and growth by
  // exactly one also shows that the manager is registered once.
  const std::int32_t counted = manager.PurchaseCount();
  store.PurchaseListeners().ForEach([](PurchaseListener* listener) {
    listener->OnPurchaseResult(PurchaseRecord{"pack", "t4"}, 0, kiv::String(), 0);
  });
  EXPECT_EQ(manager.PurchaseCount(), counted + 1);
}

TEST_F(AppTrackingManagerTest, TimersAdvanceOnlyWhenStoredAndRunning) {
  AppTrackingManager manager;
  // An unknown name gets a timer the manager does not store, so it stays at 0 even after it is
  // unpaused below.
  const std::shared_ptr<PlayTimer> unknown = manager.GetTimer("nobody");
  manager.ResetTimer("loading_time_spent");
  const std::shared_ptr<PlayTimer> loading = manager.GetTimer("loading_time_spent");
  manager.Update(500);
  EXPECT_EQ(loading->seconds, 0.0) << "made paused";
  loading->paused = false;
  unknown->paused = false;
  manager.Update(500);
  manager.Update(250);
  // Update takes milliseconds: 500 + 250 gives 0.75 seconds. The first 500 fell while the timer
  // was still paused.
  EXPECT_DOUBLE_EQ(loading->seconds, 0.75);
  EXPECT_EQ(unknown->seconds, 0.0);
  EXPECT_EQ(manager.GetTimer("nobody")->seconds, 0.0);
  // A reset leaves the old holder's timer behind.
  manager.ResetTimer("loading_time_spent");
  // The reset stored a new timer, which starts paused like the first. The old one is still
  // unpaused but no longer advances, so it keeps 0.75 while the new one reaches 1.0.
  manager.GetTimer("loading_time_spent")->paused = false;
  manager.Update(1000);
  EXPECT_DOUBLE_EQ(loading->seconds, 0.75);
  EXPECT_DOUBLE_EQ(manager.GetTimer("loading_time_spent")->seconds, 1.0);
}

// Buddy 10 and 11, character 8 and 9, and item 3 and 4 lie on either side of their table's end.
// Screen 1 is a gap inside the range: a real screen without an id.
TEST(TrackingIdsTest, TablesGiveZeroOutsideTheirKeys) {
  EXPECT_EQ(TrackingIdOfScreen(3), 280126);
  EXPECT_EQ(TrackingIdOfScreen(1), 0);
  EXPECT_EQ(TrackingIdOfScreen(8), 111830);
  EXPECT_EQ(TrackingIdOfBuddy(10), 276804);
  EXPECT_EQ(TrackingIdOfBuddy(11), 0);
  EXPECT_EQ(TrackingIdOfCharacter(8), 276797);
  EXPECT_EQ(TrackingIdOfCharacter(9), 0);
  EXPECT_EQ(TrackingIdOfCharacter(-1), 0);
  EXPECT_EQ(TrackingIdOfItem(1), 276818);
  EXPECT_EQ(TrackingIdOfItem(3), 276817);
  EXPECT_EQ(TrackingIdOfItem(4), 0);
}

}  // namespace
