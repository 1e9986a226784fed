#include "GO/GameOptions/GameOptionsUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ios/UserDefaults.h"

namespace {

// The text up to its first zero byte.
std::string CText(const std::string& text) { return std::string(text.c_str()); }

// The files written here are the debug mode's (settings for the next start, profile dumps, frame
// rate reports with the device's specs): readable by their owner only, also when an older file of
// another mode was there, and never through a link planted in the folder.
void WriteWith(const std::string& path, const std::string& text, int mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | mode, 0600);
  if (fd < 0) return;
  const std::string bytes = CText(text);
  bool written = ::fchmod(fd, 0600) == 0;
  for (std::size_t at = 0; written && at < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) at += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

}  // namespace

std::string GameOptions::File::Read(const std::string& path) {
  Log("[Util] Reading file: %s", path.c_str());
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::string();
  std::string text;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    if (size > 0 && static_cast<std::uint64_t>(size) > kMaxReadBytes) {
      LogError("[Util] File too large to read (%ld bytes): %s", size, path.c_str());
    } else if (size > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
      text.resize(static_cast<std::size_t>(size));
      text.resize(std::fread(text.data(), 1, text.size(), file));
    }
  }
  std::fclose(file);
  const std::size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

void GameOptions::File::Write(const std::string& path, const std::string& text) {
  Log("[Util] Saving file: %s", path.c_str());
  WriteWith(path, text, O_TRUNC);
}

void GameOptions::File::Append(const std::string& path, const std::string& text) {
  Log("[Util] Appending file: %s", path.c_str());
  WriteWith(path, text, O_APPEND);
}

bool GameOptions::File::Exists(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file) std::fclose(file);
  Log(file ? "[Util] File exists: %s" : "[Util] File does not exist: %s", path.c_str());
  return file != nullptr;
}

void GameOptions::File::Delete(const std::string& path) {
  if (std::remove(path.c_str()) == 0) {
    Log("[Util] File deleted: %s", path.c_str());
  } else {
    LogError("[Util] Error deleting file: %s", path.c_str());
  }
}

void GameOptions::UserDefaults::SetString(const std::string& key, const std::string& value) {
  const std::string bytes = CText(value);
  ios::UserDefaultsSetBytes(CText(key), bytes.data(), bytes.size());
}

std::string GameOptions::UserDefaults::GetString(const std::string& key) {
  std::vector<std::uint8_t> bytes;
  if (!ios::UserDefaultsGetBytes(CText(key), bytes)) return std::string();
  return CText(std::string(bytes.begin(), bytes.end()));
}

void GameOptions::UserDefaults::Remove(const std::string& key) {
  const kiv::String name(CText(key).c_str());
  if (ios::UserDefaultsHasKey(name)) ios::UserDefaultsRemove(name);
}
