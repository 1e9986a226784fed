#include "identity/XKeychainItemWrapper.h"

#include "core/NyraLog.h"

using Store = ShareKeychainStore;

XKeychainItemWrapper::XKeychainItemWrapper(const std::string& identifier, const std::string& service,
                                           const std::string& accessGroup)
    : store_(Store::Instance()) {
  genericPasswordQuery_ = {{Store::kClass, "genp"}, {Store::kGeneric, identifier}, {Store::kServiceAttribute, service}};
  if (!accessGroup.empty()) genericPasswordQuery_[Store::kAccessGroupAttribute] = accessGroup;
  Attributes found;
  if (!store_.FindItem(genericPasswordQuery_, &found)) {
    resetKeychainItem();
    keychainItemData_[Store::kGeneric] = identifier;
    keychainItemData_[Store::kServiceAttribute] = service;
    if (!accessGroup.empty()) keychainItemData_[Store::kAccessGroupAttribute] = accessGroup;
    return;
  }
  Attributes held;
  if (secItemFormatToDictionary(found, held)) setKeychainItemData(held);
}

bool XKeychainItemWrapper::Fail(const char* text) {
  lastError_ = text;
  NyraLog(1, "%s", text);  // the fixed text only: attributes and values are never logged
  return false;
}

void XKeychainItemWrapper::setKeychainItemData(const Attributes& data) {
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
  const Attributes query = dictionaryToSecItemFormat(keychainItemData_);
  // An item that is not there is already deleted.
  if (!store_.FindItem(query, nullptr)) return true;
  if (store_.DeleteItem(query) != Store::kDone) return Fail(kDeleteError);
  return true;
}

bool XKeychainItemWrapper::resetKeychainItem() {
  const bool ok = deleteKeychainItem();
  if (!ok) return false;
  keychainItemData_[Store::kAccount] = "";
  keychainItemData_[Store::kLabel] = "";
  keychainItemData_[Store::kDescription] = "";
  keychainItemData_[Store::kValue] = "";
  return true;
}

XKeychainItemWrapper::Attributes XKeychainItemWrapper::dictionaryToSecItemFormat(const Attributes& attributes) {
  Attributes item = attributes;
  item[Store::kClass] = "genp";
  return item;
}

bool XKeychainItemWrapper::secItemFormatToDictionary(const Attributes& attributes, Attributes& dictionary) {
  Attributes query = attributes;
  query.erase(Store::kValue);
  query[Store::kClass] = "genp";
  Attributes found;
  if (!store_.FindItem(query, &found)) return Fail(kNoMatchError);
  dictionary = attributes;
  dictionary.erase(Store::kClass);
  dictionary[Store::kValue] = found[Store::kValue];
  return true;
}

bool XKeychainItemWrapper::writeToKeychain() {
  if (store_.FindItem(genericPasswordQuery_, nullptr)) {
    Attributes changes = keychainItemData_;
    changes.erase(Store::kClass);
    if (store_.UpdateItem(genericPasswordQuery_, dictionaryToSecItemFormat(changes)) != Store::kDone)
      return Fail(kUpdateError);
    return true;
  }
  if (store_.AddItem(dictionaryToSecItemFormat(keychainItemData_)) != Store::kDone) return Fail(kAddError);
  return true;
}
