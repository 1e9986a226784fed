/*
 * Serves reads from a byte range of a file through a mapping made on demand. Open checks the range
 * and fixes the length but maps nothing; the first small read, typed read or Map calls MapFile,
 * while a large read before that goes through pread. Once view_ is set, reads copy from memory.
 * Opens are counted, and the last Close undoes the mapping, after which Open can prepare it again.
 * A view over a shared MappedFile uses that object's bytes and descriptor and does not unmap or
 * close them itself.
 */
#include "stream/MMapStream.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/Log.h"
#include "stream/StreamUtil.h"

namespace kiv {
namespace {
std::uint64_t PageSize() {
  static const std::uint64_t size = [] {
    const long s = ::sysconf(_SC_PAGESIZE);
    // sysconf answers -1 on failure; 4096 then stands in, so the division in PrepareMapping cannot
    // meet a zero.
    return s > 0 ? static_cast<std::uint64_t>(s) : std::uint64_t{4096};
  }();
  return size;
}
}  // namespace

MMapStream::MMapStream(const String& name) : MMapStream(name, 0, 0) {}

MMapStream::MMapStream(const String& name, std::uint64_t offset, std::uint32_t size)
    : name_(stream::NormalizePath(name)), offset_(offset), requestedSize_(size) {
  IsValid();
}

MMapStream::MMapStream(std::shared_ptr<const MappedFile> file, std::uint64_t offset, std::uint32_t size)
    : shared_(std::move(file)), offset_(offset), requestedSize_(size) {
  if (shared_) name_ = shared_->GetName();
}

MMapStream::~MMapStream() {
  if (address_) ::munmap(address_, mappedLength_);
  if (descriptor_ >= 0) ::close(descriptor_);
}

// Nested opens only raise the count. The file is examined again, and the position rewound, on an
// open that follows the last Close.
bool MMapStream::Open() {
  if (open_) {
    ++openCount_;
    return true;
  }
  open_ = PrepareMapping();
  delta_ = static_cast<std::uint32_t>(offset_ - alignedOffset_);
  if (open_) ++openCount_;
  return open_;
}

bool MMapStream::PrepareMapping() {
  if (shared_) {
    const std::uint64_t fileSize = shared_->Size();
    // An offset past the end gives length 0 here instead of a wrapped subtraction, and the check
    // below then refuses it.
    const std::uint64_t length = requestedSize_ ? requestedSize_ : (fileSize > offset_ ? fileSize - offset_ : 0);
    if ((fileSize != 0 && offset_ > fileSize - 1) || (fileSize == 0 && offset_ != 0) || offset_ + length > fileSize ||
        length > UINT32_MAX) {
      KIV_LOG(kLogError,
              "MMAP ERROR: Trying to map past the end of the file '%s'. Map range: %llu - %llu, File size: %llu.",
              name_.CStr(), static_cast<unsigned long long>(offset_), static_cast<unsigned long long>(offset_ + length),
              static_cast<unsigned long long>(fileSize));
      return false;
    }
    modificationTime_ = shared_->ModificationTime();
    length_ = static_cast<std::uint32_t>(length);
    // The shared mapping starts at byte 0 of the file, so no page rounding is needed and delta_
    // comes out as 0.
    alignedOffset_ = offset_;
    position_ = 0;
    return true;
  }
  int fd;
  do {
    fd = ::open(name_.CStr(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  // Linux has no per-descriptor "do not cache" switch; the page cache decides.
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  // The state IsModified compares against is the file's as it was opened.
  modificationTime_ = static_cast<std::uint64_t>(st.st_mtime);
  const std::uint64_t fileSize = static_cast<std::uint64_t>(st.st_size);
  const std::uint64_t length = requestedSize_ ? requestedSize_ : (fileSize > offset_ ? fileSize - offset_ : 0);
  // Everything in 64 bits: a view never reaches past the end of the file and never exceeds 4 GiB.
  if ((fileSize != 0 && offset_ > fileSize - 1) || (fileSize == 0 && offset_ != 0) || offset_ + length > fileSize ||
      length > UINT32_MAX) {
    KIV_LOG(kLogError,
            "MMAP ERROR: Trying to map past the end of the file '%s'. Map range: %llu - %llu, File size: %llu.",
            name_.CStr(), static_cast<unsigned long long>(offset_), static_cast<unsigned long long>(offset_ + length),
            static_cast<unsigned long long>(fileSize));
    ::close(fd);
    return false;
  }
  length_ = static_cast<std::uint32_t>(length);
  // mmap accepts only page-aligned file offsets, so the mapping starts at the page that holds
  // offset_. With 4096-byte pages and offset 10000 it starts at 8192, delta_ becomes 1808 and
  // mappedLength_ is length_ + 1808.
  alignedOffset_ = PageSize() * (offset_ / PageSize());
  mappedLength_ = length_ + (offset_ - alignedOffset_);
  position_ = 0;
  descriptor_ = fd;
  return true;
}

// Sets view_ once and answers at once afterwards. An empty range has nothing to map and answers
// false, so reads give 0 and Map gives null.
bool MMapStream::MapFile() {
  if (view_) return true;
  if (!open_ || length_ == 0) return false;
  if (shared_) {
    view_ = shared_->Data() + offset_;
    return true;
  }
  if (descriptor_ < 0) return false;
  void* p = ::mmap(nullptr, mappedLength_, PROT_READ, MAP_SHARED, descriptor_, static_cast<off_t>(alignedOffset_));
  ::close(descriptor_);
  // The mapping outlives its descriptor. Clearing the field keeps Close and the destructor from
  // closing a number that may by then belong to another file. After a failed mmap it also means
  // that later calls answer false until the stream is closed and opened again.
  descriptor_ = -1;
  if (p == MAP_FAILED) return false;
  address_ = static_cast<std::uint8_t*>(p);
  view_ = address_ + delta_;
  return true;
}

void MMapStream::Close() {
  // An unmatched Close does not take the count below 0. The fields are reset below so that the
  // destructor does not release anything twice.
  if (openCount_ > 0) --openCount_;
  if (openCount_ != 0) return;
  if (address_) ::munmap(address_, mappedLength_);
  address_ = nullptr;
  view_ = nullptr;
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  open_ = false;
  mapped_ = false;
}

std::uint32_t MMapStream::Read(void* destination, std::uint32_t count) {
  // This must be tested before MapFile, which sets view_ and gives up the stream's own descriptor.
  if (!view_ && ReadDescriptor() >= 0 && count >= kDirectReadMin) return ReadDirect(destination, count);
  if (!MapFile()) return 0;
  return ReadFromBlock(view_, length_, position_, destination, count);
}

std::uint32_t MMapStream::ReadDirect(void* destination, std::uint32_t count) {
  if (position_ >= length_) return 0;
  const std::uint32_t want = count < length_ - position_ ? count : length_ - position_;
  auto* out = static_cast<std::uint8_t*>(destination);
  std::uint32_t done = 0;
  while (done < want) {
    // pread takes its offset as an argument and leaves the descriptor's own position alone, so
    // views sharing one descriptor do not disturb each other.
    const ssize_t n =
        ::pread(ReadDescriptor(), out + done, want - done, static_cast<off_t>(offset_ + position_ + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // an error, or the file became shorter than it was at open
    done += static_cast<std::uint32_t>(n);
  }
  position_ += done;
  return done;
}

std::uint32_t MMapStream::ReadTyped(void* value, std::uint32_t width) {
  if (!MapFile()) return 0;
  return ReadTypedFromBlock(view_, length_, position_, value, width);
}

void MMapStream::Skip(std::int32_t delta) {
  if (delta != 0) position_ = ClampedSkip(position_, delta, length_);
}

// Answers the address of the current position, not of the start of the range, and does not
// advance. Unmap only clears the flag; the view itself stays until the last Close.
const std::uint8_t* MMapStream::Map(std::uint32_t) {
  if (!MapFile()) return nullptr;
  mapped_ = true;
  return view_ + position_;
}

bool MMapStream::IsModified() {
  std::uint64_t time = 0;
  return !stream::GetFileTime(name_, time) || time != modificationTime_;
}

}  // namespace kiv
