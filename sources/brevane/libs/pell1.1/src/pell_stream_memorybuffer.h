#pragma once
// A stream over bytes in memory: copied, borrowed from the caller, or taken over (then freed with
// PellFree when the stream goes, so such a buffer comes from PellAlloc).
#include <cstdint>

#include "pell_stream.h"

namespace pell {

struct StreamMemoryBufferParams {
  const void* data = nullptr;
  std::int32_t size = 0;
  bool copy = false;
  bool takeOwnership = false;
};

class StreamMemoryBuffer final : public StreamInterface {
 public:
  // Null parameters give an empty stream, and so does a size of 0 or below (the size is then 0).
  // With copy (and not take ownership) the bytes are copied into engine memory, and a copy that
  // cannot get memory leaves a stream of size 0; otherwise the caller's pointer is used, borrowed,
  // or owned with take ownership.
  explicit StreamMemoryBuffer(const StreamMemoryBufferParams* params);
  ~StreamMemoryBuffer() override;

  // Null when there is no data or the stream is empty.
  StreamCursorInterface* CreateNewCursor() override;
  std::int32_t GetType() override { return kStreamTypeMemoryBuffer; }

  const std::uint8_t* Data() const { return data_; }
  bool Owns() const { return owns_; }

 private:
  std::uint8_t* data_ = nullptr;
  bool owns_ = true;
};

class StreamMemoryBufferCursor final : public StreamCursorInterface {
 public:
  explicit StreamMemoryBufferCursor(StreamMemoryBuffer* stream) : StreamCursorInterface(stream) {}

  std::int32_t Seek(std::int32_t offset, std::int32_t origin) override;
  bool CanSeek() override { return true; }
  std::int32_t Tell() override { return position_; }
  std::int32_t Read(void* destination, std::int32_t length) override;
  // Points *destination at the stream's bytes (no copy) and advances past them.
  std::int32_t ReadDirect(void** destination, std::int32_t length) override;
  bool IsEnd() override { return position_ == GetSize(); }
  bool IsDirect() override { return true; }
  std::int32_t WriteDebugInfo(JsonDebugWriter* writer, std::uint64_t flags) override;

 private:
  const std::uint8_t* Data() const;
  // Bytes from the position to the end, at most length (0 or more).
  std::int32_t Available(std::int32_t length);

  std::int32_t position_ = 0;
};

// Stream type 0: parameters are a StreamMemoryBufferParams record (null gives an empty stream).
// A buffer handed over with take ownership (copy set or not) belongs to the stream from the call
// on: it is freed exactly once, even when the stream cannot be made.
PellUnique<StreamInterface> StreamMemoryBufferFactory(const void* parameters);

}  // namespace pell
