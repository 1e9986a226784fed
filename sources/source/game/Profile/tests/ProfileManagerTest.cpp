// The profile manager over the two files: a first start writes both at the end of its frame, 0600
// in the 0700 documents folder; a write that does not land keeps its flag and is tried again at
// most once a second; a file that does not load as our profile is kept aside; a held tutorial
// chapter writes nothing until it ends; a wipe leaves only the marker; the unsupported-device mark
// and a refused cloud tree.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Profile/ProfileManager.h"
#include "Profile/ProfileMarker.h"
#include "Profile/ProfileRecordIO.h"
#include "Profile/ProfileStorage.h"
#include "ProfileTestSupport.h"
#include "mirel/RecordDB.h"
#include "mirel/RecordStorage.h"
#include "stream/AtomicFileStream.h"
#include "testkit/GameStage.h"
#include "testkit/LogCapture.h"

namespace {

using profile_test::PinnedClock;

// The tutorial with the save key of its running chapter (empty: none runs); keys compare as the
// tutorial's do, ignoring ASCII case.
class RunningTutorial : public ProfileTutorial {
 public:
  bool IsCurrentChapter(const kiv::String& saveKey) const override { return !current.IsEmpty() && current == saveKey; }
  void InitChapters() override { ++initialised; }
  kiv::String current;
  int initialised = 0;
};

class ProfileManagerTest : public testkit::GameStage {
 protected:
  ProfileManagerTest() : clock_(1767225600000) {
    // The host makes the documents folder private.
    std::filesystem::permissions(Documents(), std::filesystem::perms::owner_all);
    kiv::AtomicFileStream::SetStepObserver([this](const kiv::String& name, kiv::AtomicFileStream::CommitStep step) {
      if (step != kiv::AtomicFileStream::kRenamed) return;
      const std::string path(name.View());
      ++commits_[path.substr(path.rfind('/') + 1)];
    });
  }
  ~ProfileManagerTest() override { kiv::AtomicFileStream::SetStepObserver(nullptr); }

  bool Exists(const std::string& name) const { return std::filesystem::exists(Documents() / name); }
  std::string Bytes(const std::string& name) const {
    std::ifstream in(Documents() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Plant(const std::string& name, const std::string& bytes) const {
    std::ofstream out(Documents() / name, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::uint32_t Mode(const std::string& name) const {
    struct stat st {};
    if (::stat((Documents() / name).c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
  }
  // The stored tree of a file, read as the manager reads it; false when it does not load as ours.
  static bool ReadStored(const char* name, RecordDB& db) {
    ProfileStorage::Configure(db, kiv::String(name), ProfileStorage::kProfileCopies);
    return ProfileStorage::Read(db, false);
  }
  // Writes a file as the manager would, with the records given.
  static void WriteStored(const char* name, const std::map<std::string, RecordDB::Record>& records,
                          const char* key = nullptr) {
    RecordDB db;
    ProfileStorage::Configure(db, kiv::String(name), ProfileStorage::kProfileCopies);
    if (key) db.cipherKey = key;
    for (const auto& [k, v] : records) db.Set(kiv::String(k.c_str()), v);
    ASSERT_TRUE(ProfileStorage::Write(db));
  }

  PinnedClock clock_;
  std::map<std::string, int> commits_;
};

TEST_F(ProfileManagerTest, AFirstStartWritesBothFilesAtTheEndOfItsFramePrivately) {
  ProfileManager profiles;
  profiles.Load(nullptr);
  EXPECT_TRUE(commits_.empty()) << "nothing is written while the load runs";
  EXPECT_TRUE(profiles.IsProfileDirty());
  EXPECT_TRUE(profiles.IsLocalDirty());
  EXPECT_FALSE(profiles.GetProfile()->nickName.IsEmpty());

  profiles.Update();
  EXPECT_EQ(commits_["profile"], 1);
  EXPECT_EQ(commits_["localprofile"], 1);
  EXPECT_FALSE(profiles.IsProfileDirty());
  EXPECT_FALSE(profiles.IsLocalDirty());
  EXPECT_EQ(Mode("profile"), 0600u);
  EXPECT_EQ(Mode("localprofile"), 0600u);
  struct stat st {};
  ASSERT_EQ(::stat(Documents().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  RecordDB profile, local;
  ASSERT_TRUE(ReadStored("profile", profile));
  ASSERT_TRUE(ReadStored("localprofile", local));
  EXPECT_EQ(profile_records::Int32(profile, "Version", 0), 204);
  EXPECT_EQ(profile_records::Text(profile, "NickName"), std::string(profiles.GetProfile()->nickName.View()));
  EXPECT_EQ(profile_records::Int32(local, "Version", 0), 200);

  profiles.Update();
  EXPECT_EQ(commits_["profile"], 1) << "an unchanged profile is not written again";
}

// 10 MiB free writes nothing and keeps the flag; one more byte writes, at the next try a second on.
TEST_F(ProfileManagerTest, AWriteThatDoesNotLandIsTriedAgainAtMostOnceASecond) {
  ProfileManager profiles;
  profiles.Load(nullptr);
  folders_.freeSpace = 10485760;
  profiles.Update();
  EXPECT_TRUE(commits_.empty());
  EXPECT_FALSE(Exists("profile"));
  EXPECT_TRUE(profiles.IsProfileDirty());
  EXPECT_TRUE(profiles.IsLocalDirty());

  folders_.freeSpace = 10485761;
  clock_.AdvanceMs(999);
  profiles.Update();
  EXPECT_TRUE(commits_.empty()) << "not before a second has passed";
  clock_.AdvanceMs(1);
  profiles.Update();
  EXPECT_EQ(commits_["profile"], 1);
  EXPECT_EQ(commits_["localprofile"], 1);
  EXPECT_FALSE(profiles.IsProfileDirty());

  // A failed write (the temporary file's place is taken) is kept for later too.
  std::filesystem::create_directory(Documents() / "profile_tmp");
  profiles.SaveProgress(false, kiv::String());
  EXPECT_TRUE(profiles.IsProfileDirty());
  EXPECT_FALSE(profiles.IsLocalDirty());
  std::filesystem::remove(Documents() / "profile_tmp");
  clock_.AdvanceMs(1000);
  profiles.Update();
  EXPECT_FALSE(profiles.IsProfileDirty());
  EXPECT_EQ(commits_["profile"], 2);
}

// A file that exists but does not load as this device's profile is kept under the next free
// ".kept" name, 0600, and the game starts as at a first start.
TEST_F(ProfileManagerTest, AFileThatIsNotOursIsKeptAsideAndTheGameStartsAfresh) {
  struct Case {
    const char* name;
    const char* marker;
    const char* key;
    std::int32_t version;
    const char* rawBytes;
  };
  const Case cases[] = {
      {"foreign marker", "00000000-0000-0000-0000-000000000000", nullptr, 204, nullptr},
      {"another key", nullptr, "another device", 204, nullptr},
      {"version 205", nullptr, nullptr, 205, nullptr},
      {"damaged", nullptr, nullptr, 204, "not a record file"},
  };
  int kept = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.rawBytes) {
      Plant("profile", c.rawBytes);
    } else {
      WriteStored("profile",
                  {{"Version", RecordDB::Record::Int32(c.version)}, {"NickName", RecordDB::Record::String("Old")}},
                  c.key);
      if (c.marker) {
        RecordDB db;
        ProfileStorage::Configure(db, kiv::String("profile"), ProfileStorage::kProfileCopies);
        ASSERT_TRUE(ProfileStorage::Read(db, true));
        profile_records::Put(db, "player", RecordDB::Record::String(c.marker));
        ASSERT_TRUE(db.GetStorage().Save(db));
      }
    }
    ::chmod((Documents() / "profile").c_str(), 0644);
    const std::string original = Bytes("profile");
    testkit::LogCapture log;
    ProfileManager profiles;
    profiles.Load(nullptr);
    ++kept;
    const std::string keptName = "profile.kept." + std::to_string(kept);
    EXPECT_FALSE(Exists("profile"));
    EXPECT_EQ(Bytes(keptName), original);
    EXPECT_EQ(Mode(keptName), 0600u);
    EXPECT_TRUE(log.Contains("it is kept as"));
    EXPECT_NE(profiles.GetProfile()->nickName, kiv::String("Old"));
    EXPECT_TRUE(profiles.IsProfileDirty());
    profiles.Update();
    RecordDB fresh;
    EXPECT_TRUE(ReadStored("profile", fresh));
    EXPECT_EQ(Bytes(keptName), original) << "the kept file stays";
  }
}

TEST_F(ProfileManagerTest, FourCopiesWithTheFirstDamagedReadTheSecond) {
  {
    ProfileManager profiles;
    profiles.Load(nullptr);
    profiles.GetProfile()->SetTutorialChapterCompleted(kiv::String("Basic_Controls_Save"), true);
    profiles.SaveProgress(false, kiv::String());
  }
  std::string bytes = Bytes("profile");
  const std::size_t firstData = 2 * 184 + 144;
  ASSERT_GT(bytes.size(), firstData + 8);
  for (std::size_t i = firstData; i < firstData + 8; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  Plant("profile", bytes);
  ProfileManager profiles;
  profiles.Load(nullptr);
  EXPECT_FALSE(Exists("profile.kept.1"));
  EXPECT_EQ(profiles.GetProfile()->CompletedTutorialChapters(),
            std::vector<kiv::String>{kiv::String("Basic_Controls_Save")});
}

// During a chapter whose progress is not kept yet nothing is written or uploaded and the flags
// stay; the chapter's end writes each file once. Other chapters hold nothing.
TEST_F(ProfileManagerTest, AHeldTutorialChapterWritesNothingUntilItEnds) {
  struct Case {
    const char* chapter;
    bool held;
  };
  const Case cases[] = {
      {"SaveTeamProfileBoosterUse", true},
      {"saveteamprofilebuddyuse", true},
      {"SaveCharacterLevelUp", true},
      {"Basic_Controls_Save", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chapter);
    RunningTutorial tutorial;
    ProfileManager profiles(&tutorial);
    profiles.Load(nullptr);
    profiles.Update();
    commits_.clear();
    tutorial.current = kiv::String(c.chapter);
    profiles.GetProfile()->SetTutorialChapterCompleted(kiv::String("Time_Mode_Save"), true);
    profiles.SaveProgress(true, kiv::String("BoosterUse"));
    profiles.SaveProgress(false, kiv::String());
    profiles.Update();
    EXPECT_EQ(commits_.empty(), c.held);
    EXPECT_EQ(profiles.IsProfileDirty(), c.held);
    EXPECT_EQ(profiles.IsLocalDirty(), c.held);
    tutorial.current = kiv::String();
    commits_.clear();
    profiles.Update();
    profiles.Update();
    EXPECT_EQ(commits_["profile"], c.held ? 1 : 0);
    EXPECT_EQ(commits_["localprofile"], c.held ? 1 : 0);
    profiles.ResetProgress();
    EXPECT_EQ(tutorial.initialised, 1);
  }
}

TEST_F(ProfileManagerTest, AfterAWipeEachFileHoldsOnlyTheMarker) {
  ProfileManager profiles;
  profiles.Load(nullptr);
  profiles.SaveProgress(false, kiv::String());
  profiles.WipeStoredRecords(false);
  EXPECT_FALSE(profiles.IsProfileDirty());
  EXPECT_FALSE(profiles.IsLocalDirty());
  for (const char* name : {"profile", "localprofile"}) {
    RecordDB db;
    ASSERT_TRUE(ReadStored(name, db)) << name;
    ASSERT_EQ(db.GetRecords().size(), 1u) << name;
    EXPECT_TRUE(ProfileMarker::Check(db)) << name;
  }
}

// A true "DeviceNotSupported" makes the pop-up due when no state is set yet and goes; any other
// mark stays and changes nothing.
TEST_F(ProfileManagerTest, TheUnsupportedDeviceMarkSetsTheStateOnceAndGoes) {
  struct Case {
    const char* name;
    RecordDB::Record mark;
    std::int32_t stored;
    std::int32_t state;
    bool kept;
  };
  const Case cases[] = {
      {"true, state 0", RecordDB::Record::Bool(true), 0, 1, false},
      {"true, state 2", RecordDB::Record::Bool(true), 2, 2, false},
      {"false", RecordDB::Record::Bool(false), 0, 0, true},
      {"int32 1", RecordDB::Record::Int32(1), 0, 0, true},
  };
  for (const Case& c : cases) {
    WriteStored("localprofile", {{"Version", RecordDB::Record::Int32(200)},
                                 {"unsupportedDevicePopupState", RecordDB::Record::Int32(c.stored)}});
    RecordDB settings;
    const kiv::String key(ProfileManager::kDeviceNotSupportedKey);
    settings.Set(key, c.mark);
    ProfileManager profiles;
    profiles.Load(&settings);
    EXPECT_EQ(profiles.GetLocalSettings()->unsupportedDevicePopupState, c.state) << c.name;
    EXPECT_EQ(settings.Exists(key), c.kept) << c.name;
  }
}

// A cloud tree newer than this game reads is refused before anything reads it: the profile, its
// parts and the local settings stay as they were, and nothing is saved.
TEST_F(ProfileManagerTest, ARefusedCloudTreeChangesNothing) {
  ProfileManager profiles;
  profiles.Load(nullptr);
  profiles.Update();
  commits_.clear();
  profiles.GetLocalSettings()->numLaunches = 4;
  profiles.GetProfile()->nickName = "Here";
  RecordDB cloud;
  ProfileMarker::Write(cloud);
  cloud.Set(kiv::String("Version"), RecordDB::Record::Int32(205));
  cloud.Set(kiv::String("NickName"), RecordDB::Record::String("There"));
  EXPECT_FALSE(profiles.LoadFromRecord(cloud));
  EXPECT_EQ(profiles.GetProfile()->nickName, kiv::String("Here"));
  EXPECT_EQ(profiles.GetLocalSettings()->numLaunches, 4);
  EXPECT_TRUE(commits_.empty());

  // A tree of the current version is taken, the local settings reset, and both files written.
  profile_records::Put(cloud, "Version", RecordDB::Record::Int32(204));
  EXPECT_TRUE(profiles.LoadFromRecord(cloud));
  EXPECT_EQ(profiles.GetProfile()->nickName, kiv::String("There"));
  EXPECT_EQ(profiles.GetLocalSettings()->numLaunches, 0);
  EXPECT_EQ(commits_["profile"], 1);
  EXPECT_EQ(commits_["localprofile"], 1);
}

}  // namespace
