#include "vtwebtools/FileStream.h"

#include <limits>

namespace vtwebtools {
namespace {

constexpr std::uint32_t kRefusedFlags = 0x100 | 0x200;

}  // namespace

FileStream::FileStream() : stream_(std::make_unique<std::fstream>()) {}

FileStream::~FileStream() { Close(); }

bool FileStream::Open(const char* path, std::uint32_t flags) {
  if (!path || (flags & kRefusedFlags) != 0) return false;
  std::ios_base::openmode mode{};
  bool hasMode = true;
  if (flags & kOpenWrite) {
    mode = std::ios_base::out | std::ios_base::trunc | std::ios_base::binary;
    if (flags & kOpenRead) mode |= std::ios_base::in;
  } else if (flags & kOpenRead) {
    mode = std::ios_base::in;
  } else {
    hasMode = false;
  }
  // The file buffer refuses a second open by itself.
  if (hasMode && stream_->rdbuf()->open(path, mode)) {
    stream_->clear();
  } else {
    stream_->setstate(std::ios_base::failbit);
  }
  return Healthy();
}

bool FileStream::Close() {
  if (!IsOpen()) return false;
  // Buffered bytes are written only now: a failed write before, or a failed flush or close here,
  // means the file does not hold what was written to it.
  const bool written = Healthy();
  if (!stream_->rdbuf()->close()) {
    stream_->setstate(std::ios_base::failbit);
    return false;
  }
  return written;
}

bool FileStream::IsOpen() const { return stream_->rdbuf()->is_open(); }

std::uint64_t FileStream::Read(void* buffer, std::uint64_t count) {
  if (!IsOpen() || !buffer) return 0;
  if (count > static_cast<std::uint64_t>(std::numeric_limits<std::streamsize>::max())) {
    count = static_cast<std::uint64_t>(std::numeric_limits<std::streamsize>::max());
  }
  stream_->read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
  const auto got = static_cast<std::uint64_t>(stream_->gcount());
  // A short read at the end of the file is not a failure of the stream.
  if (stream_->eof() && !stream_->bad()) stream_->clear();
  return got;
}

std::uint64_t FileStream::Write(const void* bytes, std::uint64_t count) {
  if (!IsOpen() || (!bytes && count > 0)) return 0;
  if (count > static_cast<std::uint64_t>(std::numeric_limits<std::streamsize>::max())) return 0;
  stream_->write(static_cast<const char*>(bytes), static_cast<std::streamsize>(count));
  return Healthy() ? count : 0;
}

int FileStream::Seek(std::int32_t offset, std::uint32_t origin) {
  if (origin > kSeekStart) return -1;
  const std::ios_base::seekdir direction = origin == kSeekCurrent ? std::ios_base::cur
                                           : origin == kSeekEnd   ? std::ios_base::end
                                                                  : std::ios_base::beg;
  stream_->seekg(offset, direction);
  return Healthy() ? 0 : -1;
}

std::int64_t FileStream::Tell() {
  if (!IsOpen()) return -1;
  return static_cast<std::int64_t>(stream_->tellg());
}

std::int64_t FileStream::GetSize() {
  if (!IsOpen()) return 0;
  const std::streampos here = stream_->tellg();
  stream_->seekg(0, std::ios_base::end);
  const std::streampos end = stream_->tellg();
  stream_->seekg(here);
  return static_cast<std::int64_t>(end);
}

}  // namespace vtwebtools
