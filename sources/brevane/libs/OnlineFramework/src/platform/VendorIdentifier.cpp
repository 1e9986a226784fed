/*
 * Answers the stored identifier and makes one only when the read comes back empty; one lock spans
 * read and write, so two first callers cannot each store their own.
 */
#include "platform/VendorIdentifier.h"

#include <uuid/uuid.h>

#include <mutex>

#include "keychain/ShareKeychainStore.h"

namespace PlatformIdentity {

std::string GetIdentifierForVendor() {
  static std::mutex lock;
  std::lock_guard<std::mutex> hold(lock);
  ShareKeychainStore& store = ShareKeychainStore::Instance();
  std::string stored = store.ReadLocal(kVendorIdentifierKey);
  if (!stored.empty()) return stored;
  uuid_t uuid;
  uuid_generate_random(uuid);
  // 36 characters and the terminating zero.
  char text[37];
  uuid_unparse_upper(uuid, text);
  if (store.Write(kVendorIdentifierKey, text, false) != ShareKeychainStore::kDone) return {};
  return text;
}

}  // namespace PlatformIdentity
