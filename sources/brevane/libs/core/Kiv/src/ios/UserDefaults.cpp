#include "ios/UserDefaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "stream/AtomicFile.h"
#include "stream/Stream.h"

namespace ios {
namespace {
// File names are limited to 255 bytes; keep room for the temporary suffix of atomic writes.
constexpr std::size_t kMaxEncodedName = 200;

std::string PathOf(const std::string& key) {
  const std::string name = EncodeUserDefaultsKey(key);
  if (name.empty()) return "";
  return UserDefaultsFolder() + "/" + name;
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
  std::error_code ec;
  std::filesystem::create_directories(UserDefaultsFolder(), ec);
  return kiv::stream::WriteFileAtomically(path, data, size);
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
