#pragma once
// The device identity's tests: the keychain store, the user defaults and the caches in a fresh
// temporary folder, no hardware address (the configured interface does not exist), and no user id
// loaded. A restart is ForgetUserIdForTesting over the same folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/PlatformConfig.h"
#include "online-client/identity/NyraDeviceId.h"
#include "ios/PlatformQueries.h"
#include "testkit/TempDir.h"

namespace online_test {

class IdentityFolders {
 public:
  IdentityFolders() {
    kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
    saved_ = config;
    config.keychain = (dir_.Path() / "keychain").string();
    config.preferences = (dir_.Path() / "preferences").string();
    config.caches = (dir_.Path() / "caches").string();
    config.networkInterface = "brv-none0";
    ios::ResetPlatformQueryCache();
    NyraDeviceId::ForgetUserIdForTesting();
  }
  ~IdentityFolders() {
    kiv::PlatformConfig::Instance() = saved_;
    ios::ResetPlatformQueryCache();
    NyraDeviceId::ForgetUserIdForTesting();
  }
  IdentityFolders(const IdentityFolders&) = delete;
  IdentityFolders& operator=(const IdentityFolders&) = delete;

  std::filesystem::path Keychain() const { return dir_.Path() / "keychain"; }
  std::filesystem::path Preferences() const { return dir_.Path() / "preferences"; }
  // A new installation: both stores wiped, nothing loaded.
  void Wipe() {
    std::filesystem::remove_all(Keychain());
    std::filesystem::remove_all(Preferences());
    NyraDeviceId::ForgetUserIdForTesting();
  }
  // Every file below the keychain folder is 0600 and every folder 0700.
  void ExpectPrivateKeychain() const {
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Keychain())) {
      struct stat st {};
      ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
      if (S_ISDIR(st.st_mode)) {
        EXPECT_EQ(st.st_mode & 0777, 0700u) << entry.path();
      } else {
        EXPECT_TRUE(S_ISREG(st.st_mode)) << entry.path();
        EXPECT_EQ(st.st_mode & 0777, 0600u) << entry.path();
        ++files;
      }
    }
    EXPECT_GT(files, 0u);
  }

 private:
  testkit::TempDir dir_;
  kiv::PlatformConfig saved_;
};

}  // namespace online_test
