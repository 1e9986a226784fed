#include "online-client/identity/XKeychainItemWrapper.h"

#include "core/Log.h"

XKeychainItemWrapper::XKeychainItemWrapper(const std::string& identifier, const std::string& service,
                                           const std::string& accessGroup)
    : store_(ShareKeychainStore::Instance()) {
  genericPasswordQuery_ = {{ShareKeychainStore::kClass, "genp"},
                           {ShareKeychainStore::kGeneric, identifier},
                           {ShareKeychainStore::kServiceAttribute, service}};
  if (!accessGroup.empty()) genericPasswordQuery_[ShareKeychainStore::kAccessGroupAttribute] = accessGroup;
  ShareKeychainStore::Attributes found;
  if (!store_.FindItem(genericPasswordQuery_, &found)) {
    resetKeychainItem();
    keychainItemData_[ShareKeychainStore::kGeneric] = identifier;
    keychainItemData_[ShareKeychainStore::kServiceAttribute] = service;
    if (!accessGroup.empty()) keychainItemData_[ShareKeychainStore::kAccessGroupAttribute] = accessGroup;
    return;
  }
  ShareKeychainStore::Attributes held;
  if (secItemFormatToDictionary(found, held)) setKeychainItemData(held);
}

bool XKeychainItemWrapper::Fail(const char* text) {
  lastError_ = text;
  // A warning in the engine's log (the client's own log writes nothing past its threshold of 0),
  // naming the item by its identifier and service; its account, label, description and value are
  // never logged.
  std::string message = text;
  while (!message.empty() && message.back() == '\n') message.pop_back();
  const auto attribute = [this](const char* name) {
    const auto found = genericPasswordQuery_.find(name);
    return found == genericPasswordQuery_.end() ? std::string() : found->second;
  };
  KIV_LOG(kiv::kLogWarning, "[XKeychainItemWrapper] %s (item \"%s\" of service \"%s\")", message.c_str(),
          attribute(ShareKeychainStore::kGeneric).c_str(), attribute(ShareKeychainStore::kServiceAttribute).c_str());
  return false;
}

void XKeychainItemWrapper::setKeychainItemData(const ShareKeychainStore::Attributes& data) {
  keychainItemData_ = data;
  hasItemData_ = true;
}

void XKeychainItemWrapper::setObject(const char* value, const std::string& key) {
  if (!value) return;
  const auto held = keychainItemData_.find(key);
  if (held != keychainItemData_.end() && held->second == value) return;
  keychainItemData_[key] = value;
  hasItemData_ = true;
  writeToKeychain();
}

std::string XKeychainItemWrapper::objectForKey(const std::string& key) const {
  const auto held = keychainItemData_.find(key);
  return held == keychainItemData_.end() ? std::string() : held->second;
}

bool XKeychainItemWrapper::deleteKeychainItem() {
  if (!hasItemData_) {
    keychainItemData_.clear();
    hasItemData_ = true;
    return true;
  }
  const ShareKeychainStore::Attributes query = dictionaryToSecItemFormat(keychainItemData_);
  // An item that is not there is already deleted.
  if (!store_.FindItem(query, nullptr)) return true;
  if (store_.DeleteItem(query) != ShareKeychainStore::kDone) return Fail(kDeleteError);
  return true;
}

bool XKeychainItemWrapper::resetKeychainItem() {
  const bool ok = deleteKeychainItem();
  if (!ok) return false;
  keychainItemData_[ShareKeychainStore::kAccount] = "";
  keychainItemData_[ShareKeychainStore::kLabel] = "";
  keychainItemData_[ShareKeychainStore::kDescription] = "";
  keychainItemData_[ShareKeychainStore::kValue] = "";
  return true;
}

ShareKeychainStore::Attributes XKeychainItemWrapper::dictionaryToSecItemFormat(
    const ShareKeychainStore::Attributes& attributes) {
  ShareKeychainStore::Attributes item = attributes;
  item[ShareKeychainStore::kClass] = "genp";
  return item;
}

bool XKeychainItemWrapper::secItemFormatToDictionary(const ShareKeychainStore::Attributes& attributes,
                                                     ShareKeychainStore::Attributes& dictionary) {
  ShareKeychainStore::Attributes query = attributes;
  query.erase(ShareKeychainStore::kValue);
  query[ShareKeychainStore::kClass] = "genp";
  ShareKeychainStore::Attributes found;
  if (!store_.FindItem(query, &found)) return Fail(kNoMatchError);
  dictionary = attributes;
  dictionary.erase(ShareKeychainStore::kClass);
  dictionary[ShareKeychainStore::kValue] = found[ShareKeychainStore::kValue];
  return true;
}

bool XKeychainItemWrapper::writeToKeychain() {
  if (store_.FindItem(genericPasswordQuery_, nullptr)) {
    ShareKeychainStore::Attributes changes = keychainItemData_;
    changes.erase(ShareKeychainStore::kClass);
    if (store_.UpdateItem(genericPasswordQuery_, dictionaryToSecItemFormat(changes)) != ShareKeychainStore::kDone)
      return Fail(kUpdateError);
    return true;
  }
  if (store_.AddItem(dictionaryToSecItemFormat(keychainItemData_)) != ShareKeychainStore::kDone) return Fail(kAddError);
  return true;
}
