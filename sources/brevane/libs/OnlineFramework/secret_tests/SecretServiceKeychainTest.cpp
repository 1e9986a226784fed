// The keychain store on the desktop's keychain: a real Secret Service (gnome-keyring's daemon on a
// private session bus, which scripts/with-secret-service.sh starts and stops around this program)
// keeps the items, in both scopes, with their extra attributes and the older layout's conversion,
// and nothing lands in the keychain folder. Without a service (the ".fallback" run, with no
// session bus) the store says so once and keeps its 0600 files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/PlatformConfig.h"
#include "keychain/SecretServiceItems.h"
#include "keychain/ShareKeychainStore.h"
#include "testkit/LogCapture.h"
#include "testkit/TempDir.h"

namespace {

namespace fs = std::filesystem;

class KeychainOnTheDesktop : public testkit::TempDirTest {
 protected:
  void SetUp() override {
    saved_ = kiv::PlatformConfig::Instance();
    kiv::PlatformConfig::Instance().keychain = (dir_.Path() / "keychain").string();
    kiv::PlatformConfig::Instance().keychainSecretService = true;
    keychain::ForgetSecretService();
  }
  void TearDown() override {
    keychain::ForgetSecretService();
    kiv::PlatformConfig::Instance() = saved_;
  }
  std::size_t FilesInFolder() const {
    std::size_t count = 0;
    const fs::path root = dir_.Path() / "keychain";
    if (!fs::exists(root)) return 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) count += entry.is_regular_file() ? 1 : 0;
    return count;
  }

  kiv::PlatformConfig saved_;
};

TEST_F(KeychainOnTheDesktop, TheSecretServiceKeepsEveryItem) {
  testkit::LogCapture log;
  ASSERT_TRUE(keychain::SecretServiceRuns()) << "the test command starts a Secret Service";
  ShareKeychainStore store;
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared);
    EXPECT_EQ(store.Read("VT_PS", shared), "");
    EXPECT_EQ(store.Write("VT_PS", "first", shared), ShareKeychainStore::kDone);
    EXPECT_EQ(store.Write("VT_PS", "second", shared), ShareKeychainStore::kDone);
    EXPECT_EQ(store.Read("VT_PS", shared), "second");
    std::vector<keychain::SecretAttributes> found;
    ASSERT_TRUE(keychain::SecretSearch(store.DataQuery("VT_PS", shared), &found));
    EXPECT_EQ(found.size(), 1u) << "written twice, kept once";
  }
  EXPECT_EQ(store.ReadLocal("VT_PS"), "second");
  EXPECT_EQ(store.Remove("VT_PS", false), ShareKeychainStore::kDone);
  EXPECT_EQ(store.ReadLocal("VT_PS"), "");
  EXPECT_EQ(store.GetString("VT_PS"), "second") << "the scopes are apart";
  EXPECT_EQ(store.Remove("VT_PS", true), ShareKeychainStore::kDone);
  EXPECT_EQ(store.Remove("VT_PS", true), ShareKeychainStore::kDeleteFailed);

  // An item with a label is the key's item for Read, Write and Remove.
  ShareKeychainStore::Attributes labelled = {{ShareKeychainStore::kServiceAttribute, store.Service()},
                                             {ShareKeychainStore::kAccount, "VT_VTUN"},
                                             {ShareKeychainStore::kLabel, "the player's id"},
                                             {ShareKeychainStore::kValue, "labelled"}};
  ASSERT_EQ(store.AddItem(labelled), ShareKeychainStore::kDone);
  EXPECT_EQ(store.AddItem(labelled), ShareKeychainStore::kAddFailed) << "one item per service and account";
  EXPECT_EQ(store.ReadLocal("VT_VTUN"), "labelled");
  ASSERT_EQ(store.Write("VT_VTUN", "changed", false), ShareKeychainStore::kDone);
  ShareKeychainStore::Attributes item;
  ASSERT_TRUE(store.FindItem(store.DataQuery("VT_VTUN", false), &item));
  EXPECT_EQ(item[ShareKeychainStore::kValue], "changed");
  EXPECT_EQ(item[ShareKeychainStore::kLabel], "the player's id");
  EXPECT_EQ(store.Remove("VT_VTUN", false), ShareKeychainStore::kDone);
  EXPECT_FALSE(store.FindItem(store.DataQuery("VT_VTUN", false), nullptr));

  // An older-layout item answers and moves to the current layout.
  ASSERT_EQ(store.AddItem({{ShareKeychainStore::kServiceAttribute, store.Service()},
                           {ShareKeychainStore::kGeneric, "idfa_old"},
                           {ShareKeychainStore::kAccount, "old value"}}),
            ShareKeychainStore::kDone);
  EXPECT_EQ(store.ReadLocal("idfa_old"), "old value");
  EXPECT_FALSE(store.FindItem(store.LegacyQuery("idfa_old", false), nullptr));
  EXPECT_EQ(store.ReadLocal("idfa_old"), "old value");
  EXPECT_EQ(store.Remove("idfa_old", false), ShareKeychainStore::kDone);

  // An installation key lives in the service too, the same one at every start.
  const std::string key = store.InstallationKey("test_key", 16, false);
  ASSERT_EQ(key.size(), 16u);
  keychain::ForgetSecretService();
  EXPECT_EQ(ShareKeychainStore().InstallationKey("test_key", 16, false), key);
  EXPECT_EQ(store.Remove("test_key", false), ShareKeychainStore::kDone);

  EXPECT_EQ(FilesInFolder(), 0u) << "no secret lands in the keychain folder";
  EXPECT_FALSE(log.Contains("no Secret Service answers"));
}

TEST_F(KeychainOnTheDesktop, FallbackWithoutAServiceKeepsPrivateFilesAndSaysSoOnce) {
  testkit::LogCapture log;
  ASSERT_FALSE(keychain::SecretServiceRuns()) << "the fallback run has no session bus";
  ShareKeychainStore store;
  ASSERT_EQ(store.Write("VT_PS", "kept", false), ShareKeychainStore::kDone);
  EXPECT_EQ(store.ReadLocal("VT_PS"), "kept");
  EXPECT_FALSE(keychain::SecretServiceRuns());
  EXPECT_EQ(log.Count("no Secret Service answers"), 1u);
  ASSERT_EQ(FilesInFolder(), 1u);
  for (const auto& entry : fs::recursive_directory_iterator(dir_.Path() / "keychain")) {
    struct stat st {};
    ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, entry.is_directory() ? 0700u : 0600u) << entry.path();
  }
}

}  // namespace
