#include "keychain/ShareKeychainStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "core/PlatformConfig.h"
#include "sdkutils/Sha1.h"

namespace {

constexpr std::size_t kMaxEncodedName = 200;  // well below the 255-byte file-name limit

bool IsPlainByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Creates the folder and its parents (mode 0700); true when it exists afterwards.
bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      const std::string part = path.substr(0, i);
      if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Writes the value to a fresh 0600 file beside the target and renames it over the target, so a
// reader sees the old or the new value, never a part.
bool ReplaceFile(const std::string& folder, const std::string& target, std::string_view value) {
  std::string temp = folder + "/.tmp_XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, value) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temp.c_str(), target.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

}  // namespace

ShareKeychainStore& ShareKeychainStore::Instance() {
  static ShareKeychainStore* store = new ShareKeychainStore();
  return *store;
}

ShareKeychainStore::ShareKeychainStore()
    : access_group_(std::string(kTeamIdentifier) + kAccessGroupSuffix), service_(kBundleIdentifier) {}

std::string ShareKeychainStore::EncodeKey(const std::string& key) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string name = "k_";
  for (unsigned char c : key) {
    if (IsPlainByte(c)) {
      name += static_cast<char>(c);
    } else {
      name += '%';
      name += kHex[c >> 4];
      name += kHex[c & 15];
    }
  }
  if (name.size() > kMaxEncodedName) name = "h_" + sdkutils::Sha1Hex(key);
  return name;
}

std::string ShareKeychainStore::ScopeFolder(bool shared) const {
  const std::string& root = kiv::PlatformConfig::Instance().keychain;
  if (root.empty()) return {};
  return root + "/" + EncodeKey(shared ? access_group_ : service_);
}

std::string ShareKeychainStore::Read(const char* key, bool shared) const {
  if (!key) return {};
  const std::string folder = ScopeFolder(shared);
  if (folder.empty()) return {};
  const std::string path = folder + "/" + EncodeKey(key);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {};
  std::string value;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      value.clear();  // a directory or a read error: nothing stored
      break;
    }
    if (n == 0) break;
    value.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return value;
}

int ShareKeychainStore::Write(const char* key, const char* value, bool shared) const {
  if (!key || !value) return kMissingArgument;
  const std::string folder = ScopeFolder(shared);
  const std::string path = folder.empty() ? std::string() : folder + "/" + EncodeKey(key);
  const bool update = !path.empty() && Exists(path);
  if (path.empty() || !MakeFolders(folder)) return kAddFailed;
  // Only a regular file is an item; anything else under its name cannot be updated.
  if (update && !IsRegularFile(path)) return kUpdateFailed;
  if (!ReplaceFile(folder, path, value)) return update ? kUpdateFailed : kAddFailed;
  return kDone;
}

int ShareKeychainStore::Remove(const char* key, bool shared) const {
  if (!key) return kMissingArgument;
  const std::string folder = ScopeFolder(shared);
  if (folder.empty()) return kDeleteFailed;
  const std::string path = folder + "/" + EncodeKey(key);
  if (!IsRegularFile(path) || ::unlink(path.c_str()) != 0) return kDeleteFailed;
  return kDone;
}
