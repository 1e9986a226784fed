#pragma once
// CloudSave: one cloud save as a listing gives it, or the save being written and uploaded.
#include <cstdint>
#include <string>
#include <vector>

#include "online-client/identity/NyraDeviceId.h"

class CloudSave {
 public:
  CloudSave() = default;
  // A copy of an image above the limit leaves the copy's image empty.
  CloudSave(const CloudSave& other);
  CloudSave& operator=(const CloudSave& other);

  // Appends a piece to the image; false, and nothing appended, when the image would pass the
  // 20 MiB limit.
  bool AppendToImage(const void* bytes, std::uint64_t count);
  // The key of this save's object: the last of the keys, empty without one.
  std::string GetKey() const;

  std::int64_t date = 0;  // seconds, the server time at the start of the upload
  NyraDeviceId uploader;  // its 16-byte identifier keys the file's chunks
  std::vector<std::string> keys;
  std::string description;
  std::string image;  // the exact bytes of the local file
  std::string version = "1";
  std::int32_t accountType = 20;
};
