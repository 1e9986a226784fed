#pragma once
// Where a data source's bytes are (a stream: memory, a file named by a path, a window of another
// cursor) and independent reading positions on it (cursors). Decoders only ever talk to cursors.
//
// Cursor seek origins: 0 from the start (position = offset), 1 from the current position
// (position + offset), 2 from the end counted backwards (position = size - offset, so a positive
// offset lies before the end); any other origin keeps the position. Positions run from 0 to the
// size, inclusive. (The file hooks underneath count origin 2 the other way: size + offset.)
#include <cstdint>

#include "pell_json_debug_writer.h"
#include "pell_memory.h"

namespace pell {

class StreamCursorInterface;

// The debug-dump flags that the cursors' descriptions read.
constexpr std::uint64_t kDebugStreamSize = 1ull << 39;
constexpr std::uint64_t kDebugStreamPosition = 1ull << 40;

// The stream types of the engine's stream factory table.
constexpr std::int32_t kStreamTypeMemoryBuffer = 0;
constexpr std::int32_t kStreamTypeCFile = 1;
constexpr std::int32_t kStreamTypeNativeSegment = -1;

class StreamInterface : public PellAllocated {
 public:
  virtual ~StreamInterface() = default;
  virtual std::int32_t GetSize() { return size_; }
  // A new cursor on this stream, or null. It is destroyed through DestroyCursor.
  virtual StreamCursorInterface* CreateNewCursor() = 0;
  virtual void DestroyCursor(StreamCursorInterface* cursor);
  virtual std::int32_t GetType() = 0;

 protected:
  std::int32_t size_ = 0;
};

class StreamCursorInterface : public PellAllocated {
 public:
  explicit StreamCursorInterface(StreamInterface* stream) : stream_(stream) {}
  virtual ~StreamCursorInterface() = default;
  virtual void Open() {}
  virtual void Close() {}
  // 0, or -1 when the target lies outside 0..size.
  virtual std::int32_t Seek(std::int32_t offset, std::int32_t origin) = 0;
  virtual bool CanSeek() = 0;
  // The position, or -1.
  virtual std::int32_t Tell() = 0;
  // Bytes read, fewer at the end (down to 0).
  virtual std::int32_t Read(void* destination, std::int32_t length) = 0;
  // Reads into the buffer *destination points to; a cursor over memory may instead point
  // *destination into its own memory (IsDirect).
  virtual std::int32_t ReadDirect(void** destination, std::int32_t length) {
    return destination ? Read(*destination, length) : 0;
  }
  virtual bool IsEnd() = 0;
  virtual bool IsDirect() { return false; }
  virtual std::int32_t GetSize() { return stream_ ? stream_->GetSize() : 0; }
  // Writes one object describing the cursor; -1 when the kind has no description.
  virtual std::int32_t WriteDebugInfo(JsonDebugWriter*, std::uint64_t) { return -1; }

  StreamInterface* GetStream() const { return stream_; }

 protected:
  StreamInterface* stream_;
};

// The factories the engine registers (type 0 memory buffer, type 1 C file). Each takes the
// data source's stream parameters: a StreamMemoryBufferParams record, or the path text.
using StreamFactory = PellUnique<StreamInterface> (*)(const void* parameters);

// The position an origin rule gives (an unknown origin keeps the position).
inline std::int64_t StreamSeekTarget(std::int64_t position, std::int64_t size, std::int32_t offset,
                                     std::int32_t origin) {
  switch (origin) {
    case 0:
      return offset;
    case 1:
      return position + offset;
    case 2:
      return size - offset;
    default:
      return position;
  }
}

}  // namespace pell
