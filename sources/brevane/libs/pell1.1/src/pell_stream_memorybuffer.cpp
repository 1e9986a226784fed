/*
 * Serves bytes in memory to cursors, from a block that is copied, borrowed or taken over as the
 * parameters say. The stream holds the block and its size, and each cursor holds only a position,
 * so cursors on one stream move independently. Cursors reach the bytes through the stream, which
 * must therefore outlive them. Seek and the reads keep the position within 0 to size.
 */
#include "pell_stream_memorybuffer.h"

#include <algorithm>
#include <cstring>

namespace pell {

StreamMemoryBuffer::StreamMemoryBuffer(const StreamMemoryBufferParams* params) {
  if (!params) return;
  // A negative size holds nothing: the stream is empty, but a buffer handed over is still its own.
  size_ = std::max(params->size, 0);
  owns_ = params->copy || params->takeOwnership;
  // With both flags set the handover wins: nothing is copied and the caller's block itself becomes
  // the stream's.
  if (params->copy && !params->takeOwnership) {
    if (size_ > 0) {
      data_ = static_cast<std::uint8_t*>(
          PellAlloc(static_cast<std::size_t>(size_), 0, "pell_stream_memorybuffer", "StreamMemoryBuffer", __LINE__));
      if (data_ && params->data) {
        std::memcpy(data_, params->data, static_cast<std::size_t>(size_));
      } else if (data_) {
        // Nothing to copy from: an empty stream rather than uninitialised bytes.
        PellFree(data_);
        data_ = nullptr;
        size_ = 0;
      } else {
        size_ = 0;
      }
    }
    return;
  }
  // The const goes because one member serves all three kinds of block; this class writes only into
  // a block it allocated itself.
  data_ = static_cast<std::uint8_t*>(const_cast<void*>(params->data));
}

StreamMemoryBuffer::~StreamMemoryBuffer() {
  if (data_ && owns_) PellFree(data_);
}

StreamCursorInterface* StreamMemoryBuffer::CreateNewCursor() {
  // A cursor made here therefore starts with data and at least one byte to read.
  if (!data_ || size_ <= 0) return nullptr;
  return PellNew<StreamMemoryBufferCursor>(PELL_SITE("pell_stream_memorybuffer", "CreateNewCursor"), this);
}

const std::uint8_t* StreamMemoryBufferCursor::Data() const {
  return stream_ ? static_cast<StreamMemoryBuffer*>(stream_)->Data() : nullptr;
}

std::int32_t StreamMemoryBufferCursor::Available(std::int32_t length) {
  // With size 100 and position 90 a request for 20 gives 10; at position 100 it gives 0.
  const std::int64_t left = static_cast<std::int64_t>(GetSize()) - position_;
  return static_cast<std::int32_t>(std::max<std::int64_t>(0, std::min<std::int64_t>(length, left)));
}

std::int32_t StreamMemoryBufferCursor::Seek(std::int32_t offset, std::int32_t origin) {
  const std::int64_t target = StreamSeekTarget(position_, GetSize(), offset, origin);
  // The end itself is a valid target: origin 2 with offset 0 gives the size, and reads there
  // return 0. A refused seek leaves the position as it was, unlike in the file cursor, which marks
  // it unset.
  if (target < 0 || target > GetSize()) return -1;
  position_ = static_cast<std::int32_t>(target);
  return 0;
}

std::int32_t StreamMemoryBufferCursor::Read(void* destination, std::int32_t length) {
  const std::uint8_t* data = Data();
  if (!destination || !data || length < 1) return 0;
  const std::int32_t n = Available(length);
  if (n > 0) std::memcpy(destination, data + position_, static_cast<std::size_t>(n));
  position_ += n;
  return n;
}

std::int32_t StreamMemoryBufferCursor::ReadDirect(void** destination, std::int32_t length) {
  const std::uint8_t* data = Data();
  if (!destination || !data || length < 1) return 0;
  *destination = const_cast<std::uint8_t*>(data + position_);
  // The pointer is set even at the end, where it lies one past the last byte, so callers must go
  // by the count returned.
  const std::int32_t n = Available(length);
  position_ += n;
  return n;
}

std::int32_t StreamMemoryBufferCursor::WriteDebugInfo(JsonDebugWriter* writer, std::uint64_t flags) {
  if (!writer) return -1;
  writer->BeginObject();
  writer->KeyValue("type", "Memory");
  if (flags & kDebugStreamSize) writer->KeyValue("size", GetSize());
  if (flags & kDebugStreamPosition) writer->KeyValue("position", position_);
  writer->EndObject();
  return 0;
}

PellUnique<StreamInterface> StreamMemoryBufferFactory(const void* parameters) {
  const auto* params = static_cast<const StreamMemoryBufferParams*>(parameters);
  PellUnique<StreamInterface> stream =
      PellMakeUnique<StreamMemoryBuffer>(PELL_SITE("pell_stream_memorybuffer", "StreamMemoryBufferFactory"), params);
  // Ownership passes with the call: a buffer handed over (take ownership, with or without copy) is
  // freed even when no stream holds it, so the caller never has to guess whether to free it.
  if (!stream && params && params->takeOwnership) PellFree(const_cast<void*>(params->data));
  return stream;
}

}  // namespace pell
