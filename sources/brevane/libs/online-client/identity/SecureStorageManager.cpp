#include "identity/SecureStorageManager.h"

using Store = ShareKeychainStore;

SecureStorageManager& SecureStorageManager::GetInstance() {
  // A function-local static is made once, also when threads ask at the same time.
  static SecureStorageManager* instance = new SecureStorageManager();
  return *instance;
}

SecureStorageManager::SecureStorageManager()
    : store_(Store::Instance()), accessGroup_(store_.AccessGroup()), serviceName_(store_.Service()) {}

SecureStorageManager::Attributes SecureStorageManager::MakeLegacyQuery(const std::string& key, bool shared) const {
  Attributes query = {{Store::kClass, "genp"}, {Store::kGeneric, key}, {Store::kServiceAttribute, serviceName_}};
  if (shared) query[Store::kAccessGroupAttribute] = accessGroup_;
  return query;
}

SecureStorageManager::Attributes SecureStorageManager::MakeItemQuery(const std::string& key, bool shared) const {
  Attributes query = {{Store::kClass, "genp"},
                      {Store::kServiceAttribute, shared ? accessGroup_ : serviceName_},
                      {Store::kAccount, key}};
  if (shared) query[Store::kAccessGroupAttribute] = accessGroup_;
  return query;
}

SecureStorageManager::Conversion SecureStorageManager::MakeLegacyConversion(const std::string& key,
                                                                            const std::string& oldAccount,
                                                                            const std::string& value,
                                                                            bool shared) const {
  Conversion conversion;
  conversion.query = MakeLegacyQuery(key, shared);
  conversion.query[Store::kAccount] = oldAccount;
  conversion.changes = {{Store::kGeneric, ""}, {Store::kAccount, key}, {Store::kValue, value}};
  // A shared item moves to the shared scope's service, where the current-layout search of that
  // scope finds it; under the application's service it would drop out of the shared scope.
  if (shared) conversion.changes[Store::kServiceAttribute] = accessGroup_;
  return conversion;
}

int SecureStorageManager::SetValue(const char* key, const char* value, bool shared) {
  if (!key || !value) return kStorageMissingArgument;
  Attributes legacy;
  if (store_.FindItem(MakeLegacyQuery(key, shared), &legacy)) {
    const auto account = legacy.find(Store::kAccount);
    const Conversion conversion =
        MakeLegacyConversion(key, account == legacy.end() ? std::string() : account->second, value, shared);
    return store_.UpdateItem(conversion.query, conversion.changes) == Store::kDone ? kStorageDone : kStorageUpdateFailed;
  }
  if (!store_.FindItem(MakeItemQuery(key, shared), nullptr)) {
    Attributes item = {{Store::kServiceAttribute, shared ? accessGroup_ : serviceName_},
                       {Store::kAccount, key},
                       {Store::kValue, value}};
    if (shared) item[Store::kAccessGroupAttribute] = accessGroup_;
    return store_.AddItem(item) == Store::kDone ? kStorageDone : kStorageAddFailed;
  }
  const Attributes changes = {{Store::kGeneric, ""}, {Store::kAccount, key}, {Store::kValue, value}};
  return store_.UpdateItem(MakeItemQuery(key, shared), changes) == Store::kDone ? kStorageDone : kStorageUpdateFailed;
}

std::string SecureStorageManager::GetValue(const char* key, bool shared) {
  if (!key) return {};
  Attributes legacy;
  if (store_.FindItem(MakeLegacyQuery(key, shared), &legacy)) {
    const auto account = legacy.find(Store::kAccount);
    std::string value = account == legacy.end() ? std::string() : account->second;
    const Conversion conversion = MakeLegacyConversion(key, value, value, shared);
    // The value is read either way; a conversion that fails is tried again on the next read.
    store_.UpdateItem(conversion.query, conversion.changes);
    return value;
  }
  Attributes item;
  if (!store_.FindItem(MakeItemQuery(key, shared), &item)) return {};
  const auto value = item.find(Store::kValue);
  return value == item.end() ? std::string() : value->second;
}

std::string SecureStorageManager::GetLocalValue(const char* key) { return GetValue(key, false); }

int SecureStorageManager::DeleteValue(const char* key, bool shared) {
  if (!key) return kStorageMissingArgument;
  if (store_.DeleteItem(MakeLegacyQuery(key, shared)) == Store::kDone) return kStorageDone;
  return store_.DeleteItem(MakeItemQuery(key, shared)) == Store::kDone ? kStorageDone : kStorageDeleteFailed;
}
