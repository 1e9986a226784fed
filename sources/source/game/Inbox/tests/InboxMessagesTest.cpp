// The inbox store: categories by kind, order, removal, and the "messages" file: round trip, its
// layout's faults, over-long texts, the free-space guard, the marker, privacy and interrupted saves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Inbox/GameMessageKinds.h"
#include "Inbox/InboxMessages.h"
#include "Profile/ProfileMarker.h"
#include "Profile/ProfileStorage.h"
#include "ios/PlatformQueries.h"
#include "mirel/RecordDB.h"
#include "mirel/RecordStorage.h"
#include "testkit/LogCapture.h"
#include "testkit/TempDir.h"

namespace {

// Tests tell messages apart by id. A plain notice like this lands in category 1.
GameMessagePtr Notice(const char* id, const std::string& body = "hello") {
  auto m = std::make_shared<GameInboxMessage>();
  m->id = id;
  m->body = kiv::String(body);
  m->from = "system";
  return m;
}

template <class Kind>
GameMessagePtr Of(const char* id) {
  auto m = std::make_shared<Kind>();
  m->id = id;
  return m;
}

// Flattens the store through GetAll, so a comparison with this list checks the order of categories
// and of messages within them, not just what is present.
std::vector<std::string> Ids(const InboxMessages& store) {
  std::vector<GameMessagePtr> all;
  store.GetAll(all);
  std::vector<std::string> ids;
  for (const GameMessagePtr& m : all) ids.emplace_back(m->id.View());
  return ids;
}

class InboxStoreTest : public testkit::TempDirTest {
 protected:
  // The provider captures this fixture, so the destructor must put the previous one back or later
  // tests would read a dead object. store_ is configured but not initialised: each test decides
  // when Init runs.
  InboxStoreTest() {
    previousSpace_ = ios::SetFreeDiskSpaceProvider([this] { return freeSpace_; });
    Configure(store_);
  }
  ~InboxStoreTest() override { ios::SetFreeDiskSpaceProvider(previousSpace_); }

  std::string Folder() const { return dir_.Str() + "/docs/"; }
  std::filesystem::path File() const { return std::filesystem::path(Folder()) / "messages"; }
  // Every store that should read the shared file needs this same folder and key text.
  void Configure(InboxMessages& store) const {
    store.SetDirectory(kiv::String(Folder()));
    store.SetKeyText("11 22 33 44");
  }
  // A fresh store that loads the file.
  std::unique_ptr<InboxMessages> Reload() const {
    auto store = std::make_unique<InboxMessages>();
    Configure(*store);
    // Init has to come before Load, since a store without categories loads nothing.
    store->Init();
    store->Load();
    return store;
  }
  std::string FileBytes() const {
    std::ifstream in(File(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // 1 GiB, well above the ten-mebibyte guard, so saves pass unless a test lowers it. The provider
  // reads the field at each call, so a new value counts from the next save.
  std::uint64_t freeSpace_ = 1ull << 30;
  ios::FreeDiskSpaceProvider previousSpace_;
  InboxMessages store_;
};

TEST_F(InboxStoreTest, KindsGoToTheirCategoriesAndGetAllListsNoticesFirst) {
  store_.Add(Notice("early"));
  EXPECT_EQ(store_.CategoryCount(), 0u) << "nothing before Init";
  store_.Init();
  store_.Add(Of<SaveRestore>("k1"));
  store_.Add(Notice("k4"));
  store_.Add(Of<VantorelReward>("k3"));
  store_.Add(Of<ActiveTLEMessage>("k7"));
  store_.Add(Of<TLEFinishedMessage>("k8"));
  // A null message is ignored: category 1 still counts the three messages k4, k7 and k8.
  store_.Add(nullptr);
  EXPECT_EQ(store_.Category(1)->size(), 3u);
  EXPECT_EQ(store_.Category(2)->size(), 2u);
  // Category 1 comes out before category 2 whatever the order of adding: k1 was added first but is
  // listed fourth.
  EXPECT_EQ(Ids(store_), (std::vector<std::string>{"k4", "k7", "k8", "k1", "k3"}));
  for (const std::int32_t kind : {1, 2, 3, 5}) EXPECT_EQ(InboxMessages::CategoryOf(kind), 2) << kind;
  for (const std::int32_t kind : {4, 7, 8}) EXPECT_EQ(InboxMessages::CategoryOf(kind), 1) << kind;

  store_.Clear(1);
  // There is no category 9, so this call must leave the rest untouched.
  store_.Clear(9);
  EXPECT_EQ(Ids(store_), (std::vector<std::string>{"k1", "k3"}));
}

TEST_F(InboxStoreTest, RemoveIgnoresLetterCaseAndTakesEveryCopyFromEveryCategory) {
  store_.Init();
  store_.Add(Notice("Gift-7"));
  store_.Add(Notice("a"));
  store_.Add(Of<VantorelReward>("GIFT-7"));
  store_.Add(Notice("gift-7"));
  store_.Add(Notice("b"));
  // The copies are "Gift-7" and "gift-7" in category 1, with "a" between them, and "GIFT-7" in
  // category 2. Removal therefore has to go on after its first match, and the second call answers
  // false because none is left.
  EXPECT_TRUE(store_.Remove("gift-7"));
  EXPECT_EQ(Ids(store_), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(store_.Remove("gift-7"));
}

TEST_F(InboxStoreTest, ASavedStoreLoadsBackInOrderFromAPrivateEncipheredFile) {
  store_.Init();
  store_.Save();  // empty categories: counts of 0 and no arrays
  ASSERT_TRUE(std::filesystem::exists(File()));
  EXPECT_TRUE(Reload()->Category(1)->empty());

  store_.Add(Notice("n1", "first notice"));
  store_.Add(Of<VantorelReward>("r1"));
  store_.Add(Notice("n2"));
  store_.Save();
  const std::unique_ptr<InboxMessages> loaded = Reload();
  // r1 was added between the two notices but comes last, because each category is stored on its
  // own.
  EXPECT_EQ(Ids(*loaded), (std::vector<std::string>{"n1", "n2", "r1"}));
  EXPECT_EQ((*loaded->Category(1))[0]->GetBody(), "first notice");

  // Loading appends to what the store holds.
  loaded->Load();
  // Three messages held plus three read again make six: loading does not look for duplicates.
  EXPECT_EQ(Ids(*loaded).size(), 6u);

  struct stat file {};
  struct stat folder {};
  ASSERT_EQ(::stat(File().c_str(), &file), 0);
  ASSERT_EQ(::stat(Folder().c_str(), &folder), 0);
  // The mask drops the file type bits, leaving read and write for the owner alone.
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  const std::string bytes = FileBytes();
  // Neither a message's text nor a record's name may be readable in the raw bytes.
  EXPECT_EQ(bytes.find("first notice"), std::string::npos);
  EXPECT_EQ(bytes.find("MessagesArray"), std::string::npos);

  // Another device's key reads nothing.
  InboxMessages other;
  other.SetDirectory(kiv::String(Folder()));
  other.SetKeyText("99 99 99 99");
  other.Init();
  other.Load();
  EXPECT_TRUE(Ids(other).empty());
}

TEST_F(InboxStoreTest, AStoreThatIsNotReadyNeitherSavesNorLoads) {
  store_.Save();
  EXPECT_FALSE(std::filesystem::exists(File()));
  InboxMessages writer;
  Configure(writer);
  writer.Init();
  writer.Add(Notice("n"));
  writer.Save();
  // A good file with the matching key exists by now, so the empty result comes from the missing
  // Init alone.
  store_.Load();
  EXPECT_EQ(store_.CategoryCount(), 0u);
}

TEST_F(InboxStoreTest, AtMostTenMebibytesFreeNothingIsWrittenAndThePreviousFileStays) {
  store_.Init();
  store_.Add(Notice("kept"));
  store_.Save();
  store_.Add(Notice("lost"));
  // Both ends of the refused range: no space at all and exactly the limit. One byte above the
  // limit is enough to save again.
  for (const std::uint64_t space : {std::uint64_t{0}, ProfileStorage::kMinFreeSpace}) {
    freeSpace_ = space;
    store_.Save();
    EXPECT_EQ(Ids(*Reload()), std::vector<std::string>{"kept"}) << space;
  }
  freeSpace_ = ProfileStorage::kMinFreeSpace + 1;
  // The refused saves left the list in memory alone, so "lost" is written now.
  store_.Save();
  EXPECT_EQ(Ids(*Reload()), (std::vector<std::string>{"kept", "lost"}));
}

TEST_F(InboxStoreTest, AnOverLongTextIsSkippedWithALogLineAndTheOthersStayAligned) {
  testkit::LogCapture log;
  store_.Init();
  store_.Add(Notice("before"));
  // Each text is stored behind a 16-bit length, which reaches 65535 at most. If 70000 were cut to
  // 16 bits it would read as 4464, and "after" would be looked for in the middle of this text.
  store_.Add(Notice("huge", std::string(70000, 'x')));
  store_.Add(Notice("after"));
  store_.Save();
  EXPECT_TRUE(log.Contains("huge")) << "the skipped message is named";
  EXPECT_EQ(Ids(*Reload()), (std::vector<std::string>{"before", "after"}));
}

TEST_F(InboxStoreTest, AFileWithoutTheMarkerOrUnreadableLoadsEmpty) {
  // Set up by hand with the store's file name, folder and key, so that the marker is what the file
  // lacks. Keep these settings in step with the store's own, or the load would fail for another
  // reason and the marker check would go untested.
  RecordDB db;
  db.name = "messages";
  db.directory = kiv::String(Folder());
  db.storageType = RecordDB::kStorageBinary;
  db.redundancyCount = 2;
  db.cipherMode = RecordDB::kCipherXtea;
  db.cipherKey = "11 22 33 44";
  store_.Init();
  store_.Add(Notice("n"));
  store_.SaveCategory(1, db);
  // The store itself never saves in this test, so the folder has to be made here.
  std::filesystem::create_directories(Folder());
  db.GetStorage().Save(db);
  EXPECT_TRUE(Ids(*Reload()).empty()) << "no marker";

  std::ofstream(File(), std::ios::binary | std::ios::trunc) << "garbage";
  EXPECT_TRUE(Ids(*Reload()).empty());
}

// The array record's layout from outside bytes: counts and lengths are checked against what is
// there, texts before a fault are kept, a zero count leaves a stray array unread.
TEST_F(InboxStoreTest, TheArrayIsReadOnlyAsFarAsItsBytesGo) {
  const std::string a = std::string(GameMessage::ToJson(*Notice("a")).View());
  const std::string b = std::string(GameMessage::ToJson(*Notice("b")).View());
  // Low byte first: 300 becomes 0x2C, 0x01.
  auto le16 = [](std::size_t n) { return std::string{char(n & 0xFF), char(n >> 8 & 0xFF)}; };
  auto le32 = [](std::uint32_t n) { return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)}; };
  struct Case {
    const char* name;
    std::string array;
    std::int32_t count;  // -1: no count record
    std::vector<std::string> ids;
  };
  // An array is a 32-bit count, then for each text a 16-bit length and its bytes. In the last case
  // three texts are announced: "{x}" is passed over, "a" is kept, and the empty text yields no
  // message.
  const std::vector<Case> cases = {
      {"whole", le32(2) + le16(a.size()) + a + le16(b.size()) + b, 2, {"a", "b"}},
      {"no count record", le32(2) + le16(a.size()) + a + le16(b.size()) + b, -1, {"a", "b"}},
      {"zero count, stray array", le32(2) + le16(a.size()) + a, 0, {}},
      {"count beyond the texts", le32(70000) + le16(a.size()) + a + le16(b.size()) + b, 2, {"a", "b"}},
      {"second text cut short", le32(2) + le16(a.size()) + a + le16(b.size()) + b.substr(0, 5), 2, {"a"}},
      {"length field cut", le32(2) + le16(a.size()) + a + std::string(1, '\x10'), 2, {"a"}},
      {"no count word", std::string("\x01\x00", 2), 1, {}},
      {"a text that is no message", le32(3) + le16(3) + "{x}" + le16(a.size()) + a + le16(0), 3, {"a"}},
  };
  for (const Case& c : cases) {
    RecordDB db;
    db.Set("MessagesArray1", RecordDB::Record::Binary(c.array.data(), c.array.size()));
    // With -1 the record is left out, and the array's own count word has to do.
    if (c.count >= 0) db.Set("MessagesCount1", RecordDB::Record::Int32(c.count));
    InboxMessages store;
    // No folder or key is needed, because LoadCategory reads straight from the database it is
    // given.
    store.Init();
    store.LoadCategory(1, db);
    EXPECT_EQ(Ids(store), c.ids) << c.name;
  }
  // A category that does not exist reads nothing.
  RecordDB db;
  // The array is well formed, so only the missing category 3 can explain an empty result.
  const std::string whole = le32(1) + le16(a.size()) + a;
  db.Set("MessagesArray3", RecordDB::Record::Binary(whole.data(), whole.size()));
  InboxMessages store;
  store.Init();
  store.LoadCategory(3, db);
  EXPECT_TRUE(Ids(store).empty());
}

TEST_F(InboxStoreTest, TheSavedLayoutHasCountsAndArraysPerCategory) {
  store_.Init();
  store_.Add(Notice("a"));
  store_.Add(Notice("b"));
  RecordDB db;
  store_.SaveCategory(1, db);
  store_.SaveCategory(2, db);
  // Category 5 does not exist, so nothing may be written for it.
  store_.SaveCategory(5, db);
  EXPECT_EQ(db.Find("MessagesCount1").AsInt32(), 2);
  EXPECT_EQ(db.Find("MessagesCount2").type, static_cast<std::uint32_t>(RecordDB::kInt32));
  EXPECT_EQ(db.Find("MessagesCount2").AsInt32(), 0);
  EXPECT_FALSE(db.Exists("MessagesArray2"));
  EXPECT_FALSE(db.Exists("MessagesCount5"));
  const RecordDB::Record& array = db.Find("MessagesArray1");
  ASSERT_EQ(array.type, static_cast<std::uint32_t>(RecordDB::kBinary));
  const std::string a = std::string(GameMessage::ToJson(*Notice("a")).View());
  // Six bytes come before the first text: four for the count and two for its length.
  ASSERT_GE(array.bytes.size, 6u + a.size());
  const std::string bytes(reinterpret_cast<const char*>(array.bytes.data), array.bytes.size);
  // The length 4 is passed because the literal holds zero bytes, which would otherwise end it
  // after the first character.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x02\x00\x00\x00", 4));
  // The casts keep a byte of 0x80 or more from being sign-extended before the two are joined.
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[4]) | static_cast<std::uint8_t>(bytes[5]) << 8, a.size());
  EXPECT_EQ(bytes.substr(6, a.size()), a);
}

// A save killed at any moment leaves a file that loads as one of the saved stores, whole.
TEST_F(InboxStoreTest, AWriterKilledDuringASaveLeavesAReadableStore) {
  store_.Init();
  // The ids run from "0" to "39", so none clashes with the "extra" that the child adds and
  // removes.
  for (int i = 0; i < 40; ++i) store_.Add(Notice(std::to_string(i).c_str(), std::string(500, 'a' + i % 26)));
  store_.Save();
  // The growing delays let the kill fall at different points of the child's work.
  for (const int delayUs : {0, 200, 700, 1500, 3000, 6000}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Alternates between two stores until killed.
      for (int round = 0;; ++round) {
        // The child changes its own copy of the store, so the parent's stays at 40 messages and
        // each new child starts from there.
        store_.Add(Notice("extra"));
        store_.Save();
        store_.Remove("extra");
        store_.Save();
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    ::kill(child, SIGKILL);
    // Waiting for the child makes sure the writer is gone before the file is read.
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::size_t count = Ids(*Reload()).size();
    // 40 is the store without "extra" and 41 the store with it. Any other count means a file that
    // was damaged or only partly written.
    EXPECT_TRUE(count == 40 || count == 41) << count << " after " << delayUs << " us";
  }
}

}  // namespace
