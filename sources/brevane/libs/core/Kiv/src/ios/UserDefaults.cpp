#include "ios/UserDefaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>

#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "stream/AtomicFile.h"
#include "stream/Stream.h"

namespace ios {
namespace {
// File names are limited to 255 bytes; keep room for the temporary suffix of atomic writes.
constexpr std::size_t kMaxEncodedName = 200;

// The store holds identities (and whatever else callers keep there): its folder is the owner's
// alone and its files are 0600. The first use of a folder in the process narrows what an earlier
// run (or an older version) left open to others.
void NarrowStoreOnce(const std::string& folder) {
  static std::mutex* mutex = new std::mutex();
  static std::set<std::string>* narrowed = new std::set<std::string>();
  std::lock_guard<std::mutex> lock(*mutex);
  if (!narrowed->insert(folder).second) return;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return;
  kiv::stream::NarrowToOwner(folder);
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    kiv::stream::NarrowToOwner(it->path());
}

std::string PathOf(const std::string& key) {
  const std::string name = EncodeUserDefaultsKey(key);
  if (name.empty()) return "";
  const std::string folder = UserDefaultsFolder();
  NarrowStoreOnce(folder);
  return folder + "/" + name;
}
}  // namespace

std::string EncodeUserDefaultsKey(const std::string& key) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string name = "k";
  for (unsigned char c : key) {
    const bool plain =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (plain) {
      name += static_cast<char>(c);
    } else {
      name += '%';
      name += kHex[c >> 4];
      name += kHex[c & 15];
    }
    if (name.size() > kMaxEncodedName) return "";
  }
  return name;
}

std::string UserDefaultsFolder() {
  std::string base = kiv::PlatformConfig::Instance().preferences;
  if (base.empty()) base.assign(1, '.');
  // assign/append rather than literal assignment and operator+: GCC 12 reports a false -Wrestrict
  base.append("/userdefaults");
  return base;
}

bool UserDefaultsSetBytes(const std::string& key, const void* data, std::uint64_t size) {
  const std::string path = PathOf(key);
  if (path.empty()) {
    KIV_LOG(kiv::kLogError, "[UserDefaults] key of %zu bytes is too long to store", key.size());
    return false;
  }
  // A failed folder shows as a failed write.
  kiv::stream::MakePrivateFolder(UserDefaultsFolder());
  return kiv::stream::WriteFileAtomically(path, data, size, 0600);
}

bool UserDefaultsGetBytes(const std::string& key, std::vector<std::uint8_t>& out) {
  const std::string path = PathOf(key);
  if (path.empty()) return false;
  return kiv::stream::ReadWholeFile(path, out);
}

namespace {
bool HasKeyText(const std::string& key) {
  const std::string path = PathOf(key);
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool RemoveKeyText(const std::string& key) {
  const std::string path = PathOf(key);
  if (!path.empty()) ::unlink(path.c_str());
  return true;
}
}  // namespace

namespace {
std::string KeyText(const kiv::String& key) { return std::string(key.View()); }
}  // namespace

bool UserDefaultsSetData(kiv::IStream& stream, const kiv::String& key) {
  stream.Open();
  stream.Seek(0);
  const std::uint32_t size = stream.GetSize();
  const std::uint8_t* bytes = size ? stream.Map(size) : nullptr;
  bool ok = false;
  if (size && !bytes) {
    KIV_LOG(kiv::kLogError, "[UserDefaults] cannot read the value for '%s'", key.CStr());
  } else {
    ok = UserDefaultsSetBytes(KeyText(key), bytes, size);
  }
  stream.Unmap();
  if (stream.IsOpen()) stream.Close();
  return ok;
}

bool UserDefaultsGetData(kiv::IStream& stream, const kiv::String& key) {
  std::vector<std::uint8_t> bytes;
  if (!UserDefaultsGetBytes(KeyText(key), bytes)) return false;
  auto* writable = kiv::Cast<kiv::IWritableStream>(&stream);
  if (!writable) {
    KIV_LOG(kiv::kLogError, "[UserDefaults] the stream for '%s' cannot be written", key.CStr());
    return false;
  }
  const auto size = static_cast<std::uint32_t>(bytes.size());
  return writable->Write(bytes.data(), size) == size;
}

bool UserDefaultsHasKey(const kiv::String& key) { return HasKeyText(KeyText(key)); }
bool UserDefaultsRemove(const kiv::String& key) { return RemoveKeyText(KeyText(key)); }

}  // namespace ios
