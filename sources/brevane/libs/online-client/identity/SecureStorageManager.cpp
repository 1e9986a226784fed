#include "online-client/identity/SecureStorageManager.h"

SecureStorageManager& SecureStorageManager::GetInstance() {
  // A function-local static is made once, also when threads ask at the same time.
  static SecureStorageManager* instance = new SecureStorageManager();
  return *instance;
}

SecureStorageManager::SecureStorageManager()
    : store_(ShareKeychainStore::Instance()), accessGroup_(store_.AccessGroup()), serviceName_(store_.Service()) {}

ShareKeychainStore::Attributes SecureStorageManager::MakeLegacyQuery(const std::string& key, bool shared) const {
  ShareKeychainStore::Attributes query = {{ShareKeychainStore::kClass, "genp"},
                                          {ShareKeychainStore::kGeneric, key},
                                          {ShareKeychainStore::kServiceAttribute, serviceName_}};
  if (shared) query[ShareKeychainStore::kAccessGroupAttribute] = accessGroup_;
  return query;
}

ShareKeychainStore::Attributes SecureStorageManager::MakeItemQuery(const std::string& key, bool shared) const {
  ShareKeychainStore::Attributes query = {{ShareKeychainStore::kClass, "genp"},
                                          {ShareKeychainStore::kServiceAttribute, shared ? accessGroup_ : serviceName_},
                                          {ShareKeychainStore::kAccount, key}};
  if (shared) query[ShareKeychainStore::kAccessGroupAttribute] = accessGroup_;
  return query;
}

SecureStorageManager::Conversion SecureStorageManager::MakeLegacyConversion(const std::string& key,
                                                                            const std::string& oldAccount,
                                                                            const std::string& value,
                                                                            bool shared) const {
  Conversion conversion;
  conversion.query = MakeLegacyQuery(key, shared);
  conversion.query[ShareKeychainStore::kAccount] = oldAccount;
  conversion.changes = {
      {ShareKeychainStore::kGeneric, ""}, {ShareKeychainStore::kAccount, key}, {ShareKeychainStore::kValue, value}};
  // A shared item moves to the shared scope's service, where the current-layout search of that
  // scope finds it; under the application's service it would drop out of the shared scope.
  if (shared) conversion.changes[ShareKeychainStore::kServiceAttribute] = accessGroup_;
  return conversion;
}

int SecureStorageManager::SetValue(const char* key, const char* value, bool shared) {
  if (!key || !value) return kStorageMissingArgument;
  ShareKeychainStore::Attributes legacy;
  if (store_.FindItem(MakeLegacyQuery(key, shared), &legacy)) {
    const auto account = legacy.find(ShareKeychainStore::kAccount);
    const Conversion conversion =
        MakeLegacyConversion(key, account == legacy.end() ? std::string() : account->second, value, shared);
    return store_.UpdateItem(conversion.query, conversion.changes) == ShareKeychainStore::kDone ? kStorageDone
                                                                                                : kStorageUpdateFailed;
  }
  if (!store_.FindItem(MakeItemQuery(key, shared), nullptr)) {
    ShareKeychainStore::Attributes item = {
        {ShareKeychainStore::kServiceAttribute, shared ? accessGroup_ : serviceName_},
        {ShareKeychainStore::kAccount, key},
        {ShareKeychainStore::kValue, value}};
    if (shared) item[ShareKeychainStore::kAccessGroupAttribute] = accessGroup_;
    return store_.AddItem(item) == ShareKeychainStore::kDone ? kStorageDone : kStorageAddFailed;
  }
  const ShareKeychainStore::Attributes changes = {
      {ShareKeychainStore::kGeneric, ""}, {ShareKeychainStore::kAccount, key}, {ShareKeychainStore::kValue, value}};
  return store_.UpdateItem(MakeItemQuery(key, shared), changes) == ShareKeychainStore::kDone ? kStorageDone
                                                                                             : kStorageUpdateFailed;
}

std::string SecureStorageManager::GetValue(const char* key, bool shared) {
  if (!key) return {};
  ShareKeychainStore::Attributes legacy;
  if (store_.FindItem(MakeLegacyQuery(key, shared), &legacy)) {
    const auto account = legacy.find(ShareKeychainStore::kAccount);
    std::string value = account == legacy.end() ? std::string() : account->second;
    const Conversion conversion = MakeLegacyConversion(key, value, value, shared);
    // The value is read either way; a conversion that fails is tried again on the next read.
    store_.UpdateItem(conversion.query, conversion.changes);
    return value;
  }
  ShareKeychainStore::Attributes item;
  if (!store_.FindItem(MakeItemQuery(key, shared), &item)) return {};
  const auto value = item.find(ShareKeychainStore::kValue);
  return value == item.end() ? std::string() : value->second;
}

std::string SecureStorageManager::GetLocalValue(const char* key) { return GetValue(key, false); }

int SecureStorageManager::DeleteValue(const char* key, bool shared) {
  if (!key) return kStorageMissingArgument;
  if (store_.DeleteItem(MakeLegacyQuery(key, shared)) == ShareKeychainStore::kDone) return kStorageDone;
  return store_.DeleteItem(MakeItemQuery(key, shared)) == ShareKeychainStore::kDone ? kStorageDone
                                                                                    : kStorageDeleteFailed;
}
