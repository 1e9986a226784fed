// The file-backed keychain store and the SDK's keychain shortcuts, against a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/PlatformConfig.h"
#include "keychain/SdkKeychain.h"
#include "keychain/ShareKeychainStore.h"
#include "testkit/LogCapture.h"
#include "testkit/TempDir.h"

namespace {

namespace fs = std::filesystem;

class ShareKeychainStoreTest : public testkit::TempDirTest {
 protected:
  void SetUp() override {
    saved_ = kiv::PlatformConfig::Instance().keychain;
    root_ = dir_.Path() / "keychain";
    kiv::PlatformConfig::Instance().keychain = root_.string();
  }
  void TearDown() override { kiv::PlatformConfig::Instance().keychain = saved_; }

  // Every file below the keychain folder.
  std::vector<fs::path> Files() const {
    std::vector<fs::path> out;
    if (!fs::exists(root_)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root_)) {
      if (e.is_regular_file()) out.push_back(e.path());
    }
    return out;
  }

  std::string saved_;
  fs::path root_;
  ShareKeychainStore store_;
};

TEST_F(ShareKeychainStoreTest, WriteAddsThenUpdates) {
  EXPECT_EQ(store_.Read("VANTOREL_VTDID", true), "");
  EXPECT_EQ(store_.Write("VANTOREL_VTDID", "first", true), ShareKeychainStore::kDone);
  EXPECT_EQ(store_.Write("VANTOREL_VTDID", "second", true), ShareKeychainStore::kDone);
  EXPECT_EQ(store_.Read("VANTOREL_VTDID", true), "second");
  EXPECT_EQ(store_.GetString("VANTOREL_VTDID"), "second");
  EXPECT_EQ(Files().size(), 1u);
}

// An item of a key that carries further attributes (a label) is the key's item for Read, Write
// and Remove, in both scopes.
TEST_F(ShareKeychainStoreTest, ItemsWithFurtherAttributesAreReadUpdatedAndRemoved) {
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared);
    ShareKeychainStore::Attributes item = {
        {ShareKeychainStore::kServiceAttribute, shared ? store_.AccessGroup() : store_.Service()},
        {ShareKeychainStore::kAccount, "VT_PS"},
        {ShareKeychainStore::kLabel, "the player's password"},
        {ShareKeychainStore::kValue, "labelled"}};
    if (shared) item[ShareKeychainStore::kAccessGroupAttribute] = store_.AccessGroup();
    ASSERT_EQ(store_.AddItem(item), ShareKeychainStore::kDone);
    EXPECT_EQ(store_.Read("VT_PS", shared), "labelled");
    EXPECT_EQ(store_.Read("VT_PS", !shared), "") << "the other scope has no such item";
    ASSERT_EQ(store_.Write("VT_PS", "changed", shared), ShareKeychainStore::kDone);
    EXPECT_EQ(store_.Read("VT_PS", shared), "changed");
    EXPECT_EQ(Files().size(), 1u) << "the item is updated, not doubled";
    ShareKeychainStore::Attributes found;
    ASSERT_TRUE(store_.FindItem(store_.DataQuery("VT_PS", shared), &found));
    EXPECT_EQ(found[ShareKeychainStore::kLabel], "the player's password") << "its attributes stay";
    EXPECT_EQ(store_.Remove("VT_PS", shared), ShareKeychainStore::kDone);
    EXPECT_TRUE(Files().empty()) << "nothing of it stays on disk";
    EXPECT_EQ(store_.Read("VT_PS", shared), "");
    EXPECT_EQ(store_.Remove("VT_PS", shared), ShareKeychainStore::kDeleteFailed);
  }
}

// A per-installation key: made once, random, kept; another installation gets another.
TEST_F(ShareKeychainStoreTest, AnInstallationKeyIsMadeOnceAndKept) {
  const std::string key = store_.InstallationKey("test_key", 48, false);
  ASSERT_EQ(key.size(), 48u);
  EXPECT_EQ(store_.InstallationKey("test_key", 48, false), key);
  EXPECT_EQ(ShareKeychainStore().InstallationKey("test_key", 48, false), key) << "every store reads the same item";
  EXPECT_NE(store_.InstallationKey("other_key", 48, false), key);
  EXPECT_EQ(store_.ReadLocal("test_key").size(), 96u) << "kept as hexadecimal text";
  EXPECT_NE(store_.InstallationKey("test_key", 48, true), key) << "the shared scope keeps its own";
  EXPECT_EQ(store_.GetString("test_key").size(), 96u);
  kiv::PlatformConfig::Instance().keychain = (dir_.Path() / "keychain2").string();
  EXPECT_NE(store_.InstallationKey("test_key", 48, false), key);
  // A keychain that cannot keep it gives none, rather than a key no later start could find.
  kiv::PlatformConfig::Instance().keychain = "/proc/no-keychain-here";
  EXPECT_EQ(store_.InstallationKey("test_key", 48, false), "");
}

TEST_F(ShareKeychainStoreTest, ScopesAreSeparate) {
  ASSERT_EQ(store_.Write("icanhas_vtotv3", "shared value", true), 0);
  EXPECT_EQ(store_.ReadLocal("icanhas_vtotv3"), "");
  ASSERT_EQ(store_.Write("idfa_old", "local value", false), 0);
  EXPECT_EQ(store_.GetString("idfa_old"), "");
  EXPECT_EQ(store_.ReadLocal("idfa_old"), "local value");
  EXPECT_EQ(store_.AccessGroup(), "BRVNTEAM01.com.vantorel.SingleSignonGames");
  EXPECT_EQ(store_.Service(), "com.vantorel.brevane");
}

TEST_F(ShareKeychainStoreTest, FilesArePrivateAndValuesKeepEveryByte) {
  const std::string value("bin\0ary\xff value", 14);
  ASSERT_EQ(store_.Write("k", value.c_str(), true), 0);  // a terminated text: stops at the zero byte
  EXPECT_EQ(store_.Read("k", true), "bin");
  ASSERT_EQ(store_.Write("k", "ünïcödé\xff", true), 0);
  EXPECT_EQ(store_.Read("k", true), "ünïcödé\xff");
  const auto files = Files();
  ASSERT_EQ(files.size(), 1u);
  struct stat st {};
  ASSERT_EQ(::stat(files[0].c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(files[0].parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(ShareKeychainStoreTest, KeysCannotNameAPathOutsideTheFolder) {
  const std::string keys[] = {
      "../escape",        "../../etc/passwd",    "/abs/path",          ".", "..", "", "a/b", "dir\\x", "..%2F",
      "name:with:colons", std::string(300, 'L'), std::string(300, '/')};
  for (const auto& key : keys) {
    ASSERT_EQ(store_.Write(key.c_str(), ("value of " + key).c_str(), true), 0) << key;
  }
  for (const auto& key : keys) EXPECT_EQ(store_.GetString(key.c_str()), "value of " + key) << key;
  const auto files = Files();
  EXPECT_EQ(files.size(), std::size(keys));  // distinct keys, distinct files
  const fs::path scope = root_ / ShareKeychainStore::EncodeKey(store_.AccessGroup());
  for (const auto& f : files) {
    EXPECT_EQ(f.parent_path(), scope) << f;
    EXPECT_LE(f.filename().string().size(), 200u);
  }
  EXPECT_FALSE(fs::exists(dir_.Path() / "escape"));
  for (const auto& key : keys) EXPECT_EQ(store_.Remove(key.c_str(), true), 0) << key;
  EXPECT_TRUE(Files().empty());
}

TEST_F(ShareKeychainStoreTest, RemoveCodes) {
  ASSERT_EQ(store_.Write("marker", "1", false), 0);
  EXPECT_EQ(store_.Remove("marker", true), ShareKeychainStore::kDeleteFailed);  // other scope
  EXPECT_EQ(store_.Remove("marker", false), ShareKeychainStore::kDone);
  EXPECT_EQ(store_.Remove("marker", false), ShareKeychainStore::kDeleteFailed);
  EXPECT_EQ(store_.ReadLocal("marker"), "");
}

TEST_F(ShareKeychainStoreTest, MissingArguments) {
  EXPECT_EQ(store_.Write(nullptr, "v", true), ShareKeychainStore::kMissingArgument);
  EXPECT_EQ(store_.Write("k", nullptr, true), ShareKeychainStore::kMissingArgument);
  EXPECT_EQ(store_.Remove(nullptr, true), ShareKeychainStore::kMissingArgument);
  EXPECT_EQ(store_.Read(nullptr, true), "");
  EXPECT_EQ(store_.GetString(nullptr), "");
  EXPECT_EQ(store_.ReadLocal(nullptr), "");
  EXPECT_TRUE(Files().empty());
}

TEST_F(ShareKeychainStoreTest, StorageFailuresGiveTheirCodes) {
  // An item name taken by a folder: it cannot be updated, read or deleted.
  const fs::path scope = root_ / ShareKeychainStore::EncodeKey(store_.AccessGroup());
  fs::create_directories(scope / ShareKeychainStore::EncodeKey("blocked"));
  EXPECT_EQ(store_.Write("blocked", "v", true), ShareKeychainStore::kUpdateFailed);
  EXPECT_EQ(store_.Read("blocked", true), "");
  EXPECT_EQ(store_.Remove("blocked", true), ShareKeychainStore::kDeleteFailed);

  // The keychain folder is a file: nothing can be added.
  kiv::PlatformConfig::Instance().keychain = dir_.Write("not_a_folder", "x").string();
  EXPECT_EQ(store_.Write("k", "v", true), ShareKeychainStore::kAddFailed);
  EXPECT_EQ(store_.Read("k", true), "");
  // No keychain folder configured.
  kiv::PlatformConfig::Instance().keychain.clear();
  EXPECT_EQ(store_.Write("k", "v", true), ShareKeychainStore::kAddFailed);
  EXPECT_EQ(store_.Remove("k", true), ShareKeychainStore::kDeleteFailed);
  EXPECT_EQ(store_.Read("k", true), "");
}

TEST_F(ShareKeychainStoreTest, NothingIsLogged) {
  testkit::LogCapture log;
  store_.Write("token", "s3cr3t-token-value", true);
  store_.Read("token", true);
  kiv::PlatformConfig::Instance().keychain = dir_.Write("file", "x").string();
  store_.Write("token", "s3cr3t-token-value", true);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ShareKeychainStoreTest, InstanceIsOneStore) {
  EXPECT_EQ(&ShareKeychainStore::Instance(), &ShareKeychainStore::Instance());
  // Every store reads the same items.
  ASSERT_EQ(ShareKeychainStore::Instance().Write("xpromo_installed", "a;b", true), 0);
  EXPECT_EQ(store_.GetString("xpromo_installed"), "a;b");
}

// Listings of a folder that has not changed for a while are used again; any change to the
// folder's entries, by this store or by anyone else, is seen by the next search.
TEST_F(ShareKeychainStoreTest, SearchesSeeEveryChangeOfAnUnchangedFolder) {
  const std::string service = "com.vantorel.other";
  const fs::path folder = root_ / ShareKeychainStore::EncodeKey(service);
  const auto age = [&] { fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(1)); };
  const auto item = [&](const std::string& account) {
    return ShareKeychainStore::Attributes{{ShareKeychainStore::kServiceAttribute, service},
                                          {ShareKeychainStore::kAccount, account},
                                          {ShareKeychainStore::kGeneric, "legacy"},
                                          {ShareKeychainStore::kValue, "value of " + account}};
  };
  const auto query = [&](const std::string& account) {
    return ShareKeychainStore::Attributes{{ShareKeychainStore::kServiceAttribute, service},
                                          {ShareKeychainStore::kAccount, account}};
  };
  const auto value = [&](const std::string& account) {
    ShareKeychainStore::Attributes found;
    return store_.FindItem(query(account), &found) ? found[ShareKeychainStore::kValue] : std::string("none");
  };
  ASSERT_EQ(store_.AddItem(item("first")), ShareKeychainStore::kDone);
  age();
  EXPECT_EQ(value("first"), "value of first");
  EXPECT_EQ(value("first"), "value of first");  // from the kept listing
  EXPECT_EQ(value("second"), "none");

  // Added through the store.
  ASSERT_EQ(store_.AddItem(item("second")), ShareKeychainStore::kDone);
  EXPECT_EQ(value("second"), "value of second");
  age();
  EXPECT_EQ(value("second"), "value of second");

  // Changed in place through the store (the file is replaced), then deleted.
  ASSERT_EQ(store_.UpdateItem(query("second"), {{ShareKeychainStore::kLabel, "changed"}}), ShareKeychainStore::kDone);
  EXPECT_EQ(value("second"), "value of second");
  age();
  ASSERT_EQ(store_.DeleteItem(query("second")), ShareKeychainStore::kDone);
  EXPECT_EQ(value("second"), "none");

  // Removed and added by another process.
  age();
  EXPECT_EQ(value("first"), "value of first");
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  const fs::path moved = dir_.Path() / "moved";
  fs::rename(files[0], moved);
  EXPECT_EQ(value("first"), "none");
  age();
  EXPECT_EQ(value("first"), "none");
  fs::rename(moved, files[0]);
  EXPECT_EQ(value("first"), "value of first");

  // The folder replaced by another one.
  age();
  EXPECT_EQ(value("first"), "value of first");
  fs::remove_all(folder);
  EXPECT_EQ(value("first"), "none");
  ASSERT_EQ(store_.AddItem(item("third")), ShareKeychainStore::kDone);
  age();
  EXPECT_EQ(value("third"), "value of third");
  EXPECT_EQ(value("first"), "none");
}

TEST_F(ShareKeychainStoreTest, SdkShortcutsUseTheSharedScope) {
  EXPECT_EQ(sdkutils::KeychainSet(nullptr, "v"), sdkutils::kKeychainMissingArgument);
  EXPECT_EQ(sdkutils::KeychainSet("k", nullptr), sdkutils::kKeychainMissingArgument);
  EXPECT_EQ(sdkutils::KeychainDelete(nullptr), sdkutils::kKeychainMissingArgument);
  EXPECT_EQ(sdkutils::KeychainSet("game_installed", "yes"), sdkutils::kKeychainDone);
  EXPECT_EQ(store_.GetString("game_installed"), "yes");
  EXPECT_EQ(store_.ReadLocal("game_installed"), "");
  EXPECT_EQ(sdkutils::KeychainDelete("game_installed"), sdkutils::kKeychainDone);
  EXPECT_EQ(sdkutils::KeychainDelete("game_installed"), ShareKeychainStore::kDeleteFailed);
  kiv::PlatformConfig::Instance().keychain.clear();
  EXPECT_EQ(sdkutils::KeychainSet("game_installed", "yes"), ShareKeychainStore::kAddFailed);
}

// Items an older version wrote: the value in the account attribute, the key in the generic one,
// under the application's service (and the access group in the shared scope).
class LegacyKeychainTest : public ShareKeychainStoreTest {
 protected:
  int AddLegacy(const std::string& key, const std::string& value, bool shared) {
    ShareKeychainStore::Attributes item = {{ShareKeychainStore::kServiceAttribute, store_.Service()},
                                           {ShareKeychainStore::kGeneric, key},
                                           {ShareKeychainStore::kAccount, value}};
    if (shared) item[ShareKeychainStore::kAccessGroupAttribute] = store_.AccessGroup();
    return store_.AddItem(item);
  }
  bool HasLegacy(const std::string& key, bool shared) {
    return store_.FindItem(store_.LegacyQuery(key.c_str(), shared), nullptr);
  }
};

TEST_F(LegacyKeychainTest, AnOlderItemIsReadAndConvertedInEitherScope) {
  for (const bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "shared" : "local");
    ASSERT_EQ(AddLegacy("VANTOREL_VTDID", "old id", shared), ShareKeychainStore::kDone);
    EXPECT_EQ(store_.Read("VANTOREL_VTDID", shared), "old id");
    // Now a current-layout item of its scope, no longer one of the older layout.
    EXPECT_FALSE(HasLegacy("VANTOREL_VTDID", shared));
    EXPECT_EQ(store_.Read("VANTOREL_VTDID", shared), "old id");
    EXPECT_EQ(store_.Read("VANTOREL_VTDID", !shared), "");
    EXPECT_EQ(store_.Remove("VANTOREL_VTDID", shared), ShareKeychainStore::kDone);
    EXPECT_EQ(Files().size(), 0u);
  }
}

TEST_F(LegacyKeychainTest, WritingOverAnOlderItemStoresTheNewValueInTheCurrentLayout) {
  ASSERT_EQ(AddLegacy("idfv_old", "old", false), ShareKeychainStore::kDone);
  EXPECT_EQ(store_.Write("idfv_old", "new", false), ShareKeychainStore::kDone);
  EXPECT_FALSE(HasLegacy("idfv_old", false));
  EXPECT_EQ(store_.ReadLocal("idfv_old"), "new");
  EXPECT_EQ(Files().size(), 1u);
}

TEST_F(LegacyKeychainTest, RemoveDeletesTheOlderItemFirstAndTheCurrentOneOnASecondCall) {
  ASSERT_EQ(store_.Write("icanhas_vtotv3", "current", false), ShareKeychainStore::kDone);
  ASSERT_EQ(AddLegacy("icanhas_vtotv3", "older", false), ShareKeychainStore::kDone);
  EXPECT_EQ(store_.Remove("icanhas_vtotv3", false), ShareKeychainStore::kDone);
  EXPECT_FALSE(HasLegacy("icanhas_vtotv3", false));
  EXPECT_EQ(store_.ReadLocal("icanhas_vtotv3"), "current");
  EXPECT_EQ(store_.Remove("icanhas_vtotv3", false), ShareKeychainStore::kDone);
  EXPECT_EQ(store_.ReadLocal("icanhas_vtotv3"), "");
  EXPECT_EQ(store_.Remove("icanhas_vtotv3", false), ShareKeychainStore::kDeleteFailed);
}

TEST_F(LegacyKeychainTest, AnOlderItemWithoutAnAccountReadsEmptyAndStays) {
  ASSERT_EQ(store_.AddItem({{ShareKeychainStore::kServiceAttribute, store_.Service()},
                            {ShareKeychainStore::kGeneric, "bare"},
                            {ShareKeychainStore::kLabel, "no account"}}),
            ShareKeychainStore::kDone);
  EXPECT_EQ(store_.ReadLocal("bare"), "");
  EXPECT_TRUE(HasLegacy("bare", false));
}

}  // namespace
