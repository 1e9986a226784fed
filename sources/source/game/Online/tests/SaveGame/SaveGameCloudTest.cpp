// The save-game library against the back end's cloud storage: the first upload and the quota, slot
// choice, the table of contents, listings, restores (by listing and by key), customer-care saves,
// busy workers and their names, and failures that must change nothing local.
#include <gtest/gtest.h>

#include "testkit/TournamentDefFixture.h"
#include "Profile/PlayerProfile.h"
#include "SaveGameCloudFixture.h"
#include "mirel/RecordDB.h"
#include "stream/MemoryStream.h"

namespace save_test {
namespace {

// Exercises saving, uploading, listing and restoring through the fixture's save manager, with
// cloud objects either uploaded by the manager or planted directly to imitate another device. An
// upload first commits the local file, then stores it as Base64 under a slot key and records it in
// a table of contents, which listings and restores read back. Tests compare the bytes of the
// target, backup and temporary files before and after a call, since a failed restore must leave
// the first two alone and none of the rest behind. The last tests send serialized tournament
// records along the same path. The date below is the fixture's server date in Unix seconds, so the
// two must change together.
constexpr std::int64_t kServerDate = 1767225600;  // the back end's Date

// A table of contents of entries key<i> with the given dates (their uploader the 16 bytes).
std::string TocWith(const std::vector<std::int64_t>& dates, const std::string& uploader) {
  Json::Value root(Json::objectValue);
  // Position i becomes key i + 1, so dates {500, 100} give key1 the date 500 and key2 the date
  // 100. With no dates the "TOC" member is not created and the text holds an empty object.
  for (std::size_t i = 0; i < dates.size(); ++i) {
    const std::string key = SaveGameManager::kSaveKeyPrefix + std::to_string(i + 1);
    Json::Value entry(Json::objectValue);
    // Dates are stored as decimal text rather than JSON numbers, the form the upload itself
    // writes.
    entry["Date"] = std::to_string(dates[i]);
    entry["Description"] = "old " + std::to_string(i + 1);
    entry["TavikFileKey"] = key;
    entry["VTUID"] = uploader;
    entry["Version"] = "1";
    root["TOC"][key] = entry;
  }
  return vtwebtools::JsonWriter::CompactText(root);
}

// A missing table of contents is not an error for an upload: it counts as having no slots yet. The
// quota then decides, so the same chunk is refused with 0 remaining and becomes key1 with 3
// remaining.
TEST_F(SaveGameCloudTest, TheFirstUploadNeedsQuotaAndMakesTheFirstSlot) {
  const std::vector<std::uint8_t> chunk = Payload(20, 3000);
  // No table of contents and no quota left: nothing is written.
  storage_->SetQuota(Me(), 5, 0, 5);
  EXPECT_EQ(Upload({chunk}), SaveGameManager::kNoQuota);
  EXPECT_EQ(Stored(SaveGameManager::kTocKey), "<none>");
  EXPECT_EQ(Stored("$savegamelib.objects.key1"), "<none>");
  // The committed file stays committed.
  std::int32_t code = -1;
  // The local commit comes before the cloud step, so a refused upload must still leave a file that
  // loads.
  Load("savefile.dat", 1, code);
  EXPECT_EQ(code, 0);

  storage_->SetQuota(Me(), 5, 3, 5);
  ASSERT_EQ(Upload({chunk}, "first"), 0);
  // The cloud object is the local file's own bytes in Base64, still keyed for the user who wrote
  // it. That is why the table of contents has to name the uploader: a restore on another device
  // needs that identifier to read the chunks.
  EXPECT_EQ(Stored("$savegamelib.objects.key1"), Base64(FileText("savefile.dat")));
  // The table of contents is compact, with its members in name order, and one line.
  const std::string text = Stored(SaveGameManager::kTocKey);
  const NyraDeviceId me = LocalUser();
  // The date is the back end's and not the device clock's, which is what makes an exact comparison
  // of the whole text possible.
  EXPECT_EQ(text, "{\"TOC\":{\"$savegamelib.objects.key1\":{\"Date\":\"" + std::to_string(kServerDate) +
                      "\",\"Description\":\"first\",\"TavikFileKey\":\"$savegamelib.objects.key1\",\"VTUID\":\"" +
                      Base64(me.id, 16) + "\",\"Version\":\"1\"}}}\n");
}

TEST_F(SaveGameCloudTest, AQuotaWithoutAnIntegerRemainingRefusesTheUpload) {
  Json::Value profile(Json::objectValue);
  // The remaining count is the text "3", not the integer 3. It is not converted, so the upload
  // ends as if nothing remained.
  profile["@quota"]["@savegamelib"]["remaining"] = "3";
  storage_->PutProfile(Me(), profile);
  EXPECT_EQ(Upload({Payload(21, 100)}), SaveGameManager::kNoQuota);
  EXPECT_EQ(Stored(SaveGameManager::kTocKey), "<none>");
}

TEST_F(SaveGameCloudTest, FullSlotsOrNoQuotaReuseTheOldestEntry) {
  const std::string other = Base64(std::string(16, 'x'));
  struct Case {
    const char* what;
    std::vector<std::int64_t> dates;
    std::int64_t remaining;
    int reused;  // 1-based
  };
  // The smallest date loses its slot. In the first case 100 is the second date, so key2 is reused;
  // in the second 200 is the fourth, so key4 is reused although a fifth slot is unused, because no
  // quota remains. In the third case key1 and key2 both hold 100 and the later one, key2, is
  // taken.
  for (const Case& c : {Case{"five entries", {500, 100, 300, 200, 400}, 3, 2},
                        Case{"four entries, no quota", {500, 400, 300, 200}, 0, 4},
                        Case{"equal dates: the later key", {100, 100, 300, 200, 400}, 3, 2}}) {
    SCOPED_TRACE(c.what);
    storage_->SetQuota(Me(), 5, c.remaining, 5);
    // Writing the table afresh discards the previous case's result, so each case chooses among its
    // own dates.
    Put(SaveGameManager::kTocKey, TocWith(c.dates, other));
    ASSERT_EQ(Upload({Payload(22, 200)}, c.what), 0);
    const Json::Value toc = StoredToc()["TOC"];
    // An unchanged size shows that the old entry was replaced and no entry was added beside it.
    ASSERT_EQ(toc.size(), c.dates.size());
    const std::string key = SaveGameManager::kSaveKeyPrefix + std::to_string(c.reused);
    EXPECT_EQ(toc[key]["Date"].asString(), std::to_string(kServerDate));
    EXPECT_EQ(toc[key]["Description"].asString(), c.what);
    EXPECT_EQ(toc[key]["TavikFileKey"].asString(), key);
    // The planted uploader was sixteen 'x' bytes. It has to change together with the object,
    // because the new file is keyed for the local user and the old identifier would no longer open
    // it.
    EXPECT_EQ(toc[key]["VTUID"].asString(), Base64(LocalUser().id, 16));
    EXPECT_EQ(Stored(key), Base64(FileText("savefile.dat")));
    // The entries that were not chosen must come through the rewrite of the table with their dates
    // intact.
    for (std::size_t i = 0; i < c.dates.size(); ++i) {
      if (static_cast<int>(i) + 1 == c.reused) continue;
      EXPECT_EQ(toc[SaveGameManager::kSaveKeyPrefix + std::to_string(i + 1)]["Date"].asString(),
                std::to_string(c.dates[i]));
    }
  }
}

// The table is built so that each entry differs in one respect: key1 has no uploader, key2 has a
// date far too long for 32 bits, and key3 has a date that does not start with a digit and an
// uploader of 4 bytes.
TEST_F(SaveGameCloudTest, AListingDropsAnEntryWithoutUploaderButCountsIt) {
  Json::Value root(Json::objectValue);
  const std::uint8_t id[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
  root["TOC"]["$savegamelib.objects.key2"]["Date"] = "1767225600123456789012345678901234567890";
  root["TOC"]["$savegamelib.objects.key2"]["Description"] = "two";
  root["TOC"]["$savegamelib.objects.key2"]["TavikFileKey"] = "$savegamelib.objects.key2";
  root["TOC"]["$savegamelib.objects.key2"]["VTUID"] = Base64(id, 16);
  root["TOC"]["$savegamelib.objects.key1"]["Date"] = "12x";
  root["TOC"]["$savegamelib.objects.key1"]["TavikFileKey"] = "$savegamelib.objects.key1";
  root["TOC"]["$savegamelib.objects.key3"]["Date"] = "x12";
  root["TOC"]["$savegamelib.objects.key3"]["TavikFileKey"] = "$savegamelib.objects.key3";
  root["TOC"]["$savegamelib.objects.key3"]["VTUID"] = Base64(id, 4);
  Put(SaveGameManager::kTocKey, vtwebtools::JsonWriter::CompactText(root));
  std::int32_t count = -1;
  SaveGameManager::Results list;
  ASSERT_EQ(saves_->GetCloudSaves(count, list, false, {}, nullptr), 0);
  // The count is the number of entries in the table, not the size of the list: key1 is counted but
  // left out. Code that walks the results must therefore use the list's own size, here 2.
  EXPECT_EQ(count, 3);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->GetKey(), "$savegamelib.objects.key2");
  EXPECT_EQ(list[0]->description, "two");
  // The leading digits as a 32-bit value, whatever the text's length.
  std::uint32_t expected = 0;
  // Unsigned arithmetic wraps modulo 2^32 at each digit, which is the result the listing must
  // match. By this rule the text "4294967296" would give 0.
  for (char c : std::string("1767225600123456789012345678901234567890")) expected = expected * 10 + (c - '0');
  // The wrapped value is widened from an unsigned type, so a date with its top bit set stays
  // positive.
  EXPECT_EQ(list[0]->date, static_cast<std::int64_t>(expected));
  EXPECT_EQ(std::memcmp(list[0]->uploader.id, id, 16), 0);
  // "x12" has no leading digits, so the date is 0; the digits after the letter are not searched
  // for.
  EXPECT_EQ(list[1]->date, 0);
  // A short identifier is padded with zero bytes.
  const std::uint8_t shortId[16] = {9, 8, 7, 6};
  EXPECT_EQ(std::memcmp(list[1]->uploader.id, shortId, 16), 0);
  // Without a table of contents the listing answers 404.
  ASSERT_EQ(tavik_->DeleteData(SaveGameManager::kTocKey, 20, false, {}, nullptr), 0);
  // The storage service's HTTP status comes back unchanged as the result code. A missing table is
  // thus told apart from one that is present but cannot be parsed, which gives kTocUnreadable.
  EXPECT_EQ(saves_->GetCloudSaves(count, list, false, {}, nullptr), 404);
}

TEST_F(SaveGameCloudTest, ARestoreRekeysASecondDevicesSaveForTheLocalUser) {
  const std::uint8_t device[16] = {0xde, 0xad, 0xbe, 0xef, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::vector<std::uint8_t> a = Payload(30, 4000), b = Payload(31, 9000, false);
  // The same 16 bytes key the file here and name the uploader in the table on the next line. If
  // the two differed, the restore would try to read the chunks with the wrong key.
  Put("$savegamelib.objects.key1", Base64(FileKeyedWith(device, {a, b})));
  Put(SaveGameManager::kTocKey, TocWith({kServerDate}, Base64(device, 16)));
  // A local save must exist beforehand, or there would be nothing for the restore to move into the
  // backup file.
  ASSERT_EQ(Save({Payload(32, 100)}), 0);
  const std::string previous = FileText("savefile.dat");

  std::int32_t count = 0;
  SaveGameManager::Results list;
  ASSERT_EQ(saves_->GetCloudSaves(count, list, false, {}, nullptr), 0);
  ASSERT_EQ(list.size(), 1u);
  Completion restore;
  // The slot given to the completion has to match the worker the call uses, because the completion
  // reads that slot's worker name and waits for that slot to end. These tests use 0 for listings,
  // 1 for uploads and 2 for restores.
  ASSERT_EQ(saves_->RestoreCloudSave("savefile.dat", list[0].get(), true, restore.Callback(*saves_, 2), this), 0);
  ASSERT_TRUE(restore.Wait());
  EXPECT_EQ(restore.code, 0);
  EXPECT_EQ(restore.kind, SaveGameManager::kKindRestore);
  EXPECT_EQ(restore.workerName, "RestoreCloudSave Thread");
  EXPECT_TRUE(restore.results.empty());
  std::int32_t code = -1;
  // Load is given no device key, so getting both chunks back shows that the restored file is no
  // longer tied to the second device.
  auto chunks = Load("savefile.dat", 2, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(chunks, (std::vector<std::vector<std::uint8_t>>{a, b}));
  EXPECT_EQ(FileText(SaveGameManager::kBackupFile), previous);
  EXPECT_FALSE(Exists(SaveGameManager::kDownloadFile));

  // By key, into another file.
  ASSERT_EQ(saves_->RestoreCloudSaveByKey("other.dat", 20, "$savegamelib.objects.key1"), 0);
  chunks = Load("other.dat", 2, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(chunks, (std::vector<std::vector<std::uint8_t>>{a, b}));
  // The table lists key1 alone. A key it does not list gives the same code as a table that cannot
  // be read, so callers cannot tell the two apart from the code.
  EXPECT_EQ(saves_->RestoreCloudSaveByKey("other.dat", 20, "$savegamelib.objects.key4"),
            SaveGameManager::kTocUnreadable);
  EXPECT_EQ(saves_->RestoreCloudSave("other.dat", nullptr, false, {}, nullptr), SaveGameManager::kMissingArgument);
}

TEST_F(SaveGameCloudTest, AChunkFailingMidRestoreLeavesTheLocalFilesAsTheyWere) {
  const std::uint8_t device[16] = {1};
  std::string file = FileKeyedWith(device, {Payload(40, 3000), Payload(41, 3000)});
  // The second chunk's last cipher word is damaged.
  file[file.size() - 6] ^= 0x55;
  Put("$savegamelib.objects.key1", Base64(file));
  Put(SaveGameManager::kTocKey, TocWith({kServerDate}, Base64(device, 16)));
  // Two saves are needed: the second pushes the first into the backup file, so both files exist
  // and can be compared afterwards.
  ASSERT_EQ(Save({Payload(42, 100)}), 0);
  ASSERT_EQ(Save({Payload(43, 100)}), 0);
  const std::string target = FileText("savefile.dat"), backup = FileText(SaveGameManager::kBackupFile);
  const std::int32_t code = saves_->RestoreCloudSaveByKey("savefile.dat", 20, "$savegamelib.objects.key1");
  // Either code is accepted for the damaged chunk. What the test holds fixed is the state of the
  // files, not which of the two checks notices first.
  EXPECT_TRUE(code == -10 || code == -7) << code;
  EXPECT_EQ(FileText("savefile.dat"), target);
  EXPECT_EQ(FileText(SaveGameManager::kBackupFile), backup);
  EXPECT_FALSE(Exists(SaveGameManager::kTempFile));
  EXPECT_FALSE(Exists(SaveGameManager::kDownloadFile));
  // Both passes are closed: the next save works.
  EXPECT_EQ(Save({Payload(44, 100)}), 0);
}

TEST_F(SaveGameCloudTest, ARestoreWhoseTrailerDoesNotMatchItsChunksLeavesTheSaveAndItsBackup) {
  const std::uint8_t device[16] = {7};
  const std::string one = FileKeyedWith(device, {Payload(60, 500)});
  // The file is taken by value, so one good file can serve several cases. The old count is cut off
  // before the new one is appended, which keeps the length the same and changes the trailer alone.
  const auto withTrailer = [](std::string file, std::uint32_t count) {
    file.resize(file.size() - 4);
    savegame::AppendWord(file, count);
    return file;
  };
  struct Case {
    const char* name;
    std::string file;
  };
  // Read as a signed 32-bit number, 0xffffffff is -1. In the fourth case, 9 bytes are cut and the
  // helper then drops 4 more before adding its own 4, so the chunk has lost 9 of its bytes and its
  // stated length reaches past the trailer. In the last case a count of 0 does agree with the
  // chunks held, yet a file without chunks is still refused.
  const Case cases[] = {
      {"a negative count", withTrailer(one, 0xffffffffu)},
      {"a count of 0 after a chunk", withTrailer(one, 0)},
      {"a count beyond the chunks held", withTrailer(one, 5)},
      {"a chunk running into the trailer", withTrailer(one.substr(0, one.size() - 9), 1)},
      {"no chunk: the zero trailer alone", std::string(4, '\0')},
  };
  Put(SaveGameManager::kTocKey, TocWith({kServerDate}, Base64(device, 16)));
  ASSERT_EQ(Save({Payload(61, 100)}), 0);
  ASSERT_EQ(Save({Payload(62, 100)}), 0);
  const std::string target = FileText("savefile.dat"), backup = FileText(SaveGameManager::kBackupFile);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The table stays as it is and the object under key1 changes, so the entry listed below names
    // the file of this case.
    Put("$savegamelib.objects.key1", Base64(c.file));
    std::int32_t count = 0;
    SaveGameManager::Results list;
    ASSERT_EQ(saves_->GetCloudSaves(count, list, false, {}, nullptr), 0);
    ASSERT_EQ(list.size(), 1u);
    // Both ways into a restore, by listed entry and by key, must end in the same code and leave
    // the same files behind.
    EXPECT_EQ(saves_->RestoreCloudSave("savefile.dat", list[0].get(), false, {}, nullptr),
              SaveGameManager::kChunkCountDiffers);
    EXPECT_EQ(saves_->RestoreCloudSaveByKey("savefile.dat", 20, "$savegamelib.objects.key1"),
              SaveGameManager::kChunkCountDiffers);
    EXPECT_EQ(FileText("savefile.dat"), target);
    EXPECT_EQ(FileText(SaveGameManager::kBackupFile), backup);
    EXPECT_FALSE(Exists(SaveGameManager::kTempFile));
    EXPECT_FALSE(Exists(SaveGameManager::kDownloadFile));
  }
  // The passes are closed: the next save works.
  EXPECT_EQ(Save({Payload(63, 100)}), 0);
}

TEST_F(SaveGameCloudTest, RestoresAfterTheServerExpiredTheTokensAuthoriseAgain) {
  const std::vector<std::uint8_t> chunk = Payload(70, 2000);
  storage_->SetQuota(Me(), 5, 5, 5);
  ASSERT_EQ(Upload({chunk}), 0);
  std::int32_t count = 0;
  SaveGameManager::Results list;
  ASSERT_EQ(saves_->GetCloudSaves(count, list, false, {}, nullptr), 0);
  ASSERT_EQ(list.size(), 1u);
  // Repeating the expiry shows that a token obtained by renewal can itself be renewed. The listing
  // made before the first expiry stays usable, since its entry names the save and does not depend
  // on the token.
  for (int restore = 0; restore < 3; ++restore) {
    SCOPED_TRACE(restore);
    // The server drops every token of the player: the stored one is refused (401) and a new grant
    // brings the save.
    backend_.ExpireTokens(Me());
    const std::size_t grants = backend_.Hits("/authorize");
    EXPECT_EQ(saves_->RestoreCloudSave("savefile.dat", list[0].get(), false, {}, nullptr), 0);
    // Exactly one more authorisation is expected: fewer would mean the refused token was not
    // replaced, more would mean that the restore asks again for requests the new token already
    // covers.
    EXPECT_EQ(backend_.Hits("/authorize"), grants + 1);
    std::int32_t code = -1;
    EXPECT_EQ(Load("savefile.dat", 1, code), (std::vector<std::vector<std::uint8_t>>{chunk}));
    EXPECT_EQ(code, 0);
  }
}

TEST_F(SaveGameCloudTest, AMalformedTableOfContentsReachesTheCallbackAndChangesNothingLocal) {
  ASSERT_EQ(Save({Payload(50, 100)}), 0);
  const std::string target = FileText("savefile.dat");
  backend_.FailUnder("/data/", testkit::OnlineBackEnd::Fault::MalformedJson());
  Completion listing;
  // The count starts at 7 so that the 0 checked after the call can be seen to come from the call
  // itself, before the worker reports anything.
  std::int32_t count = 7;
  SaveGameManager::Results list;
  ASSERT_EQ(saves_->GetCloudSaves(count, list, true, listing.Callback(*saves_, 0), this), 0);
  EXPECT_EQ(count, 0);
  ASSERT_TRUE(listing.Wait());
  EXPECT_EQ(listing.code, SaveGameManager::kTocUnreadable);
  EXPECT_EQ(listing.kind, SaveGameManager::kKindList);
  EXPECT_EQ(listing.workerName, "GetCloudSaves Thread");
  EXPECT_TRUE(list.empty());
  storage_->SetQuota(Me(), 5, 3, 5);
  // The upload's commit is local and stays; the upload itself stops at the table of contents.
  EXPECT_EQ(Upload({Payload(51, 100)}), SaveGameManager::kTocUnreadable);
  const std::string committed = FileText("savefile.dat");
  EXPECT_NE(committed, target);
  // The commit inside the upload moved the earlier save to the backup, even though the cloud step
  // failed. The restore below must not shift the files a second time.
  EXPECT_EQ(FileText(SaveGameManager::kBackupFile), target);
  EXPECT_EQ(Stored("$savegamelib.objects.key1"), "<none>");
  // A restore touches nothing.
  EXPECT_EQ(saves_->RestoreCloudSaveByKey("savefile.dat", 20, "$savegamelib.objects.key1"),
            SaveGameManager::kTocUnreadable);
  EXPECT_EQ(FileText("savefile.dat"), committed);
  EXPECT_EQ(FileText(SaveGameManager::kBackupFile), target);
  EXPECT_FALSE(Exists(SaveGameManager::kDownloadFile));
}

TEST_F(SaveGameCloudTest, ASecondListingWhileTheFirstRunsIsRefused) {
  Put(SaveGameManager::kTocKey, TocWith({1}, Base64(std::string(16, 'a'))));
  // Holding the answers keeps the first worker running until they are released, so the busy slot
  // below does not depend on timing.
  backend_.FailUnder("/data/", testkit::OnlineBackEnd::Fault::Hold());
  Completion first, second;
  std::int32_t count = 0;
  SaveGameManager::Results list;
  ASSERT_EQ(saves_->GetCloudSaves(count, list, true, first.Callback(*saves_, 0), this), 0);
  EXPECT_EQ(saves_->GetCloudSaves(count, list, true, second.Callback(*saves_, 0), this), SaveGameManager::kWorkerBusy);
  // An asynchronous call needs its callback and user data.
  EXPECT_EQ(saves_->GetCloudSaves(count, list, true, {}, this), SaveGameManager::kMissingArgument);
  EXPECT_EQ(saves_->GetCloudSaves(count, list, true, second.Callback(*saves_, 0), nullptr),
            SaveGameManager::kMissingArgument);
  backend_.ReleaseHeld();
  // Waiting covers the end of the worker as well as the callback. The callback still runs on the
  // worker, so a listing started right after it could find the slot taken.
  ASSERT_TRUE(first.Wait());
  EXPECT_EQ(first.code, 0);
  ASSERT_EQ(first.results.size(), 1u);
  backend_.ClearFault("/data/");
  // Once it has ended, the slot takes the next listing.
  Completion third;
  ASSERT_EQ(saves_->GetCloudSaves(count, list, true, third.Callback(*saves_, 0), this), 0);
  ASSERT_TRUE(third.Wait());
  EXPECT_EQ(third.code, 0);
}

TEST_F(SaveGameCloudTest, DeletionRemovesTheTableOfContentsAndEverySlot) {
  // The table lists no slots, yet the five objects must go too. Deletion therefore works from the
  // fixed key names, and an object the table has lost track of is still removed.
  Put(SaveGameManager::kTocKey, "{}");
  for (int i = 1; i <= 5; ++i) Put(SaveGameManager::kSaveKeyPrefix + std::to_string(i), "x");
  EXPECT_EQ(saves_->DeleteCloudSaves(), 0);
  EXPECT_EQ(Stored(SaveGameManager::kTocKey), "<none>");
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(Stored(SaveGameManager::kSaveKeyPrefix + std::to_string(i)), "<none>");
}

// ---- Customer care ----

class CustomerCareTest : public SaveGameCloudTest {
 protected:
  // A customer-care message naming a save of the second device stored under "ccsave".
  Json::Value Message() {
    // The save is stored on each call, so a message can be made again after an earlier one was
    // used. It is not entered in the table of contents; the message itself carries the storage key
    // and the 16 bytes that key the file.
    Put("ccsave", Base64(FileKeyedWith(device_, {care_})));
    Json::Value message(Json::objectValue);
    message["type"] = "OptionalRestoreSave";
    message["version"] = "1";
    message["token"] = CurrentToken();
    message["tavikSaveKey"] = "ccsave";
    message["key"] = Base64(device_, 16);
    return message;
  }
  std::string CurrentToken() {
    // The newest grant is taken, as earlier tokens may have been replaced. Without any grant the
    // token is empty text.
    const auto grants = backend_.Grants();
    return grants.empty() ? std::string() : grants.back().accessToken;
  }

  const std::uint8_t device_[16] = {7, 7, 7, 7, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
  const std::vector<std::uint8_t> care_ = Payload(60, 5000);
};

TEST_F(CustomerCareTest, MessagesWithoutTheirMembersAreRefused) {
  Json::Value message = Message();
  std::string name;
  struct Case {
    const char* what;
    std::function<void(Json::Value&)> change;
    std::int32_t code;
  };
  // Each change is applied to a copy, so one case does not affect the next. The version must be
  // the text "1": the number 1 is refused as a wrong version, not as a malformed message. The last
  // case still carries a current token, which shows that a refresh token, when present, is
  // exchanged first and that its failure ends the restore.
  for (const Case& c : std::vector<Case>{
           {"version 2", [](Json::Value& m) { m["version"] = "2"; }, SaveGameManager::kCareWrongVersion},
           {"version as a number", [](Json::Value& m) { m["version"] = 1; }, SaveGameManager::kCareWrongVersion},
           {"no key", [](Json::Value& m) { m.removeMember("key"); }, SaveGameManager::kCareNotAMessage},
           {"no token", [](Json::Value& m) { m.removeMember("token"); }, SaveGameManager::kCareNotAMessage},
           {"no save key", [](Json::Value& m) { m.removeMember("tavikSaveKey"); }, SaveGameManager::kCareNotAMessage},
           {"the unused key name instead",
            [](Json::Value& m) {
              m["tavikKey"] = m["tavikSaveKey"];
              m.removeMember("tavikSaveKey");
            },
            SaveGameManager::kCareNotAMessage},
           {"an unknown refresh token", [](Json::Value& m) { m["refresh_token"] = "no-such-token"; },
            SaveGameManager::kRefreshFailed},
       }) {
    SCOPED_TRACE(c.what);
    Json::Value changed = message;
    c.change(changed);
    EXPECT_EQ(saves_->RestoreCustomerCareSave(changed, name, false, {}, nullptr), c.code);
    // The file name is reported even when the message is refused, so having a name does not mean
    // that a save is waiting; the next check is the one to rely on.
    EXPECT_EQ(name, SaveGameManager::kCustomerCareFile);
    EXPECT_FALSE(saves_->IsCustomerCareSaveWaiting());
  }
  // Asynchronous: a message that is no object, or the number 0, is refused before any worker.
  Completion none;
  EXPECT_EQ(saves_->RestoreCustomerCareSave(Json::Value(0), name, true, none.Callback(*saves_, 2), this),
            SaveGameManager::kCareNotAMessage);
  EXPECT_EQ(saves_->RestoreCustomerCareSave(Json::Value("text"), name, true, none.Callback(*saves_, 2), this),
            SaveGameManager::kCareNotAMessage);
  // Asynchronous, the refusal reaches the callback.
  Json::Value wrong = message;
  wrong["version"] = "2";
  Completion refused;
  // The call itself returns 0 because the version is judged on the worker. Only the shape of the
  // message is checked before a worker starts.
  ASSERT_EQ(saves_->RestoreCustomerCareSave(wrong, name, true, refused.Callback(*saves_, 2), this), 0);
  ASSERT_TRUE(refused.Wait());
  EXPECT_EQ(refused.code, SaveGameManager::kCareWrongVersion);
  EXPECT_EQ(refused.kind, SaveGameManager::kKindCustomerCare);
  // A customer-care restore uses slot 2 and the same worker name as an ordinary restore, so the
  // kind is what tells the two apart in a callback.
  EXPECT_EQ(refused.workerName, "RestoreCloudSave Thread");
}

TEST_F(CustomerCareTest, AWaitingSaveIsAcceptedOrDiscardedAndBlocksSavesMeanwhile) {
  ASSERT_EQ(Save({Payload(61, 100)}), 0);
  const std::string old = FileText("savefile.dat");
  std::string name;
  // The message's token is stale; its refresh token is exchanged through the refresh grant.
  Json::Value message = Message();
  message["refresh_token"] = backend_.Grants().back().refreshToken;
  message["token"] = "stale";
  // The grants are counted after the message is built, because storing its save may itself have
  // needed a grant. The increase checked below then belongs to the restore.
  const std::size_t grantsBefore = backend_.Grants().size();
  Completion restore;
  ASSERT_EQ(saves_->RestoreCustomerCareSave(message, name, true, restore.Callback(*saves_, 2), this), 0);
  ASSERT_TRUE(restore.Wait());
  ASSERT_EQ(restore.code, 0);
  EXPECT_GT(backend_.Grants().size(), grantsBefore);
  EXPECT_TRUE(saves_->IsCustomerCareSaveWaiting());
  std::int32_t code = -1;
  EXPECT_EQ(Load(SaveGameManager::kCustomerCareFile, 1, code), (std::vector<std::vector<std::uint8_t>>{care_}));
  EXPECT_EQ(code, 0);
  // While it waits no save begins; discarding it lets them begin again.
  EXPECT_EQ(saves_->BeginSave("savefile.dat"), SaveGameManager::kCareSaveWaiting);
  EXPECT_EQ(saves_->DiscardCustomerCareSave(), 0);
  EXPECT_FALSE(Exists(SaveGameManager::kCustomerCareFile));
  EXPECT_EQ(Save({Payload(62, 100)}), 0);
  const std::string beforeAccept = FileText("savefile.dat");

  // Again, accepted: it becomes the target and the target the backup.
  message = Message();
  ASSERT_EQ(saves_->RestoreCustomerCareSave(message, name, false, {}, nullptr), 0);
  ASSERT_EQ(saves_->AcceptCustomerCareSave("savefile.dat"), 0);
  EXPECT_FALSE(saves_->IsCustomerCareSaveWaiting());
  EXPECT_EQ(Load("savefile.dat", 1, code), (std::vector<std::vector<std::uint8_t>>{care_}));
  EXPECT_EQ(FileText(SaveGameManager::kBackupFile), beforeAccept);
  // The first save and the one made after the discard must differ, or the backup check above could
  // not tell which of them was kept.
  EXPECT_NE(old, beforeAccept);
}

TEST_F(CustomerCareTest, AnAcceptWhoseLastRenameFailsKeepsTheTarget) {
  ASSERT_EQ(Save({Payload(63, 100)}), 0);
  const std::string target = FileText("savefile.dat");
  std::string name;
  ASSERT_EQ(saves_->RestoreCustomerCareSave(Message(), name, false, {}, nullptr), 0);
  // The target has to survive whether or not the file system offers links. The second pass makes
  // no new restore, so it also relies on the first failed accept having left the customer-care
  // file in place.
  for (const bool links : {true, false}) {
    SCOPED_TRACE(links ? "with links" : "without links");
    files_->noLinks = !links;
    files_->failRename = {{SaveGameManager::kCustomerCareFile, "savefile.dat"}};
    EXPECT_EQ(saves_->AcceptCustomerCareSave("savefile.dat"), SaveGameManager::kRenameFailed);
    EXPECT_EQ(FileText("savefile.dat"), target);
  }
}

}  // namespace
}  // namespace save_test

namespace save_test {
namespace {

// The profile's three lists of definitions, as the player profile writes them.
std::shared_ptr<RecordDB> ProfileWithDefinitions(const std::vector<TournamentEventDef>& defs) {
  auto profile = std::make_shared<RecordDB>();
  auto active = std::make_shared<RecordDB>();
  auto inactive = std::make_shared<RecordDB>();
  auto rewards = std::make_shared<RecordDB>();
  // The size is stored beside the numbered entries, so it must agree with the number of entries
  // written in the loop. The inactive list is written with size 0 instead of being left out.
  active->Set(kiv::String("eventsSize"), RecordDB::Record::Int32(static_cast<std::int32_t>(defs.size())));
  inactive->Set(kiv::String("eventsSize"), RecordDB::Record::Int32(0));
  rewards->Set(kiv::String("eventInfosSize"), RecordDB::Record::Int32(static_cast<std::int32_t>(defs.size())));
  for (std::size_t i = 0; i < defs.size(); ++i) {
    auto entry = std::make_shared<RecordDB>();
    defs[i].Save(*entry);
    active->Set(kiv::String(("tournamentEvent_" + std::to_string(i)).c_str()), RecordDB::Record::Tree(entry));
    auto reward = std::make_shared<RecordDB>();
    defs[i].Save(*reward);
    // Scores differ by position, 1000 for the first and 1001 for the second, so swapped entries
    // are noticed even where the definitions would not show it.
    reward->Set(kiv::String("awardEventInfoScore"), RecordDB::Record::Int32(1000 + static_cast<std::int32_t>(i)));
    rewards->Set(kiv::String(("awardEventInfo_" + std::to_string(i)).c_str()), RecordDB::Record::Tree(reward));
  }
  profile->Set(kiv::String("tournamentEvents"), RecordDB::Record::Tree(active));
  profile->Set(kiv::String("inactiveTournamentEvents"), RecordDB::Record::Tree(inactive));
  profile->Set(kiv::String("rewardTournamentEvents"), RecordDB::Record::Tree(rewards));
  return profile;
}

TEST_F(SaveGameCloudTest, AProfileRecordOfDefinitionsSurvivesSaveUploadRestoreAndLoad) {
  // The end date 3000000000 is above the largest signed 32-bit value, 2147483647, to exercise
  // narrowing. The default definition beside it covers fields that were left unset.
  const std::vector<TournamentEventDef> defs = {tournament_test::FullDefinition(1767225600, 3000000000LL),
                                                TournamentEventDef{}};
  std::shared_ptr<RecordDB> profile = ProfileWithDefinitions(defs);
  kiv::MemoryStream written;
  written.Open();
  profile->Save(written);
  // The size of the written content is taken from the stream, and the whole record then travels as
  // a single chunk.
  const std::vector<std::uint8_t> bytes(written.Content().data, written.Content().data + written.Content().size);
  storage_->SetQuota(Me(), 5, 5, 5);
  ASSERT_EQ(Upload({bytes}, "profile"), 0);

  // A fresh device state: the local files are gone, the cloud copy comes back.
  std::filesystem::remove(Documents() / "savefile.dat");
  std::filesystem::remove(Documents() / SaveGameManager::kBackupFile);
  std::int32_t count = 0;
  SaveGameManager::Results list;
  ASSERT_EQ(saves_->GetCloudSaves(count, list, false, {}, nullptr), 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->description, "profile");
  EXPECT_EQ(list[0]->date, kServerDate);
  ASSERT_EQ(saves_->RestoreCloudSave("savefile.dat", list[0].get(), false, {}, nullptr), 0);
  std::int32_t code = -1;
  const auto chunks = Load("savefile.dat", 1, code);
  ASSERT_EQ(code, 0);
  ASSERT_EQ(chunks.size(), 1u);

  kiv::MemoryStream read(chunks[0].data(), static_cast<std::uint32_t>(chunks[0].size()));
  read.Open();
  RecordDB loaded;
  ASSERT_TRUE(loaded.Load(read));
  const RecordDB::Record& active = loaded.Find(kiv::String("tournamentEvents"));
  ASSERT_EQ(active.type, RecordDB::kTree);
  ASSERT_EQ(active.tree->Find(kiv::String("eventsSize")).AsInt32(), 2);
  for (std::size_t i = 0; i < defs.size(); ++i) {
    SCOPED_TRACE(i);
    const RecordDB::Record& entry = active.tree->Find(kiv::String(("tournamentEvent_" + std::to_string(i)).c_str()));
    ASSERT_EQ(entry.type, RecordDB::kTree);
    TournamentEventDef def;
    def.Load(*entry.tree);
    TournamentEventDef expected = defs[i];
    // The record keeps 32 bits of the date. 3000000000 comes back as 3000000000 - 4294967296 =
    // -1294967296, so the expected value is narrowed in the same way before comparing.
    expected.endDate = static_cast<std::int32_t>(static_cast<std::uint32_t>(expected.endDate));
    tournament_test::ExpectSameDefinition(def, expected);
    // A name with a slash is followed into the nested tree, so one lookup from the root does what
    // the two steps above do for the active list.
    const RecordDB::Record& reward =
        loaded.Find(kiv::String(("rewardTournamentEvents/awardEventInfo_" + std::to_string(i)).c_str()));
    ASSERT_EQ(reward.type, RecordDB::kTree);
    EXPECT_EQ(reward.tree->Find(kiv::String("awardEventInfoScore")).AsInt32(), 1000 + static_cast<int>(i));
  }
  EXPECT_EQ(loaded.Find(kiv::String("inactiveTournamentEvents/eventsSize")).AsInt32(), 0);
}

TEST_F(SaveGameCloudTest, ThePlayerProfileKeepsItsTournamentListsThroughTheCloud) {
  using tournament_test::FullDefinition;
  PlayerProfile profile;
  // The definitions in the three lists have different dates, so a list stored under another's name
  // fails the comparison. These end dates fit in 32 signed bits and need no narrowing, unlike
  // those of the previous test.
  profile.tournamentEvents = {std::make_shared<TournamentEventDef>(FullDefinition(1767225600, 1767830400)),
                              std::make_shared<TournamentEventDef>()};
  profile.inactiveTournamentEvents = {std::make_shared<TournamentEventDef>(FullDefinition(1700000000, 1700600000))};
  profile.rewardTournamentEvents = {
      {std::make_shared<TournamentEventDef>(FullDefinition(1600000000, 1600600000)), 1234}};
  RecordDB records;
  profile.Save(records);
  kiv::MemoryStream written;
  written.Open();
  records.Save(written);
  const std::vector<std::uint8_t> bytes(written.Content().data, written.Content().data + written.Content().size);
  storage_->SetQuota(Me(), 5, 5, 5);
  ASSERT_EQ(Upload({bytes}, "profile"), 0);

  std::filesystem::remove(Documents() / "savefile.dat");
  std::filesystem::remove(Documents() / SaveGameManager::kBackupFile);
  std::int32_t count = 0;
  SaveGameManager::Results list;
  ASSERT_EQ(saves_->GetCloudSaves(count, list, false, {}, nullptr), 0);
  ASSERT_EQ(list.size(), 1u);
  ASSERT_EQ(saves_->RestoreCloudSave("savefile.dat", list[0].get(), false, {}, nullptr), 0);
  std::int32_t code = -1;
  const auto chunks = Load("savefile.dat", 1, code);
  ASSERT_EQ(code, 0);
  ASSERT_EQ(chunks.size(), 1u);
  kiv::MemoryStream read(chunks[0].data(), static_cast<std::uint32_t>(chunks[0].size()));
  read.Open();
  RecordDB loaded;
  ASSERT_TRUE(loaded.Load(read));

  // A profile that held other lists takes those of the record.
  PlayerProfile back;
  // The profile starts with one entry. Loading must replace it: appending the record's two would
  // give 3 instead of the 2 checked below.
  back.tournamentEvents = {std::make_shared<TournamentEventDef>()};
  back.Load(loaded);
  ASSERT_EQ(back.tournamentEvents.size(), 2u);
  ASSERT_EQ(back.inactiveTournamentEvents.size(), 1u);
  ASSERT_EQ(back.rewardTournamentEvents.size(), 1u);
  tournament_test::ExpectSameDefinition(*back.tournamentEvents[0], *profile.tournamentEvents[0]);
  tournament_test::ExpectSameDefinition(*back.tournamentEvents[1], *profile.tournamentEvents[1]);
  tournament_test::ExpectSameDefinition(*back.inactiveTournamentEvents[0], *profile.inactiveTournamentEvents[0]);
  tournament_test::ExpectSameDefinition(*back.rewardTournamentEvents[0].definition,
                                        *profile.rewardTournamentEvents[0].definition);
  EXPECT_EQ(back.rewardTournamentEvents[0].score, 1234);

  // The reset must empty the three lists together, including the rewards with their scores.
  back.ResetTournamentEvents();
  EXPECT_TRUE(back.tournamentEvents.empty());
  EXPECT_TRUE(back.inactiveTournamentEvents.empty());
  EXPECT_TRUE(back.rewardTournamentEvents.empty());
}

}  // namespace
}  // namespace save_test
