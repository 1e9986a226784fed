#include "tracking/FileIO.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "stream/AtomicFile.h"
#include "tracking/Log.h"
#include "tracking/Messages.h"

namespace vtotv3 {
namespace {

// What kiv::stream::WriteFileAtomically puts between a target's name and its random suffix.
constexpr char kTemporaryMark[] = ".tmp-";

// The size of a regular file; -1 when there is none.
std::int64_t SizeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool CreatePrivate(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  return ::close(fd) == 0;
}

}  // namespace

std::int64_t FileIO::Size(const std::string& path) {
  std::lock_guard<std::mutex> hold(FileSystemLock());
  return SizeOf(path);
}

bool FileIO::Remove(const std::string& path) {
  std::lock_guard<std::mutex> hold(FileSystemLock());
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  VTOTv3::Log(msg::kFsFileFailedToRemove, 1);
  return false;
}

bool FileIO::KeepAside(const std::string& path) {
  std::lock_guard<std::mutex> hold(FileSystemLock());
  const std::string aside = AsideNameFor(path);
  VTOTv3::Log("[FS]: (!) Kept aside as unreadable: " + aside, 2);
  if (std::rename(path.c_str(), aside.c_str()) == 0) return true;
  VTOTv3::Log(msg::kFsFileFailedToRename, 1);
  return false;
}

std::mutex& FileSystemLock() {
  static std::mutex lock;
  return lock;
}

std::string FileIO::ReadAll(const std::string& path) {
  std::lock_guard<std::mutex> hold(FileSystemLock());
  if (SizeOf(path) <= 0) return std::string();
  std::vector<std::uint8_t> bytes;
  if (!kiv::stream::ReadWholeFile(path, bytes)) return std::string();
  return std::string(bytes.begin(), bytes.end());
}

bool FileIO::ListDirectory(const std::string& folder, std::vector<std::string>& names) {
  std::lock_guard<std::mutex> hold(FileSystemLock());
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return true;
}

bool FileIO::Copy(const std::string& source, const std::string& destination) {
  std::lock_guard<std::mutex> hold(FileSystemLock());
  std::vector<std::uint8_t> bytes;
  if (!kiv::stream::ReadWholeFile(source, bytes)) return false;
  return kiv::stream::WriteFileAtomically(destination, bytes.data(), bytes.size(), 0600);
}

bool FileIO::Touch(const std::string& path) {
  std::lock_guard<std::mutex> hold(FileSystemLock());
  return CreatePrivate(path, O_APPEND);
}

bool FileIO::Truncate(const std::string& path) { return CreatePrivate(path, O_TRUNC); }

StreamStatus FileIO::ReadStateRecord(const std::string& path, std::vector<std::uint8_t>& payload) {
  {
    std::lock_guard<std::mutex> hold(FileSystemLock());
    const std::int64_t size = SizeOf(path);
    if (size == 0 && ::unlink(path.c_str()) != 0) VTOTv3::Log(msg::kFsFileFailedToRemove, 1);
    if (size <= 0) return ReaderStatus(kReaderNoData);
  }
  StreamReader reader(path);
  reader.Open();
  StreamStatus status = reader.Read(payload);
  reader.Close();
  return status;
}

StreamStatus FileIO::ReplaceStateRecord(const std::string& path, std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> file;
  AppendStreamHeader(file);
  StreamStatus status = AppendRecord(payload, file);
  if (!status.Ok()) return status;
  std::lock_guard<std::mutex> hold(FileSystemLock());
  if (!kiv::stream::WriteFileAtomically(path, file.data(), file.size(), 0600)) return WriterStatus(kWriterDataWrite);
  return status;
}

int FileIO::RemoveStaleTemporaries(const std::string& folder) {
  std::vector<std::string> names;
  if (!ListDirectory(folder, names)) return 0;
  std::string base = folder;
  if (!base.empty() && base.back() != '/') base += '/';
  int removed = 0;
  std::lock_guard<std::mutex> hold(FileSystemLock());
  for (const std::string& name : names) {
    if (name.find(kTemporaryMark) == std::string::npos) continue;
    if (::unlink((base + name).c_str()) == 0) {
      ++removed;
    } else {
      VTOTv3::Log(msg::kFsFileFailedToRemove, 1);
    }
  }
  return removed;
}

bool FileIO::MakeDataFolder(const std::string& folder) {
  std::lock_guard<std::mutex> hold(FileSystemLock());
  return kiv::stream::MakePrivateFolder(folder);
}

}  // namespace vtotv3
