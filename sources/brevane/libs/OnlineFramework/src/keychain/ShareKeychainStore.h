#pragma once
// Small persistent texts (identifiers, markers, flags) kept outside the application's data, in two
// scopes: shared between the maker's games (the access group) and local to this application (its
// bundle identifier).
//
// On Linux the store is a folder, kiv::PlatformConfig::Instance().keychain, with one sub-folder per
// scope and one file per item, created with mode 0600 (folders 0700). Item keys are encoded into
// file names that cannot leave the scope folder. Values are never logged; nothing here logs.
#include <string>

class ShareKeychainStore {
 public:
  enum Result : int {
    kDone = 0,
    kMissingArgument = 2,  // key or value missing
    kAddFailed = 3,
    kDeleteFailed = 4,
    kUpdateFailed = 5,
  };

  // The developer team identifier of the signing configuration, and the application's bundle
  // identifier; the access group is the team identifier followed by kAccessGroupSuffix.
  static constexpr const char* kTeamIdentifier = "BRVNTEAM01";
  static constexpr const char* kAccessGroupSuffix = ".com.vantorel.SingleSignonGames";
  static constexpr const char* kBundleIdentifier = "com.vantorel.brevane";

  // The process-wide store, created on first use (once, also under concurrent first calls).
  static ShareKeychainStore& Instance();

  // Every store holds the same two texts; the folder is read from the platform configuration at
  // each operation.
  ShareKeychainStore();

  // The stored text; empty when the key is missing, nothing is stored or reading fails.
  std::string Read(const char* key, bool shared) const;
  std::string GetString(const char* key) const { return Read(key, true); }
  std::string ReadLocal(const char* key) const { return Read(key, false); }
  // Stores the value (an existing item is updated, else a new one is added).
  int Write(const char* key, const char* value, bool shared) const;
  int Remove(const char* key, bool shared) const;

  const std::string& AccessGroup() const { return access_group_; }
  const std::string& Service() const { return service_; }

  // The file name of a key: "k_" and the key with every byte outside [A-Za-z0-9_-] written as %XX
  // (dots too, so no name is "." or ".."); keys too long for one file name are named by their
  // SHA-1 ("h_" and 40 digits).
  static std::string EncodeKey(const std::string& key);

 private:
  std::string ScopeFolder(bool shared) const;

  std::string access_group_;
  std::string service_;
};
