#pragma once
// One generic-password item of the keychain store, described by an identifier (the generic
// attribute) and a service, with the attributes the application sees (the value held as a text).
// Setting an attribute to a new value writes the item through to the store at once.
//
// Failures of the store are internal errors: the operation reports false, leaves the held
// attributes as they are, keeps the error's text in lastError and logs it as a warning naming the
// item's identifier and service (never its account or value).
#include <string>

#include "keychain/ShareKeychainStore.h"

class XKeychainItemWrapper {
 public:
  // Finds the item of that identifier and service (and access group, when one is given) and holds
  // its attributes; without one, holds a fresh item's attributes (nothing is written yet).
  XKeychainItemWrapper(const std::string& identifier, const std::string& service, const std::string& accessGroup);

  // A null value is ignored; a value equal to the one held writes nothing.
  void setObject(const char* value, const std::string& key);
  // The held attribute; the empty text when it is not held.
  std::string objectForKey(const std::string& key) const;
  // Deletes the held item from the store (when there is one), then holds empty account, label,
  // description and value.
  bool resetKeychainItem();
  bool deleteKeychainItem();

  // The store's form of held attributes (the class added), and the held form of found ones (the
  // item's value read from the store); false when the item is not in the store.
  static ShareKeychainStore::Attributes dictionaryToSecItemFormat(const ShareKeychainStore::Attributes& attributes);
  bool secItemFormatToDictionary(const ShareKeychainStore::Attributes& attributes,
                                 ShareKeychainStore::Attributes& dictionary);
  // Updates the item the query finds, or adds it.
  bool writeToKeychain();

  const ShareKeychainStore::Attributes& keychainItemData() const { return keychainItemData_; }
  void setKeychainItemData(const ShareKeychainStore::Attributes& data);
  const ShareKeychainStore::Attributes& genericPasswordQuery() const { return genericPasswordQuery_; }
  void setGenericPasswordQuery(const ShareKeychainStore::Attributes& query) { genericPasswordQuery_ = query; }

  // The text of the last internal error; empty when there was none.
  const std::string& lastError() const { return lastError_; }

  static constexpr const char* kDeleteError = "Problem deleting current dictionary.";
  static constexpr const char* kNoMatchError = "Serious error, no matching item found in the keychain.\n";
  static constexpr const char* kUpdateError = "Couldn't update the Keychain Item.";
  static constexpr const char* kAddError = "Couldn't add the Keychain Item.";

 private:
  bool Fail(const char* text);

  ShareKeychainStore& store_;
  ShareKeychainStore::Attributes keychainItemData_;
  bool hasItemData_ = false;
  ShareKeychainStore::Attributes genericPasswordQuery_;
  std::string lastError_;
};
