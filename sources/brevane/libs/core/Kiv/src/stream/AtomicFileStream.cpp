/*
 * Keeps a file's whole content in one memory vector with a 32-bit position, which reads, writes,
 * seeks and maps work on. OpenFile fills the vector from disk in read mode and leaves it empty in
 * write mode, where the disk is first touched by Commit. Open and Close count their callers, and
 * the last Close or the destructor runs Commit, which tells one process-wide observer of each step
 * it completes.
 */
#include "stream/AtomicFileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/Log.h"
#include "stream/AtomicFile.h"
#include "stream/StreamUtil.h"

namespace kiv {

namespace {
// Built on first use, so it exists whatever order static objects start in. No lock guards it: set
// the observer while no other thread is committing.
AtomicFileStream::StepObserver& Observer() {
  static AtomicFileStream::StepObserver observer;
  return observer;
}
void TellStep(const String& name, AtomicFileStream::CommitStep step) {
  if (const AtomicFileStream::StepObserver& observer = Observer()) observer(name, step);
}
}  // namespace

AtomicFileStream::StepObserver AtomicFileStream::SetStepObserver(StepObserver observer) {
  StepObserver previous = std::move(Observer());
  Observer() = std::move(observer);
  return previous;
}

AtomicFileStream::AtomicFileStream(const String& name, std::int32_t mode) : name_(name), mode_(mode) {}

// Commit clears open_ before anything else, so a stream already finished by its last Close is not
// written again here.
AtomicFileStream::~AtomicFileStream() {
  if (open_) Commit();
}

// Content collected under an earlier open is dropped, not committed. openCount_ is left alone, so
// after OpenFile without Open a Close does nothing and the destructor commits.
bool AtomicFileStream::OpenFile(const String& name, std::int32_t mode) {
  mode_ = mode;
  name_ = stream::NormalizePath(name);
  committed_ = false;
  DropContent();
  if (mode == kReadMode) {
    if (name_.IsEmpty()) return false;
    int fd;
    do {
      fd = ::open(name_.CStr(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    // The content is addressed with 32-bit positions: a larger file is cut at 4 GiB - 1. The file is
    // read straight into the content, sized from the file with a byte to spare so that one read
    // usually takes it whole and the next sees its end; a file that grew meanwhile is read on.
    const std::size_t limit = UINT32_MAX;
    struct stat st;
    std::size_t expected = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    if (expected >= limit) expected = limit - 1;
    content_.resize(expected + 1);
    std::size_t filled = 0;
    for (;;) {
      if (filled == content_.size()) {
        if (filled >= limit) break;
        // Adds 64 KiB at first and doubles after that: a file whose size was reported as 0 starts
        // with a 1-byte buffer, which becomes 65537 and then 131074 bytes.
        const std::size_t grown = filled + (filled < 65536 ? 65536 : filled);
        content_.resize(grown < limit ? grown : limit);
      }
      const ssize_t n = ::read(fd, content_.data() + filled, content_.size() - filled);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      filled += static_cast<std::size_t>(n);
    }
    content_.resize(filled);
    ::close(fd);
  }
  open_ = true;
  IsValid();
  return true;
}

bool AtomicFileStream::Open() {
  if (!open_ && !OpenFile(name_, mode_)) return false;
  ++openCount_;
  return true;
}

void AtomicFileStream::Close() {
  if (openCount_ <= 0) return;
  if (--openCount_ == 0 && open_) Commit();
}

void AtomicFileStream::DropContent() {
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<std::uint8_t>().swap(content_);
  position_ = 0;
}

bool AtomicFileStream::Commit() {
  open_ = false;
  mapped_ = false;
  committed_ = false;
  if (mode_ != kWriteMode) {
    DropContent();
    return false;
  }
  // The temporary file sits beside the target because rename can replace a file in one step only
  // within one file system.
  String temporary = name_;
  temporary.AppendCStr("_tmp");
  int fd;
  do {
    fd = ::open(temporary.CStr(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    DropContent();
    KIV_LOG(kLogError, "Failed opening file '%s' for writing (%s)", name_.CStr(), std::strerror(error));
    return false;
  }
  // A stale temporary file from a killed save may carry other permission bits.
  ::fchmod(fd, 0600);
  TellStep(name_, kTempOpened);
  std::size_t written = 0;
  while (written < content_.size()) {
    const ssize_t n = ::write(fd, content_.data() + written, content_.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so EIO is reported for it; errno is saved here
      // because close and unlink may change it.
      const int error = n == 0 ? EIO : errno;
      ::close(fd);
      ::unlink(temporary.CStr());
      DropContent();
      KIV_LOG(kLogError, "Failed opening file '%s' for writing (%s)", name_.CStr(), std::strerror(error));
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  TellStep(name_, kTempWritten);
  DropContent();
  // The content must be on storage before the rename makes it the file, the empty content too.
  const bool synced = ::fsync(fd) == 0;
  const int syncError = errno;
  if (::close(fd) != 0 || !synced) {
    ::unlink(temporary.CStr());
    KIV_LOG(kLogError, "Failed opening file '%s' for writing (%s)", name_.CStr(),
            std::strerror(synced ? EIO : syncError));
    return false;
  }
  TellStep(name_, kTempSynced);
  if (std::rename(temporary.CStr(), name_.CStr()) != 0) {
    KIV_LOG(kLogError, "Failed renaming file from '%s' to '%s' (%s).", temporary.CStr(), name_.CStr(),
            std::strerror(errno));
    return false;
  }
  TellStep(name_, kRenamed);
  stream::SyncFolderOf(std::string(name_.View()));
  TellStep(name_, kFolderSynced);
  committed_ = true;
  return true;
}

std::uint32_t AtomicFileStream::Read(void* destination, std::uint32_t count) {
  return ReadFromBlock(content_.data(), GetSize(), position_, destination, count);
}

std::uint32_t AtomicFileStream::ReadTyped(void* value, std::uint32_t width) {
  return ReadTypedFromBlock(content_.data(), GetSize(), position_, value, width);
}

void AtomicFileStream::Seek(std::uint32_t position) {
  const std::uint32_t size = GetSize();
  position_ = position < size ? position : size;
}

void AtomicFileStream::Skip(std::int32_t delta) {
  if (delta != 0) position_ = ClampedSkip(position_, delta, GetSize());
}

// The pointer leads into content_ itself, from the current position on, and the count is not used.
// A Write that reallocates the vector, or the commit at the last Close, makes it invalid.
const std::uint8_t* AtomicFileStream::Map(std::uint32_t) {
  mapped_ = true;
  if (content_.empty()) return nullptr;
  return content_.data() + position_;
}

bool AtomicFileStream::IsModified() {
  std::uint64_t time = 0;
  return !stream::GetFileTime(name_, time) || time != modificationTime_;
}

std::uint32_t AtomicFileStream::Write(const void* source, std::uint32_t count) {
  if (!open_ || count == 0 || mode_ != kWriteMode) return 0;
  const std::uint64_t p = position_;
  // Keeps the end within 32 bits by shortening the write: at position 4294967290 a count of 10
  // becomes 5, and the caller sees that in the result.
  if (p + count > UINT32_MAX) count = static_cast<std::uint32_t>(UINT32_MAX - p);
  const std::uint64_t end = p + count;
  if (end > content_.size()) {
    // Spare room keeps a run of small writes from copying the content each time: an end of 1000
    // reserves 2000 bytes, while from 1000000 on the extra is about a sixth, so 2560000 reserves
    // 3000000.
    if (end >= content_.capacity()) content_.reserve(end < 1000000 ? 2 * end : end * 300 / 256);
    content_.resize(end, 0);
  }
  std::memcpy(content_.data() + p, source, count);
  position_ = static_cast<std::uint32_t>(end);
  return count;
}

}  // namespace kiv
