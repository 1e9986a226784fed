/*
 * Maps positions in a window onto a parent cursor. The parent may be moved by others between
 * calls, so position_ is what counts and each read first moves the parent to the window's offset
 * plus position_. The cursor refers to the segment inside its stream, which must outlive it.
 */
#include "pell_stream_native_segment.h"

#include <algorithm>

namespace pell {

StreamCursorInterface* StreamNativeSegment::CreateNewCursor() {
  if (segment_.size <= 0) return nullptr;
  return PellNew<StreamNativeSegmentCursor>(PELL_SITE("pell_stream_native_segment", "CreateNewCursor"), this);
}

bool StreamNativeSegmentCursor::SeekParent(std::int64_t position) {
  // Added in 64 bits: 2147483000 + 1000 would overflow 32 bits, and is refused below.
  const std::int64_t target = static_cast<std::int64_t>(segment_.offset) + position;
  if (target < 0 || target > INT32_MAX) return false;
  return segment_.parent->Seek(static_cast<std::int32_t>(target), 0) == 0;
}

std::int32_t StreamNativeSegmentCursor::Seek(std::int32_t offset, std::int32_t origin) {
  if (!segment_.parent) return -1;
  const std::int64_t target = StreamSeekTarget(position_, segment_.size, offset, origin);
  if (target < 0 || target > segment_.size || !SeekParent(target)) return -1;
  position_ = static_cast<std::int32_t>(target);
  return 0;
}

std::int32_t StreamNativeSegmentCursor::Read(void* destination, std::int32_t length) {
  if (!segment_.parent || length < 1 || position_ < 0 || position_ >= segment_.size || !SeekParent(position_)) return 0;
  // At position 90 of 100, a request for 20 becomes 10.
  length = std::min(length, segment_.size - position_);
  const std::int32_t n = segment_.parent->Read(destination, length);
  if (n <= 0) return 0;
  position_ += n;
  return n;
}

bool StreamNativeSegmentCursor::IsEnd() {
  if (!segment_.parent || position_ >= segment_.size) return true;
  return position_ == -1;
}

}  // namespace pell
