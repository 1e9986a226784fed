/*
 * Replaces files in one step and offers helpers for owner-only folders and whole-file reads.
 * WriteFileAtomically fills a temporary file, flushes it and renames it over the target, then has
 * SyncFolderOf flush the folder entry. MakePrivateFolder creates a chain of folders and passes the
 * last one to NarrowToOwner.
 */
#include "stream/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/Log.h"

namespace kiv::stream {

bool WriteFileAtomically(const std::string& path, const void* data, std::uint64_t size, std::uint32_t mode) {
  // The temporary file sits beside the target because rename works only within one filesystem.
  std::string temp = path + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    KIV_LOG(kLogError, "[Platform] cannot create a file beside '%s' (errno %d)", path.c_str(), errno);
    return false;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::uint64_t written = 0;
  bool ok = true;
  while (written < size) {
    // write may take fewer bytes than asked, so the loop goes on from the count written so far.
    const ssize_t n = ::write(fd, bytes + written, static_cast<std::size_t>(size - written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    written += static_cast<std::uint64_t>(n);
  }
  // mkstemp makes the file owner-only, so the wanted mode is set here, unaffected by the umask.
  // fsync has to precede the rename, or a crash could leave path naming a file whose data never
  // reached the disk.
  ok = ok && ::fchmod(fd, static_cast<mode_t>(mode & 07777)) == 0 && ::fsync(fd) == 0;
  // close stands first so that it runs even when an earlier step failed.
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temp.c_str(), path.c_str()) == 0) {
    SyncFolderOf(path);
    return true;
  }
  KIV_LOG(kLogError, "[Platform] cannot write '%s' (errno %d)", path.c_str(), errno);
  ::unlink(temp.c_str());
  return false;
}

bool SyncFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // "a.txt" gives ".", "/a.txt" gives "/" and "/d/a.txt" gives "/d".
  const std::string folder = slash == std::string::npos ? std::string(".")
                             : slash == 0               ? std::string("/")
                                                        : path.substr(0, slash);
  int fd;
  do {
    fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

bool NarrowToOwner(const std::string& path) {
  struct stat st {};
  // A path that does not exist counts as success, since there is nothing to narrow.
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISLNK(st.st_mode) || (st.st_mode & 077) == 0) return true;
  // Drops the group and other bits and keeps the owner's: 0755 becomes 0700.
  if (::chmod(path.c_str(), st.st_mode & 07700) == 0) return true;
  KIV_LOG(kLogWarning, "[Platform] cannot make '%s' private (errno %d)", path.c_str(), errno);
  return false;
}

bool MakePrivateFolder(const std::string& path) {
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty()) return false;
  for (std::size_t i = 1; i <= folder.size(); ++i) {
    // Stops at each separator and at the end, so "/a/b" makes "/a" and then "/a/b". Starting at 1
    // skips the leading slash.
    if (i < folder.size() && folder[i] != '/') continue;
    const std::string part = folder.substr(0, i);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      KIV_LOG(kLogError, "[Platform] cannot create the folder '%s' (errno %d)", part.c_str(), errno);
      return false;
    }
  }
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  NarrowToOwner(folder);
  return true;
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  out.clear();
  std::uint8_t chunk[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    out.insert(out.end(), chunk, chunk + n);
  }
  ::close(fd);
  return ok;
}

}  // namespace kiv::stream
