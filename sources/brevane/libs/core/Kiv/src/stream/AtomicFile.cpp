#include "stream/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/Log.h"

namespace kiv::stream {

bool WriteFileAtomically(const std::string& path, const void* data, std::uint64_t size) {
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
    const ssize_t n = ::write(fd, bytes + written, static_cast<std::size_t>(size - written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    written += static_cast<std::uint64_t>(n);
  }
  ok = ok && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
  KIV_LOG(kLogError, "[Platform] cannot write '%s' (errno %d)", path.c_str(), errno);
  ::unlink(temp.c_str());
  return false;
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
