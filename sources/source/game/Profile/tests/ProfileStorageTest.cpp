// The personal record files: marked, enciphered redundant copies that survive a damaged copy, a
// foreign file read as empty, and nothing written when the disk is nearly full.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

#include "Profile/ProfileMarker.h"
#include "Profile/ProfileStorage.h"
#include "mirel/RecordDB.h"
#include "mirel/RecordStorage.h"
#include "online-client/identity/NyraDeviceId.h"
#include "testkit/GameStage.h"

namespace {

class ProfileStorageTest : public testkit::GameStage {
 protected:
  static void Messages(RecordDB& db) { ProfileStorage::Configure(db, "messages", ProfileStorage::kMessagesCopies); }
  std::string FileBytes(const char* name) const {
    std::ifstream in(Documents() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void WriteFileBytes(const char* name, const std::string& bytes) const {
    std::ofstream out(Documents() / name, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
};

TEST_F(ProfileStorageTest, WrittenDatabaseReadsBackMarkedAndEnciphered) {
  RecordDB db;
  Messages(db);
  db.Set("MessagesCount1", RecordDB::Record::Int32(3));
  db.Set("secret", RecordDB::Record::String("visible-only-deciphered"));
  ASSERT_TRUE(ProfileStorage::Write(db));
  EXPECT_TRUE(ProfileMarker::Check(db));

  const std::string bytes = FileBytes("messages");
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find("visible-only-deciphered"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat((Documents() / "messages").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  RecordDB back;
  Messages(back);
  ASSERT_TRUE(ProfileStorage::Read(back, false));
  EXPECT_EQ(back.Find("MessagesCount1").AsInt32(), 3);
  EXPECT_EQ(back.Find("secret").GetString(kiv::String()), kiv::String("visible-only-deciphered"));
}

TEST_F(ProfileStorageTest, ADamagedFirstCopyStillReadsFromTheSecond) {
  RecordDB db;
  Messages(db);
  db.Set("value", RecordDB::Record::Int32(42));
  ASSERT_TRUE(ProfileStorage::Write(db));
  std::string bytes = FileBytes("messages");
  // The first copy's data block follows the two leading copy headers and the data marker.
  const std::size_t firstData = 2 * 184 + 144;
  ASSERT_GT(bytes.size(), firstData + 8);
  for (std::size_t i = firstData; i < firstData + 8; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  WriteFileBytes("messages", bytes);

  RecordDB back;
  Messages(back);
  ASSERT_TRUE(ProfileStorage::Read(back, false));
  EXPECT_EQ(back.Find("value").AsInt32(), 42);

  // With the last copy (the file's last bytes) damaged too, nothing is left to read.
  for (std::size_t i = bytes.size() - 8; i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  WriteFileBytes("messages", bytes);
  EXPECT_FALSE(ProfileStorage::Read(back, false));
  EXPECT_TRUE(back.GetRecords().empty());
}

TEST_F(ProfileStorageTest, UnmarkedOrForeignFilesReadAsEmptyUnlessForced) {
  RecordDB unmarked;
  Messages(unmarked);
  unmarked.Set("value", RecordDB::Record::Int32(5));
  unmarked.GetStorage().Save(unmarked);  // saved without the marker

  RecordDB back;
  Messages(back);
  EXPECT_FALSE(ProfileStorage::Read(back, false));
  EXPECT_TRUE(back.GetRecords().empty());
  EXPECT_TRUE(ProfileStorage::Read(back, true));
  EXPECT_EQ(back.Find("value").AsInt32(), 5);

  // A file enciphered under another key does not read at all.
  RecordDB other;
  Messages(other);
  other.cipherKey = "another device";
  other.Set("value", RecordDB::Record::Int32(6));
  ASSERT_TRUE(ProfileStorage::Write(other));
  EXPECT_FALSE(ProfileStorage::Read(back, false));
  EXPECT_TRUE(back.GetRecords().empty());

  WriteFileBytes("messages", "not a record file");
  EXPECT_FALSE(ProfileStorage::Read(back, false));
  EXPECT_TRUE(back.GetRecords().empty());
  std::filesystem::remove(Documents() / "messages");
  EXPECT_FALSE(ProfileStorage::Read(back, false));
}

TEST_F(ProfileStorageTest, NearlyFullDiskWritesNothingAndKeepsThePreviousFile) {
  RecordDB db;
  Messages(db);
  db.Set("value", RecordDB::Record::Int32(1));
  ASSERT_TRUE(ProfileStorage::Write(db));
  const std::string before = FileBytes("messages");

  folders_.freeSpace = ProfileStorage::kMinFreeSpace;  // exactly 10 MiB is not enough
  db.Set("value", RecordDB::Record::Int32(2));
  EXPECT_FALSE(ProfileStorage::Write(db));
  EXPECT_EQ(FileBytes("messages"), before);

  folders_.freeSpace = ProfileStorage::kMinFreeSpace + 1;
  EXPECT_TRUE(ProfileStorage::Write(db));
  RecordDB back;
  Messages(back);
  ASSERT_TRUE(ProfileStorage::Read(back, false));
  EXPECT_EQ(back.Find("value").AsInt32(), 2);
}

TEST_F(ProfileStorageTest, ConfigureSetsTheStorageOfThePersonalFiles) {
  RecordDB db;
  ProfileStorage::Configure(db, "profile", ProfileStorage::kProfileCopies);
  EXPECT_EQ(db.name, kiv::String("profile"));
  EXPECT_EQ(db.storageType, static_cast<std::uint32_t>(RecordDB::kStorageBinary));
  EXPECT_EQ(db.redundancyCount, 4u);
  EXPECT_EQ(db.cipherMode, static_cast<std::uint32_t>(RecordDB::kCipherXtea));
  EXPECT_FALSE(db.cipherKey.IsEmpty());
  EXPECT_EQ(db.cipherKey, ProfileStorage::KeyText());
}

// The personal files open only under the text of the installation's device-identifier record (its
// four words in decimal), not under the hardware-derived device id; another installation's record
// cannot read them.
class ProfileStorageKeyTest : public ProfileStorageTest {
 protected:
  ProfileStorageKeyTest() { UseInstallation("first"); }
  ~ProfileStorageKeyTest() override { NyraDeviceId::ForgetUserIdForTesting(); }
  // The identity stores of one installation, inside the stage.
  void UseInstallation(const std::string& name) {
    kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
    for (auto [path, folder] : {std::pair{&config.keychain, "keychain"}, std::pair{&config.preferences, "prefs"}}) {
      const std::filesystem::path place = dir_.Path() / name / folder;
      std::filesystem::create_directories(place);
      *path = place.string();
    }
    NyraDeviceId::ForgetUserIdForTesting();
  }
  // Reads the file with the given key text in place of the storage's own.
  bool ReadWithKey(const char* name, std::uint32_t copies, const std::string& key) {
    RecordDB db;
    ProfileStorage::Configure(db, name, copies);
    db.cipherKey = kiv::String(std::string_view(key));
    return ProfileStorage::Read(db, false) && db.Find("value").AsInt32() == 7;
  }
};

TEST_F(ProfileStorageKeyTest, TheFilesAreKeyedByTheDeviceIdentifierRecordsText) {
  const std::string text = NyraDeviceId::GetUserId().ToString();
  // Four decimal words separated by single blanks.
  int words = 1;
  for (char c : text) {
    if (c == ' ') {
      ++words;
    } else {
      ASSERT_TRUE(c >= '0' && c <= '9') << text;
    }
  }
  EXPECT_EQ(words, 4) << text;

  struct Case {
    const char* name;
    std::uint32_t copies;
  };
  for (const Case& c :
       {Case{"messages", ProfileStorage::kMessagesCopies}, Case{"profile", ProfileStorage::kProfileCopies}}) {
    RecordDB db;
    ProfileStorage::Configure(db, c.name, c.copies);
    db.Set("value", RecordDB::Record::Int32(7));
    ASSERT_TRUE(ProfileStorage::Write(db)) << c.name;
    EXPECT_TRUE(ReadWithKey(c.name, c.copies, text)) << c.name;
    EXPECT_FALSE(ReadWithKey(c.name, c.copies, NyraDeviceId::GetDeviceId())) << c.name;
  }

  // The same installation later (the record reloaded from its stores) still reads them; another
  // installation's record does not.
  UseInstallation("first");
  EXPECT_EQ(NyraDeviceId::GetUserId().ToString(), text);
  RecordDB again;
  ProfileStorage::Configure(again, "messages", ProfileStorage::kMessagesCopies);
  EXPECT_TRUE(ProfileStorage::Read(again, false));
  UseInstallation("second");
  ASSERT_NE(NyraDeviceId::GetUserId().ToString(), text);
  RecordDB foreign;
  ProfileStorage::Configure(foreign, "messages", ProfileStorage::kMessagesCopies);
  EXPECT_FALSE(ProfileStorage::Read(foreign, false));
}

}  // namespace
