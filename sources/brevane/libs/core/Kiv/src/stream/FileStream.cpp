#include "stream/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "stream/StreamUtil.h"

namespace kiv {
namespace {

int OpenFlags(std::uint32_t mode) {
  switch (mode) {
    case 0:
    case 1:
      return O_RDONLY;
    case 2:
      return O_WRONLY | O_CREAT | O_TRUNC;
    case 3:
      return O_RDWR;
    case 8:
    case 10:
      return O_WRONLY | O_CREAT | O_APPEND;
    default:
      if (mode & FileStream::kTruncate) return O_WRONLY | O_CREAT | O_TRUNC;
      if (mode & FileStream::kCreate) return O_WRONLY | O_CREAT;
      return O_RDONLY;
  }
}

bool Appends(std::uint32_t mode) { return (OpenFlags(mode) & O_APPEND) != 0; }

// The descriptor's offset (the end of the file after an appending write), clamped to 32 bits.
std::uint32_t EndOffset(int descriptor, int whence) {
  const off_t at = ::lseek(descriptor, 0, whence);
  if (at < 0) return 0;
  return at > static_cast<off_t>(UINT32_MAX) ? UINT32_MAX : static_cast<std::uint32_t>(at);
}

// Largest count that keeps position + count within 32 bits.
std::uint32_t RoomAfter(std::uint32_t position, std::uint32_t count) {
  const std::uint32_t room = UINT32_MAX - position;
  return count < room ? count : room;
}

}  // namespace

FileStream::FileStream(const String& name, std::uint32_t mode, bool normalise)
    : normalise_(normalise), name_(normalise ? stream::NormalizePath(name) : name), mode_(mode) {}

FileStream::~FileStream() {
  Unmap();
  if (open_) Release();
}

bool FileStream::OpenFile(const String& name, std::uint32_t mode, bool normalise) {
  normalise_ = normalise;
  name_ = normalise ? stream::NormalizePath(name) : name;
  if (open_) Release();
  mode_ = mode;
  position_ = 0;
  cachedSize_ = -1;
  if (!name_.IsEmpty()) {
    int fd;
    do {
      fd = ::open(name_.CStr(), OpenFlags(mode) | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      descriptor_ = fd;
      open_ = true;
      // Appending writes land at the end of the file whatever the position says: start there.
      if (Appends(mode_)) position_ = EndOffset(fd, SEEK_END);
      // The state IsModified compares against is the file's as it was opened.
      stream::GetFileTime(name_, modificationTime_);
    }
  }
  IsValid();
  return open_;
}

bool FileStream::Open() {
  if (open_) {
    ++openCount_;
    return true;
  }
  if (!OpenFile(name_, mode_, normalise_)) return false;
  ++openCount_;
  return true;
}

void FileStream::Close() {
  // A stream opened with OpenFile alone has a count of 0; its Close releases it too.
  if (openCount_ > 0) --openCount_;
  if (openCount_ == 0 && open_) Release();
}

void FileStream::Release() {
  ::close(descriptor_);
  descriptor_ = -1;
  position_ = 0;
  cachedSize_ = -1;
  open_ = false;
}

std::uint32_t FileStream::ReadAt(std::uint8_t* destination, std::uint32_t count, std::uint32_t offset) {
  std::uint32_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(descriptor_, destination + done, count - done, static_cast<off_t>(offset) + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::uint32_t>(n);
  }
  return done;
}

std::uint32_t FileStream::Read(void* destination, std::uint32_t count) {
  if (!open_ || count == 0) return 0;
  const std::uint32_t done = ReadAt(static_cast<std::uint8_t*>(destination), RoomAfter(position_, count), position_);
  position_ += done;
  return done;
}

void FileStream::Skip(std::int32_t delta) {
  if (delta == 0) return;
  position_ = ClampedSkip(position_, delta, GetSize());
}

const std::uint8_t* FileStream::Map(std::uint32_t count) {
  if (!open_ || GetSize() == 0) return nullptr;
  std::free(mapCopy_);
  mapCopy_ = static_cast<std::uint8_t*>(std::calloc(count ? count : 1, 1));
  if (!mapCopy_) return nullptr;
  // Positioned reads: neither the stream's position nor the descriptor's offset moves.
  ReadAt(mapCopy_, RoomAfter(position_, count), position_);
  mapped_ = true;
  return mapCopy_;
}

void FileStream::Unmap() {
  std::free(mapCopy_);
  mapCopy_ = nullptr;
  mapped_ = false;
}

std::uint32_t FileStream::GetSize() {
  if (cachedSize_ >= 0) return static_cast<std::uint32_t>(cachedSize_);
  struct stat st;
  if (!name_.IsEmpty() && ::stat(name_.CStr(), &st) == 0) {
    cachedSize_ = st.st_size;
  } else if (open_ && ::fstat(descriptor_, &st) == 0) {
    cachedSize_ = st.st_size;
  } else {
    return 0;
  }
  if (cachedSize_ > static_cast<std::int64_t>(UINT32_MAX)) cachedSize_ = UINT32_MAX;
  return static_cast<std::uint32_t>(cachedSize_);
}

bool FileStream::IsModified() {
  std::uint64_t time = 0;
  return !stream::GetFileTime(name_, time) || time != modificationTime_;
}

std::uint32_t FileStream::Write(const void* source, std::uint32_t count) {
  if (!open_ || count == 0) return 0;
  count = RoomAfter(position_, count);
  const auto* in = static_cast<const std::uint8_t*>(source);
  std::uint32_t done = 0;
  if (Appends(mode_)) {
    // Linux puts every write of an appending descriptor at the end of the file, positioned or not
    // (another writer may have grown it): write there and take the position from the descriptor.
    while (done < count) {
      const ssize_t n = ::write(descriptor_, in + done, count - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::uint32_t>(n);
    }
    if (done) {
      position_ = EndOffset(descriptor_, SEEK_CUR);
      cachedSize_ = -1;
    }
    return done;
  }
  while (done < count) {
    const ssize_t n = ::pwrite(descriptor_, in + done, count - done, static_cast<off_t>(position_) + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::uint32_t>(n);
  }
  position_ += done;
  // The file grew: the size learnt earlier no longer holds.
  if (done) cachedSize_ = -1;
  return done;
}

}  // namespace kiv
