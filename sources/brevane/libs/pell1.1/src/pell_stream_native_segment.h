#pragma once
// A stream over a window of another cursor: positions count from the window's start and reads
// never leave it. The native container decoder reads its segments through these.
#include <cstdint>

#include "pell_stream.h"

namespace pell {

struct NativeSegment {
  StreamCursorInterface* parent = nullptr;
  std::int32_t offset = 0;
  std::int32_t size = 0;
};

class StreamNativeSegment final : public StreamInterface {
 public:
  explicit StreamNativeSegment(const NativeSegment& segment) : segment_(segment) { size_ = segment.size; }

  // Null when the window's size is 0 or less.
  StreamCursorInterface* CreateNewCursor() override;
  std::int32_t GetType() override { return kStreamTypeNativeSegment; }

  const NativeSegment& Segment() const { return segment_; }

 private:
  NativeSegment segment_;
};

class StreamNativeSegmentCursor final : public StreamCursorInterface {
 public:
  explicit StreamNativeSegmentCursor(StreamNativeSegment* stream)
      : StreamCursorInterface(stream), segment_(stream->Segment()) {}

  std::int32_t Seek(std::int32_t offset, std::int32_t origin) override;
  bool CanSeek() override { return true; }
  std::int32_t Tell() override { return segment_.parent ? position_ : -1; }
  std::int32_t Read(void* destination, std::int32_t length) override;
  bool IsEnd() override;

 private:
  // Moves the parent to the window's offset + position; false when it cannot.
  bool SeekParent(std::int64_t position);

  const NativeSegment& segment_;
  std::int32_t position_ = 0;
};

}  // namespace pell
