#pragma once
// Small texts kept by key in the keychain store, in the application's own scope or in the access
// group the maker's games share. Items an older version wrote (the key in the generic attribute,
// the value in the account attribute) move to the current layout the first time they are read or
// written. Values are never logged.
#include <string>

#include "keychain/ShareKeychainStore.h"

class SecureStorageManager {
 public:
  // Result codes of the storage and user-defaults operations.
  enum StorageErrors : int {
    kStorageDone = 0,
    kStorageNoUserDefaults = 1,  // the preferences folder cannot be written (user defaults only)
    kStorageMissingArgument = 2,
    kStorageAddFailed = 3,
    kStorageDeleteFailed = 4,
    kStorageUpdateFailed = 5,
  };

  // The process-wide object, created once on first use (also under concurrent first calls).
  static SecureStorageManager& GetInstance();
  // Works on the process-wide keychain store, with its access group and service.
  SecureStorageManager();

  // 0, or 2 (null key or value), 3 (adding failed), 5 (updating failed).
  int SetValue(const char* key, const char* value, bool shared);
  // The stored text; empty for a null key, a missing item or an unreadable one.
  std::string GetValue(const char* key, bool shared);
  std::string GetLocalValue(const char* key);
  // 0, or 2 (null key), 4 (no item, or deleting failed).
  int DeleteValue(const char* key, bool shared);

  // Searches and the conversion of an older item.
  ShareKeychainStore::Attributes MakeLegacyQuery(const std::string& key, bool shared) const;
  ShareKeychainStore::Attributes MakeItemQuery(const std::string& key, bool shared) const;
  struct Conversion {
    ShareKeychainStore::Attributes query;    // finds the older item
    ShareKeychainStore::Attributes changes;  // turns it into the current layout with the given value
  };
  Conversion MakeLegacyConversion(const std::string& key, const std::string& oldAccount, const std::string& value,
                                  bool shared) const;

  const std::string& accessGroup() const { return accessGroup_; }
  const std::string& serviceName() const { return serviceName_; }

 private:
  ShareKeychainStore& store_;
  std::string accessGroup_;
  std::string serviceName_;
};
