#pragma once
// The compliance configuration's manager. Here: its cache. The first configuration accepted on a
// device is kept there, enciphered (XXTEA with the library's key, then base64) in one file of the
// storage's root folder, and read back on later starts.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "Legal/Storage.h"

namespace Legal {

class JsonManager {
 public:
  // storage: the slot that holds the library's storage, owned by the caller and outliving this.
  explicit JsonManager(const std::unique_ptr<FileStorage>& storage);

  // True when the cache file exists, deciphers, and holds a JSON object; out then holds its text.
  // Takes the lock itself: never call it with the lock held.
  bool HasCachedConfigJson(std::string& out);
  // Stores the document compactly: SUCCESS; INVALID_JSON when the text is empty, not a JSON object
  // or cannot be enciphered; CACHE_WRITE_FAILED when the storage cannot write the file.
  std::int32_t CacheConfigJson(const std::string& text);
  // Sets out to the cached document; leaves it unchanged when the file cannot be read or
  // deciphered.
  void LoadConfigJsonFromCache(std::string& out);

 private:
  std::string CachePath() const;

  std::mutex lock_;
  const std::unique_ptr<FileStorage>& storage_;
};

}  // namespace Legal
