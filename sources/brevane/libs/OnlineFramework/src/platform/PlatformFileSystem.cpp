#include "platform/PlatformFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>

#include "core/Utf8.h"
#include "ios/PlatformQueries.h"

int PlatformFileSystem::Rename(const std::string& from, const std::string& to) {
  const std::string root = GetDocumentsPath();
  return std::rename((root + from).c_str(), (root + to).c_str());
}

int PlatformFileSystem::Remove(const std::string& name) {
  return std::remove((GetDocumentsPath() + name).c_str()) == 0 ? 0 : -1;
}

namespace {
// Makes the folder and its missing parents, each new one with mode 0700.
void MakePrivateFolders(const std::string& folder) {
  std::string path;
  std::size_t at = 0;
  while (at < folder.size()) {
    const std::size_t slash = folder.find('/', at + 1);
    const std::size_t end = slash == std::string::npos ? folder.size() : slash;
    path = folder.substr(0, end);
    if (!path.empty() && path != "/") ::mkdir(path.c_str(), 0700);
    at = end;
  }
}
}  // namespace

std::FILE* PlatformFileSystem::Open(const std::string& name, const char* mode) {
  if (!mode) return nullptr;
  const std::string folder = GetDocumentsPath();
  const std::string path = folder + name;
  const bool writes = std::strpbrk(mode, "wa+") != nullptr;
  if (!writes) return std::fopen(path.c_str(), mode);
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) MakePrivateFolders(folder);
  // "r+" opens an existing file only; "w" and "a" make it.
  int flags = O_CLOEXEC | (std::strpbrk(mode, "wa") ? O_CREAT : 0);
  flags |= std::strchr(mode, '+') ? O_RDWR : (std::strchr(mode, 'r') ? O_RDONLY : O_WRONLY);
  if (std::strchr(mode, 'w')) flags |= O_TRUNC;
  if (std::strchr(mode, 'a')) flags |= O_APPEND;
  const int fd = ::open(path.c_str(), flags, 0600);
  if (fd < 0) return nullptr;
  // A file made earlier with a wider mode becomes private too.
  ::fchmod(fd, 0600);
  std::FILE* file = ::fdopen(fd, mode);
  if (!file) ::close(fd);
  return file;
}

int PlatformFileSystem::Close(std::FILE* file) { return file ? std::fclose(file) : -1; }

int PlatformFileSystem::Sync(std::FILE* file) {
  if (!file || std::fflush(file) != 0) return -1;
  return ::fsync(::fileno(file)) == 0 ? 0 : -1;
}

int PlatformFileSystem::Link(const std::string& from, const std::string& to) {
  const std::string root = GetDocumentsPath();
  return ::link((root + from).c_str(), (root + to).c_str()) == 0 ? 0 : -1;
}

int PlatformFileSystem::GetFileSize(const std::string& name, std::int64_t& size) {
  struct stat status {};
  if (stat((GetDocumentsPath() + name).c_str(), &status) != 0) return -1;
  size = static_cast<std::int64_t>(status.st_size);
  return 0;
}

std::string PlatformFileSystem::GetDocumentsPath() { return ios::GetDocumentsDirectory(); }

std::string PlatformFileSystem::GetWritablePath() { return GetDocumentsPath(); }

namespace {
std::string WideToUtf8(const wchar_t* text, std::size_t count) {
  std::vector<std::uint32_t> points(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto point = static_cast<std::uint32_t>(text[i]);
    points[i] = (point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) ? kReplacementCodepoint : point;
  }
  std::string out(count * 4, '\0');
  std::uint32_t written = 0;
  Utf32ToUtf8(points.data(), static_cast<std::uint32_t>(count), reinterpret_cast<std::uint8_t*>(out.data()), &written);
  out.resize(written);
  return out;
}
}  // namespace

std::string PlatformFileSystem::ToUtf8(const std::wstring& text) { return WideToUtf8(text.data(), text.size()); }
std::string PlatformFileSystem::ToUtf8(const std::string& text) { return text; }
std::string PlatformFileSystem::ToUtf8(const char* text) { return text ? std::string(text) : std::string(); }
std::string PlatformFileSystem::ToUtf8(const wchar_t* text) {
  return text ? WideToUtf8(text, std::wcslen(text)) : std::string();
}

std::string PlatformFileSystem::ToNativePath(const std::string& name) { return name; }

namespace {
constexpr char kSeparators[] = "/\\";
}  // namespace

void PlatformFileSystem::Split(const std::string& text, std::vector<std::string>& pieces,
                               const std::string& separators) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(separators, at);
    if (start == std::string::npos) return;
    const std::size_t end = std::min(text.find_first_of(separators, start), text.size());
    pieces.push_back(text.substr(start, end - start));
    at = end;
  }
}

int PlatformFileSystem::CreateDirectories(const std::string& root, const std::vector<std::string>& names) {
  std::string path = root;
  for (const std::string& name : names) {
    std::vector<std::string> inner;
    Split(name, inner, kSeparators);
    if (inner.size() >= 2) return 6;
    path += name;
    ::mkdir(path.c_str(), 0777);
    path += '/';
  }
  return 0;
}

std::string PlatformFileSystem::BuildPath(const PlatformPath& path, bool create) {
  std::vector<std::string> names;
  Split(path.directory, names, kSeparators);
  if (create && CreateDirectories(path.root, names) != 0) return {};
  std::string built = path.root;
  for (const std::string& name : names) built += name + "/";
  return built + path.fileName;
}

int PlatformFileSystem::WriteFile(const PlatformPath& path, const std::string& data) {
  if (path.root.empty() || path.fileName.empty()) return kFileNoName;
  const std::string full = BuildPath(path, true);
  if (full.empty()) return kFileNotOpened;
  std::FILE* file = std::fopen(full.c_str(), "wb");
  if (!file) return kFileNotOpened;
  const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
  const bool flushed = std::fflush(file) == 0;
  const bool failed = std::ferror(file) != 0;
  const bool closed = std::fclose(file) == 0;
  return written && flushed && !failed && closed ? kFileDone : kFileWriteFailed;
}

int PlatformFileSystem::ReadFile(const PlatformPath& path, std::string& data) {
  if (path.root.empty() || path.fileName.empty()) return kFileNoName;
  // Plain descriptor calls: the size comes with the check that this is a regular file (a folder's
  // size is no byte count), and the bytes go straight into a buffer of that size.
  const int fd = ::open(BuildPath(path, false).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kFileNotOpened;
  int result = kFileReadFailed;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size >= 0) {
    std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
    // The file may have shrunk since its size was taken: short of that size is a failure.
    std::size_t read = 0;
    bool failed = false;
    while (!failed && read < bytes.size()) {
      const ssize_t step = ::read(fd, bytes.data() + read, bytes.size() - read);
      if (step < 0 && errno == EINTR) continue;
      if (step <= 0) failed = true;
      if (!failed) read += static_cast<std::size_t>(step);
    }
    if (!failed) {
      data.swap(bytes);
      result = kFileDone;
    }
  }
  ::close(fd);
  return result;
}
