// The settings store: first start, save with the marker, reset, the free-space edge, foreign keys
// and damaged files.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Online/SettingsStore.h"
#include "Online/TimerManager.h"
#include "testkit/GameStage.h"
#include "Profile/ProfileMarker.h"
#include "core/PlatformConfig.h"

namespace {

// Runs a settings store against a real file in the stage's documents folder and checks both sides:
// the boolean a load returns and the records left in the tree in memory. Most tests save through
// one store, then load through the same or a second one, sometimes altering the file, the key or
// the reported free space in between. The key and the server clock's values reach the store
// through shared objects rather than arguments, so their order of set-up matters.
class SettingsStoreTest : public testkit::GameStage {
 protected:
  bool SettingsFile() const { return std::filesystem::exists(Documents() / "settings"); }
  // A file that cannot be opened gives an empty string.
  std::string SettingsBytes() const {
    std::ifstream in(Documents() / "settings", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(SettingsStoreTest, FirstStartSavesTheMarkerAndTheKeysEnciphered) {
  {
    SettingsStore store;
    EXPECT_FALSE(store.LoadSettings());
    EXPECT_FALSE(store.SettingsFileExists());
    EXPECT_TRUE(store.Settings().GetRecords().empty());
    store.Settings().Set("Localization", RecordDB::Record::String("fr"));
    store.SaveSettings();
    EXPECT_TRUE(store.SettingsFileExists());
  }
  // Enciphered: neither the marker nor the key's value can be read in the file.
  const std::string bytes = SettingsBytes();
  EXPECT_EQ(bytes.find(ProfileMarker::kMarker), std::string::npos);
  EXPECT_EQ(bytes.find("Localization"), std::string::npos);

  // A second store starts with its own tree, so what it finds came from the disk. The test never
  // set the marker itself; saving added it.
  SettingsStore again;
  EXPECT_TRUE(again.LoadSettings());
  EXPECT_TRUE(ProfileMarker::Check(again.Settings()));
  EXPECT_EQ(again.Settings().Find("Localization").text, "fr");
}

TEST_F(SettingsStoreTest, TheServerClocksOffsetSurvivesTheSettingsFile) {
  {
    TimerManager timer;
    timer.clockReference = 1'767'225'514;
    timer.offset = 3600;
    SettingsStore store;
    store.LoadSettings();
    store.SaveSettings();
  }
  // Must exist before the load, which fills it in without being handed it. In the block above,
  // loading with no file yet left the timer's values alone, so the save could store them.
  TimerManager restarted;
  SettingsStore store;
  ASSERT_TRUE(store.LoadSettings());
  EXPECT_EQ(restarted.clockReference, 1'767'225'514);
  EXPECT_EQ(restarted.offset, 3600);
}

TEST_F(SettingsStoreTest, TheFreeSpaceEdge) {
  struct Case {
    std::uint64_t free;
    bool written;
  };
  // The limit is strict: 10485760 (10 x 1024 x 1024) is still refused, one more is written.
  for (const Case c : {Case{0, false}, Case{10485760, false}, Case{10485761, true}}) {
    // Without this, a file from an earlier round would pass for one written now.
    std::filesystem::remove(Documents() / "settings");
    folders_.freeSpace = c.free;
    SettingsStore store;
    store.Settings().Set("MusicVolume", RecordDB::Record::Float(0.5f));
    store.SaveSettings();
    EXPECT_EQ(SettingsFile(), c.written) << c.free;
    // The tree in memory keeps the change either way.
    EXPECT_EQ(store.Settings().Find("MusicVolume").AsFloat(), 0.5f);
  }
  // A reset without room empties the tree and leaves the file.
  folders_.freeSpace = 10485760;
  // The file read here is the one the last case wrote, and the second successful load shows the
  // reset did not touch it.
  SettingsStore store;
  EXPECT_TRUE(store.LoadSettings());
  store.ResetSettings();
  EXPECT_TRUE(store.Settings().GetRecords().empty());
  EXPECT_TRUE(store.LoadSettings());
}

TEST_F(SettingsStoreTest, AResetFileLoadsAsEmptyAndFalse) {
  SettingsStore store;
  store.Settings().Set("SoundVolume", RecordDB::Record::Float(0.25f));
  store.SaveSettings();
  store.ResetSettings();
  // The file remains, so a false load does not by itself mean a missing file.
  EXPECT_TRUE(SettingsFile());
  EXPECT_FALSE(store.LoadSettings());
  EXPECT_TRUE(store.Settings().GetRecords().empty());
}

TEST_F(SettingsStoreTest, AForeignKeyOrADamagedFileLeavesNoStaleKeys) {
  {
    SettingsStore store;
    store.Settings().Set("GPU", RecordDB::Record::String("GPU_1"));
    store.SaveSettings();
  }
  const std::string good = SettingsBytes();
  // A copy, because the shared configuration is overwritten below and must be put back before the
  // good file loads again.
  const std::string key = kiv::PlatformConfig::Instance().settingsKey;
  SettingsStore store;
  ASSERT_TRUE(store.LoadSettings());
  EXPECT_EQ(store.Settings().Find("GPU").text, "GPU_1");

  // Another key cannot decipher the file: it loads like a missing one.
  kiv::PlatformConfig::Instance().settingsKey = "other words make some other key for this !";
  EXPECT_FALSE(store.LoadSettings());
  EXPECT_TRUE(store.Settings().GetRecords().empty());

  kiv::PlatformConfig::Instance().settingsKey = key;
  // Refills the tree, so the first damaged file has a record to clear; later rounds start empty.
  ASSERT_TRUE(store.LoadSettings());
  for (const std::string& damaged :
       {good.substr(0, good.size() / 2), std::string(good.size(), '\xED'), std::string()}) {
    std::ofstream(Documents() / "settings", std::ios::binary | std::ios::trunc) << damaged;
    EXPECT_FALSE(store.LoadSettings());
    EXPECT_TRUE(store.Settings().GetRecords().empty());
  }
}

TEST_F(SettingsStoreTest, TheDebugSettingsHaveTheirOwnFile) {
  SettingsStore store;
  store.DebugSettings().Set("cheat", RecordDB::Record::Bool(true));
  store.SaveDebugSettings();
  // Saving the debug tree creates no ordinary settings file, and that tree's load still reports
  // false.
  EXPECT_FALSE(SettingsFile());
  EXPECT_FALSE(store.LoadSettings());
  EXPECT_TRUE(store.LoadDebugSettings());
  EXPECT_TRUE(store.DebugSettings().Find("cheat").AsBool());
  store.ResetDebugSettings();
  EXPECT_FALSE(store.LoadDebugSettings());
}

}  // namespace
