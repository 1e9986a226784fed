/*
 * Copies a cloud save and grows its image under the size limit; construction by copy goes through
 * assignment, so both apply the same limit.
 */
#include "Online/SaveGame/CloudSave.h"

#include "Online/SaveGame/SaveChunk.h"

CloudSave::CloudSave(const CloudSave& other) { *this = other; }

CloudSave& CloudSave::operator=(const CloudSave& other) {
  if (this == &other) return *this;
  date = other.date;
  uploader = other.uploader;
  keys = other.keys;
  description = other.description;
  if (static_cast<std::int64_t>(other.image.size()) <= savegame::kMaxImageSize) {
    image = other.image;
  } else {
    image.clear();
  }
  version = other.version;
  accountType = other.accountType;
  return *this;
}

bool CloudSave::AppendToImage(const void* bytes, std::uint64_t count) {
  // Subtracting from the limit avoids the overflow that adding a huge count to the size could
  // cause.
  if (count > static_cast<std::uint64_t>(savegame::kMaxImageSize) - image.size()) return false;
  image.append(static_cast<const char*>(bytes), count);
  return true;
}

std::string CloudSave::GetKey() const { return keys.empty() ? std::string() : keys.back(); }
