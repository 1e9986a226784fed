/*
 * Opens files read-only and serves reads from a memory map where one can be had, from the
 * descriptor otherwise. The PosixHandle made by OpenPosix travels as the opaque pointer through
 * reads, seeks and position queries until ClosePosix unmaps, closes and frees it. Constructing the
 * file system object installs these functions as the file hooks. A handle's position is plain
 * state without a lock, so calls on one handle must not overlap.
 */
#include "pell_filesystem_posix.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace pell {
namespace {

struct PosixHandle {
  int fd;
  std::int32_t position;
  std::int32_t size;
  // Null when the file is read through the descriptor: an empty file, a failed fstat or a failed
  // mmap. ReadPosix and SeekPosix choose their path by it.
  void* mapping;
};

class FileSystemPosix final : public FileSystemInterface {
 public:
  FileSystemPosix() { PellSetFileOps(PellPosixFileOps()); }
};

void* OpenPosix(const char* path, std::int32_t mode) {
  if ((mode != 0 && mode != 6) || !path) return nullptr;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  std::int64_t size;
  struct stat st;
  const bool haveStatus = ::fstat(fd, &st) == 0;
  if (haveStatus) {
    size = st.st_size;
  } else {
    // Without a status the size comes from seeking to the end. The seek back matters because such
    // a file is never mapped, so its reads start wherever the descriptor stands.
    size = ::lseek(fd, 0, SEEK_END);
    ::lseek(fd, 0, SEEK_SET);
  }
  // The engine's positions are 32-bit: a file it cannot address whole is not opened.
  if (size < 0 || size > INT32_MAX) {
    ::close(fd);
    return nullptr;
  }
  auto* handle =
      static_cast<PosixHandle*>(PellAlloc(sizeof(PosixHandle), 0, "pell_filesystem_posix", "openPosix", __LINE__));
  if (!handle) {
    ::close(fd);
    return nullptr;
  }
  handle->fd = fd;
  handle->position = 0;
  handle->size = static_cast<std::int32_t>(size);
  handle->mapping = nullptr;
  // mmap refuses a length of zero, so an empty file stays unmapped. A failed mapping is no error
  // either: reads then go through the descriptor.
  if (haveStatus && size > 0) {
    void* mapping = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_SHARED, fd, 0);
    if (mapping != MAP_FAILED) {
      ::madvise(mapping, static_cast<std::size_t>(size), MADV_SEQUENTIAL);
      handle->mapping = mapping;
    }
  }
  return handle;
}

std::int32_t ReadPosix(void* destination, std::int32_t elementSize, std::int32_t count, void* opaque) {
  auto* handle = static_cast<PosixHandle*>(opaque);
  if (!handle) return -1;
  std::int64_t n = static_cast<std::int64_t>(elementSize) * count;
  if (n <= 0 || !destination) return 0;
  std::int64_t bytes;
  if (handle->mapping) {
    // A read past the end is cut to what is left. With 10 bytes left, asking for 10 elements of 4
    // bytes copies 10 bytes, moves the position by 10 and returns 2, the whole elements.
    if (n > static_cast<std::int64_t>(handle->size) - handle->position) n = handle->size - handle->position;
    if (n <= 0) return 0;
    std::memcpy(destination, static_cast<const char*>(handle->mapping) + handle->position, static_cast<std::size_t>(n));
    handle->position += static_cast<std::int32_t>(n);
    bytes = n;
  } else {
    const ssize_t got = ::read(handle->fd, destination, static_cast<std::size_t>(n));
    if (got <= 0) return static_cast<std::int32_t>(got);
    handle->position += static_cast<std::int32_t>(got);
    bytes = got;
  }
  return static_cast<std::int32_t>(bytes / elementSize);
}

std::int32_t WritePosix(const void*, std::int32_t, std::int32_t, void*) { return -1; }

std::int32_t SeekPosix(void* opaque, std::int32_t offset, std::int32_t origin) {
  auto* handle = static_cast<PosixHandle*>(opaque);
  if (!handle) return -1;
  const std::int64_t size = handle->size;
  switch (origin) {
    case 0:
      if (offset < 0 || offset > size) return -1;
      handle->position = offset;
      break;
    case 1: {
      const std::int64_t target = static_cast<std::int64_t>(handle->position) + offset;
      if (target < 0 || target > size) return -1;
      handle->position = static_cast<std::int32_t>(target);
      break;
    }
    case 2:
      // From the end the offset must be zero or negative: in a file of 100 bytes, -30 gives
      // position 70 and -101 is refused. The negation is done in 64 bits because the lowest 32-bit
      // value has no positive counterpart.
      if (offset > 0 || -static_cast<std::int64_t>(offset) > size) return -1;
      handle->position = static_cast<std::int32_t>(size + offset);
      break;
    default:
      break;
  }
  if (handle->mapping) return 0;
  const off_t result = ::lseek(handle->fd, handle->position, SEEK_SET);
  return result < 0 ? static_cast<std::int32_t>(result) : 0;
}

std::int32_t TellPosix(void* opaque) {
  auto* handle = static_cast<PosixHandle*>(opaque);
  return handle ? handle->position : -1;
}

std::int32_t ClosePosix(void* opaque) {
  auto* handle = static_cast<PosixHandle*>(opaque);
  if (!handle) return -1;
  if (handle->mapping) ::munmap(handle->mapping, static_cast<std::size_t>(handle->size));
  const int result = ::close(handle->fd);
  PellFree(handle);
  return result;
}

std::int32_t IsDirectoryPosix(const char* path, bool* isDirectory) {
  struct stat st;
  const int result = path ? ::stat(path, &st) : -1;
  // The status is looked at after a successful stat and not otherwise, since a failed one leaves
  // it unset; the answer is then false.
  if (isDirectory) *isDirectory = result == 0 && S_ISDIR(st.st_mode);
  return result;
}

}  // namespace

PellFileOps PellPosixFileOps() {
  PellFileOps ops;
  ops.PellFileRead = ReadPosix;
  ops.PellFileWrite = WritePosix;
  ops.PellFileSeek = SeekPosix;
  ops.PellFileTell = TellPosix;
  ops.PellFileOpen = OpenPosix;
  ops.PellFileClose = ClosePosix;
  ops.PellFileIsDirectory = IsDirectoryPosix;
  return ops;
}

FileSystemInterface* PellNewFileSystem() {
  return PellNew<FileSystemPosix>(PELL_SITE("pell_filesystem_posix", "PellNewFileSystem"));
}

}  // namespace pell
