/*
 * Translates positions inside the window into positions of the wrapped stream. Read and Write
 * share one cursor, position_, clamp the count to what is left of the window, and seek the wrapped
 * stream before each transfer. Open and Close are counted, so nested users share one opening of
 * the wrapped stream.
 */
#include "stream/SubStream.h"

namespace kiv {

SubStream::SubStream(IStream* reading, std::uint32_t start, std::uint32_t length)
    : reading_(reading), start_(start), length_(length) {}

SubStream::SubStream(IWritableStream* writing, std::uint32_t start, std::uint32_t length)
    : writing_(writing), start_(start), length_(length) {}

bool SubStream::Open() {
  if (openCount_ == 0) {
    IStream* wrapped = Wrapped();
    if (!wrapped) return false;
    // Success is judged by IsOpen rather than by Open's answer; on failure the count stays 0, so a
    // later Open tries again.
    wrapped->Open();
    if (!wrapped->IsOpen()) return false;
  }
  ++openCount_;
  return true;
}

void SubStream::Close() {
  if (openCount_ <= 0) return;
  if (--openCount_ == 0 && Wrapped()) Wrapped()->Close();
}

std::uint32_t SubStream::Read(void* destination, std::uint32_t count) {
  IStream* wrapped = Wrapped();
  const std::uint32_t left = position_ < length_ ? length_ - position_ : 0;
  const std::uint32_t n = count < left ? count : left;
  if (n == 0 || !wrapped) return 0;
  const std::uint64_t at = static_cast<std::uint64_t>(start_) + position_;
  if (at > UINT32_MAX) return 0;
  // Seeking each time keeps this window right even when something else has moved the wrapped
  // stream's position in between.
  wrapped->Seek(static_cast<std::uint32_t>(at));
  const std::uint32_t got = wrapped->Read(destination, n);
  position_ += got;
  return got;
}

std::uint32_t SubStream::Write(const void* source, std::uint32_t count) {
  if (!writing_) return 0;
  const std::uint32_t left = position_ < length_ ? length_ - position_ : 0;
  const std::uint32_t n = count < left ? count : left;
  if (n == 0) return 0;
  // The sum is taken in 64 bits because 32 would wrap: start 0xFFFFFFF0 plus position 0x20 would
  // land at 0x10, outside the window.
  const std::uint64_t at = static_cast<std::uint64_t>(start_) + position_;
  if (at > UINT32_MAX) return 0;
  writing_->Seek(static_cast<std::uint32_t>(at));
  const std::uint32_t put = writing_->Write(source, n);
  position_ += put;
  return put;
}

void SubStream::Skip(std::int32_t delta) {
  if (delta != 0) position_ = ClampedSkip(position_, delta, length_);
}

bool SubStream::IsModified() { return Wrapped() ? Wrapped()->IsModified() : false; }
bool SubStream::IsValid() { return Wrapped() ? Wrapped()->IsValid() : true; }

}  // namespace kiv
